"""Starting the window without a display it can open: one line on standard
error that says why and points to the runner, and status 1, for each way a
display can be missing."""

import os
import subprocess

import pytest

from desktop import TIMEOUT, executable

PREFIX = "kestrovane: cannot open a display: "
SUFFIX = "; the runner kestrovane-run needs none"


def unused_x_display():
    """A display number with neither a socket nor a lock: no server has it."""
    number = 900
    while (os.path.exists("/tmp/.X11-unix/X%d" % number)
           or os.path.exists("/tmp/.X%d-lock" % number)):
        number += 1
    return ":%d" % number


CASES = {
    "no display named": ({}, "neither DISPLAY nor WAYLAND_DISPLAY is set"),
    "an X display nobody serves": (
        {"DISPLAY": unused_x_display()}, "could not connect to display " + unused_x_display()),
    "a Wayland socket that is not there": (
        {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "kestrovane-none"},
        "Failed to create wl_display"),
    "a window system Qt does not know": (
        {"QT_QPA_PLATFORM": "nonesuch"}, 'Could not find the Qt platform plugin "nonesuch"'),
}


@pytest.mark.parametrize("case", CASES)
def test_without_a_display_one_line_says_why_and_the_status_is_1(tmp_path, case):
    variables, reason = CASES[case]
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(tmp_path),
           "XDG_RUNTIME_DIR": str(tmp_path)}
    env.update(variables)
    result = subprocess.run([executable("kestrovane")], env=env, capture_output=True,
                            timeout=TIMEOUT, stdin=subprocess.DEVNULL)
    lines = result.stderr.decode(errors="replace").splitlines()
    assert len(lines) == 1, "not one line: %r" % lines
    assert lines[0].startswith(PREFIX) and lines[0].endswith(SUFFIX), lines[0]
    assert reason in lines[0]
    assert result.returncode == 1
    assert result.stdout == b""
    # Nothing of a session was begun: no start file was made.
    assert not os.path.exists(os.path.join(str(tmp_path), ".config", "kestrovane"))
