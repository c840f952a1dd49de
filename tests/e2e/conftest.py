"""Fixtures of the real-display tests: each test gets its own X display with
a window manager, its own HOME, and the program started there."""

import os

import pytest

from desktop import Display, Program, executable, write_start_file


def pytest_configure(config):
    config.addinivalue_line("markers", "screen(width, height): the display's screen size")


@pytest.fixture
def display(tmp_path, request):
    marker = request.node.get_closest_marker("screen")
    d = Display(str(tmp_path), *([tuple(marker.args)] if marker else []))
    yield d
    d.close()


@pytest.fixture
def home(tmp_path):
    path = tmp_path / "home"
    path.mkdir()
    return str(path)


@pytest.fixture
def start_program(display, home, request):
    """start_program(set_path=None, env=None): the program on the test's
    display, with env added to its environment; with a set path, the start
    file names that set as a previous session left it."""
    started = []

    def start(set_path=None, env=None):
        if set_path is not None:
            write_start_file(home, set_path)
        program = Program(display, executable("kestrovane"), home, env=env)
        started.append(program)
        return program

    yield start
    failed = getattr(request.node, "failed_call", False)
    for program in started:
        if failed and program.is_running():
            # What the window showed when the test failed, for the log.
            picture = os.path.join(home, "at-failure.ppm")
            display.screenshot().save(picture)
            print("The screen at the failure: %s" % picture)
        program.stop()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when == "call" and report.failed:
        item.failed_call = True
