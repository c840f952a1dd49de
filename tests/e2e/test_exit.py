"""Closing the program during a run: the window stays and the run goes on
until Escape stops it; then the program ends with code 0."""

import os

import pytest

from mainwindow import LAMP_RUNNING, MainWindow, lime_points, pause, wait_for_change
from sets import orbit_set, positions

# Openbox's default theme puts the close box at the right end of the title.
CLOSE_BOX_FROM_RIGHT = 11


def press_alt_x(display, window):
    display.key("alt+x")


def click_close_box(display, window):
    g = window.geometry
    right = g.left + g.width + g.frame_right - 1
    display.click(right - CLOSE_BOX_FROM_RIGHT, g.top - g.frame_top + g.frame_top // 2)


@pytest.mark.parametrize("close", [press_alt_x, click_close_box], ids=["Alt+X", "close box"])
def test_closing_during_a_run_waits_for_the_stop(tmp_path, display, start_program, close):
    path = os.path.join(str(tmp_path), "orbit.ulv")
    s = orbit_set()
    s.write(path)
    program = start_program(path)
    window = MainWindow(program)
    start = {window.project(p) for p in positions(s)}
    before = window.wait_for_view(lambda p: start <= lime_points(p), "the set to be drawn")

    display.key("Return")
    window.wait_for_lamp(LAMP_RUNNING, "Enter to start a run")
    moving = wait_for_change(window, before, "the cloud to move")

    close(display, window)
    # The request is handled between two passes; give it time to act wrongly.
    pause(0.5)
    moving = wait_for_change(window, moving, "the cloud to move on after the close request")
    wait_for_change(window, moving, "the cloud to move on after the close request")
    assert program.is_running(), "the program ended during the run"
    assert display.visible_windows("The Kestrovane Kv48-5F5") == [program.window]
    assert window.lamp(display.screenshot()) == LAMP_RUNNING

    display.key("Escape")
    assert program.wait_for_exit() == 0
