#!/usr/bin/env python3
"""Checks of pz-run's class mode over a folder of pupils' programs.

  classcheck.py results PZ_RUN    index.html card by card, results.csv and
                                  results.jsonl row by row, each against a
                                  single pz-run call on the same file
  classcheck.py chromium PZ_RUN   the gallery as headless Chromium loads it
  classcheck.py limits PZ_RUN     --timeout, --scale, --svg and --no-lines
  classcheck.py signal PZ_RUN     a signal in the middle: status 3, what was
                                  done written, the rest not run
  classcheck.py worker PZ_RUN     a worker process killed from outside in the
                                  middle of a run: its row not run and said
                                  so, status 4, the other rows written
  classcheck.py reports PZ_RUN    a report that cannot be written: its
                                  message, status 4, the others written; a
                                  FIFO in a report's place, whose wait a
                                  signal ends; FIFOs in the place of a run's
                                  outputs
  classcheck.py terminal PZ_RUN   progress on a terminal (a pseudo-terminal):
                                  one bar redrawn, ended by a line end, also
                                  when a signal stops the class

Each mode prints every problem it finds and exits with 1 when there is one.
Only the standard library is used.
"""

import csv
import io
import json
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import tty
from html.parser import HTMLParser

# The pupils' programs: file name (bytes) -> program (bytes), and the mark
# the class gives each. Names start with a number, not zero-padded, so that
# the order of the rows shows a person's sort ("2_" before "10_").
SJIS_NAME = "5_テスト".encode("cp932") + b".txt"
PUPILS = [
    ("1_円.txt".encode(), "dim 長さ\nlet 長さ = 100\npen 1\nrun 長さ\n".encode(), "○"),
    ("2_crlf.txt".encode(), b"pen 1\r\nrun 80\r\nrot 90\r\nrun 80\r\n", "○"),
    ("3_bom.txt".encode(), b"\xef\xbb\xbfpen 1\nrun 60\nend\n", "○"),
    ("4_sjis.txt".encode(), "dim 角\nlet 角 = 90\npen 1\nrot 角\nrun 50\n".encode("cp932"), "○"),
    (SJIS_NAME, "pen 1\nrun 30\n".encode("cp932"), "○"),
    ("6_nocom.txt".encode(), b"pen 1\nrun 10\nRun 10\n", "×"),
    ("7_nodim.txt".encode(), b"run q\n", "×"),
    ("8_syntax.txt".encode(), b"point 100\n", "×"),
    ("9_dimsamename.txt".encode(), b"dim x\ndim x\n", "×"),
    ("10_dimsamemeirei.txt".encode(), b"dim run\n", "×"),
    ("11_dimbadname.txt".encode(), b'dim a"b\n', "×"),
    ("12_zerodiv.txt".encode(), b"dim x\nlet x = 1 / 0\n", "×"),
    ("13_overflow.txt".encode(), b"dim big\nlet big = 999999.99\nlet big = ++1\n", "×"),
    ("14_nolabel.txt".encode(), b":top\ngoto :Top\n", "×"),
    ("15_fullwidth.txt".encode(), "pen 1\nrun　10\n".encode(), "×"),
    ("16_nothing.txt".encode(), b"rot 90\n", "注意"),
    ("17_empty.txt".encode(), b"", "注意"),
    ("18_endless.txt".encode(), b":a\nrot ++1\ngoto :a\n", "注意"),
    ("19_<b>&\"'.txt".encode(), b"pen 1\nrun 10\nq <script>alert(1)</script>\n", "×"),
    ("20_formula.txt".encode(), b"pen 1\nrun 5\n=1+1\n", "×"),
    ("21_spiral.txt".encode(), b"pen 1\n:a\nrun 1\nrot ++1\ngoto :a\n", "注意"),
    ("22_warned.txt".encode(), b"dim a\npen 1\nrun 10\nif a < 3 then :x\nlet a = 1\n", "○"),  # warnings keep the mark
]
MISSING = "23_missing.txt"
NOT_A_PROGRAM = b"notes.md"  # not a .txt file: not part of the class


