#!/usr/bin/env python3
"""Checks of the help page DORuzaViraz.html.

  helpcheck.py static PAGE            the page's HTML as written
  helpcheck.py chromium PAGE          the page as headless Chromium loads it
  helpcheck.py programs PAGE PZ_RUN   its example programs and error messages
                                      against the interpreter itself
  helpcheck.py tables PAGE PZ_RUN HINT_CPP WARNINGS_CPP
                                      its tables of slips and warnings: a row
                                      for every row of the engine's tables,
                                      each example getting what the row shows

Each mode prints every problem it finds and exits with 1 when there is one.
Only the standard library is used.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
from html.parser import HTMLParser

# Elements that never have an end tag.
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
# Elements inside which a self-closing tag is ordinary markup.
FOREIGN = {"svg", "math"}
# Each command of the language has a section of its own.
COMMAND_SECTIONS = ["cmd-dim", "cmd-let", "cmd-goto", "cmd-if", "cmd-point", "cmd-rot", "cmd-pen", "cmd-run",
                    "cmd-end"]


def beside_page(name):
    """Whether a reference names a file in the page's own folder, which is
    installed with it: a plain file name, no scheme, no folder."""
    return name != "" and "/" not in name and ":" not in name and "\\" not in name and name not in (".", "..")


class Page(HTMLParser):
    """Reads a page once and keeps what the checks look at: tag nesting
    problems, ids, in-page links, headings, the table of contents, external
    references, example programs and the message blocks by section."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.problems = []
        self.stack = []
        self.ids = []
        self.anchors = []
        self.toc_anchors = []
        self.h1 = 0
        self.h2_ids = []
        self.lang = None
        self.charset = None
        self.doctype = False
        self.external = []
        self.scripts = 0
        self.examples = []       # texts of <pre><code> blocks
        self.images = []         # pictures beside the page (<img src="NAME">)
        self.messages = {}       # section id -> texts of <pre class="msg"> blocks
        self.section = None      # id of the last h2 or h3
        self._text = None        # collecting text for an example or a message
        self._text_kind = None

    # Where in the document the parser is, for messages.
    def where(self):
        line, col = self.getpos()
        return f"line {line}"

    def in_foreign(self):
        return any(tag in FOREIGN for tag in self.stack)

    def handle_decl(self, decl):
        if decl.lower() == "doctype html":
            self.doctype = True

    def handle_starttag(self, tag, attrs):
        self._open(tag, dict(attrs), closes_itself=False)

    def handle_startendtag(self, tag, attrs):
        self._open(tag, dict(attrs), closes_itself=True)

    def _open(self, tag, attrs, closes_itself):
        self._attributes(tag, attrs)
        if closes_itself and tag not in VOID and not self.in_foreign() and tag not in FOREIGN:
            self.problems.append(f"{self.where()}: <{tag}/> is not a void element")
        if tag == "pre":
            self._text_kind = "msg" if "msg" in attrs.get("class", "").split() else "pre"
            self._text = []
        if tag == "code" and self._text_kind == "pre":
            self._text_kind = "example"
        if tag == "var" and self._text is not None:
            self._text.append("\x00")  # a placeholder for text the program fills in
        if tag not in VOID and not closes_itself:
            self.stack.append(tag)

    def _attributes(self, tag, attrs):
        if "id" in attrs:
            self.ids.append(attrs["id"])
            if tag in ("h2", "h3"):
                self.section = attrs["id"]
            if tag == "h2":
                self.h2_ids.append(attrs["id"])
        if tag == "h1":
            self.h1 += 1
        if tag == "html":
            self.lang = attrs.get("lang")
        if tag == "meta" and "charset" in attrs:
            self.charset = attrs["charset"]
        if tag == "script":
            self.scripts += 1
        for name, value in attrs.items():
            if name.startswith("on"):
                self.problems.append(f"{self.where()}: event handler attribute {name}")
            if name in ("src", "href", "data", "action", "xlink:href") and value is not None:
                self._reference(tag, name, value)

    def _reference(self, tag, name, value):
        if tag == "img" and name == "src" and beside_page(value):
            self.images.append(value)
        elif name == "href" and value.startswith("#"):
            self.anchors.append(value[1:])
            if "nav" in self.stack:
                self.toc_anchors.append(value[1:])
        else:
            self.external.append(f"{name}={value}")

    def handle_endtag(self, tag):
        if tag in VOID:
            self.problems.append(f"{self.where()}: end tag </{tag}> of a void element")
            return
        if not self.stack or self.stack[-1] != tag:
            open_tag = self.stack[-1] if self.stack else "nothing"
            self.problems.append(f"{self.where()}: </{tag}> closes {open_tag}")
            if tag in self.stack:
                while self.stack.pop() != tag:
                    pass
            return
        self.stack.pop()
        if tag == "pre" and self._text is not None:
            self._keep_text()

    def _keep_text(self):
        text = "".join(self._text)
        if self._text_kind == "example":
            self.examples.append(text)
        elif self._text_kind == "msg":
            self.messages.setdefault(self.section, []).append(text)
        self._text = None
        self._text_kind = None

    def handle_data(self, data):
        if self._text is not None:
            self._text.append(data)
        if self.stack and self.stack[-1] == "style" and ("url(" in data or "@import" in data):
            self.external.append("style sheet reference")


