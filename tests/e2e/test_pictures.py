"""Show Trails and Export Picture through the menus: each moving gravon
draws a trail behind it and beneath its point, the fixed one none, the
exported picture is what the view area shows, and without the trails only
the points are left."""

import math
import os
import subprocess

import pytest

from desktop import BLACK, LIME, TIMEOUT, Screenshot, executable, wait_until
from gravonfile import Gravon, GravonSet
from mainwindow import LAMP_RUNNING, LAMP_STOPPED, MainWindow, lime_points, wait_for_change
from sets import circle_speed

RADIUS = 1.2
# A trail reaches back 256 passes: at the orbits' speeds of about 0.07
# pixels a pass, some 18 pixels.
TRAIL_REACH = 40
# Items counted from the top of their menus.
EXPORT_PICTURE_DOWNS = 5
SHOW_TRAILS_DOWNS = 3


def circles():
    """Two gravons on one circle of radius 1.2 about a fixed one, in the
    screen's plane, so that they stay in view; too light to pull each other
    off it."""
    s = GravonSet(dt=2.0**-10, ann_distance=0.02, ann_enabled=False)
    s.slots[1] = Gravon(A=4, B=1)
    s.slots[6] = Gravon(A=1e-9, B=1, X=RADIUS, W=circle_speed(4, 1, RADIUS))
    s.slots[7] = Gravon(A=1e-9, B=1, X=-RADIUS, W=-circle_speed(4, 1, RADIUS))
    return s


def is_trail(rgb):
    return rgb[0] == 0 and rgb[2] == 0 and 0 < rgb[1] < 255


def trail_count(pixels):
    return sum(is_trail(rgb) for rgb in pixels.values())


def open_file_menu(window):
    """A click on "File", the first title of the menu bar, opens it with no
    item chosen."""
    g = window.geometry
    window.display.click(g.left + 15, g.top + window.menubar // 2)


def choose_show_trails(window):
    # From the File menu one step to the right opens View on its first item.
    open_file_menu(window)
    window.display.key("Right", *(["Down"] * SHOW_TRAILS_DOWNS), "Return")


def read_picture(path):
    out = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                         check=True, timeout=TIMEOUT)
    return Screenshot(out.stdout)


def export_picture(window, path):
    open_file_menu(window)
    window.display.key(*(["Down"] * EXPORT_PICTURE_DOWNS), "Return")
    wait_until(lambda: window.display.visible_windows("Export Picture"), "the export dialog")
    window.display.type(path)
    window.display.key("Return")
    wait_until(lambda: os.path.exists(path), "the picture to be written")
    return read_picture(path)


def test_trails_follow_the_moving_gravons_and_export_shows_the_view(
        tmp_path, display, start_program):
    work = str(tmp_path)
    path = os.path.join(work, "orbit.ulv")
    circles().write(path)
    program = start_program(path)
    window = MainWindow(program)
    before = window.wait_for_view(lambda p: len(lime_points(p)) == 3, "the orbits' points")

    choose_show_trails(window)
    display.key("Return")
    window.wait_for_lamp(LAMP_RUNNING, "Enter to start a run")
    wait_for_change(window, before, "the gravons to move")
    wait_until(lambda: trail_count(window.view_pixels(display.screenshot())) > 20,
               "the trails to grow")
    display.key("Escape")
    window.wait_for_lamp(LAMP_STOPPED, "Escape to stop the run")
    pixels = window.wait_for_view(lambda p: trail_count(p) > 20, "the trails to stand still")

    cx, cy = window.centre()
    points = lime_points(pixels)
    assert len(points) == 3, "the points are not on top of their trails"
    moving = points - {(cx, cy)}
    assert len(moving) == 2, "the fixed gravon left the centre"
    near = {p: 0 for p in moving}
    for (x, y), rgb in pixels.items():
        if rgb == LIME:
            continue
        assert is_trail(rgb), "a pixel of neither a point nor a trail at %s: %s" % ((x, y), rgb)
        assert abs(x - cx) + abs(y - cy) > TRAIL_REACH, "a trail at the fixed gravon"
        owner = min(moving, key=lambda p: math.hypot(x - p[0], y - p[1]))
        assert math.hypot(x - owner[0], y - owner[1]) <= TRAIL_REACH, (
            "a trail pixel at %s, far from either moving gravon" % ((x, y),))
        near[owner] += 1
    assert all(n >= 5 for n in near.values()), "a moving gravon without a trail: %s" % near

    shown = display.screenshot()
    picture = export_picture(window, os.path.join(work, "view.png"))
    # The view area reaches the frame's outer edge, as the centre does: the
    # frame arrives after the window's last resize.
    assert picture.width == window.geometry.outer_width
    assert picture.height == window.view_height
    for dy, row in enumerate(shown.crop(window.view_left, window.view_top, window.view_width,
                                        window.view_height)):
        assert picture.crop(0, dy, window.view_width, 1)[0] == row, (
            "the exported picture differs from the view in row %d" % dy)

    choose_show_trails(window)
    window.wait_for_view(lambda p: len(p) == 3 and len(lime_points(p)) == 3,
                         "only the points once the trails are off")