def make_fixture(root):
    folder = os.path.join(os.fsencode(root), b"pupils")
    os.mkdir(folder)
    for name, program, _ in PUPILS:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(program)
    with open(os.path.join(folder, NOT_A_PROGRAM), "wb") as f:
        f.write(b"run 1\n")
    # Rows: the folder's programs in natural order, then the missing file.
    order = sorted(PUPILS, key=lambda p: int(p[0].split(b"_")[0]))
    files = [b"pupils/" + name for name, _, _ in order] + [MISSING.encode()]
    marks = [mark for _, _, mark in order] + ["×"]
    return files, marks


def shown(name):
    """A file name as the reports show it: UTF-8, else Shift_JIS."""
    try:
        return name.decode("utf-8")
    except UnicodeDecodeError:
        return name.decode("cp932", "replace")


def run(args, cwd, env=None, timeout=120):
    full = dict(os.environ, LC_ALL="C", TMPDIR=os.path.join(cwd, "tmp"))
    full.update(env or {})
    os.makedirs(full["TMPDIR"], exist_ok=True)
    p = subprocess.run(args, cwd=cwd, env=full, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return p.returncode, p.stdout, p.stderr


class Gallery(HTMLParser):
    """The cards of the page: for each, its id and the texts of its parts by
    class name, and its pictures."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cards = []
        self.tags = []
        self.styles = ""
        self.scripts = 0
        self.external = []
        self._in = []  # (tag, class) open elements whose text is collected
        self._style = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags.append(tag)
        if tag == "script":
            self.scripts += 1
        if tag == "style":
            self._style = True
        for key in ("src", "href"):
            if key in a and ("://" in a[key] or a[key].startswith("//")):
                self.external.append(a[key])
        if tag == "section" and "card" in a.get("class", "").split():
            self.cards.append({"id": a.get("id"), "class": a.get("class"), "img": [], "warning": []})
        elif self.cards and tag == "img":
            self.cards[-1]["img"].append(a)
        if self.cards and a.get("class") and tag != "section":
            self._in.append([tag, a["class"], ""])

    def handle_endtag(self, tag):
        if tag == "style":
            self._style = False
        if self._in and self._in[-1][0] == tag:
            t, cls, text = self._in.pop()
            card = self.cards[-1]
            if cls == "warning":
                card["warning"].append(text)
            else:
                card[cls] = text
            if self._in:
                self._in[-1][2] += text

    def handle_data(self, data):
        if self._style:
            self.styles += data
        if self._in:
            self._in[-1][2] += data


def single(pz_run, cwd, file, extra=()):
    """pz-run on one file: its JSON, status and PNG."""
    png = os.path.join(cwd, "single.png")
    status, out, err = run([pz_run, "--json", "--max-steps", "1000000", "--png", png, *extra, "--", file], cwd)
    with open(png, "rb") as f:
        picture = f.read()
    return json.loads(out), status, picture


def white_png(pz_run, cwd):
    with open(os.path.join(cwd, "empty.txt"), "wb"):
        pass
    return single(pz_run, cwd, "empty.txt")[2]


def check_results(pz_run):
    problems = []
    with tempfile.TemporaryDirectory(prefix="pz-class-") as root:
        files, marks = make_fixture(root)
        status, out, err = run([pz_run, "--class", "out", "pupils", MISSING], root)
        if status != 0:
            problems.append(f"class mode exited with {status}: {err.decode(errors='replace')}")
        if out:
            problems.append(f"class mode wrote to standard output: {out[:200]!r}")
        # Progress only on standard error: a line for each program, as it ends.
        lines = err.decode("utf-8", "replace").splitlines()
        if len(lines) != len(files) or not all(l.startswith("[") for l in lines):
            problems.append(f"standard error holds more than progress: {lines}")
        if os.listdir(os.path.join(root, "tmp")):
            problems.append("the private folders were left in TMPDIR")
        outdir = os.path.join(root, "out")
        white = white_png(pz_run, root)

        with open(os.path.join(outdir, "results.csv"), "rb") as f:
            raw = f.read()
        if not raw.startswith(b"\xef\xbb\xbf"):
            problems.append("results.csv has no byte order mark")
        rows = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline="")))
        if raw.count(b"\r\n") != len(rows) or not raw.endswith(b"\r\n"):
            problems.append("results.csv does not end each row with CRLF")
        header = ["番号", "ファイル", "判定", "終わり方", "行", "命令", "ヒント", "注意", "文の数", "画像"]
        if rows[0] != header:
            problems.append(f"results.csv header: {rows[0]}")
        rows = rows[1:]
        with open(os.path.join(outdir, "results.jsonl"), "rb") as f:
            objects = [json.loads(line) for line in f.read().split(b"\n") if line]
        with open(os.path.join(outdir, "index.html"), encoding="utf-8") as f:
            page = Gallery()
            page.feed(f.read())
        for what, count in (("rows", len(rows)), ("JSON lines", len(objects)), ("cards", len(page.cards))):
            if count != len(files):
                problems.append(f"{count} {what} for {len(files)} programs")
        if page.scripts or page.external:
            problems.append(f"the page holds a script or an outside reference: {page.scripts} {page.external}")
        for rule in ("image-rendering: pixelated", "break-inside: avoid"):
            if rule not in page.styles:
                problems.append(f"the page's style lacks {rule}")

        for i, file in enumerate(files):
            if i >= min(len(rows), len(objects), len(page.cards)):
                break
            n = i + 1
            name = shown(file)
            want, want_status, want_png = single(pz_run, root, file)
            row, obj, card = rows[i], objects[i], page.cards[i]
            label = f"row {n} ({name})"
            # JSON: the single run's object plus file and status.
            got = dict(obj)
            if got.pop("file", None) != name or got.pop("status", None) != want_status:
                problems.append(f"{label}: JSON file or status: {obj.get('file')!r} {obj.get('status')}")
            for key in sorted(set(got) | set(want)):
                if got.get(key) != want.get(key):
                    problems.append(f"{label}: JSON {key} differs from a single run: {str(got.get(key))[:200]}")
            picture = f"{n:03d}.png"
            with open(os.path.join(outdir, picture), "rb") as f:
                if f.read() != want_png:
                    problems.append(f"{label}: {picture} differs from a single run's PNG")
            drew = want_png != white
            failed = want["message"] != ""
            mark = "×" if failed else ("○" if drew and want["key"] != "stopped" else "注意")
            if mark != marks[i]:
                problems.append(f"{label}: the fixture expects {marks[i]}, the single run gives {mark}")
            ended = failed or want["key"] == "stopped"
            def cell(text):  # what no spreadsheet takes for a formula
                return "'" + text if text[:1] in ("=", "+", "-", "@") else text
            warned = [f"{w['line']} 行目: {w['text']}" for w in want["warnings"]]
            expected = [str(n), cell(name), mark, None, str(want["line"]) if ended and want["line"] else "",
                        cell(want["display"]) if ended else "", want["hint"], "\n".join(warned),
                        str(want["steps"]), picture]
            for column, (have, should) in enumerate(zip(row, expected)):
                if should is not None and have != should:
                    problems.append(f"{label}: column {header[column]} is {have!r}, not {should!r}")
            if not row[3]:
                problems.append(f"{label}: no outcome")
            # The card: the same facts, escaped so the page reads them back as text.
            if card["id"] != f"card-{n}" or card.get("number") != str(n):
                problems.append(f"{label}: card id or number {card['id']} {card.get('number')}")
            for cls, should in (("mark", mark), ("file", name), ("outcome", row[3]), ("steps", str(want["steps"]))):
                if card.get(cls) != should:
                    problems.append(f"{label}: card {cls} is {card.get(cls)!r}, not {should!r}")
            for cls, should in (("line", expected[4]), ("statement", want["display"] if ended else ""),
                                ("hint", want["hint"])):
                if card.get(cls, "") != should:
                    problems.append(f"{label}: card {cls} is {card.get(cls)!r}, not {should!r}")
            if card["warning"] != warned:
                problems.append(f"{label}: card warnings {card['warning']}, not {warned}")
            imgs = card["img"]
            if len(imgs) != 1 or imgs[0].get("src") != picture or imgs[0].get("width") != "858":
                problems.append(f"{label}: card picture {imgs}")
        markup = [c for c in page.cards if c.get("file", "").startswith("pupils/19_")]
        if not markup or markup[0].get("file") != "pupils/19_<b>&\"'.txt" or "<script>" not in markup[0].get("statement", ""):
            problems.append("a name or statement with markup does not read back as its text")
        if not any(row[7] for row in rows):
            problems.append("no row shows a warning")
        missing = rows[-1] if rows else []
        if missing and "開けません" not in missing[3]:
            problems.append(f"the missing file's row tells no failure: {missing}")
    return problems


def check_chromium(pz_run):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        return ["chromium is not installed: install the Debian package chromium (make deps does)"]
    problems = []
    with tempfile.TemporaryDirectory(prefix="pz-class-") as root:
        files, _ = make_fixture(root)
        status, _, err = run([pz_run, "--class", "out", "pupils", MISSING], root)
        if status != 0:
            return [f"class mode exited with {status}: {err!r}"]
        url = "file://" + os.path.join(root, "out", "index.html")
        profile = os.path.join(root, "profile")
        args = [browser, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage", "--enable-logging=stderr",
                "--v=0", f"--user-data-dir={profile}", "--dump-dom", url]
        if os.geteuid() == 0:
            args.insert(2, "--no-sandbox")
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        try:
            out, log = proc.communicate(timeout=90)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            return [f"chromium did not load {url} within 90 seconds"]
        for line in log.decode("utf-8", "replace").splitlines():
            if ":CONSOLE" in line or "Uncaught" in line or "Failed to load resource" in line:
                problems.append(f"console: {line.strip()}")
        page = Gallery()
        page.feed(out.decode("utf-8", "replace"))
        if len(page.cards) != len(files):
            problems.append(f"chromium shows {len(page.cards)} cards for {len(files)} programs")
        if page.scripts:
            problems.append("a program's text became a script in chromium's DOM")
    return problems


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def check_limits(pz_run):
    problems = []
    with tempfile.TemporaryDirectory(prefix="pz-class-") as root:
        for name, program in (("1_loop.txt", b":a\nrot ++1\ngoto :a\n"), ("2_line.txt", b"pen 1\nrun 100\n")):
            with open(os.path.join(root, name), "wb") as f:
                f.write(program)
        start = time.monotonic()
        status, _, err = run([pz_run, "--class", "out", "--timeout", "0.5", "--max-steps", "1000000000000",
                              "--scale", "3", "--svg", "--no-lines", "1_loop.txt", "2_line.txt"], root)
        took = time.monotonic() - start
        if status != 0 or took > 20:
            problems.append(f"class with --timeout exited with {status} after {took:.1f} s: {err!r}")
        out = os.path.join(root, "out")
        with open(os.path.join(out, "results.jsonl"), "rb") as f:
            loop, line = [json.loads(l) for l in f.read().split(b"\n") if l]
        if loop["key"] != "stopped" or loop["status"] != 3 or "lines" in loop or "lines" in line:
            problems.append(f"--timeout or --no-lines: {loop} {line}")
        for n in ("001", "002"):
            if png_size(os.path.join(out, n + ".png")) != (429 * 3, 197 * 3):
                problems.append(f"{n}.png is not 3 times the drawing area")
            if png_size(os.path.join(out, "1x", n + ".png")) != (429, 197):
                problems.append(f"1x/{n}.png is not the drawing area")
            if not os.path.isfile(os.path.join(out, n + ".svg")):
                problems.append(f"{n}.svg was not written")
        with open(os.path.join(out, "index.html"), encoding="utf-8") as f:
            page = Gallery()
            page.feed(f.read())
        srcs = [c["img"][0].get("src") for c in page.cards]
        if srcs != ["1x/001.png", "1x/002.png"]:
            problems.append(f"the gallery does not show the pictures at scale 1: {srcs}")
        with open(os.path.join(out, "results.csv"), encoding="utf-8-sig", newline="") as f:
            rows = list(csv.reader(f))
        if rows[1][2] != "注意" or rows[2][2] != "○":
            problems.append(f"marks after a timeout: {rows}")
    return problems


def stopped_after(proc, seconds, sig):
    """Sends `sig` to `proc` after `seconds` and waits for its end: its
    standard error, or None when it did not end within 30 s (then it is
    killed)."""
    time.sleep(seconds)
    proc.send_signal(sig)
    try:
        return proc.communicate(timeout=30)[1]
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        return None


def check_signal(pz_run):
    problems = []
    with tempfile.TemporaryDirectory(prefix="pz-class-") as root:
        names = []
        for i in range(1, 41):
            name = f"{i}_loop.txt"
            with open(os.path.join(root, name), "wb") as f:
                f.write(b"pen 1\nrun 10\n" if i == 1 else b":a\nrot ++1\ngoto :a\n")
            names.append(name)
        env = dict(os.environ, LC_ALL="C", TMPDIR=os.path.join(root, "tmp"))
        os.mkdir(env["TMPDIR"])
        proc = subprocess.Popen([pz_run, "--class", "out", "--max-steps", "1000000000000", "--no-lines", *names],
                                cwd=root, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        err = stopped_after(proc, 1.0, signal.SIGTERM)
        if err is None:
            return ["class mode did not end within 30 s of SIGTERM"]
        if proc.returncode != 3:
            problems.append(f"class mode stopped by a signal exited with {proc.returncode}: {err!r}")
        out = os.path.join(root, "out")
        with open(os.path.join(out, "results.csv"), encoding="utf-8-sig", newline="") as f:
            rows = list(csv.reader(f))[1:]
        with open(os.path.join(out, "index.html"), encoding="utf-8") as f:
            page = Gallery()
            page.feed(f.read())
        if len(rows) != 40 or len(page.cards) != 40:
            problems.append(f"{len(rows)} rows and {len(page.cards)} cards for 40 programs")
        if rows and rows[0][2] != "○":
            problems.append(f"the program that was done is not marked: {rows[0]}")
        if any(r[2] != "未実行" for r in rows[1:]):
            problems.append(f"endless programs cut short are not marked 未実行: {[r[2] for r in rows]}")
        if any(r[9] for r in rows[1:]) or any(os.path.exists(os.path.join(out, f"{n:03d}.png")) for n in range(2, 41)):
            problems.append("a program not run has a picture")
        if os.listdir(env["TMPDIR"]):
            problems.append("the private folders were left in TMPDIR")
    return problems


def child_processes(pid):
    """The processes whose parent is `pid`, from /proc."""
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(b")") + 2:].split()
        if len(fields) > 1 and int(fields[1]) == pid and fields[0] != b"Z":
            children.append(int(entry))
    return children


def check_worker(pz_run):
    problems = []
    with tempfile.TemporaryDirectory(prefix="pz-class-") as root:
        programs = {"1_quick.txt": b"pen 1\nrun 10\n", "2_endless.txt": b":a\nrot ++1\ngoto :a\n"}
        for name, text in programs.items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(text)
        env = dict(os.environ, LC_ALL="C", TMPDIR=os.path.join(root, "tmp"))
        os.mkdir(env["TMPDIR"])
        proc = subprocess.Popen([pz_run, "--class", "out", "--max-steps", "1000000000000", "--no-lines",
                                 *programs], cwd=root, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        workers = []
        while time.monotonic() < deadline:
            time.sleep(0.5)
            workers = child_processes(proc.pid)
            if len(workers) == 1:  # the quick one is done and gone: the endless one is left
                break
        if len(workers) != 1:
            proc.kill()
            proc.communicate()
            return [f"the class's worker processes did not come down to the endless one's: {workers}"]
        os.kill(workers[0], signal.SIGKILL)
        try:
            _, err = proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            return ["class mode did not end within 30 s of its worker's death"]
        err = err.decode(errors="replace")
        if proc.returncode != 4:
            problems.append(f"a worker killed in a run: the class exited with {proc.returncode}: {err!r}")
        if "pz-run: 2_endless.txt: the run ended without telling its outcome" not in err:
            problems.append(f"the lost run is not told: {err!r}")
        with open(os.path.join(root, "out", "results.csv"), encoding="utf-8-sig", newline="") as f:
            marks = [r[2] for r in list(csv.reader(f))[1:]]
        if marks != ["○", "未実行"]:
            problems.append(f"marks after a worker was killed: {marks}")
        if os.listdir(env["TMPDIR"]):
            problems.append("the private folders were left in TMPDIR")
    return problems


def check_reports(pz_run):
    problems = []
    reports = ["results.jsonl", "results.csv", "index.html"]
    with tempfile.TemporaryDirectory(prefix="pz-class-") as root:
        for name in ("1_a.txt", "2_b.txt"):
            with open(os.path.join(root, name), "wb") as f:
                f.write(b"pen 1\nrun 10\n")
        env = dict(os.environ, LC_ALL="C", TMPDIR=os.path.join(root, "tmp"))
        os.mkdir(env["TMPDIR"])
        # A folder in the place of each report in turn: that one fails, the
        # rest of the class's outputs are written all the same.
        for blocked in reports:
            out = os.path.join(root, "out-" + blocked)
            os.makedirs(os.path.join(out, blocked))
            p = subprocess.run([pz_run, "--class", out, "1_a.txt", "2_b.txt"], cwd=root, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            err = p.stderr.decode("utf-8", "replace")
            if p.returncode != 4 or f"pz-run: cannot write {out}/{blocked}: Is a directory" not in err:
                problems.append(f"{blocked} as a folder: status {p.returncode}, {err!r}")
            written = [n for n in reports + ["001.png", "002.png"] if os.path.isfile(os.path.join(out, n))]
            if written != [n for n in reports + ["001.png", "002.png"] if n != blocked]:
                problems.append(f"{blocked} as a folder: written {written}")
            if any(n.startswith(".") for n in os.listdir(out)):
                problems.append(f"{blocked} as a folder: a temporary file was left: {os.listdir(out)}")
        # A FIFO that no one reads in the gallery's place: the class waits
        # for a reader, as a shell's redirection does, until a signal ends it.
        out = os.path.join(root, "out-fifo")
        os.mkdir(out)
        os.mkfifo(os.path.join(out, "index.html"))
        proc = subprocess.Popen([pz_run, "--class", out, "1_a.txt"], cwd=root, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        err = stopped_after(proc, 1.0, signal.SIGINT)
        if err is None:
            return problems + ["a signal did not end the wait for a FIFO's reader"]
        if proc.returncode != 4 or b"cannot write" not in err:
            problems.append(f"a FIFO report: status {proc.returncode}, {err!r}")
        if not all(os.path.isfile(os.path.join(out, n)) for n in ("results.jsonl", "results.csv", "001.png")):
            problems.append(f"a FIFO report: the other outputs: {os.listdir(out)}")
        problems += check_output_fifos(pz_run, root, env)
        if os.listdir(env["TMPDIR"]):
            problems.append("the private folders were left in TMPDIR")
    return problems


def check_output_fifos(pz_run, root, env):
    """A FIFO in the place of a run's output: one without a reader fails at
    once (the class never waits for a reader), one whose reader does not
    read is given up when a signal stops the class, though the worker that
    writes it takes no signal."""
    problems = []
    with open(os.path.join(root, "3_many.txt"), "wb") as f:
        f.write(b"dim i\npen 1\n:a\nrun 7\nrot 91\nlet i = ++1\nif i = 3000 then :e\ngoto :a\n:e\n")
    for picture in ("001.png", "1x/001.png"):
        out = os.path.join(root, "out-nofifo-" + picture.replace("/", "-"))
        os.makedirs(os.path.join(out, "1x"))
        os.mkfifo(os.path.join(out, picture))
        try:
            p = subprocess.run([pz_run, "--class", out, "--scale", "2", "1_a.txt", "2_b.txt"], cwd=root, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        except subprocess.TimeoutExpired:
            problems.append(f"a FIFO without a reader as {picture}: the class waited for one")
            continue
        err = p.stderr.decode("utf-8", "replace")
        if p.returncode != 4 or f"cannot write {out}/{picture}: No such device or address" not in err:
            problems.append(f"a FIFO without a reader as {picture}: status {p.returncode}, {err!r}")
        if not os.path.isfile(os.path.join(out, "002.png")) or not os.path.isfile(os.path.join(out, "index.html")):
            problems.append(f"a FIFO without a reader as {picture}: the other outputs: {os.listdir(out)}")
    out = os.path.join(root, "out-stuck")
    os.mkdir(out)
    fifo = os.path.join(out, "001.svg")
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)  # open, never read: the SVG outgrows the pipe
    try:
        proc = subprocess.Popen([pz_run, "--class", out, "--svg", "--no-lines", "3_many.txt"], cwd=root, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        err = stopped_after(proc, 1.0, signal.SIGINT)
        if err is None:
            return problems + ["a FIFO whose reader does not read: a signal did not end the class"]
    finally:
        os.close(reader)
    if proc.returncode != 4 or b"cannot write" not in err or not os.path.isfile(os.path.join(out, "results.csv")):
        problems.append(f"a FIFO whose reader does not read: status {proc.returncode}, {err!r}")
    return problems


BAR = re.compile(r"\[(#*)(\.*)\] (\d+)/(\d+)")


def on_terminal(args, cwd, env, stop_after=None):
    """Runs `args` with standard error on a pseudo-terminal (raw, so that the
    bytes read are the bytes written), standard output on a pipe; sends
    SIGINT `stop_after` seconds in, as a terminal's Ctrl+C does. Returns the
    status, standard output and everything the terminal got."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    proc = subprocess.Popen(args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    got, start, stopped = b"", time.monotonic(), False
    while True:
        if stop_after is not None and not stopped and time.monotonic() - start >= stop_after:
            proc.send_signal(signal.SIGINT)
            stopped = True
        if time.monotonic() - start > 60:
            proc.kill()
            break
        ready, _, _ = select.select([master], [], [], 0.05)
        if not ready:
            if proc.poll() is not None:
                break
            continue
        try:
            piece = os.read(master, 4096)
        except OSError:  # EIO: the last writer closed the terminal
            break
        if not piece:
            break
        got += piece
    out = proc.stdout.read()
    proc.wait()
    os.close(master)
    return proc.returncode, out, got


def bar_problems(label, got, count, done):
    """What is wrong with a terminal's progress: it must be one bar redrawn
    ("\r[###...] N/COUNT", N never going down, the filled part N * 30 //
    COUNT), the last showing `done`, then one line end and nothing else."""
    problems = []
    text = got.decode("utf-8", "replace")
    if not text.endswith("\n") or text.count("\n") != 1:
        problems.append(f"{label}: the progress does not end with one line end: {text[-200:]!r}")
    draws = text.rstrip("\n").split("\r")
    if draws[0] != "":
        problems.append(f"{label}: something precedes the bar: {draws[0]!r}")
    shown = []
    for draw in draws[1:]:
        m = BAR.fullmatch(draw)
        if not m:
            problems.append(f"{label}: not a bar: {draw!r}")
            continue
        filled, empty, n, total = len(m[1]), len(m[2]), int(m[3]), int(m[4])
        if total != count or filled + empty != 30 or filled != n * 30 // count:
            problems.append(f"{label}: a bar that does not show its count: {draw!r}")
        shown.append(n)
    if not shown or shown[0] != 0 or shown != sorted(shown) or shown[-1] != done:
        problems.append(f"{label}: the bar's counts {shown}, for {done} of {count} programs done")
    return problems


def check_terminal(pz_run):
    problems = []
    with tempfile.TemporaryDirectory(prefix="pz-class-") as root:
        names = []
        for i in range(1, 13):
            name = f"{i}_pupil.txt"
            with open(os.path.join(root, name), "wb") as f:
                f.write(b"pen 1\nrun 10\n" if i <= 9 else b":a\nrot ++1\ngoto :a\n")
            names.append(name)
        env = dict(os.environ, LC_ALL="C", TMPDIR=os.path.join(root, "tmp"))
        os.mkdir(env["TMPDIR"])
        # The three endless ones end at their step limit in the one case, at
        # the signal in the other (two seconds in, long after the nine quick
        # ones are done), which leaves them not run.
        for label, limit, stop_after, status, done in (("a class", "100000", None, 0, 12),
                                                       ("a class stopped", "1000000000000", 2.0, 3, 9)):
            shutil.rmtree(os.path.join(root, "out"), ignore_errors=True)
            code, out, got = on_terminal([pz_run, "--class", "out", "--max-steps", limit, "--no-lines", *names],
                                         root, env, stop_after)
            if code != status:
                problems.append(f"{label}: exited with {code}, not {status}: {got[-300:]!r}")
            if out:
                problems.append(f"{label}: wrote to standard output: {out[:200]!r}")
            problems += bar_problems(label, got, len(names), done)
            with open(os.path.join(root, "out", "results.csv"), encoding="utf-8-sig", newline="") as f:
                ran = sum(1 for row in list(csv.reader(f))[1:] if row[2] != "未実行")
            if ran != done:
                problems.append(f"{label}: {ran} programs ran, the fixture expects {done}")
    return problems


def main():
    modes = {"results": check_results, "chromium": check_chromium, "limits": check_limits, "signal": check_signal,
             "worker": check_worker, "reports": check_reports, "terminal": check_terminal}
    if len(sys.argv) != 3 or sys.argv[1] not in modes:
        print(__doc__, file=sys.stderr)
        return 2
    problems = modes[sys.argv[1]](sys.argv[2])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
