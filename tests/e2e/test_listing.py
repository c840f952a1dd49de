"""The listing as the user sees it: numbers of 15 significant digits, positive
and negative, show their leading digits in the cell, never dots in their
place."""

import os

from desktop import wait_until
from gravonfile import Gravon, GravonSet
from listing import data_rows, seen_shape, shape
from mainwindow import MainWindow

# Rows 1 to 5 are the rows the grid shows without scrolling; each value is
# the text the listing writes for it.
VALUES = [
    ["0.333333333333333", "-0.333333333333333", "2.09656971547649", "-2.09656971547649",
     "123456.789012345"],
    ["-123456.789012345", "1.23456789012346E17", "-1.23456789012346E17", "98765.4321098765",
     "-0.390572390572391"],
    ["7.77777777777778", "-7.77777777777778", "0.142857142857143", "-0.142857142857143",
     "31415.9265358979"],
    ["-31415.9265358979", "5.55555555555556E-5", "-5.55555555555556E-5", "4.44444444444444",
     "-4.44444444444444"],
    ["0.000123456789012346", "-0.000123456789012346", "9.87654321098765", "-9.87654321098765",
     "1.11111111111111"],
]
# A cell of the designed width holds at least this many digits.
LEAST_DIGITS = 4


def listing_set():
    s = GravonSet(dt=0.01, ann_distance=0.01)
    for slot, row in enumerate(VALUES, start=1):
        a, b, x, y, z = (float(v) for v in row)
        s.slots[slot] = Gravon(A=a, B=b, X=x, Y=y, Z=z)
    return s


def test_cells_show_the_leading_digits_of_long_numbers(tmp_path, start_program):
    path = os.path.join(str(tmp_path), "digits.ulv")
    listing_set().write(path)
    program = start_program(path)
    window = MainWindow(program)
    # The first paint in gravon mode fills the grid.
    rows = None

    def filled():
        nonlocal rows
        shot = window.display.screenshot()
        left, right, top, bottom = window.listing_area()
        rows = data_rows(shot, left, right, top, bottom)
        if len(rows) >= len(VALUES) and all(seen_shape(shot, row[0]) for row in rows[:5]):
            return shot
        return None

    shot = wait_until(filled, "the listing to show the set")
    wrong = []
    for number, (row, texts) in enumerate(zip(rows, VALUES), start=1):
        for cell, text in zip(row[:5], texts):
            seen = seen_shape(shot, cell)
            expected = shape(text)
            # The last mark may be a digit cut at the cell's edge.
            ok = (len(seen) >= 1 and expected.startswith(seen[:-1])
                  and seen[:-1].count("T") >= LEAST_DIGITS - 1)
            if not ok:
                wrong.append("slot %d %s: marks %r, expected the start of %r"
                             % (number, text, seen, expected))
    assert not wrong, "cells that do not show their leading digits:\n" + "\n".join(wrong)