def read_page(text):
    page = Page()
    page.feed(text)
    page.close()
    return page


def structure_problems(page, source):
    """The checks that hold for the written page and for the loaded DOM alike."""
    problems = []
    if page.lang != "ja":
        problems.append(f"{source}: <html> has lang={page.lang!r}, not 'ja'")
    if (page.charset or "").lower() != "utf-8":
        problems.append(f"{source}: no <meta charset=\"utf-8\">")
    if page.h1 != 1:
        problems.append(f"{source}: {page.h1} <h1> elements, not one")
    seen = set()
    for i in page.ids:
        if i in seen:
            problems.append(f"{source}: id {i!r} is used twice")
        seen.add(i)
    for a in page.anchors:
        if a not in seen:
            problems.append(f"{source}: link to #{a} has no element with that id")
    if not page.toc_anchors:
        problems.append(f"{source}: no table of contents (<nav> with in-page links)")
    for h2 in page.h2_ids:
        if h2 != "toc" and h2 not in page.toc_anchors:
            problems.append(f"{source}: section #{h2} is missing from the table of contents")
    for section in COMMAND_SECTIONS:
        if section not in seen:
            problems.append(f"{source}: no section #{section}")
    if page.scripts:
        problems.append(f"{source}: the page has scripts")
    for ref in page.external:
        problems.append(f"{source}: reference outside the page: {ref}")
    return problems


