#!/usr/bin/env python3
"""Checks of the files that make PZ a desktop program: the desktop entry, the
metainfo, the icons, the tree that `cmake --install` lays out, and the links
of every Markdown page of the sources.

    desktopcheck.py entry DESKTOP_FILE
    desktopcheck.py metainfo METAINFO_FOLDER VERSION
    desktopcheck.py icons ICON_FOLDER
    desktopcheck.py tree BUILD_FOLDER
    desktopcheck.py links SOURCE_FOLDER

Each prints what is wrong and exits 1, or exits 0 when all is well.
"""
import configparser
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402  (the checks' one PNG reader)

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
MAIN_CATEGORIES = {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics",
                   "Network", "Office", "Science", "Settings", "System", "Utility"}
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
EXAMPLES = ("demo1", "star", "spiral", "tree", "grid")

faults = []


def fault(text):
    faults.append(text)


def run_quiet(command):
    """Runs a validator: it passes when it exits 0 and prints no warning at all."""
    done = subprocess.run(command, capture_output=True, text=True)
    said = (done.stdout + done.stderr).strip()
    if done.returncode != 0 or ("warning" in said.lower() or "error" in said.lower()):
        fault(f"{' '.join(command)} (exit {done.returncode}):\n{said}")
    return said


# --- the desktop entry -------------------------------------------------------

def check_entry(path):
    said = run_quiet(["desktop-file-validate", path])
    if said:
        fault(f"desktop-file-validate says:\n{said}")
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    entry = parser["Desktop Entry"]
    categories = [c for c in entry.get("Categories", "").split(";") if c]
    main = [c for c in categories if c in MAIN_CATEGORIES]
    if main != ["Education"]:
        fault(f"main categories {main}, expected only Education")
    if "MimeType" in entry:
        fault(f"claims file types: MimeType={entry['MimeType']}")
    for key in ("Name", "Comment", "Keywords"):
        for name in (key, key + "[ja]"):
            if not entry.get(name, "").strip():
                fault(f"{name} is missing")
        if not any(ord(ch) > 0x3000 for ch in entry.get(key + "[ja]", "")):
            fault(f"{key}[ja] has no Japanese text")
    if entry.get("Exec", "").split()[:1] != ["pz"]:
        fault(f"Exec={entry.get('Exec')} does not start pz")


# --- the metainfo ------------------------------------------------------------

def texts_by_language(root, tag):
    found = {}
    for element in root.findall(tag):
        found.setdefault(element.get(XML_LANG, "en"), "".join(element.itertext()).strip())
    return found


def description_languages(root):
    languages = set()
    for p in root.findall("description/p"):
        languages.add(p.get(XML_LANG, "en"))
    return languages


def only_metainfo(folder):
    """The one metainfo file of `folder`, or None after a fault."""
    found = [name for name in os.listdir(folder) if name.endswith(".metainfo.xml")]
    if len(found) != 1:
        return fault(f"{folder} holds {found}, expected one metainfo file")
    return os.path.join(folder, found[0])


def check_metainfo(folder, version):
    path = only_metainfo(folder)
    if path is None:
        return
    run_quiet(["appstreamcli", "validate", "--pedantic", "--strict", "--no-net", path])
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "SPDX-License-Identifier: MIT" not in text:
        fault("no SPDX-License-Identifier line")
    root = ET.fromstring(text.encode("utf-8"))
    expect = {"id": os.path.basename(path).removesuffix(".metainfo.xml"), "project_license": "MIT",
              "launchable": "pz.desktop"}
    for tag, value in expect.items():
        if root.findtext(tag) != value:
            fault(f"<{tag}> is {root.findtext(tag)!r}, expected {value!r}")
    for tag in ("name", "summary"):
        if set(texts_by_language(root, tag)) != {"en", "ja"}:
            fault(f"<{tag}> not in English and Japanese: {texts_by_language(root, tag)}")
    if description_languages(root) != {"en", "ja"}:
        fault(f"description languages {description_languages(root)}")
    if root.find("content_rating") is None:
        fault("no content rating")
    if root.find("screenshots") is not None:
        fault("a screenshot entry needs a web address the project does not have")
    releases = [r.get("version") for r in root.findall("releases/release")]
    if not releases or releases[0] != version:
        fault(f"newest release {releases[:1]}, expected {version}")


# --- icons -------------------------------------------------------------------

def png_pixels(path):
    """Width, height and pixel rows of a PNG: RGBA for the icons."""
    width, height, _, rows = pngread.read_png(path)
    return width, height, rows


def check_icon_size(path, size):
    try:
        width, height, rows = png_pixels(path)
    except (OSError, ValueError) as e:
        return fault(str(e))
    if (width, height) != (size, size):
        fault(f"{path} is {width} x {height}, expected {size} x {size}")
    if not any(any(row[3::4]) for row in rows):
        fault(f"{path} is blank")
    return rows


def check_icons(folder):
    """Each committed PNG is its drawing as rsvg-convert renders it now."""
    with tempfile.TemporaryDirectory() as out:
        for size in ICON_SIZES:
            png = os.path.join(folder, f"pz-{size}.png")
            rows = check_icon_size(png, size)
            drawing = os.path.join(folder, "pz-16.svg" if size == 16 else "pz.svg")
            fresh = os.path.join(out, f"{size}.png")
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), drawing, "-o", fresh], check=True)
            if rows is not None and largest_difference(rows, png_pixels(fresh)[2]) > 2:
                fault(f"{png} is not {os.path.basename(drawing)} at {size} px: run icons/render.sh")


