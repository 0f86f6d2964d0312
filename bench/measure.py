"""Measures pz-run, its floors and its peers, and writes the figures as JSON.

usage: measure.py --pz-run BIN --floors DIR --work DIR --peers DIR
                  --out FILE [--rounds N] [--window BIN] [--older BIN]

bench/run calls this after building, under xvfb-run so that the peers that
need an X server find one. Every timed command is run once first to check
that it does the work it should; then all of them (pz-run, its floors, the
peers and, with --older, the pz-run of an older build) are run once per
round, ROUNDS rounds (at least 11), in a new shuffled order each round, so
that machine noise hits all alike; the load average is noted at the start of
each round. A cost per operation is, in each round, the work less an empty
program of the same kind in that round, divided by the number of
operations; report.py takes the ratios of two costs round by round and
judges their medians. Nothing is judged here.
"""
import argparse
import collections
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import time

# The counts of operations in the workloads.
SEGMENTS = 100_000
ITERATIONS = 100_000
KTURTLE_SEGMENTS = 3_000     # KTurtle's test mode stops after 20,000 steps
KTURTLE_ITERATIONS = 1_000
STRACE_ITERATIONS = 10_000   # strace slows every call down; fewer turns suffice
WINDOW_RUNS = 3              # runs of the window's tool for each case
TIMEOUT = 300                # seconds after which a command counts as hung
MIN_ROUNDS = 11              # fewer give no honest median of per-round ratios

Timed = collections.namedtuple("Timed", "name argv check env")
Cost = collections.namedtuple("Cost", "name subject work empty count unit")


def timed(name, argv, check=None, env=None):
    """A command to time; `check(completed)` returns an error text or None."""
    return Timed(name, [str(a) for a in argv], check, env)


def run_once(command, capture):
    """Runs `command` once; returns (seconds, completed process)."""
    env = dict(os.environ, **(command.env or {}))
    out = subprocess.PIPE if capture else subprocess.DEVNULL
    start = time.perf_counter()
    done = subprocess.run(command.argv, stdin=subprocess.DEVNULL, stdout=out, stderr=out, env=env,
                          timeout=TIMEOUT, check=False)
    return time.perf_counter() - start, done


def exit_zero(done):
    """The usual check: a zero exit status."""
    return None if done.returncode == 0 else f"exit status {done.returncode}"


def pz_json_check(lines=None, store_value=None):
    """A check of pz-run --json output: the run ended well, with the lines or value wanted."""
    def check(done):
        if done.returncode != 0:
            return f"exit status {done.returncode}: {done.stderr.decode(errors='replace')[:200]}"
        result = json.loads(done.stdout)
        if lines is not None and len(result["lines"]) != lines:
            return f"{len(result['lines'])} lines drawn, not {lines}"
        if store_value is not None and f'"n","{store_value:>9}"' not in result["store"]:
            return f"the store ends as {result['store'][-30:]!r}"
        return None
    return check


def file_check(path, wanted):
    """A check that the run left `wanted` in the file `path` (UCBLogo prints into its own window)."""
    def check(done):
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            return f"no {path}: {e.strerror}"
        return exit_zero(done) or (None if wanted in text else f"{path} holds {text.strip()!r}")
    return check


def kturtle_check(done):
    """KTurtle's test mode must not have hit its step limit."""
    text = (done.stdout + done.stderr).decode(errors="replace")
    if "Iterated more than" in text:
        return "stopped at its limit of 20,000 steps"
    return exit_zero(done)


