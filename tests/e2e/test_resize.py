"""Resizing the window, larger and smaller, leaves the view area black but
for the drawing: no pixel of an earlier picture stays."""

import os

import pytest

from desktop import LIME, wait_until
from mainwindow import LAMP_STOPPED, PAN_BORDER, PANEL1_WIDTH, MainWindow, lime_points
from sets import positions, still_set

# Client sizes, each followed by a smaller one; the last is the designed size.
SIZES = [(800, 555), (620, 420), (780, 540), (500, 360), (700, 480), (596, 403)]


def drag_corner_to(display, window, width, height):
    """Resizes as the user does: by dragging the frame's lower right corner."""
    g = window.geometry
    corner = (g.left + g.width + g.frame_right - 2, g.top + g.height + g.frame_bottom - 2)
    display.drag(corner, (corner[0] + width - g.width, corner[1] + height - g.height))


def test_every_resize_leaves_only_the_drawing(tmp_path, display, start_program):
    path = os.path.join(str(tmp_path), "still.ulv")
    s = still_set()
    s.write(path)
    program = start_program(path)
    window = MainWindow(program)

    for width, height in SIZES:
        drag_corner_to(display, window, width, height)

        def resized_and_drawn(pixels):
            g = window.geometry
            if (g.width, g.height) != (width, height):
                return False
            expected = {window.project(p) for p in positions(s)}
            return expected <= lime_points(pixels)

        pixels = window.wait_for_view(
            resized_and_drawn, "the window to be %dx%d and drawn" % (width, height))
        expected = {window.project(p) for p in positions(s)}
        stray = {p: rgb for p, rgb in pixels.items() if p not in expected or rgb != LIME}
        assert not stray, "at %dx%d the view holds pixels it did not draw: %s" % (
            width, height, sorted(stray.items())[:8])


def test_the_window_stops_shrinking_where_its_controls_still_fit(tmp_path, display,
                                                                   start_program):
    path = os.path.join(str(tmp_path), "still.ulv")
    still_set().write(path)
    program = start_program(path)
    window = MainWindow(program)
    designed = (window.geometry.width, window.geometry.height)

    drag_corner_to(display, window, 60, 40)

    last = [None]

    def shrunk_and_settled():
        window.refresh()
        g = window.geometry
        before, last[0] = last[0], (g.width, g.height)
        return last[0] != designed and last[0] == before
    # The size of two looks in a row, so the window manager is done with it.
    wait_until(shrunk_and_settled, "the window to shrink")
    g = window.geometry
    # Panel1 whole beside the listing, the listing's six columns of five
    # characters, and the view area as high as the cloud needs.
    assert g.width >= PAN_BORDER + PANEL1_WIDTH + 35 + 6 * 30, "%dx%d" % (g.width, g.height)
    assert window.view_height >= 100, "the view area is %d pixels high" % window.view_height
    assert window.lamp(display.screenshot()) == LAMP_STOPPED, "Panel1 is cut"


@pytest.mark.parametrize("scale", [
    pytest.param("2", marks=pytest.mark.screen(1024, 768), id="factor 2 on 1024x768"),
    pytest.param("1.5", marks=pytest.mark.screen(800, 600), id="factor 1.5 on 800x600"),
])
def test_a_window_larger_than_its_screen_takes_the_screen(display, start_program, scale):
    program = start_program(env={"QT_SCALE_FACTOR": scale})
    width, height = display.screen

    def frame():
        g = program.geometry()
        return (g.left - g.frame_left, g.top - g.frame_top, g.outer_width, g.outer_height)

    def whole(f):
        left, top, w, h = f
        return left >= 0 and top >= 0 and left + w <= width and top + h <= height
    try:
        wait_until(lambda: whole(frame()), "the window's frame to lie on the screen")
    except AssertionError:
        raise AssertionError("the frame is %s on a %dx%d screen" % (frame(), width, height))
