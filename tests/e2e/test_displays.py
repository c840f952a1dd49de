"""The X displays of these tests on a machine that others share: each run
keeps to the numbers KESTROVANE_E2E_DISPLAYS gives it, passes over those that
another server holds, and survives others starting servers at the same moment."""

import os
import subprocess
import sys

import pytest

import desktop
from desktop import DISPLAYS_VARIABLE, Display, display_numbers


@pytest.mark.parametrize("value, numbers", [
    ("81-89", list(range(81, 90))),
    ("7", [7]),
    (" 81-82\n", [81, 82]),
    ("0-0", [0]),
    ("", None),
    (None, None),
], ids=["a range", "one number", "blanks round it", "display 0", "empty", "unset"])
def test_a_display_range_names_its_numbers(value, numbers):
    assert display_numbers(value) == numbers


@pytest.mark.parametrize("value", ["89-81", "81-", "-3", "81:89", "eighty", "81-89-90"])
def test_a_malformed_display_range_is_refused_by_name(value):
    with pytest.raises(AssertionError, match=DISPLAYS_VARIABLE):
        display_numbers(value)


# Another run of the tests, as a process of its own: it starts a display,
# prints its number, and keeps it until its standard input closes.
OTHER_RUN = """
import sys
from desktop import Display
d = Display(sys.argv[1])
print(d.number, flush=True)
sys.stdin.read()
d.close()
"""


def start_other_runs(tmp_path, count):
    """count other runs started at the same moment; their display numbers,
    once all are up."""
    runs = []
    for i in range(count):
        folder = tmp_path / ("other-%d" % i)
        folder.mkdir()
        runs.append(subprocess.Popen(
            [sys.executable, "-c", OTHER_RUN, str(folder)], cwd=os.path.dirname(__file__),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE))
    return runs


def numbers_of(runs):
    numbers = []
    for run in runs:
        line = run.stdout.readline().strip()
        if not line:
            run.wait()
            raise AssertionError("a run got no display: %s" % run.stderr.read().decode())
        numbers.append(int(line))
    return numbers


def end(runs):
    for run in runs:
        run.stdin.close()
    for run in runs:
        run.wait(timeout=desktop.TIMEOUT)


@pytest.fixture
def held_display(tmp_path, monkeypatch):
    """A display that stays up through the test, and the range the test's own
    displays are to keep to: the environment's, else ten numbers from the held
    one's."""
    folder = tmp_path / "held"
    folder.mkdir()
    held = Display(str(folder))
    if display_numbers(os.environ.get(DISPLAYS_VARIABLE)) is None:
        monkeypatch.setenv(DISPLAYS_VARIABLE, "%d-%d" % (held.number, held.number + 9))
    yield held
    held.close()


def test_displays_started_at_once_keep_to_the_range_and_pass_over_a_held_one(
        tmp_path, held_display):
    numbers = display_numbers(os.environ[DISPLAYS_VARIABLE])
    assert held_display.number in numbers
    runs = start_other_runs(tmp_path, 3)
    try:
        taken = numbers_of(runs)
        assert len(set(taken)) == 3, taken
        assert all(n in numbers and n != held_display.number for n in taken), (taken, numbers)
    finally:
        end(runs)


def test_a_range_that_stays_held_ends_in_a_message_naming_it(
        tmp_path, held_display, monkeypatch):
    monkeypatch.setenv(DISPLAYS_VARIABLE, str(held_display.number))
    monkeypatch.setattr(desktop, "DISPLAY_WAIT", 1)
    with pytest.raises(AssertionError) as refused:
        Display(str(tmp_path)).close()
    assert "no free X display among %s=%d" % (DISPLAYS_VARIABLE, held_display.number) \
        in str(refused.value)
