"""The view controls through the keyboard and the mouse: Ctrl+arrows shift
the picture by 5 pixels a press, F8 brings it back, a left drag turns it;
each picture is where the camera's projection puts the gravons."""

import os

from desktop import LIME
from mainwindow import MainWindow, lime_points, rotation
from sets import positions, still_set

SHIFT_STEP = 5
START_ANGLE_STEP = 0.01


def shows_exactly(window, points, what):
    expected = {p for p in points if window.in_view(*p)}
    pixels = window.wait_for_view(lambda px: expected <= lime_points(px), what)
    stray = {p: rgb for p, rgb in pixels.items() if p not in expected or rgb != LIME}
    assert not stray, "%s: pixels off the projected points: %s" % (what, sorted(stray)[:8])


def test_shift_recentre_and_turn_move_the_picture_as_projected(tmp_path, display,
                                                               start_program):
    path = os.path.join(str(tmp_path), "still.ulv")
    s = still_set()
    s.write(path)
    program = start_program(path)
    window = MainWindow(program)
    points = positions(s)
    shows_exactly(window, [window.project(p) for p in points], "the set at the start")

    display.key(*(["ctrl+Right"] * 3 + ["ctrl+Down"] * 2 + ["ctrl+Left", "ctrl+Up"]))
    shift = (SHIFT_STEP * (3 - 1), SHIFT_STEP * (2 - 1))
    shows_exactly(window, [window.project(p, shift=shift) for p in points],
                  "the set shifted by %s" % (shift,))

    display.key("F8")
    shows_exactly(window, [window.project(p) for p in points], "the set back in the middle")

    # Right and down: the z turn goes against the drag, the x turn with it.
    cx, cy = window.centre()
    start = (cx - 150, cy - 70)
    dx, dy = 40, 25
    display.drag(start, (start[0] + dx, start[1] + dy))
    turned = rotation(teta=dy * START_ANGLE_STEP, phi=-dx * START_ANGLE_STEP)
    shows_exactly(window, [window.project(p, turned) for p in points],
                  "the set turned by a drag of (%d, %d)" % (dx, dy))

    # Recentring keeps the turn.
    display.key("ctrl+Left")
    shows_exactly(window, [window.project(p, turned, shift=(-SHIFT_STEP, 0)) for p in points],
                  "the turned set shifted to the left")
    display.key("F8")
    shows_exactly(window, [window.project(p, turned) for p in points],
                  "the turned set back in the middle")