def pz_subjects(args):
    """pz-run's workloads, its empty program and the floors: (timed, costs)."""
    pz, work, floors = args.pz_run, args.work, args.floors
    programs = {"W1u": "segments.txt", "W2": "count.txt", "W3": "mixed.txt", "W4": "w4.txt", "W5": "w5.txt"}
    commands = [timed("pz empty", [pz, f"{work}/empty.txt"])]
    for work_name, file in programs.items():
        commands.append(timed(f"pz {work_name}", [pz, f"{work}/{file}"]))
    commands += [
        timed("floor-store empty", [f"{floors}/floor-store", 0, 0]),
        timed("floor-store W2", [f"{floors}/floor-store", 0, ITERATIONS]),
        timed("floor-store W5 empty", [f"{floors}/floor-store", 1000, 0]),
        timed("floor-store W5", [f"{floors}/floor-store", 1000, ITERATIONS]),
        timed("floor-draw empty", [f"{floors}/floor-draw", 0]),
        timed("floor-draw W1u", [f"{floors}/floor-draw", SEGMENTS]),
    ]
    costs = [
        Cost("W1u statement", "pz", "pz W1u", "pz empty", 2 * SEGMENTS + 1, "statement"),
        Cost("W1u", "pz", "pz W1u", "pz empty", SEGMENTS, "segment"),
        Cost("W2", "pz", "pz W2", "pz empty", ITERATIONS, "iteration"),
        Cost("W3", "pz", "pz W3", "pz empty", ITERATIONS, "iteration"),
        Cost("W4", "pz", "pz W4", "pz empty", ITERATIONS, "iteration"),
        Cost("W5", "pz", "pz W5", "pz empty", ITERATIONS, "iteration"),
        Cost("W2", "floor", "floor-store W2", "floor-store empty", ITERATIONS, "iteration"),
        Cost("W3", "floor", "floor-store W2", "floor-store empty", ITERATIONS, "iteration"),
        Cost("W4", "floor", "floor-store W2", "floor-store empty", ITERATIONS, "iteration"),
        Cost("W5", "floor", "floor-store W5", "floor-store W5 empty", ITERATIONS, "iteration"),
        Cost("W1u", "floor", "floor-draw W1u", "floor-draw empty", SEGMENTS, "segment"),
    ]
    return commands, costs


def older_subjects(older, work):
    """The older build's pz-run on the same workloads: (timed, costs)."""
    programs = {"W1u": "segments.txt", "W2": "count.txt", "W3": "mixed.txt", "W4": "w4.txt", "W5": "w5.txt"}
    commands = [timed("older empty", [older, f"{work}/empty.txt"])]
    commands += [timed(f"older {w}", [older, f"{work}/{f}"]) for w, f in programs.items()]
    costs = [Cost("W1u statement", "older", "older W1u", "older empty", 2 * SEGMENTS + 1, "statement")]
    costs += [Cost(w, "older", f"older {w}", "older empty", SEGMENTS if w == "W1u" else ITERATIONS,
                   "segment" if w == "W1u" else "iteration") for w in programs]
    return commands, costs


def pz_checks(args):
    """The checks of pz-run's workloads, made with --json on their first run."""
    pz, work = args.pz_run, args.work
    return [
        timed("check W1u", [pz, "--json", f"{work}/segments.txt"], pz_json_check(lines=SEGMENTS)),
        timed("check W2", [pz, "--json", f"{work}/count.txt"], pz_json_check(store_value="100000.00")),
        timed("check W3", [pz, "--json", f"{work}/mixed.txt"],
              pz_json_check(lines=ITERATIONS, store_value="100000.00")),
        timed("check W4", [pz, "--json", f"{work}/w4.txt"], pz_json_check(store_value="100000.00")),
        timed("check W5", [pz, "--json", f"{work}/w5.txt"], pz_json_check(store_value="100000.00")),
        timed("check empty", [pz, "--json", f"{work}/empty.txt"], pz_json_check(lines=0)),
    ]


def python_peer(peers, python):
    """Python's turtle module with tracer(0): (timed, costs), or a reason why not."""
    probe = subprocess.run([python, "-c", "import tkinter, turtle"], capture_output=True, check=False)
    if probe.returncode != 0:
        return None, f"{python} has no tkinter (python3-tk)"
    script = f"{peers}/turtle_bench.py"
    commands = [timed(f"python {w}", [python, script, w]) for w in ("segments", "count", "mixed", "screen", "none")]
    costs = [
        Cost("W1u", "python", "python segments", "python screen", SEGMENTS, "segment"),
        Cost("W2", "python", "python count", "python none", ITERATIONS, "iteration"),
        Cost("W3", "python", "python mixed", "python screen", ITERATIONS, "iteration"),
    ]
    return (commands, costs), None


