"""Turns the figures of measure.py into tables, RESULTS.md and a chart.

usage: report.py [RESULTS.json] [--web WEB.json] [--markdown FILE] [--chart FILE] [--commit TEXT]

Prints two tables: the cost of each workload per operation, with its ratio to
its floor and to each peer, and the targets, each marked met or missed. With
--markdown it writes both into a Markdown page; with --chart it draws each
target's figure against its limit as a PNG (matplotlib). With --web it makes
the page's browser section from bench/web.mjs's figures (--json): the page in
headless Chromium against native pz-run, the page's readiness and its size;
with --web alone it replaces only that section of the page. The sections of
bench/class and of the browser are kept when no new figures are given.

Every ratio of two costs is taken round by round (both were timed in the same
round) and its median over the rounds is the figure; its spread is half the
range between the rounds' first and third quartiles. A ratio of pz-run to its
floor below 1 by more than its spread cannot be true (nothing does the
floor's calls in less time than the floor): it is reported as a failed
measurement, not as met.
"""
import argparse
import collections
import json
import re
import statistics
import sys

PEERS = (("python", "Python turtle"), ("logo", "UCBLogo"), ("kturtle", "KTurtle -t"))
KTURTLE_CAVEAT = ("KTurtle's test mode (`kturtle -t FILE`) draws nothing, writes every turtle command to "
                  "standard error and stops after 20,000 steps, so its figures come from {s:,} unrolled "
                  "segments and loops of {i:,} turns, not 100,000; they are not the cost of KTurtle's window.")

# One target: what it measures, how it is written, the limit and whether the
# figure must stay at most or at least that; None as figure: not measured.
# `spread`: the round-to-round spread of a ratio; `floor`: a ratio of pz-run
# to its floor, which cannot honestly fall below 1.
WINDOW_METHOD = (
    "The window's ratios come from bench/window's pz-window-bench: it times the window's run "
    "(offscreen, or on Xvfb through xcb) from its run button until its end is on screen (the end's "
    "repaint painted and flushed, and taken by the X server), in a window shown and painted before "
    "the button is pressed, against pz-run's whole run (RunProgram: its private folder made and "
    "removed, the program read and run) in the same process, its temporary folders in a folder of "
    "the tool's own; 15 pairs a run, back to back and taking turns at going first; the figure is the "
    "median of the pairs of 3 such runs. The program window's ratios come from the same tool's "
    "--program-window: the window's run at the fastest pace with the program window open on the "
    "program against the same run with it closed, paired the same way. The pace figures come from "
    "its --pace N: N × 6 statements at N a second, offscreen, the median of 3 runs against N × 6 / N "
    "seconds.")

Target = collections.namedtuple("Target", "name figure unit limit at_most note spread floor",
                                defaults=(None, False))


def cost_table(results):
    """{(workload, subject): cost dict} of the measured costs."""
    table = {}
    for c in results["costs"]:
        key = "W1u statement" if c["unit"] == "statement" else c["name"]
        table[(key, c["subject"])] = c
    return table


def us(table, work, subject):
    """Microseconds per operation, or None when not measured or lost in start-up noise."""
    c = table.get((work, subject))
    return c["us"] if c and not c.get("noise") else None


def lost_in_noise(table, work, subject):
    """Whether the cost was measured but cannot be told apart from start-up."""
    c = table.get((work, subject))
    return bool(c and c.get("noise"))


def ratio(a, b):
    """a / b, or None when either is missing or b is not above zero."""
    return a / b if a is not None and b is not None and b > 0 else None


def median_spread(values):
    """The median of `values` and half the range between their quartiles; (None, None) when empty."""
    if not values:
        return None, None
    if len(values) < 2:
        return values[0], 0.0
    q1, _, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return statistics.median(values), (q3 - q1) / 2


