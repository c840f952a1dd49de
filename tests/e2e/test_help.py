"""The help window (F1) opens where it hides the least of the main window:
beside it on a wide screen, at the screen's edge over part of it on a
smaller one; Escape and Ctrl+W close it."""

import pytest

from desktop import Geometry, wait_until
from mainwindow import MainWindow

HELP_TITLE = "^The Kestrovane Help$"


def frame(geometry):
    g = geometry
    return (g.left - g.frame_left, g.top - g.frame_top, g.outer_width, g.outer_height)


def columns_covered(help_frame, main_frame):
    hl, _, hw, _ = help_frame
    ml, _, mw, _ = main_frame
    return max(0, min(hl + hw, ml + mw) - max(hl, ml))


def open_help(display):
    display.key("F1")
    return wait_until(lambda: display.visible_windows(HELP_TITLE), "the help window")[0]


@pytest.mark.parametrize("covered", [
    # Beside the main window: nothing of it hidden.
    pytest.param(lambda main_width: 0, marks=pytest.mark.screen(1920, 1080), id="1920x1080"),
    # At the screen's left or right edge: about half of it, where the help
    # window used to hide all of it.
    pytest.param(lambda main_width: main_width * 55 // 100, marks=pytest.mark.screen(1280, 1024),
                 id="1280x1024"),
])
def test_help_hides_the_least_of_the_main_window(display, start_program, covered):
    program = start_program()
    main = frame(MainWindow(program).geometry)
    help_window = open_help(display)

    def placed():
        return frame(Geometry(display, help_window))
    help_frame = wait_until(lambda: placed() if placed()[0] >= 0 else None, "a placed frame")
    left, top, w, h = help_frame
    width, height = display.screen
    assert 0 <= left and left + w <= width and 0 <= top and top + h <= height, help_frame
    assert columns_covered(help_frame, main) <= covered(main[2]), (help_frame, main)


@pytest.mark.parametrize("key", ["Escape", "ctrl+w"])
def test_escape_and_ctrl_w_close_the_help(display, start_program, key):
    program = start_program()
    MainWindow(program)
    for _ in range(2):
        open_help(display)
        wait_until(lambda: display.visible_windows(HELP_TITLE)[0] == int(
            display.run("xdotool", "getactivewindow").strip()), "the help window to be active")
        display.key(key)
        wait_until(lambda: not display.visible_windows(HELP_TITLE), "%s to close the help" % key)
        wait_until(program.is_active, "the main window to have the keyboard again")