def logo_peer(peers):
    """UCBLogo: (timed, costs), or a reason why not."""
    logo = shutil.which("logo")
    if logo is None:
        return None, "UCBLogo (logo) is not installed"
    commands = [timed("logo segments", [logo, f"{peers}/segments.lg"]),
                timed("logo count", [logo, f"{peers}/count.lg"], file_check("logo-count.out", "100000")),
                timed("logo mixed", [logo, f"{peers}/mixed.lg"], file_check("logo-mixed.out", "100000")),
                timed("logo screen", [logo, f"{peers}/screen.lg"]),
                timed("logo empty", [logo, f"{peers}/empty.lg"])]
    costs = [
        Cost("W1u", "logo", "logo segments", "logo screen", SEGMENTS, "segment"),
        Cost("W2", "logo", "logo count", "logo empty", ITERATIONS, "iteration"),
        Cost("W3", "logo", "logo mixed", "logo screen", ITERATIONS, "iteration"),
    ]
    return (commands, costs), None


def kturtle_peer(peers, work):
    """KTurtle's test mode: (timed, costs), or a reason why not."""
    kturtle = shutil.which("kturtle")
    if kturtle is None:
        return None, "KTurtle is not installed"
    files = {"segments": f"{work}/kturtle-segments.turtle", "count": f"{peers}/kturtle-count.turtle",
             "mixed": f"{peers}/kturtle-mixed.turtle", "empty": f"{peers}/kturtle-empty.turtle"}
    commands = [timed(f"kturtle {w}", [kturtle, "-t", f], kturtle_check) for w, f in files.items()]
    costs = [
        Cost("W1u", "kturtle", "kturtle segments", "kturtle empty", KTURTLE_SEGMENTS, "segment"),
        Cost("W2", "kturtle", "kturtle count", "kturtle empty", KTURTLE_ITERATIONS, "iteration"),
        Cost("W3", "kturtle", "kturtle mixed", "kturtle empty", KTURTLE_ITERATIONS, "iteration"),
    ]
    return (commands, costs), None


def check_all(commands):
    """Runs each command once (also a warm-up); returns {name: error} of those that failed."""
    failed = {}
    for command in commands:
        try:
            _, done = run_once(command, capture=True)
            error = (command.check or exit_zero)(done)
        except subprocess.TimeoutExpired:
            error = f"no end after {TIMEOUT} s"
        if error:
            failed[command.name] = error
            print(f"  {command.name}: {error}", file=sys.stderr)
    return failed


def round_robin(commands, rounds):
    """Wall times of every command, one per round over `rounds` rounds, in a new
    shuffled order each round; and the 1-minute load average as each round began."""
    times = {c.name: [] for c in commands}
    loads = []
    for r in range(rounds):
        order = list(commands)
        random.Random(r).shuffle(order)
        loads.append(round(os.getloadavg()[0], 2))
        for command in order:
            seconds, _ = run_once(command, capture=False)
            times[command.name].append(seconds)
        print(f"  round {r + 1} of {rounds} done (load {loads[-1]})", file=sys.stderr)
    return times, loads


def costs_of(costs, times, medians):
    """Each cost in microseconds per operation, where both of its commands ran:
    one per round (the work less the empty program of the same round) and
    their median.

    A cost is marked as lost in noise when the fastest run of the work was
    no slower than the slowest run of its empty program: the work then
    cannot be told apart from start-up.
    """
    result = []
    for c in costs:
        if c.work in medians and c.empty in medians:
            rounds = [(w - e) / c.count * 1e6 for w, e in zip(times[c.work], times[c.empty])]
            noise = min(times[c.work]) <= max(times[c.empty])
            result.append(dict(c._asdict(), us=statistics.median(rounds), us_rounds=rounds,
                               work_s=medians[c.work], empty_s=medians[c.empty], noise=noise))
    return result


