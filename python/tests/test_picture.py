"""Pictures of sets: the runner's frames to the byte, drawn offscreen."""

import os
import shutil
import subprocess
import sys

import io

import numpy as np
import pytest
from PIL import Image

import kestrovane
from conftest import EXAMPLES, run_runner

CLOUD = next(p for p in EXAMPLES if p.stem == "Cloud48")

# picture()'s keywords and the runner's options that draw the same frame.
VIEWS = {
    "the window's view": ({}, []),
    "a square, turned, zoomed, numbered": (
        {"size": (300, 300), "turn": (np.longdouble("0.3"), 0.5, -1), "zoom": 200,
         "numbers": True},
        ["--size", "300x300", "--turn", "0.3,0.5,-1", "--zoom", "200", "--numbers"],
    ),
    "one pixel": ({"size": (1, 1)}, ["--size", "1x1"]),
    "far away": ({"zoom": np.longdouble("1e-3000")}, ["--zoom", "1e-3000"]),
}


def pixels(png):
    return np.asarray(Image.open(io.BytesIO(png)).convert("RGB"))


def runner_frames(tmp_path, set_path, passes, options):
    folder = tmp_path / "frames"
    folder.mkdir()
    run_runner("-l", "SE", "-n", passes, "--every", max(passes, 1), "--frames", folder, *options, set_path)
    return sorted(folder.iterdir())


@pytest.mark.parametrize("case", VIEWS)
def test_a_picture_is_the_runners_frame(case, tmp_path):
    keywords, options = VIEWS[case]
    s = kestrovane.GravonSet.load(CLOUD)
    frame = runner_frames(tmp_path, CLOUD, 0, options)[0].read_bytes()
    np.testing.assert_array_equal(pixels(s.picture(**keywords)), pixels(frame))


def test_a_picture_after_a_run_is_the_runners_frame_then(tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)
    s.run("SE", 40)
    frames = runner_frames(tmp_path, CLOUD, 40, ["--numbers"])
    picture = pixels(s.picture(numbers=True))
    np.testing.assert_array_equal(picture, pixels(frames[1].read_bytes()))
    assert (picture != pixels(frames[0].read_bytes())).any()


def test_a_notebook_shows_the_picture():
    s = kestrovane.GravonSet.load(CLOUD)
    png = s._repr_png_()
    assert png == s.picture() and png.startswith(b"\x89PNG\r\n\x1a\n")


BAD_VIEWS = {
    "no width": ({"size": (0, 10)}, ValueError, "the width must be between 1 and 10000"),
    "too high": ({"size": (10, 10001)}, ValueError, "the height must be between 1 and 10000"),
    "three sides": ({"size": (1, 2, 3)}, ValueError, "size takes (width, height)"),
    "a float side": ({"size": (10.0, 10)}, TypeError, "the width must be an int"),
    "a side beyond 64 bits": (
        {"size": (2**64, 10)}, ValueError,
        "the width must be between 1 and 10000, not 18446744073709551616",
    ),
    "a NaN zoom": ({"zoom": float("nan")}, ValueError, "zoom must be finite"),
    "an infinite angle": ({"turn": (0, float("inf"), 0)}, ValueError, "turn must be finite"),
    "two angles": ({"turn": (0, 0)}, ValueError, "turn takes three angles"),
    "a text zoom": ({"zoom": "120"}, TypeError, "zoom must be a real number"),
    "numbers of no kind": ({"numbers": 1}, TypeError, "numbers must be True or False"),
}


@pytest.mark.parametrize("case", BAD_VIEWS)
def test_a_view_that_cannot_be_drawn_is_refused(case):
    keywords, error, text = BAD_VIEWS[case]
    with pytest.raises(error) as raised:
        kestrovane.GravonSet.load(CLOUD).picture(**keywords)
    assert str(raised.value).startswith(text)


def run_child(code, path=None):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    if path is not None:
        environment["PYTHONPATH"] = str(path)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=120, env=environment)


def test_pictures_need_no_display_and_leave_the_environment_alone():
    result = run_child(
        "import os, kestrovane\n"
        "png = kestrovane.GravonSet.load(%r).picture(numbers=True)\n"
        "print(png[:4], 'QT_QPA_PLATFORM' in os.environ)\n" % str(CLOUD)
    )
    assert result.returncode == 0 and result.stdout == "b'\\x89PNG' False\n", result.stderr
    assert result.stderr == ""


def test_without_pictures_the_package_imports_and_says_what_is_missing(tmp_path):
    package = tmp_path / "kestrovane"
    shutil.copytree(os.path.dirname(kestrovane.__file__), package,
                    ignore=shutil.ignore_patterns("_picture*"))
    result = run_child(
        "import kestrovane\n"
        "s = kestrovane.GravonSet()\n"
        "print(s._repr_png_())\n"
        "s.picture()\n", tmp_path
    )
    assert result.stdout == "None\n"
    assert result.stderr.splitlines()[-1].startswith(
        "ImportError: this kestrovane was built without pictures: its build found no Qt 6 GUI or "
        "no libpng")


def test_ipython_shows_a_set_as_its_picture():
    interactive = pytest.importorskip("IPython.core.interactiveshell")
    shell = interactive.InteractiveShell.instance()
    s = kestrovane.GravonSet.load(CLOUD)
    data, _ = shell.display_formatter.format(s)
    assert data["image/png"] == s.picture()
    assert data["text/plain"] == repr(s)
