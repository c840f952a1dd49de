"""The program's boxes as the window manager frames them: a message box's
whole title stands in its title bar, not cut to "The...ne", and a box stands
over the main window, even for an error at start."""

import os
import subprocess

from desktop import TIMEOUT, WINDOW_TITLE, Geometry, executable, wait_until, write_start_file
from mainwindow import MainWindow

ERROR_TITLE = "^The Kestrovane$"


def title_bar_text(display, window):
    """The title bar's white text as columns of the rows they light, counted
    from the text's top row, and the text's height; None before it is drawn."""
    shot = display.screenshot()
    g = Geometry(display, window)
    left, right = g.left - g.frame_left, g.left + g.width + g.frame_right
    top = g.top - g.frame_top
    rows = [shot.crop(left, y, right - left, 1)[0] for y in range(top, g.top)]

    def white(row, x):
        return min(row[3 * x:3 * x + 3]) > 200

    lit = [y for y, row in enumerate(rows) if any(white(row, x) for x in range(right - left))]
    if len(lit) < 6:
        return None
    return [[y - lit[0] for y in lit if white(rows[y], x)] for x in range(right - left)], len(lit)


def has_ellipsis(columns, height):
    """Three dots on the baseline with gaps between them: runs of lit
    columns that light only the two lowest rows of the text."""
    dots = 0
    run = []
    for column in columns + [[]]:
        if column:
            run.append(column)
            continue
        if run:
            on_baseline = all(min(c) >= height - 2 for c in run)
            dots = dots + 1 if on_baseline else 0
            if dots == 3:
                return True
        run = []
    return False


def test_the_error_box_shows_its_whole_title(tmp_path, display, start_program):
    program = start_program()
    MainWindow(program)
    display.key("F3")
    wait_until(lambda: display.visible_windows("^Open$"), "the open dialog")
    display.type(os.path.join(str(tmp_path), "missing.ulv"))
    display.key("Return")
    box = wait_until(lambda: display.visible_windows(ERROR_TITLE), "the error box")[0]

    columns, height = wait_until(lambda: title_bar_text(display, box), "the box's title bar")
    assert not has_ellipsis(columns, height), "the window manager cut the error box's title"
    display.key("Return")
    wait_until(lambda: not display.visible_windows(ERROR_TITLE), "Enter to close the error box")


def test_an_error_at_start_shows_its_box_over_the_shown_main_window(tmp_path, display, home):
    # A set file too short for its record: reading it at start fails.
    short = os.path.join(str(tmp_path), "short.ulv")
    with open(short, "wb") as f:
        f.write(b"\0" * 10)
    write_start_file(home, short)
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(display.env, HOME=home, XDG_RUNTIME_DIR=runtime, LC_ALL="C.UTF-8",
               QT_QPA_PLATFORM="xcb")
    with open(os.path.join(home, "kestrovane.log"), "wb") as log:
        program = subprocess.Popen([executable("kestrovane")], env=env, cwd=home, stdout=log,
                                   stderr=subprocess.STDOUT)
    try:
        box = wait_until(lambda: display.visible_windows(ERROR_TITLE), "the error box")[0]
        main = display.visible_windows(WINDOW_TITLE.strip(" <>"))
        assert main, "the error box shows before the main window"
        transient = display.run("xprop", "-id", str(box), "WM_TRANSIENT_FOR")
        assert int(transient.split("#")[-1], 16) == main[0], transient
        b, m = Geometry(display, box), Geometry(display, main[0])
        middle = (b.left + b.width // 2, b.top + b.height // 2)
        assert m.left <= middle[0] < m.left + m.width and m.top <= middle[1] < m.top + m.height, (
            "the box's middle %s lies outside the main window" % (middle,))
        columns, height = wait_until(lambda: title_bar_text(display, box), "the box's title bar")
        assert not has_ellipsis(columns, height), "the window manager cut the error box's title"
        display.key("Return")
        wait_until(lambda: not display.visible_windows(ERROR_TITLE), "Enter to close the box")
        assert program.poll() is None and display.visible_windows(WINDOW_TITLE.strip(" <>"))
    finally:
        program.terminate()
        program.wait(timeout=TIMEOUT)
