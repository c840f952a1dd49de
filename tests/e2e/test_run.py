"""A run in the window: Enter starts it, the cloud moves, Escape stops it,
Ctrl+S saves it, and the saved set is what the runner makes of the same set
in the same number of passes."""

import os
import shutil
import subprocess
from fractions import Fraction

from desktop import TIMEOUT, executable, wait_until
from gravonfile import Record, exact_decimal
from mainwindow import (LAMP_RUNNING, LAMP_STOPPED, MainWindow, lime_points, pause,
                        wait_for_change)
from sets import FAR_SLOT, FAR_SPEED, orbit_set, positions


def wait_for_new_file(path, old_mtime, what):
    def written():
        try:
            return os.stat(path).st_mtime_ns != old_mtime and os.path.getsize(path) > 0
        except FileNotFoundError:
            return False
    wait_until(written, what)
    return Record.read(path)


def passes_run(record):
    """The pass count that the far gravon's travel along y stands for."""
    travelled = record.value("Y", FAR_SLOT) / record.value("Dt") / FAR_SPEED
    passes = round(travelled)
    assert abs(travelled - passes) < Fraction(1, 1000), "no whole pass count: %s" % float(travelled)
    assert record.value("U", FAR_SLOT) == FAR_SPEED, "the far gravon's speed changed"
    return passes


def test_a_run_saved_from_the_window_equals_the_runners(tmp_path, display, start_program):
    work = str(tmp_path)
    path = os.path.join(work, "orbit.ulv")
    original_path = os.path.join(work, "orbit-as-made.ulv")
    made = orbit_set()
    made.write(path)
    shutil.copyfile(path, original_path)
    program = start_program(path)
    window = MainWindow(program)

    start = {window.project(p) for p in positions(made)}
    before = window.wait_for_view(lambda p: start <= lime_points(p), "the set to be drawn")
    assert window.lamp(display.screenshot()) == LAMP_STOPPED

    display.key("Return")
    window.wait_for_lamp(LAMP_RUNNING, "Enter to start a run")
    moved = wait_for_change(window, before, "the cloud to move")
    wait_for_change(window, moved, "the cloud to move on")
    assert lime_points(moved), "the cloud left the view"

    display.key("Escape")
    window.wait_for_lamp(LAMP_STOPPED, "Escape to stop the run")
    window.wait_for_view(lambda p: True, "the view to stand still")

    mtime = os.stat(path).st_mtime_ns
    display.key("ctrl+s")
    saved = wait_for_new_file(path, mtime, "Ctrl+S to save the set")
    # Saved once more a while later: no pass ran after the stop.
    pause(0.3)
    mtime = os.stat(path).st_mtime_ns
    display.key("ctrl+s")
    again = wait_for_new_file(path, mtime, "Ctrl+S to save the set again")
    assert again.data == saved.data, "the set went on changing after Escape"

    passes = passes_run(saved)
    assert passes > 0
    runner_out = os.path.join(work, "runner.ulv")
    subprocess.run([executable("kestrovane-run"), "-n", str(passes),
                    "--dt", exact_decimal(saved.raw("Dt")), "--out", runner_out, original_path],
                   check=True, timeout=TIMEOUT)
    runner = Record.read(runner_out)
    assert saved.slot_part() == runner.slot_part(), (
        "after %d passes the window and the runner differ at %s"
        % (passes, saved.first_slot_difference(runner)))

    original = Record.read(original_path)
    assert saved.raw("Dt") == original.raw("Dt"), (
        "the run used Dt = %s, not the set's own %s"
        % (float(saved.value("Dt")), float(original.value("Dt"))))
    assert saved.raw("AnnDistance") == original.raw("AnnDistance"), (
        "the save wrote AnnDistance = %s over the set's own %s"
        % (float(saved.value("AnnDistance")), float(original.value("AnnDistance"))))
    assert saved.ann_enabled() == original.ann_enabled()