def check_static(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    page = read_page(text)
    problems = list(page.problems)
    if not page.doctype or not text.lstrip().lower().startswith("<!doctype html>"):
        problems.append(f"{path}: does not begin with <!DOCTYPE html>")
    if page.stack:
        problems.append(f"{path}: elements left open at the end: {page.stack}")
    if not page.examples:
        problems.append(f"{path}: no example programs")
    for image in page.images:
        if not os.path.isfile(os.path.join(os.path.dirname(os.path.abspath(path)), image)):
            problems.append(f"{path}: the picture {image} is not beside the page")
    problems += class_section_problems(text, page, path)
    return problems + structure_problems(page, path)


# What the section on class mode tells a teacher: every column of the table,
# every member of the JSON lines, the limits, and a picture of the gallery.
CLASS_COLUMNS = ["番号", "ファイル", "判定", "終わり方", "行", "命令", "ヒント", "注意", "文の数", "画像"]
CLASS_MEMBERS = ["display", "x", "y", "r", "pen", "key", "message", "steps", "line", "lines", "store", "hint",
                 "warnings", "file", "status"]
CLASS_LIMITS = ["--max-steps", "1,000,000", "--timeout", "--scale", "--no-lines"]
EXAMPLES = ["demo1", "star", "spiral", "tree", "grid"]


def class_section_problems(text, page, path):
    problems = []
    start = text.find('<h3 id="class">')
    end = text.find("<h2", start)
    if start < 0:
        return [f"{path}: no section on class mode (id class)"]
    section = text[start:end]
    cells = re.findall(r"<tr><td>(.*?)</td>", section)
    for column in CLASS_COLUMNS:
        if column not in cells:
            problems.append(f"{path}: the class section does not explain the column {column}")
    for member in CLASS_MEMBERS:
        if f"<code>{member}</code>" not in section:
            problems.append(f"{path}: the class section does not explain the JSON member {member}")
    for limit in CLASS_LIMITS:
        if limit not in section:
            problems.append(f"{path}: the class section does not tell the limit {limit}")
    if 'src="class-gallery.png"' not in section:
        problems.append(f"{path}: the class section has no picture of the gallery")
    for name in EXAMPLES:
        if f"example-{name}.png" not in page.images:
            problems.append(f"{path}: the example {name}.txt has no picture of its drawing")
    if 'table class="parts"' not in text or "table.parts td:first-child" not in text:
        problems.append(f"{path}: the parts column of the window's table may break its names")
    return problems


def chromium_command():
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


def run_chromium(browser, url, profile):
    """Loads `url` headless and returns (exit status, DOM, log). Ends the whole
    browser process group when it takes too long."""
    args = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-dev-shm-usage", "--enable-logging=stderr", "--v=0", f"--user-data-dir={profile}",
            "--dump-dom", url]
    if os.geteuid() == 0:
        args.insert(2, "--no-sandbox")
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = proc.communicate(timeout=90)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        raise
    return proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def check_chromium(path):
    browser = chromium_command()
    if browser is None:
        return ["chromium is not installed: install the Debian package chromium (make deps does)"]
    url = "file://" + os.path.abspath(path)
    with tempfile.TemporaryDirectory(prefix="pz-help-chromium-") as profile:
        try:
            status, dom, log = run_chromium(browser, url, profile)
        except subprocess.TimeoutExpired:
            return [f"chromium did not load {url} within 90 seconds"]
    problems = []
    if status != 0:
        problems.append(f"chromium exited with status {status}")
    for line in log.splitlines():
        if ":CONSOLE" in line or "Uncaught" in line or "Failed to load resource" in line:
            problems.append(f"console: {line.strip()}")
    if "<h1" not in dom:
        return problems + ["chromium's DOM holds no page: " + log[-2000:]]
    return problems + structure_problems(read_page(dom), "DOM")


# Programs that end in each message of the interpreter, and the section of the
# page that describes it. The message must stand there character for character.
FAILING_PROGRAMS = [
    ("err-nocom", "Run 10\n"),
    ("err-nodim", "run q\n"),
    ("err-syntax", "point 100\n"),
    ("err-dimsamename", "dim x\ndim x\n"),
    ("err-dimsamemeirei", "dim run\n"),
    ("err-dimbadname", "dim a\"b\n"),
    ("err-zerodiv", "dim x\nlet x = 1 / 0\n"),
    ("err-overflow", "dim x\nlet x = 1000000\n"),
    ("err-nolabel", "goto :nowhere\n"),
]


def pz_run(pz, program_text, folder, name="program.txt"):
    """Runs a program text with pz-run and returns its JSON outcome."""
    path = os.path.join(folder, name)
    if program_text is not None:
        with open(path, "w", encoding="utf-8") as f:
            f.write(program_text)
    done = subprocess.run([pz, "--json", "--max-steps", "100000", path], capture_output=True, timeout=60)
    return json.loads(done.stdout.decode("utf-8"))


def shown(message):
    """A message as its box shows it: one line for each carriage return."""
    return message.replace("\r", "\n")


def check_programs(path, pz):
    with open(path, encoding="utf-8") as f:
        page = read_page(f.read())
    problems = []
    with tempfile.TemporaryDirectory(prefix="pz-help-programs-") as folder:
        for example in page.examples:
            result = pz_run(pz, example, folder)
            if result["key"] not in ("", "end", "stopped"):
                problems.append(f"example ends in {result['key']!r} at {result['display']!r}:\n{example}")
        for section, program in FAILING_PROGRAMS:
            message = shown(pz_run(pz, program, folder)["message"])
            if message not in page.messages.get(section, []):
                problems.append(f"section #{section} does not show the message\n{message}")
        missing = pz_run(pz, None, folder, "no such program.txt")
        first_line = shown(missing["message"]).split("\n")[0]
        if not any(m.startswith(first_line + "\n\x00") for m in page.messages.get("err-nofile", [])):
            problems.append(f"section #err-nofile does not show the message {first_line} and the file name")
    return problems