def round_ratios(table, top, bottom):
    """The ratio of two costs, (workload, subject) each, round by round: [] when either
    is missing or lost in noise, or a round's bottom is not above zero."""
    a, b = table.get(top), table.get(bottom)
    if not a or not b or a.get("noise") or b.get("noise") or "us_rounds" not in a or "us_rounds" not in b:
        return []
    pairs = list(zip(a["us_rounds"], b["us_rounds"]))
    return [x / y for x, y in pairs] if all(y > 0 for _, y in pairs) else []


def paired(table, top, bottom):
    """(median, spread) of the per-round ratio of two costs, or (None, None)."""
    return median_spread(round_ratios(table, top, bottom))


def fmt(value, digits=2, suffix=""):
    """A figure for a table cell; an en dash when missing."""
    if value is None:
        return "–"
    if abs(value) >= 100:
        return f"{value:,.0f}{suffix}"
    return f"{value:.{digits}f}{suffix}"


def cost_rows(results):
    """The rows of the cost table: pz-run, its floor and the peers for each workload."""
    table = cost_table(results)
    rows = []
    names = {"W1u statement": ("W1u", "statement"), "W1u": ("W1u", "segment"), "W2": ("W2", "iteration"),
             "W3": ("W3", "iteration"), "W4": ("W4", "iteration"), "W5": ("W5", "iteration")}
    # Statements dispatched per operation: run and rot per segment; let, if and
    # goto per counting turn; those and run, rot per mixed turn.
    statements = {"W1u statement": 1, "W1u": 2, "W2": 3, "W3": 5, "W4": 3, "W5": 3}
    for key, (work, unit) in names.items():
        pz = us(table, key, "pz")
        wall = table.get((key, "pz"), {}).get("work_s")
        spread = spread_of(results, table.get((key, "pz"), {}).get("work"))
        floor = us(table, work if key != "W1u statement" else "-", "floor")
        per_second = statements[key] * 1e6 / pz if pz else None
        to_floor = paired(table, (key, "pz"), (work, "floor")) if key != "W1u statement" else (None, None)
        row = [work, unit, fmt(pz), f"{fmt(wall, 3)} ±{spread:.0%}" if spread is not None else fmt(wall, 3),
               f"{per_second:,.0f}" if per_second else "–", fmt(floor), fmt_ratio(*to_floor)]
        for peer, _ in PEERS:
            peer_us = us(table, work, peer) if key in ("W1u", "W2", "W3") else None
            if key in ("W1u", "W2", "W3") and lost_in_noise(table, work, peer):
                row += ["noise", "–"]
            elif key in ("W1u", "W2", "W3"):
                row += [fmt(peer_us), fmt_ratio(*paired(table, (work, peer), (key, "pz")))]
            else:
                row += ["–", "–"]
        rows.append(row)
    return rows


def fmt_ratio(figure, spread):
    """A ratio with its spread, e.g. "0.96× ±0.03"; an en dash when missing."""
    if figure is None:
        return "–"
    return fmt(figure, 2, "×") + (f" ±{spread:.2f}" if spread else "")


def spread_of(results, command):
    """Half the range of a command's wall times over their median, or None."""
    times = results["times"].get(command) if command else None
    if not times:
        return None
    return (max(times) - min(times)) / 2 / results["medians"][command]


def cost_header():
    """The header of the cost table."""
    head = ["work", "per", "pz-run µs", "wall s (± half range)", "statements/s", "floor µs", "÷ floor"]
    for _, title in PEERS:
        head += [f"{title} µs", "peer ÷ pz"]
    return head


def window_ratio(results, key, study="window"):
    """The window's time over pz-run's for `key` (or, for study "program window", the
    time with the program window open over the time with it closed), or None."""
    return results.get(study, {}).get(key, {}).get("ratio")


def pace_error(results, pace):
    """How far a run at `pace` statements a second strayed from the clock, in % (unsigned), or None."""
    found = results.get("pace", {}).get(str(pace), {}).get("error")
    return abs(found) if found is not None else None


