"""The benchmark work in Python's turtle module, for comparison with pz-run.

usage: python3 turtle_bench.py WORK [COUNT]

WORK is one of
  segments  COUNT forward(100) / right(91) steps with the pen down
  count     a counting loop of COUNT turns with one variable
  mixed     both: the counting loop with a step in each turn
  screen    only what segments and mixed do besides their steps (start-up)
  none      only what count does besides its loop (start-up)
The screen is opened with tracer(0), so nothing is drawn until the one
update() at the end. COUNT defaults to 100000.
"""
import sys
import turtle


def open_turtle():
    """A hidden turtle with its pen down on a screen that draws only on update()."""
    screen = turtle.Screen()
    screen.tracer(0)
    pen = turtle.Turtle()
    pen.hideturtle()
    pen.pendown()
    return screen, pen


def segments(count):
    """The unrolled segments work, as a plain loop of steps."""
    screen, pen = open_turtle()
    for _ in range(count):
        pen.forward(100)
        pen.right(91)
    screen.update()


def count_loop(count):
    """Counts a variable up to `count`, testing it after each increment."""
    n = 0
    while True:
        n = n + 1
        if n == count:
            break
    return n


def mixed(count):
    """The counting loop with a step in each turn."""
    screen, pen = open_turtle()
    n = 0
    while True:
        n = n + 1
        pen.forward(100)
        pen.right(91)
        if n == count:
            break
    screen.update()


def screen_only():
    """Opens and updates the screen, as segments and mixed do, and no more."""
    screen, _ = open_turtle()
    screen.update()


def main(argv):
    works = {
        "segments": segments,
        "count": count_loop,
        "mixed": mixed,
        "screen": lambda _: screen_only(),
        "none": lambda _: None,
    }
    if len(argv) not in (2, 3) or argv[1] not in works:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    count = int(argv[2]) if len(argv) == 3 else 100000
    works[argv[1]](count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
