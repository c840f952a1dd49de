"""Reading the listing grid off a screenshot: where its data cells lie, and
what kind of character each mark in a cell is.

Without text recognition a character is told by its ink's height: digits
and letters stand as high as the font's digits, a point, a comma or a minus
sign is a short mark. That is enough to tell "0.3333333" from "0.…"."""

import re

WHITE = (255, 255, 255)
INK = 128          # darker than this (mean of R, G, B) is ink
TALL = 5           # digits are 8 or more pixels high at the window's font
MIN_ROW_HEIGHT = 10
MIN_ROWS = 3
MIN_CELL_WIDTH = 10


def _luminance(pixel):
    return sum(pixel) // 3


def _white_runs(shot, x, top, bottom):
    runs = []
    start = None
    for y in range(top, bottom + 1):
        white = y < bottom and shot.pixel(x, y) == WHITE
        if white and start is None:
            start = y
        elif not white and start is not None:
            runs.append((start, y - 1))
            start = None
    return runs


def data_rows(shot, left, right, top, bottom):
    """The visible data rows of the grid inside the rectangle, each as a list
    of cell interiors (x0, x1, y0, y1), inclusive, from the first column whose
    cells have the base colour (column A) on."""
    # The left margin of column A is never inked: down it, the rows show as
    # equal white runs between the grid lines. A partly visible last row is
    # shorter, the frame's bright edges are longer.
    bands = []
    for x in range(left, right):
        runs = [r for r in _white_runs(shot, x, top, bottom) if r[1] - r[0] >= MIN_ROW_HEIGHT]
        heights = [b - a for a, b in runs]
        common = max(set(heights), key=heights.count) if heights else None
        if common is not None and heights.count(common) >= MIN_ROWS:
            bands = [r for r in runs if r[1] - r[0] == common]
            break
    rows = []
    for y0, y1 in bands:
        cells = []
        x = left
        while x < right:
            if any(shot.pixel(x, y) == WHITE for y in range(y0, y1 + 1)):
                x0 = x
                while x < right and any(shot.pixel(x, y) == WHITE for y in range(y0, y1 + 1)):
                    x += 1
                if x - x0 >= MIN_CELL_WIDTH:
                    cells.append((x0, x - 1, y0, y1))
            x += 1
        rows.append(cells)
    return rows


def marks(shot, cell):
    """The marks of ink in a cell, left to right, as (x0, x1, height)."""
    x0, x1, y0, y1 = cell
    found = []
    current = None
    for x in range(x0, x1 + 1):
        ink = [y for y in range(y0, y1 + 1) if _luminance(shot.pixel(x, y)) < INK]
        if ink:
            low, high = min(ink), max(ink)
            if current is None:
                current = [x, x, low, high]
            else:
                current[1] = x
                current[2] = min(current[2], low)
                current[3] = max(current[3], high)
        elif current is not None:
            found.append((current[0], current[1], current[3] - current[2] + 1))
            current = None
    if current is not None:
        found.append((current[0], current[1], current[3] - current[2] + 1))
    return found


def shape(text):
    """What the marks of a text look like: T for a tall character, s for a
    short one (point, comma, minus, equals sign); blanks leave no mark."""
    return "".join("s" if c in ".,-=" else "T" for c in text if c != " ")


def shape_pattern(text):
    """A pattern for the marks of a text in which neighbouring letters may
    touch: a run of k tall characters may show as 1 to k marks."""
    return "".join("T{1,%d}" % len(run) if run[0] == "T" else run
                   for run in re.findall(r"T+|s", shape(text)))


def shows(shot, cell, text):
    return re.fullmatch(shape_pattern(text), seen_shape(shot, cell)) is not None


def seen_shape(shot, cell):
    return "".join("T" if height >= TALL else "s" for _, _, height in marks(shot, cell))
