"""Films from Python: the runner's films to the byte, refused where they would harm."""

import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

import kestrovane
from conftest import EXAMPLES, run_runner

CLOUD = next(p for p in EXAMPLES if p.stem == "Cloud48")

# run()'s keywords and the runner's options that make the same film.
FILMS = {
    "the window's view": ({}, []),
    "every third pass, turned, zoomed, numbered, with trails, slow": (
        {"every": 3, "size": (301, 151), "turn": (np.longdouble("0.3"), 0.5, -1),
         "zoom": 200, "numbers": True, "trails": True, "fps": 7.5},
        ["--every", "3", "--size", "301x151", "--turn", "0.3,0.5,-1", "--zoom", "200",
         "--numbers", "--trails", "--fps", "7.5"],
    ),
}


@pytest.mark.parametrize("case", FILMS, ids=list(FILMS))
@pytest.mark.parametrize("use_function", [False, True], ids=["run", "film"])
def test_a_lossless_film_is_the_runners_film(case, use_function, tmp_path):
    keywords, options = FILMS[case]
    runner_film = tmp_path / "runner.mkv"
    run_runner("-l", "SE", "-n", 10, "--film", runner_film, *options, CLOUD)
    path = tmp_path / "python.mkv"
    s = kestrovane.GravonSet.load(CLOUD)
    if use_function:
        assert kestrovane.film(s, path, "SE", 10, **keywords) is s
    else:
        s.run("SE", 10, film=path, **keywords)
    assert path.read_bytes() == runner_film.read_bytes()
    # The set ran as run() alone runs it.
    plain = kestrovane.GravonSet.load(CLOUD)
    plain.run("SE", 10)
    assert s.to_bytes() == plain.to_bytes()
    assert sorted(os.listdir(tmp_path)) == ["python.mkv", "runner.mkv"]


def test_a_film_of_a_run_stopped_by_its_callback_is_whole(tmp_path):
    runner_film = tmp_path / "runner.mkv"
    run_runner("-l", "SE", "-n", 4, "--every", "2", "--film", runner_film, CLOUD)
    path = tmp_path / "python.mkv"
    s = kestrovane.GravonSet.load(CLOUD)
    # Stopped after pass 4 of 10: the film ends there, as the runner's of 4 passes.
    s.run("SE", 10, film=path, every=2, callback=lambda s, done: done < 4)
    assert path.read_bytes() == runner_film.read_bytes()


def test_a_film_of_a_run_that_a_fault_stopped_ends_at_the_last_whole_pass(runaway, tmp_path):
    s, path = runaway
    runner_film = tmp_path / "runner.mkv"
    assert run_runner("-l", "E", "-n", 80, "--every", "10", "--film", runner_film, path,
                      check=False).returncode == 1
    film = tmp_path / "python.mkv"
    with pytest.raises(kestrovane.FloatingPointFault):
        s.run("E", 80, film=film, every=10, threads=2)
    assert film.read_bytes() == runner_film.read_bytes()


REFUSED = {
    "a suffix that is no film": ({"film": "run.avi"}, ValueError, "a film's name ends in"),
    "no suffix": ({"film": "run"}, ValueError, "a film's name ends in"),
    "the archive's name": (
        {"film": "same.mkv", "archive": "same.mkv"}, ValueError, "film and archive"),
    "the archive's name by another path": (
        {"film": "./sub/../same.mkv", "archive": "same.mkv"}, ValueError, "film and archive"),
    "a film option without a film": ({"fps": 25}, ValueError, "fps needs film"),
    "no frames per second": ({"film": "run.mkv", "fps": 0}, ValueError, "fps must be"),
    "a size of none": ({"film": "run.mkv", "size": (0, 10)}, ValueError, "the width"),
    "trails not a bool": ({"film": "run.mkv", "trails": 1}, TypeError, "trails"),
    "a folder for the film": ({"film": "sub.mkv"}, OSError, "sub.mkv"),
}


@pytest.mark.parametrize("case", REFUSED, ids=list(REFUSED))
def test_a_film_that_would_harm_is_refused_before_the_run(case, tmp_path, monkeypatch):
    keywords, error, text = REFUSED[case]
    monkeypatch.chdir(tmp_path)
    (tmp_path / "sub").mkdir()
    (tmp_path / "sub.mkv").mkdir()
    s = kestrovane.GravonSet.load(CLOUD)
    before = s.to_bytes()
    with pytest.raises(error, match=text):
        s.run("SE", 3, **keywords)
    assert s.to_bytes() == before
    assert sorted(os.listdir(tmp_path)) == ["sub", "sub.mkv"]


def test_a_film_does_not_replace_the_set_it_came_from(tmp_path):
    # A set's own file is no film: its suffix is refused, and the file stays.
    source = tmp_path / "Cloud48.ulv"
    shutil.copy(CLOUD, source)
    s = kestrovane.GravonSet.load(source)
    with pytest.raises(ValueError, match="a film's name ends in"):
        s.run("SE", 3, film=source)
    assert source.read_bytes() == CLOUD.read_bytes()


def test_without_pictures_a_film_says_what_is_missing(tmp_path):
    package = tmp_path / "kestrovane"
    shutil.copytree(os.path.dirname(kestrovane.__file__), package,
                    ignore=shutil.ignore_patterns("_picture*"))
    result = subprocess.run(
        [sys.executable, "-c",
         "import kestrovane\n"
         "s = kestrovane.GravonSet()\n"
         "s.run('E', 1, film='run.mkv')\n"],
        cwd=tmp_path, capture_output=True, text=True, timeout=60,
        env={**os.environ, "PYTHONPATH": str(tmp_path)})
    assert result.stderr.splitlines()[-1].startswith(
        "ImportError: this kestrovane was built without pictures")
    assert not (tmp_path / "run.mkv").exists()