class TableRows(HTMLParser):
    """The rows of the page's tables of slips and warnings: each <tr> with a
    data-slip or data-warning attribute naming the rule of the engine, its
    example program (one <code> of the first cell a line) and the text of
    its second cell, which the hint area shows."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []  # (kind, rule, program lines, shown text)
        self._row = None
        self._cell = -1
        self._code = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "tr":
            for kind in ("slip", "warning"):
                if f"data-{kind}" in attrs:
                    self._row = [kind, attrs[f"data-{kind}"], [], ""]
                    self._cell = -1
        elif self._row is not None and tag == "td":
            self._cell += 1
        elif self._row is not None and tag == "code" and self._cell == 0:
            self._code = []

    def handle_endtag(self, tag):
        if self._row is None:
            return
        if tag == "code" and self._code is not None:
            self._row[2].append("".join(self._code))
            self._code = None
        elif tag == "tr":
            self._row[3] = self._row[3].strip()
            self.rows.append(tuple(self._row))
            self._row = None

    def handle_data(self, data):
        if self._code is not None:
            self._code.append(data)
        elif self._row is not None and self._cell == 1:
            self._row[3] += data


def engine_table(path, opening):
    """The names of the rules in the table of a source file of the engine
    that begins with `opening`: the first name of each entry."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.find(opening)
    if start < 0:
        return None
    body = text[start + len(opening):text.find("};", start)]
    entries = re.findall(r"\{\s*([A-Za-z_]\w*)\s*,", body)
    return entries if entries else re.findall(r"\b([A-Za-z_]\w*)\b", body)


# The warning after a run that moved with the pen up is no row of the rules'
# table (it needs the run's drawing): the function that makes it stands for
# it.
RUN_WARNING = "runWarning"


def check_tables(path, pz, hint_source, warnings_source):
    with open(path, encoding="utf-8") as f:
        reader = TableRows()
        reader.feed(f.read())
        reader.close()
    problems = []
    slips = engine_table(hint_source, "constexpr Slip kSlips[] = {")
    rules = engine_table(warnings_source, "constexpr Rule kRules[] = {")
    if not slips:
        problems.append(f"{hint_source}: no table kSlips")
    if not rules:
        problems.append(f"{warnings_source}: no table kRules")
    with open(warnings_source, encoding="utf-8") as f:
        if f" {RUN_WARNING}(" not in f.read():
            problems.append(f"{warnings_source}: no function {RUN_WARNING} for the run's warning")
    names = {"slip": set(slips or []), "warning": set(rules or []) | {RUN_WARNING}}
    for kind in names:
        shown = {rule for k, rule, _, _ in reader.rows if k == kind}
        for rule in sorted(names[kind] - shown):
            problems.append(f"the page has no example of the {kind} {rule}")
        for rule in sorted(shown - names[kind]):
            problems.append(f"the page shows a {kind} {rule} that the engine has not")
    with tempfile.TemporaryDirectory(prefix="pz-help-tables-") as folder:
        for kind, rule, lines, text in reader.rows:
            program = "\n".join(lines) + "\n"
            if not lines or not text:
                problems.append(f"{kind} {rule}: a row without an example or without its text")
                continue
            result = pz_run(pz, program, folder)
            if kind == "slip":
                if result["hint"] != text:
                    problems.append(f"slip {rule}: {program!r} gets the hint {result['hint']!r}, the page shows {text!r}")
            elif text not in [w["text"] for w in result["warnings"]]:
                problems.append(f"warning {rule}: {program!r} gets {result['warnings']!r}, the page shows {text!r}")
    return problems


def main(argv):
    modes = {"static": (check_static, 1), "chromium": (check_chromium, 1), "programs": (check_programs, 2),
             "tables": (check_tables, 4)}
    if len(argv) < 2 or argv[1] not in modes or len(argv) != 2 + modes[argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    check, _ = modes[argv[1]]
    problems = check(*argv[2:])
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{argv[1]}: {'FAILED' if problems else 'ok'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