def test_a_frame_of_the_runner_at_the_views_size_is_the_exported_picture(
        tmp_path, display, start_program):
    # The view is as wide as the window's frame, so its size depends on the
    # window manager; at that size the runner draws the same picture.
    work = str(tmp_path)
    path = os.path.join(work, "orbit.ulv")
    circles().write(path)
    window = MainWindow(start_program(path))
    window.wait_for_view(lambda p: len(lime_points(p)) == 3, "the orbits' points")
    picture = export_picture(window, os.path.join(work, "view.png"))
    assert (picture.width, picture.height) == (window.geometry.outer_width, window.view_height)

    frames = os.path.join(work, "frames")
    os.mkdir(frames)
    subprocess.run([executable("kestrovane-run"), "-n", "0", "--frames", frames,
                    "--size", "%dx%d" % (picture.width, picture.height), path],
                   check=True, timeout=TIMEOUT)
    frame = read_picture(os.path.join(frames, "frame-000000.png"))
    assert (frame.width, frame.height) == (picture.width, picture.height)
    assert frame.pixels == picture.pixels, "the runner's frame differs from the exported view"


def view_rows(shot, geometry):
    """The first row of the view area (black below the menu bar) and the
    number of black rows from there, at the area's left edge; None before
    it is drawn."""
    x, bottom = geometry.left + 1, geometry.top + geometry.height
    y = geometry.top
    while y < bottom and shot.pixel(x, y) != BLACK:
        y += 1
    first = y
    while y < bottom and shot.pixel(x, y) == BLACK:
        y += 1
    return (first, y - first) if first < y < bottom else None


# Large enough for the window at twice its size.
@pytest.mark.screen(1600, 1200)
@pytest.mark.parametrize("factor", ["1.25", "1.5", "2"])
def test_export_at_a_scale_factor_saves_what_the_screen_shows(
        tmp_path, display, start_program, factor):
    work = str(tmp_path)
    path = os.path.join(work, "orbit.ulv")
    circles().write(path)
    program = start_program(path, env={"QT_SCALE_FACTOR": factor})
    g = program.geometry()
    display.key("F7")
    view_top, view_height = wait_until(
        lambda: view_rows(display.screenshot(), g), "the view area")
    exported = os.path.join(work, "view.png")
    display.click(g.left + round(15 * float(factor)), (g.top + view_top) // 2)
    display.key(*(["Down"] * EXPORT_PICTURE_DOWNS), "Return")
    wait_until(lambda: display.visible_windows("Export Picture"), "the export dialog")
    display.type(exported)
    display.key("Return")
    wait_until(lambda: os.path.exists(exported), "the picture to be written")
    picture = read_picture(exported)

    # At the screen's resolution: as high as the view area shows (where the
    # factor puts the area's edges between pixels, the screen shows one row
    # less than the picture holds), and reaching to the frame's outer edge
    # (the frame's width is scaled to whole pixels).
    slack = 0 if factor == "2" else 1
    assert view_height <= picture.height <= view_height + slack
    assert picture.width >= g.outer_width - 2
    rows = picture.crop(0, 0, g.width, view_height)

    def differing_rows():
        shown = display.screenshot().crop(g.left, view_top, g.width, view_height)
        return [y for y in range(view_height) if shown[y] != rows[y]]

    try:
        wait_until(lambda: not differing_rows(), "the screen to show the exported picture")
    except AssertionError:
        raise AssertionError("the exported picture differs from the screen in rows %s"
                             % differing_rows()[:10]) from None
    if factor == "2":
        # The numbers are drawn at that resolution, not as doubled pixels.
        blocks = [picture.crop(x, y, 2, 2) for y in range(0, picture.height - 1, 2)
                  for x in range(0, g.width - 1, 2)]
        assert any(len({b[0][0:3], b[0][3:6], b[1][0:3], b[1][3:6]}) > 1 for b in blocks)