def strace_exact(results):
    """1 when pz-run's per-turn calls on W2, W3 and W5 equal the floor's, else 0; None if not traced."""
    s = results.get("strace", {})
    pairs = (("pz W2", "floor W2"), ("pz W3", "floor W2"), ("pz W5", "floor W5"))
    if not all(a in s and b in s for a, b in pairs):
        return None
    return 1.0 if all(s[a]["counts"] == s[b]["counts"] for a, b in pairs) else 0.0


def window_targets(results):
    """The targets of bench/window's tool: the window, the program window and the pace."""
    return [
        Target("window ÷ pz-run, W1u offscreen", window_ratio(results, "W1u offscreen"), "×", 1.1, True, ""),
        Target("window ÷ pz-run, W1u xcb (Xvfb)", window_ratio(results, "W1u xcb"), "×", 1.1, True, ""),
        Target("window ÷ pz-run, W3 offscreen", window_ratio(results, "W3 offscreen"), "×", 1.1, True, ""),
        Target("window ÷ pz-run, W3 xcb (Xvfb)", window_ratio(results, "W3 xcb"), "×", 1.1, True, ""),
        Target("program window open ÷ closed, W1u offscreen", window_ratio(results, "W1u offscreen", "program window"), "×", 1.1, True, "fastest pace"),
        Target("program window open ÷ closed, W1u xcb (Xvfb)", window_ratio(results, "W1u xcb", "program window"), "×", 1.1, True, "fastest pace"),
        Target("program window open ÷ closed, W3 offscreen", window_ratio(results, "W3 offscreen", "program window"), "×", 1.1, True, "fastest pace"),
        Target("program window open ÷ closed, W3 xcb (Xvfb)", window_ratio(results, "W3 xcb", "program window"), "×", 1.1, True, "fastest pace"),
        Target("pace off the clock, 10 statements/s", pace_error(results, 10), "%", 5, True, "60 statements"),
        Target("pace off the clock, 2 statements/s", pace_error(results, 2), "%", 5, True, "12 statements"),
    ]


def targets(results):
    """Every target with its figure."""
    t = cost_table(results)
    pz = {w: us(t, w, "pz") for w in ("W1u statement", "W1u", "W2", "W3", "W4", "W5")}
    empty_ms = results["medians"].get("pz empty")
    empty_ms = empty_ms * 1e3 if empty_ms is not None else None
    peak_mib = results["peak_kb"] / 1024 if results.get("peak_kb") else None
    kt_note = "test mode, see note"
    def peer(work, who):  # the peer's cost over pz-run's, round by round
        return paired(t, (work, who), (work, "pz"))

    def against(work, other):  # pz-run's cost over `other`'s, round by round
        return paired(t, (work, "pz"), other)

    def target(name, figure_spread, limit, at_most, note="", floor=False):
        figure, spread = figure_spread
        return Target(name, figure, "×", limit, at_most, note, spread, floor)

    return [
        Target("W1u µs per statement", pz["W1u statement"], "µs", 0.5, True, ""),
        target("W1u Python turtle ÷ pz-run", peer("W1u", "python"), 15, False),
        target("W1u UCBLogo ÷ pz-run", peer("W1u", "logo"), 60, False),
        target("W1u KTurtle ÷ pz-run", peer("W1u", "kturtle"), 2, False, kt_note),
        target("W2 ÷ store floor", against("W2", ("W2", "floor")), 1.15, True, floor=True),
        target("W3 ÷ store floor", against("W3", ("W3", "floor")), 1.15, True, floor=True),
        target("W3 Python turtle ÷ pz-run", peer("W3", "python"), 1, False, "faster"),
        target("W3 UCBLogo ÷ pz-run", peer("W3", "logo"), 3, False),
        target("W4 ÷ W2", against("W4", ("W2", "pz")), 1.1, True),
        target("W5 ÷ W2", against("W5", ("W2", "pz")), 2.5, True),
        *window_targets(results),
        Target("pz-run empty program", empty_ms, "ms", 25, True, "wall time"),
        Target("pz-run peak memory on W1u", peak_mib, "MiB", 40, True, "/usr/bin/time %M"),
        Target("store calls per turn = floor's", strace_exact(results), "", 1, False, "strace -c, 1 = same"),
    ]