def strace_counts(argv, scratch):
    """The number of calls of each system call that `argv` makes, by strace -c -f."""
    out = f"{scratch}/strace-c.txt"
    subprocess.run(["strace", "-c", "-f", "-o", out] + [str(a) for a in argv],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    counts = {}
    for line in open(out, encoding="utf-8"):
        fields = line.split()
        if len(fields) >= 5 and fields[0][0].isdigit() and fields[-1] != "total":
            counts[fields[-1]] = int(fields[3])
    return counts


def call_shapes(argv, scratch):
    """Every system call `argv` makes, addresses and texts blanked, with how often it came."""
    out = f"{scratch}/strace-f.txt"
    subprocess.run(["strace", "-f", "-qq", "-o", out] + [str(a) for a in argv],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    shapes = collections.Counter()
    for line in open(out, encoding="utf-8", errors="replace"):
        line = re.sub(r"^\d+\s+", "", line.strip())       # the pid strace -f puts first
        line = re.sub(r'"(?:[^"\\]|\\.)*"(\.\.\.)?', lambda m: m.group(0) if "PzTemp" in m.group(0)
                      else '"…"', line)
        line = re.sub(r"0x[0-9a-f]+", "0x…", line)
        shapes[re.sub(r"\s+", " ", line)] += 1
    return shapes


def per_iteration(many, one, turns):
    """What the extra turns of a `many` run cost over a one-turn run, per turn."""
    keys = set(many) | set(one)
    diff = {k: (many.get(k, 0) - one.get(k, 0)) / (turns - 1) for k in keys}
    return {k: v for k, v in sorted(diff.items()) if abs(v) > 1e-9}


def strace_study(args):
    """Per-turn system calls of pz-run on W2, W3 and W5 and of the store floor.

    Each subject is traced at STRACE_ITERATIONS turns and at one turn, and the
    difference is divided among the extra turns, so start-up and the
    declarations drop out; the shapes of the calls come from 10 turns.
    """
    def pz(kind):
        return lambda turns: [args.pz_run, f"{args.work}/strace-{kind}-{turns}.txt"]

    def floor(variables):
        return lambda turns: [f"{args.floors}/floor-store", variables, turns]

    subjects = {"pz W2": pz("count"), "pz W3": pz("mixed"), "pz W5": pz("vars"),
                "floor W2": floor(0), "floor W5": floor(1000)}
    n, scratch, result = STRACE_ITERATIONS, args.work, {}
    for name, argv in subjects.items():
        counts = per_iteration(strace_counts(argv(n), scratch), strace_counts(argv(1), scratch), n)
        counts = {k: round(v, 2) for k, v in counts.items() if abs(v) >= 0.5}  # one-off calls drop out
        shapes = per_iteration(call_shapes(argv(10), scratch), call_shapes(argv(1), scratch), 10)
        shapes = {k: v for k, v in shapes.items() if abs(v) >= 0.5}  # start-up differences drop out
        result[name] = {"counts": counts, "shapes": shapes}
        print(f"  strace {name}: {counts}", file=sys.stderr)
    return result


def peak_memory_kb(pz_run, program, runs=3):
    """The largest resident set of pz-run on `program` over `runs` runs (/usr/bin/time %M)."""
    peaks = []
    for _ in range(runs):
        done = subprocess.run(["/usr/bin/time", "-f", "%M", pz_run, program],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        peaks.append(int(done.stderr.decode().split()[-1]))
    return max(peaks)


def window_once(tool, program, platform, mode=(), keys=("headless", "window", "ratio")):
    """One run of the window's tool (in `mode`, its leading options): its figures named `keys`
    (by default {headless, window, ratio} in seconds) and "pairs", the ratio of each pair of
    runs it timed, or {error}."""
    env = dict(os.environ, QT_QPA_PLATFORM=platform)
    try:
        done = subprocess.run([tool, *mode, program], stdin=subprocess.DEVNULL, capture_output=True, env=env,
                              timeout=TIMEOUT, check=False)
    except subprocess.TimeoutExpired:
        return {"error": f"no end after {TIMEOUT} s"}
    text = done.stdout.decode(errors="replace")
    found = {k: re.search(rf"^{k}\s+([-+0-9.]+)", text, re.M) for k in keys}
    pairs = re.search(r"^pairs\s+([-+0-9. ]+)$", text, re.M)
    if done.returncode != 0 or not all(found.values()) or not pairs:
        tail = (text + done.stderr.decode(errors="replace"))[-300:].strip()
        return {"error": f"exit status {done.returncode}" + (f": {tail}" if tail else "")}
    result = {k: float(m.group(1)) for k, m in found.items()}
    result["pairs"] = [float(r) for r in pairs.group(1).split()]
    return result


def window_study(tool, work, mode=(), keys=("headless", "window", "ratio")):
    """The window's time over pz-run's on W1u and W3, offscreen and on Xvfb (xcb); with
    mode ("--program-window",) and keys (closed, open, ratio), the window's time with the
    program window open over its time with it closed.

    bench/window's tool times pairs of runs itself, back to back and taking turns at going
    first (at least 11 pairs); it is run WINDOW_RUNS times for each case, round-robin, and the
    ratio kept is the median of all their pairs.
    """
    cases = [(w, f, p) for p in ("offscreen", "xcb") for w, f in (("W1u", "segments.txt"), ("W3", "mixed.txt"))]
    runs = collections.defaultdict(list)
    for _ in range(WINDOW_RUNS):
        for work_name, file, platform in cases:
            runs[f"{work_name} {platform}"].append(window_once(tool, f"{work}/{file}", platform, mode, keys))
    result = {}
    for key, found in runs.items():
        good = [r for r in found if "error" not in r]
        errors = [r["error"] for r in found if "error" in r]
        pairs = [p for r in good for p in r["pairs"]]
        result[key] = {"ratio": statistics.median(pairs), "pairs": len(pairs),
                       "ratios": [r["ratio"] for r in good]} if good else {}
        if errors:
            result[key]["errors"] = errors
        print(f"  window {' '.join(mode)} {key}: {result[key]}", file=sys.stderr)
    return result


def pace_study(tool, paces=(10, 2), seconds=6):
    """How far a slow pace's runs stray from the clock: per pace, the tool's error in %
    (the median of its own 3 runs of `seconds` seconds' worth of statements), offscreen."""
    result = {}
    for pace in paces:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([tool, "--pace", str(pace), str(pace * seconds)], stdin=subprocess.DEVNULL,
                              capture_output=True, env=env, timeout=TIMEOUT, check=False)
        found = re.search(r"^error\s+([-+0-9.]+)", done.stdout.decode(errors="replace"), re.M)
        result[str(pace)] = {"error": float(found.group(1))} if done.returncode == 0 and found else {}
        print(f"  pace {pace}: {result[str(pace)]}", file=sys.stderr)
    return result


def machine():
    """What the figures were measured on."""
    model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    return {"cpu": model, "cores": os.cpu_count(), "kernel": os.uname().release,
            "date": time.strftime("%Y-%m-%d %H:%M %Z")}


def parse_args(argv):
    """The command line."""
    p = argparse.ArgumentParser(description="Measures pz-run, its floors and its peers.")
    for name in ("--pz-run", "--floors", "--work", "--peers", "--out"):
        p.add_argument(name, required=True)
    p.add_argument("--rounds", type=int, default=MIN_ROUNDS)
    p.add_argument("--window", default="")
    p.add_argument("--older", default="", help="the pz-run of an older build, timed in the same rounds")
    p.add_argument("--python", default="/usr/bin/python3")
    return p.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    os.chdir(args.work)  # where the peers leave what they write
    commands, costs = pz_subjects(args)
    if args.older:
        older = older_subjects(args.older, args.work)
        commands += older[0]
        costs += older[1]
    missing = {}
    for peer, made in (("python", python_peer(args.peers, args.python)), ("logo", logo_peer(args.peers)),
                       ("kturtle", kturtle_peer(args.peers, args.work))):
        found, reason = made
        if found:
            commands += found[0]
            costs += found[1]
        else:
            missing[peer] = reason
    print("checking every workload once", file=sys.stderr)
    failed = check_all(pz_checks(args) + commands)
    live = [c for c in commands if c.name not in failed]
    print(f"timing {len(live)} commands, {args.rounds} rounds", file=sys.stderr)
    times, loads = round_robin(live, args.rounds)
    medians = {name: statistics.median(t) for name, t in times.items()}
    results = {
        "machine": machine(), "rounds": args.rounds, "loads": loads, "times": times, "medians": medians,
        "older": args.older,
        "costs": costs_of(costs, times, medians), "failed": failed, "missing": missing,
        "counts": {"segments": SEGMENTS, "iterations": ITERATIONS, "kturtle_segments": KTURTLE_SEGMENTS,
                   "kturtle_iterations": KTURTLE_ITERATIONS, "strace_iterations": STRACE_ITERATIONS},
    }
    print("peak memory", file=sys.stderr)
    results["peak_kb"] = peak_memory_kb(args.pz_run, f"{args.work}/segments.txt")
    print("strace", file=sys.stderr)
    results["strace"] = strace_study(args)
    if args.window and os.access(args.window, os.X_OK):
        print("window", file=sys.stderr)
        results["window"] = window_study(args.window, args.work)
        print("program window", file=sys.stderr)
        results["program window"] = window_study(args.window, args.work, ("--program-window",),
                                                 ("closed", "open", "ratio"))
        print("pace", file=sys.stderr)
        results["pace"] = pace_study(args.window)
    else:
        results["window"] = {}
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(results, f, indent=1, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
