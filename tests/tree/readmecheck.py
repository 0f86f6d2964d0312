#!/usr/bin/env python3
"""Checks that every folder guide names exactly the files beside it.

usage: readmecheck.py ROOT FOLDER...

Each FOLDER (relative to ROOT) that holds a README.md is checked, and so is
every folder below it that holds one. A guide names its files in the first
column of its table whose first header cell is "File": each name in
backquotes is a file or folder of the guide's own folder (`icons/`, or a path
into a sub-folder such as `Help/page.html`, which names the sub-folder);
`.cpp` right after `Name.h` is short for `Name.cpp`; what stands in
parentheses (the library a file goes into) names nothing. The names must be
exactly the folder's entries, README.md and hidden files aside: a file that
the guide does not name, or a name that is not there, fails the check.
"""
import os
import re
import sys

CODE = re.compile(r"`([^`]+)`")


def table_rows(text):
    """The first cells of the rows of every table headed "File"."""
    rows, inside, header = [], False, False
    for line in text.splitlines():
        if not line.startswith("|"):
            inside = False
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not inside:
            inside, header = True, cells[0] == "File"
            continue
        if header and not set(cells[0]) <= set("-: "):
            rows.append(cells[0])
    return rows


def named_entries(cell):
    """The folder entries one first cell names; the paths into sub-folders besides."""
    names, paths, previous = set(), [], None
    for token in CODE.findall(re.sub(r"\([^)]*\)", "", cell)):
        if token.startswith(".") and previous:
            token = os.path.splitext(previous)[0] + token
        previous = token
        head = token.split("/", 1)[0]
        names.add(head)
        if "/" in token.rstrip("/"):
            paths.append(token)
    return names, paths


def check(root, folder):
    """The faults of one folder's guide, as lines naming it from `root`."""
    guide = os.path.join(os.path.relpath(folder, root), "README.md")
    with open(os.path.join(folder, "README.md"), encoding="utf-8") as f:
        rows = table_rows(f.read())
    if not rows:
        return [f"{guide}: no table headed File"]
    named, paths = set(), []
    for cell in rows:
        n, p = named_entries(cell)
        named |= n
        paths += p
    present = {e for e in os.listdir(folder) if not e.startswith(".") and e != "README.md"}
    faults = [f"{guide} does not name {e}" for e in sorted(present - named)]
    faults += [f"{guide} names {e}, which is not there" for e in sorted(named - present)]
    faults += [f"{guide} names {p}, which is not there" for p in paths
               if not os.path.exists(os.path.join(folder, p))]
    return faults


def main():
    root, folders = sys.argv[1], sys.argv[2:]
    guides = []
    for top in folders:
        for here, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            if "README.md" in files:
                guides.append(here)
    faults = [fault for folder in guides for fault in check(root, folder)]
    for fault in faults:
        print(fault)
    if not guides:
        print("no folder guide found")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