def largest_difference(a, b):
    return max(abs(x - y) for row_a, row_b in zip(a, b) for x, y in zip(row_a, row_b))


# --- the installed tree --------------------------------------------------------

def check_tree(build):
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True)
        expected = ["bin/pz", "bin/pz-run", "share/applications/pz.desktop", "share/doc/pz/LICENSE",
                    "share/icons/hicolor/scalable/apps/pz.svg", "share/pz/Help/DORuzaViraz.html"]
        expected += [f"share/pz/{name}.txt" for name in EXAMPLES]
        expected += [f"share/icons/hicolor/{s}x{s}/apps/pz.png" for s in ICON_SIZES]
        for name in expected:
            if not os.path.isfile(os.path.join(prefix, name)):
                fault(f"{name} is not installed")
        for name in ("bin/pz", "bin/pz-run"):
            if os.path.isfile(os.path.join(prefix, name)) and not os.access(os.path.join(prefix, name), os.X_OK):
                fault(f"{name} is not executable")
        for size in ICON_SIZES:
            path = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/pz.png")
            if os.path.isfile(path):
                check_icon_size(path, size)
        only_metainfo(os.path.join(prefix, "share/metainfo"))
        run_quiet(["appstreamcli", "validate-tree", "--pedantic", "--strict", "--no-net", prefix])
        license_path = os.path.join(prefix, "share/doc/pz/LICENSE")
        if os.path.isfile(license_path) and not open(license_path).read().startswith("MIT License"):
            fault("share/doc/pz/LICENSE is not the MIT licence")


# --- links of the Markdown pages ---------------------------------------------

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
FENCE = re.compile(r"^(```|~~~).*?^\1", re.M | re.S)


def heading_anchors(path):
    """The anchors of a page's headings as the repository's web view makes
    them: lower case, punctuation dropped, blanks as hyphens, repeats numbered."""
    with open(path, encoding="utf-8") as f:
        text = FENCE.sub("", f.read())
    anchors, seen = set(), {}
    for line in text.splitlines():
        match = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not match:
            continue
        slug = re.sub(r"[^\w\- ]", "", match.group(1).strip().lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        anchors.add(slug if count == 0 else f"{slug}-{count}")
    return anchors


def markdown_pages(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [d for d in subfolders if not d.startswith((".", "build")) and d != "node_modules"]
        for name in files:
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def check_links(root):
    """Every relative link of every page leads to a file or folder, and an
    anchor to a heading of its page."""
    for page in markdown_pages(root):
        with open(page, encoding="utf-8") as f:
            text = FENCE.sub("", f.read())
        for target in LINK.findall(text):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            full = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            where = f"{os.path.relpath(page, root)}: link {target}"
            if not os.path.exists(full):
                fault(f"{where} leads nowhere")
            elif anchor and full.endswith(".md") and anchor not in heading_anchors(full):
                fault(f"{where}: no heading #{anchor}")


def main(argv):
    checks = {"entry": check_entry, "metainfo": check_metainfo, "icons": check_icons, "tree": check_tree,
              "links": check_links}
    if len(argv) < 3 or argv[1] not in checks:
        print(__doc__, file=sys.stderr)
        return 2
    checks[argv[1]](*argv[2:])
    for text in faults:
        print(text)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
