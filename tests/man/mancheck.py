#!/usr/bin/env python3
"""Checks of the manual pages.

    mancheck.py render PAGE [DEVICE]    groff prints no warning for PAGE
    mancheck.py options PAGE PROGRAM    PAGE names every option of PROGRAM --help
    mancheck.py installed BUILD         cmake --install puts every page in place

Each prints what is wrong and exits 1, or exits 0 quietly.
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile

SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs")
# Where each page's source is installed, below the prefix.
# Installed pages are compressed, as Debian keeps them.
INSTALLED = {"pz.1": "share/man/man1/pz.1.gz", "pz-run.1": "share/man/man1/pz-run.1.gz",
             "pz.ja.1": "share/man/ja/man1/pz.1.gz", "pz-run.ja.1": "share/man/ja/man1/pz-run.1.gz"}
# An option as --help lists it at the start of a line: "  -h, --help", "      --json".
HELP_OPTION = re.compile(r"^\s+((?:-\w, )?--[\w-]+)", re.M)


def fail(text):
    print(text)
    sys.exit(1)


def groff(page, device=None, warnings=True):
    command = ["groff", "-k", "-man"] + (["-ww", "-z"] if warnings else []) + ([f"-T{device}"] if device else [])
    return subprocess.run(command + [page], capture_output=True, text=True, encoding="utf-8")


def check_render(page, device=None):
    result = groff(page, device)
    if result.stderr:
        fail(f"groff warns about {page}:\n{result.stderr}")


def page_text(page):
    rendered = groff(page, "utf8", warnings=False).stdout
    return re.sub(r".\x08", "", rendered)  # bold and underline are overstruck


def check_options(page, program):
    env = dict(os.environ, LC_ALL="C")
    help_text = subprocess.run([program, "--help"], capture_output=True, text=True, env=env).stdout
    options = [name for found in HELP_OPTION.findall(help_text) for name in found.split(", ")]
    if not options:
        fail(f"{program} --help lists no option")
    text = page_text(page)
    missing = [o for o in options if not re.search(rf"(?<![\w-]){re.escape(o)}(?![\w-])", text)]
    if missing:
        fail(f"{page} does not name {', '.join(missing)}")


def check_installed(build):
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True)
        for source, target in INSTALLED.items():
            path = os.path.join(prefix, target)
            if not os.path.isfile(path):
                fail(f"{target} is not installed")
            with gzip.open(path, "rb") as installed, open(os.path.join(SOURCES, source), "rb") as original:
                if installed.read() != original.read():
                    fail(f"{target} is not {source}")


def main(argv):
    checks = {"render": check_render, "options": check_options, "installed": check_installed}
    if len(argv) < 3 or argv[1] not in checks:
        fail(__doc__)
    checks[argv[1]](*argv[2:])


if __name__ == "__main__":
    main(sys.argv)
