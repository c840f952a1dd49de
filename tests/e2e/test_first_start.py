"""First start without a start file: the title, the spiral in white and red,
the listing's header, F7 showing the point numbers in lime, and the first
places of the window and of the About box."""

import math
import os

from desktop import BLACK, LIME, RED, WHITE, WINDOW_TITLE, assert_in_the_middle, wait_until
from listing import data_rows, seen_shape, shows
from mainwindow import MainWindow, lime_points

# The spiral's 19 points as built at start-up, to 6 decimals.
SPIRAL = [
    (0.000000, 0.000000, 0.000000), (1.000000, 0.000000, 0.000000),
    (0.500000, 0.000000, 0.866025), (0.500000, 0.707107, 0.288675),
    (0.500000, -0.707107, 0.288675), (0.500000, -0.471405, -0.673575),
    (0.500000, 0.392837, -0.737725), (1.333333, -0.052378, -0.940867),
    (1.388889, -0.742026, -0.338570), (1.981481, -0.058198, -0.179382),
    (1.487654, 0.668308, -0.408263), (1.646091, 0.459118, 0.549103),
    (1.597394, -0.401028, 0.654744), (2.483310, -0.000072, 0.682976),
    (2.476528, 0.668260, 0.047054), (2.981456, -0.052458, -0.182004),
    (2.487637, -0.742079, 0.167339), (2.483739, -0.568418, -0.812342),
    (2.476814, 0.289363, -0.949825),
]
WHITE_EDGES = [(1, 2), (2, 10), (10, 16)]
RED_EDGES = [
    (2, 3), (3, 1), (1, 4), (2, 4), (4, 3), (1, 5), (2, 5), (5, 3), (1, 6), (2, 6), (6, 5),
    (1, 7), (2, 7), (7, 6), (2, 8), (6, 8), (8, 7), (2, 9), (6, 9), (9, 8), (8, 10), (10, 9),
    (2, 11), (8, 11), (11, 10), (2, 12), (10, 12), (12, 11), (2, 13), (10, 13), (13, 12),
    (10, 14), (12, 14), (14, 13), (10, 15), (12, 15), (15, 14), (14, 16), (16, 15), (10, 17),
    (14, 17), (17, 16), (10, 18), (16, 18), (18, 17), (10, 19), (16, 19), (19, 18),
]
# A label's glyphs lie within this box from its top-left corner.
LABEL_BOX = 16


def distance_to_segment(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def near(pixels, point, colours, radius=1):
    x, y = point
    return any(pixels.get((x + i, y + j)) in colours
               for i in range(-radius, radius + 1) for j in range(-radius, radius + 1))


def edge_samples(a, b):
    """Pixels along the inner part of a line, where no other line ends."""
    steps = max(abs(b[0] - a[0]), abs(b[1] - a[1]))
    return [(round(a[0] + (b[0] - a[0]) * t / steps), round(a[1] + (b[1] - a[1]) * t / steps))
            for t in range(1, steps) if 0.2 <= t / steps <= 0.8]


def check_spiral(window, pixels):
    screen = [window.project(p) for p in SPIRAL]
    edges = [(screen[a - 1], screen[b - 1]) for a, b in WHITE_EDGES + RED_EDGES]
    strays = [p for p in pixels
              if min(distance_to_segment(p, a, b) for a, b in edges) > 1.0]
    assert not strays, "pixels off the spiral's lines: %s" % sorted(strays)[:10]
    for colour, name, edge_list in ((WHITE, "white", WHITE_EDGES), (RED, "red", RED_EDGES)):
        for a, b in edge_list:
            samples = edge_samples(screen[a - 1], screen[b - 1])
            drawn = sum(near(pixels, s, (colour,)) for s in samples)
            assert drawn >= 0.8 * len(samples), "edge %d-%d is not %s: %d of %d samples" % (
                a, b, name, drawn, len(samples))
    return screen


def test_first_start_shows_the_spiral_and_f7_its_numbers(display, start_program):
    program = start_program()
    title = display.run("xprop", "-id", str(program.window), "_NET_WM_NAME")
    assert title.split("=", 1)[1].strip() == '"%s"' % WINDOW_TITLE
    window = MainWindow(program)

    pixels = window.wait_for_view(lambda p: p, "the spiral to be drawn")
    assert set(pixels.values()) <= {WHITE, RED}, (
        "colours other than white and red: %s" % (set(pixels.values()) - {WHITE, RED}))
    screen = check_spiral(window, pixels)

    shot = display.screenshot()
    left, right, top, bottom = window.listing_area()
    rows = data_rows(shot, left, right, top, bottom)
    assert len(rows) >= 4, "the listing's data rows were not found"
    first = rows[0][0]
    header = (first[0], first[1], first[2] - 18, first[2] - 2)
    corner = (first[0] - (first[1] - first[0] + 2), first[0] - 2, header[2], header[3])
    assert shows(shot, corner, "=A= false"), seen_shape(shot, corner)
    for column, caption in enumerate("ABXYZ"):
        x0, x1 = rows[0][column][:2]
        assert shows(shot, (x0, x1, header[2], header[3]), caption), caption
    for number, row in enumerate(rows, start=1):
        slot_cell = (corner[0], corner[1], row[0][2], row[0][3])
        assert shows(shot, slot_cell, str(number)), "slot number %d" % number
        assert all(seen_shape(shot, cell) == "" for cell in row[:5]), "slot %d not empty" % number

    display.key("F7")
    labelled = window.wait_for_view(lime_points, "the point numbers to show")
    lime = lime_points(labelled)
    boxes = [(x, y) for x, y in screen]
    for number, (x, y) in enumerate(boxes, start=1):
        assert any(x <= px <= x + LABEL_BOX and y <= py <= y + LABEL_BOX for px, py in lime), (
            "no lime number at point %d" % number)
    outside = [p for p in lime if not any(x - 1 <= p[0] <= x + LABEL_BOX and y - 1 <= p[1] <= y
                                          + LABEL_BOX for x, y in boxes)]
    assert not outside, "lime pixels away from every point: %s" % sorted(outside)[:10]
    assert set(labelled.values()) <= {WHITE, RED, LIME}

    display.key("F7")
    plain = window.wait_for_view(lambda p: not lime_points(p), "the point numbers to go")
    check_spiral(window, plain)

    assert os.path.isfile(program.start_file), "the start file was not created"
    assert os.path.getsize(program.start_file) == 0


def test_first_start_places_the_window_in_the_middle_of_the_screen(display, start_program):
    program = start_program()
    assert_in_the_middle(display, program.window, "the main window")


def test_the_about_box_opens_in_the_middle_of_the_screen(display, start_program):
    program = start_program()
    window = MainWindow(program)
    g = window.geometry
    # Help > About: the menu's last item, which Up reaches from the top.
    help_caption = (g.left + 90, g.top + window.menubar // 2)
    display.click(*help_caption)
    below = (help_caption[0] + 10, g.top + window.menubar + 12)
    wait_until(lambda: display.screenshot().pixel(*below) != BLACK, "the Help menu to open")
    display.key("Up", "Return")
    about = wait_until(lambda: display.visible_windows("^About$"), "the About box to show")[0]
    assert_in_the_middle(display, about, "the About box")
    display.key("Return")
    wait_until(lambda: not display.visible_windows("^About$"), "Enter to close the About box")
