"""The window on Wayland, in a headless weston whose frames Qt draws itself:
an error at start opens its box as a child of the shown main window, and the
box is wide enough for its whole title."""

import os
import re
import shutil
import subprocess

import pytest

from desktop import TIMEOUT, Screenshot, _end_with_parent, executable, wait_until, \
    write_start_file

MAIN_TITLE = " << The Kestrovane Kv48-5F5>>"
BOX_TITLE = "The Kestrovane"

pytestmark = pytest.mark.skipif(
    not (shutil.which("weston") and shutil.which("weston-screenshooter")),
    reason="weston is not installed")


@pytest.fixture
def weston(tmp_path):
    """A headless weston with its screenshooter, and the environment that
    reaches it."""
    runtime = tmp_path / "runtime"
    runtime.mkdir(mode=0o700)
    socket = "kestrovane-%d" % os.getpid()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": str(runtime),
           "WAYLAND_DISPLAY": socket}
    with open(str(tmp_path / "weston.log"), "wb") as log:
        server = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + socket,
             "--width=1280", "--height=1024", "--debug", "--idle-time=0"],
            env=env, stdout=log, stderr=subprocess.STDOUT, preexec_fn=_end_with_parent)
    try:
        wait_until(lambda: (runtime / socket).exists(), "weston's socket")
        yield env
    finally:
        server.terminate()
        server.wait(timeout=TIMEOUT)


def screenshot(env, folder):
    for old in os.listdir(folder):
        if old.startswith("wayland-screenshot"):
            os.remove(os.path.join(folder, old))
    subprocess.run(["weston-screenshooter"], env=env, cwd=folder, check=True, timeout=TIMEOUT)
    name = [n for n in os.listdir(folder) if n.startswith("wayland-screenshot")][0]
    out = subprocess.run(["convert", os.path.join(folder, name), "-depth", "8", "ppm:-"],
                         capture_output=True, check=True, timeout=TIMEOUT)
    return Screenshot(out.stdout)


def error_icon(shot):
    """The bounds of the error icon's red, or None before it is drawn."""
    red = [(x, y) for y in range(shot.height) for x in range(shot.width)
           if shot.pixel(x, y)[0] > 200 and max(shot.pixel(x, y)[1:]) < 80]
    if len(red) < 100:
        return None
    return (min(p[0] for p in red), min(p[1] for p in red),
            max(p[0] for p in red), max(p[1] for p in red))


def box_title(shot, icon):
    """The box's left and right edges, found along the row above its icon,
    and the columns of its title's ink: the widest group of inked columns
    in the title bar above that row, which reaches up to the box's top."""
    left, top, right, _ = icon
    y = top - 3
    ground = shot.pixel(left, y)
    while shot.pixel(left - 1, y) == ground:
        left -= 1
    while shot.pixel(right + 1, y) == ground:
        right += 1
    # The bar is as light as the box up to its top edge.
    bar = y
    while min(shot.pixel(left + 2, bar - 1)) >= 225:
        bar -= 1
    inked = [x for x in range(left + 2, right - 1)
             if any(max(shot.pixel(x, row)) < 225 for row in range(bar + 2, top - 6))]
    groups, group = [], []
    for x in inked:
        if group and x - group[-1] > 8:
            groups.append(group)
            group = []
        group.append(x)
    groups.append(group)
    title = max(groups, key=len)
    return left, right, title[0], title[-1]


def test_an_error_at_start_opens_its_box_as_a_child_with_its_whole_title(
        tmp_path, weston, home):
    short = os.path.join(str(tmp_path), "short.ulv")
    with open(short, "wb") as f:
        f.write(b"\0" * 10)
    write_start_file(home, short)
    protocol = os.path.join(str(tmp_path), "protocol.log")
    env = dict(weston, HOME=home, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="wayland",
               WAYLAND_DEBUG="client")
    with open(protocol, "wb") as log:
        program = subprocess.Popen([executable("kestrovane")], env=env, cwd=home,
                                   stdout=log, stderr=subprocess.STDOUT,
                                   preexec_fn=_end_with_parent)
    try:
        icon = wait_until(lambda: error_icon(screenshot(weston, str(tmp_path))), "the error box")
        with open(protocol, encoding="utf-8", errors="replace") as f:
            requests = f.read()
        titles = dict((title, number) for number, title in re.findall(
            r'xdg_toplevel@(\d+)\.set_title\("(.*)"\)', requests))
        assert MAIN_TITLE in titles, "the main window was not made before the box"
        assert BOX_TITLE in titles
        assert ("xdg_toplevel@%s.set_parent(xdg_toplevel@%s)"
                % (titles[BOX_TITLE], titles[MAIN_TITLE])) in requests, (
            "the box is no child of the main window")

        # Qt's frame centres the title on the bar and cuts it at the buttons:
        # a whole title stays centred.
        left, right, first, last = box_title(screenshot(weston, str(tmp_path)), icon)
        assert abs((first + last) - (left + right)) <= 8, (
            "the title's ink %d-%d is off the middle of the box %d-%d: cut"
            % (first, last, left, right))
    finally:
        program.terminate()
        program.wait(timeout=TIMEOUT)