def failed_measurement(target):
    """True for a ratio to a floor below 1 by more than its spread: no honest measurement gives it."""
    return target.floor and target.figure is not None and 1 - target.figure > (target.spread or 0)


def verdict(target):
    """met, missed, failed measurement, or not measured."""
    if target.figure is None:
        return "not measured"
    if failed_measurement(target):
        return "failed measurement"
    if target.at_most:
        return "met" if target.figure <= target.limit else "missed"
    if target.note == "faster":
        return "met" if target.figure > target.limit else "missed"
    return "met" if target.figure >= target.limit else "missed"


def note_of(target):
    """The target's note; for a comparison of speed, which of the two is faster by the figure."""
    if target.note != "faster":
        return target.note
    if target.figure is None or target.figure == 1:
        return ""
    return "pz-run faster" if target.figure > 1 else "pz-run slower"


def target_row(t):
    """A target's row of the target table."""
    sign = "≤" if t.at_most else (">" if t.note == "faster" else "≥")
    figure = fmt(t.figure, 2, " " + t.unit if t.unit else "")
    if t.spread and t.figure is not None:
        figure += f" ±{t.spread:.2f}"
    note = note_of(t)
    if failed_measurement(t):
        note = "below the floor by more than its spread: the rounds did not measure the same thing"
    return [t.name, figure, f"{sign} {t.limit:g} {t.unit}".strip(), verdict(t), note]


def target_rows(results):
    """The rows of the target table."""
    return [target_row(t) for t in targets(results)]


OLDER_WORK = (("W1u statement", "W1u per statement"), ("W1u", "W1u per segment"), ("W2", "W2"), ("W3", "W3"),
              ("W4", "W4"), ("W5", "W5"))


def older_rows(results):
    """pz-run against the older build timed in the same rounds: per workload the median of
    the per-round ratios, its spread, the allowance (the larger of 5% and the spread) and
    whether the figure was kept."""
    t = cost_table(results)
    rows = []
    for key, name in OLDER_WORK:
        figure, spread = paired(t, (key, "pz"), (key, "older"))
        if figure is None:
            continue
        allowed = max(0.05, spread)
        rows.append([name, fmt(us(t, key, "older")), fmt(us(t, key, "pz")), f"{figure:.3f}× ±{spread:.3f}",
                     f"≤ {1 + allowed:.3f}×", "kept" if figure <= 1 + allowed else "worse"])
    return rows


def round_rows(results):
    """Each round with the load average at its start."""
    return [[str(i + 1), f"{load:.2f}"] for i, load in enumerate(results.get("loads", []))]


