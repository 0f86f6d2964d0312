#!/usr/bin/env python3
"""pz-run's SVG against its PNG, as two viewers draw it.

    svgcheck.py rsvg PZ_RUN       the SVG drawn by rsvg-convert (librsvg)
    svgcheck.py chromium PZ_RUN   the SVG drawn by headless Chromium

For each program below, pz-run writes --png, --svg and --json; the SVG is
drawn at its own size and must be 429 x 197, show its dark pixels within the
PNG's bounding box to one pixel, show every line of the JSON (a dark pixel
within one pixel of each line's middle), and be crisp (no grey edges).
Exits 0 when all hold, else prints each problem and exits 1.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402  (the checks' one PNG reader)

WIDTH, HEIGHT = 429, 197
LEFT, TOP, SPAN_X, SPAN_Y = -2994.0, 1493.0, 6001.0, -3001.0

PROGRAMS = {
    "square": "pen 1\nrun 1000\nrot 90\nrun 2000\nrot 90\nrun 1000\nrot 90\nrun 2000\n",
    "edges": "pen 0\npoint -2994 1493\npen 1\nrot 90\nrun 6000\nrot 90\nrun 3000\nrot 90\nrun 6000\nrot 90\nrun 3000\n",
    "short": "pen 1\nrun 1\npoint 500 500\nrun 0\npoint -700 300\nrot 45\nrun 20\npoint 1000 -1000\nrot 90\nrun 14\n",
    "fan": "pen 1\n" + "".join(f"point 0 0\nrot {a}\nrun 1400\n" for a in range(0, 360, 7)),
    "spiral": "dim n\npen 1\n:a\nlet n = n + 4\nrun n\nrot ++13\nif n = 1200 then :e\ngoto :a\n:e\n",
}


def read_png(path):
    """The picture as (width, height, rows of grey levels 0-255)."""
    width, height, channels, rows = pngread.read_png(path)
    return width, height, pngread.grey_rows(rows, channels)


def dark_box(rows):
    """Bounding box (left, top, right, bottom) of the dark pixels, or None."""
    points = [(x, y) for y, row in enumerate(rows) for x, v in enumerate(row) if v < 128]
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def pixel(x, y):
    return int((x - LEFT) * WIDTH // SPAN_X), int((y - TOP) * HEIGHT // SPAN_Y)


def line_problems(name, rows, lines):
    """Every line whose middle lies in the area shows a dark pixel near it."""
    problems = []
    for x1, y1, x2, y2 in lines:
        px, py = pixel((x1 + x2) / 2, (y1 + y2) / 2)
        if not (0 <= px < WIDTH and 0 <= py < HEIGHT):
            continue
        near = [rows[y][x] for y in range(max(py - 1, 0), min(py + 2, HEIGHT))
                for x in range(max(px - 1, 0), min(px + 2, WIDTH))]
        if min(near) >= 128:
            problems.append(f"{name}: the line {[x1, y1, x2, y2]} is not visible near pixel ({px}, {py})")
    return problems


def compare(name, png, drawn, lines):
    w, h, rows = read_png(drawn)
    if (w, h) != (WIDTH, HEIGHT):
        return [f"{name}: drawn at {w} x {h}, not {WIDTH} x {HEIGHT}"]
    _, _, expected = read_png(png)
    problems = []
    want, got = dark_box(expected), dark_box(rows)
    if got is None or any(abs(a - b) > 1 for a, b in zip(want, got)):
        problems.append(f"{name}: dark pixels within {got}, the PNG's within {want}")
    grey = sum(1 for row in rows for v in row if 48 < v < 208)
    dark = sum(1 for row in rows for v in row if v < 128)
    if grey > dark // 100:
        problems.append(f"{name}: {grey} grey pixels beside {dark} dark ones: the lines are not crisp")
    return problems + line_problems(name, rows, lines)


def draw_rsvg(svg, out):
    subprocess.run(["rsvg-convert", "-o", out, svg], check=True, timeout=60)


def draw_chromium(svg, out):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    with tempfile.TemporaryDirectory(prefix="pz-svg-chromium-") as profile:
        args = [browser, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage", "--hide-scrollbars",
                "--force-device-scale-factor=1", f"--window-size={WIDTH},{HEIGHT}", f"--user-data-dir={profile}",
                f"--screenshot={out}", "file://" + os.path.abspath(svg)]
        if os.geteuid() == 0:
            args.insert(2, "--no-sandbox")
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            proc.wait(timeout=90)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            raise


def main(argv):
    if len(argv) != 3 or argv[1] not in ("rsvg", "chromium"):
        print(__doc__)
        return 2
    viewer, pz = argv[1], argv[2]
    tool = "rsvg-convert" if viewer == "rsvg" else (shutil.which("chromium") and "chromium")
    if not tool or not shutil.which(tool):
        print(f"{viewer}: not installed (the Debian package {'librsvg2-bin' if viewer == 'rsvg' else 'chromium'})")
        return 1
    draw = draw_rsvg if viewer == "rsvg" else draw_chromium
    problems = []
    with tempfile.TemporaryDirectory(prefix="pz-svg-") as work:
        for name, text in PROGRAMS.items():
            program = os.path.join(work, name + ".txt")
            with open(program, "w", encoding="utf-8") as f:
                f.write(text)
            png, svg, drawn = (os.path.join(work, name + ext) for ext in (".png", ".svg", "-drawn.png"))
            run = subprocess.run([pz, "--json", "--png", png, "--svg", svg, program], capture_output=True, timeout=60)
            if run.returncode != 0:
                problems.append(f"{name}: pz-run exited {run.returncode}: {run.stderr.decode(errors='replace')}")
                continue
            draw(svg, drawn)
            if not os.path.exists(drawn):
                problems.append(f"{name}: {viewer} drew nothing")
                continue
            problems += compare(name, png, drawn, json.loads(run.stdout)["lines"])
    for p in problems:
        print(p)
    print(f"{viewer}: {len(PROGRAMS)} drawings checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