def text_table(head, rows):
    """A table in plain text, columns padded."""
    widths = [max(len(str(r[i])) for r in [head] + rows) for i in range(len(head))]
    lines = ["  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip() for r in [head] + rows]
    lines.insert(1, "  ".join("-" * w for w in widths))
    return "\n".join(lines)


def markdown_table(head, rows):
    """A table in Markdown."""
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(lines)


def strace_rows(results):
    """Per-turn system call counts of pz-run and of the floor."""
    rows = []
    for name, found in results.get("strace", {}).items():
        calls = ", ".join(f"{k} {v:g}" for k, v in found["counts"].items()) or "none"
        rows.append([name, calls, f"{sum(found['counts'].values()):g}"])
    return rows


def strace_shapes(results, name):
    """The calls one turn of `name` makes, addresses and texts blanked."""
    shapes = results.get("strace", {}).get(name, {}).get("shapes", {})
    return [f"{v:g} × {k}" for k, v in shapes.items()]


def notes(results):
    """What a reader must know to read the figures."""
    c = results["counts"]
    out = [
        "Each round runs every command once (pz-run, its floors, the peers and the older build), in a "
        "new shuffled order. A cost is, in each round, the work less an empty program of the same kind "
        "in that round (pz-run: an empty file; floors: 0 turns; Python: the screen opened with "
        "tracer(0) and updated once, or for the counting loop the interpreter alone; UCBLogo: `bye`, "
        "or its graphics window opened with `ht`), divided by the operations; the tables show the "
        "median over the rounds. W1u has 200,001 statements and 100,000 segments.",
        "Every ratio is the median of the ratios of its two costs round by round, with ± half the "
        "range between the rounds' first and third quartiles. A ratio of pz-run to its floor below 1 by "
        "more than that spread is a failed measurement: pz-run makes the floor's calls and more, so "
        "such a figure says the rounds were disturbed, not that pz-run was faster.",
        "The store floor (bench/floors/StoreFloor.cpp) makes per turn the calls of W2's store "
        "operations and nothing else: 3 × (openat O_RDONLY|O_NOFOLLOW|O_NONBLOCK on a held folder, "
        "one pread, close) and openat O_WRONLY the same way, one statx of type, links and size, one "
        "13-byte pwrite, close, on a store of the same bytes in a fresh "
        "temporary folder. W3 and W4 make the same store operations, so they share W2's floor; W5's "
        "floor reads the 1,001-record store. The drawing floor (bench/floors/DrawFloor.cpp) draws "
        "W1u's 100,000 lines with QPainter into a 429 × 197 QImage, antialiasing off.",
        "peer ÷ pz above 1: pz-run is that many times faster than the peer; below 1: slower. "
        "\"noise\": the fastest run of the work was no slower than the slowest run of its empty "
        "program, so its cost cannot be told from start-up (the loop is far cheaper than the start).",
        WINDOW_METHOD,
        KTURTLE_CAVEAT.format(s=c["kturtle_segments"], i=c["kturtle_iterations"]),
    ]
    if results["rounds"] < 11:
        out.append(f"Only {results['rounds']} rounds: a short run that tries the method out; its figures "
                   "are no result (bench/run takes 11 rounds and more).")
    out += [f"Not measured: {peer}: {why}." for peer, why in results.get("missing", {}).items()]
    out += [f"Failed its check, left out: {name}: {why}." for name, why in results.get("failed", {}).items()]
    for key, found in results.get("window", {}).items():
        for error in found.get("errors", []):
            out.append(f"A run of the window's tool on {key} failed ({error}); the median is of the others.")
    if not results.get("window"):
        out.append("Window: bench/window provides no pz-window-bench yet; bench/run calls it once it does.")
    return out


def markdown(results, commit):
    """The whole RESULTS.md page."""
    m = results["machine"]
    loads = results.get("loads", [])
    load_text = f"; load average {min(loads):.1f} to {max(loads):.1f} at the rounds' starts" if loads else ""
    older = older_rows(results)
    older_part = []
    if older:
        older_part = ["## Against the older build", "",
                      f"The older build ({results.get('older_name') or results.get('older')}) timed in the "
                      "same rounds; a figure is kept while pz-run ÷ older stays within the larger of 5% "
                      "and its spread.", "",
                      markdown_table(["work", "older µs", "pz-run µs", "pz-run ÷ older", "allowed", "result"],
                                     older), ""]
    parts = [
        "# Benchmark results", "",
        f"Measured by `bench/run` on {m['date']}: {m['cpu']}, {m['cores']} cores, Linux {m['kernel']}; "
        f"{results['rounds']} rounds, every command once per round in a new shuffled order{commit}"
        f"{load_text}.", "",
        "![Each target's figure against its limit](results.png)", "",
        "## Targets", "", markdown_table(["target", "measured", "limit", "result", "note"], target_rows(results)),
        "", "## Cost per operation", "", markdown_table(cost_header(), cost_rows(results)), "",
        *older_part,
        "## System calls per turn (strace -c -f)", "",
        f"Traced at {results['counts']['strace_iterations']:,} turns less a one-turn run, per turn.", "",
        markdown_table(["program", "calls per turn", "total"], strace_rows(results)), "",
        "One turn of W2, call by call (`strace -f`, 10 turns less 1, texts and addresses blanked); "
        "pz-run:", "", "```", *strace_shapes(results, "pz W2"), "```", "", "the store floor:", "", "```",
        *strace_shapes(results, "floor W2"), "```", "",
        "## Rounds", "", "The 1-minute load average as each round began.", "",
        markdown_table(["round", "load average"], round_rows(results)), "", "## Notes", "",
    ]
    parts += [f"- {n}" for n in notes(results)]
    return "\n".join(parts) + "\n"


def score(target):
    """How far the figure is from its limit: 1 or less means met."""
    if target.at_most:
        return target.figure / target.limit
    return target.limit / target.figure if target.figure > 0 else float("inf")


def chart(results, path):
    """Draws each measured target's figure over its limit as a bar, on a log scale."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    shown = [t for t in targets(results) if t.figure is not None and t.figure > 0]
    fig, ax = plt.subplots(figsize=(10, 0.42 * len(shown) + 1.6))
    scores = [score(t) for t in shown]
    colours = ["#3a8f3a" if verdict(t) == "met" else "#999999" if failed_measurement(t) else "#c23b3b"
               for t in shown]
    ax.barh(range(len(shown)), scores, color=colours)
    ax.axvline(1, color="black", linewidth=1)
    ax.set_xscale("log")
    ax.set_yticks(range(len(shown)))
    ax.set_yticklabels([t.name for t in shown], fontsize=8)
    ax.invert_yaxis()
    for i, t in enumerate(shown):
        sign = "≤" if t.at_most else (">" if t.note == "faster" else "≥")
        ax.text(scores[i], i, f"  {fmt(t.figure)} {t.unit} ({sign} {t.limit:g})", va="center", fontsize=7)
    ax.set_xlim(min(scores + [1]) / 2, max(scores + [1]) * 4)
    ax.set_xlabel("figure ÷ limit for an upper limit, limit ÷ figure for a lower one: 1 or less is met")
    ax.set_title("PZ benchmarks against their targets (green met, red missed, grey failed measurement)")
    fig.tight_layout()
    fig.savefig(path, dpi=110)


# The browser's section: bench/web.mjs's figures, between these marks.
BROWSER_MARKS = ("<!-- browser: bench/web.mjs -->", "<!-- end of the browser -->")
CLASS_MARKS = ("<!-- class mode: bench/class -->", "<!-- end of class mode -->")
# Browser ÷ native pz-run at most, for each workload opened from its file.
WEB_LIMITS = {"W1u": 1.5, "W2": 1.0, "W3": 1.0}
WEB_WORK = {"W1u": "W1u, 100,000 segments, opened from its file", "W2": "W2, 100,000-turn count",
            "W3": "W3, W2 with run and rot", "W1u typed": "W1u typed (put in the editor, then run at once)"}
READY_LIMIT_MS = 300  # the slowest first visit of the rounds
SIZE_LIMIT_KB = 400  # what a first visit downloads, gzipped


def web_rows(web, site=0):
    """The browser table's rows for the site at `site` of bench/web.mjs's figures."""
    rows = []
    for name, work in WEB_WORK.items():
        times = web["web"][site].get(name, [])
        native = web["native"]["W1u" if name == "W1u typed" else name]
        if not times or len(times) != len(native):
            continue
        figure, spread = median_spread([w / n for w, n in zip(times, native)])
        limit = WEB_LIMITS.get(name)
        result = "–" if limit is None else "met" if figure <= limit else "missed"
        rows.append([work, f"{statistics.median(times):,.1f} ms", f"{statistics.median(native):,.1f} ms",
                     fmt_ratio(figure, spread), f"≤ {limit:g} ×" if limit else "–", result])
    ready = web["ready"][site]
    if ready:
        slowest = max(ready)
        rows.append(["page ready on a first visit (module compiled, examples listed), localhost",
                     f"{statistics.median(ready):,.0f} ms, slowest {slowest:,.0f} ms", "–", "–",
                     f"≤ {READY_LIMIT_MS} ms, every round", "met" if slowest <= READY_LIMIT_MS else "missed"])
    sizes = web.get("sizes", [{}])[site]
    if sizes:
        gzip = sum(f["gzip"] for f in sizes.values())
        rows.append([f"module and page gzipped ({', '.join(sizes)})", f"{gzip / 1000:,.0f} KB", "–", "–",
                     f"≤ {SIZE_LIMIT_KB} KB", "met" if gzip <= SIZE_LIMIT_KB * 1000 else "missed"])
    return rows


# The moments the page marks on its way to ready and after, in their order.
START_MARKS = {"pz:compiled": "the module compiled", "pz:worker": "the worker holding it",
               "pz:listed": "the first program shown and the examples listed",
               "pz:claimed": "its lock settled (after the page is ready)",
               "pz:editor": "the editor, built after the page is ready, there"}


def start_marks(web, site=0):
    """The medians of the page's marks of its start, as a sentence ("" without them)."""
    marks = web.get("marks", [{}])[site]
    known = [(statistics.median(marks[m]), text) for m, text in START_MARKS.items() if marks.get(m)]
    if not known:
        return ""
    return " The page's marks of its start (medians): " + ", ".join(f"{text} at {at:,.0f} ms" for at, text in known) + "."


def run_parts(web, name="W1u", site=0):
    """Where `name`'s run went, from the worker's own timing, as a sentence ("" without it)."""
    parts = web.get("parts", [{}])[site].get(name, [])
    if not parts:
        return ""
    def at(part):
        return f"{statistics.median(part(p) for p in parts):,.1f} ms"
    module, reports = at(lambda p: p["module"]), at(lambda p: p["reports"])
    between, outside = at(lambda p: p["whole"] - p["module"] - p["reports"]), at(lambda p: p["browser"] - p["whole"])
    return (f"- Where {name}'s time in the browser goes (medians of the rounds, the worker's own clock): {module} "
            "in the module's calls (the run's start, its statements in batches, its end with the hint and the "
            f"warnings), {reports} in the worker's reports to the page (the state, the pixels changed, the "
            f"message), {between} elsewhere in the worker (between the batches), {outside} outside it (the click, "
            "the run's message with the program's bytes, the end's message to the page).")


def browser_section(web, commit):
    """The page's browser section, marks included."""
    loads = web.get("loads", [])
    load_text = f"; load average {min(loads):.1f} to {max(loads):.1f} at the rounds' starts" if loads else ""
    parts = [
        BROWSER_MARKS[0], "## The browser", "",
        f"Measured by `node bench/web.mjs` on {web['date'][:16].replace('T', ' ')} UTC: headless Chromium "
        f"{web['chromium']}, {web['cpu']}, {web['cores']} cores; {web['rounds']} rounds, every command once per "
        f"round in a new shuffled order{commit}{load_text}.", "",
        markdown_table(["work", "browser", "native pz-run", "browser ÷ native", "goal", "result"], web_rows(web)), "",
        "- The browser's time runs from a click of the run button to the page's handling of the run's end: the "
        "page's worker runs the module in its batches of about 10 ms and reports at most once a frame. Each "
        "workload is opened first through the page's 開く button, as a user opens a file, so the run gets the "
        "file's bytes as pz-run reads them; W1u typed puts the same text into the editor as typing does and "
        "runs it at once, so the run first encodes the text. Native pz-run is the whole process on the same file.",
        "- Every ratio is the median of the rounds' ratios of the two times, ± half the range between their "
        "first and third quartiles.",
        "- A first visit is a fresh browser context (no cache, no service worker, no stored programs) loading "
        "the page from a local HTTP server; its time is the page's own performance.now() when the module is "
        "compiled and the examples are listed." + start_marks(web),
    ]
    if run_parts(web):
        parts.append(run_parts(web))
    if web["rounds"] < 11:
        parts.append(f"- Only {web['rounds']} rounds: a short run that tries the method out; its figures are no "
                     "result (11 rounds and more).")
    parts.append(BROWSER_MARKS[1])
    return "\n".join(parts)


def kept_section(path, marks):
    """The section between `marks` of the page at `path`, or None."""
    try:
        with open(path, encoding="utf-8") as f:
            found = re.search(re.escape(marks[0]) + ".*?" + re.escape(marks[1]), f.read(), re.S)
    except FileNotFoundError:
        return None
    return found.group(0) if found else None


def put_section(page, marks, section):
    """`page` with its section between `marks` replaced by `section`, which
    goes before the class mode's section, or at the end, when there is none."""
    found = re.search(re.escape(marks[0]) + ".*?" + re.escape(marks[1]), page, re.S)
    if found:
        return page[:found.start()] + section + page[found.end():]
    at = page.find(CLASS_MARKS[0])
    if at >= 0:
        return page[:at] + section + "\n\n" + page[at:]
    return page.rstrip("\n") + "\n\n" + section + "\n"


def main(argv):
    p = argparse.ArgumentParser(description="Tables, RESULTS.md and a chart from measure.py's JSON.")
    p.add_argument("results", nargs="?")
    p.add_argument("--web", help="bench/web.mjs's figures (its --json) for the browser section")
    p.add_argument("--markdown")
    p.add_argument("--chart")
    p.add_argument("--commit", default="")
    p.add_argument("--older-name", default="", help="what the older build is, for the page")
    args = p.parse_args(argv)
    if not args.results and not args.web:
        p.error("give RESULTS.json, --web WEB.json or both")
    commit = f", at commit {args.commit}" if args.commit else ""
    browser = None
    if args.web:
        with open(args.web, encoding="utf-8") as f:
            web = json.load(f)
        print(text_table(["work", "browser", "native pz-run", "browser ÷ native", "goal", "result"], web_rows(web)))
        print()
        browser = browser_section(web, commit)
    if not args.results:
        if args.markdown:
            try:
                with open(args.markdown, encoding="utf-8") as f:
                    page = f.read()
            except FileNotFoundError:
                page = ""
            with open(args.markdown, "w", encoding="utf-8") as f:
                f.write(put_section(page, BROWSER_MARKS, browser))
        return 0
    with open(args.results, encoding="utf-8") as f:
        results = json.load(f)
    results["older_name"] = args.older_name
    print(text_table(["target", "measured", "limit", "result", "note"], target_rows(results)))
    print()
    print(text_table(cost_header(), cost_rows(results)))
    print()
    if older_rows(results):
        print(text_table(["work", "older µs", "pz-run µs", "pz-run ÷ older", "allowed", "result"],
                         older_rows(results)))
        print()
    print(text_table(["program", "system calls per turn", "total"], strace_rows(results)))
    if args.markdown:
        page = markdown(results, commit)
        # bench/web.mjs and bench/class measure on their own; their sections stay.
        browser = browser or kept_section(args.markdown, BROWSER_MARKS)
        kept = kept_section(args.markdown, CLASS_MARKS)
        if browser:
            page += "\n" + browser + "\n"
        if kept:
            page += "\n" + kept + "\n"
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(page)
    if args.chart:
        chart(results, args.chart)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
