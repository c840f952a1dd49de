"""What every test of the package shares: the built runner and the example sets."""

import os
import pathlib
import subprocess

import numpy as np
import pytest

import kestrovane

SOURCE = pathlib.Path(os.environ["KESTROVANE_SOURCE"])
RUNNER = os.environ["KESTROVANE_RUN"]
EXAMPLES = sorted((SOURCE / "examples").glob("*.ulv"))
# The laws by the names of the one table that the runner reads too.
LAWS = list(kestrovane.Law.__members__)


def run_runner(*arguments, check=True):
    """kestrovane-run with these arguments; its completed process."""
    result = subprocess.run(
        [RUNNER, *map(str, arguments)], capture_output=True, text=True, timeout=120
    )
    if check and result.returncode != 0:
        raise AssertionError(f"kestrovane-run {arguments}: {result.stderr}")
    return result


def runner_result(set_path, law, passes, tmp_path, *extra):
    """The bytes that kestrovane-run --out writes after the run."""
    out = tmp_path / f"runner-{law}-{passes}.ulv"
    run_runner("-l", law, "-n", passes, "-o", out, *extra, set_path)
    return out.read_bytes()


def extended(text):
    """A numpy.longdouble read from text to every bit."""
    return np.longdouble(text)


def runaway_set():
    """Slot 6 flies away from a fixed gravon at the origin so fast that the
    cube of the distance, which the E law forms, overflows the extended range
    in pass 51, after 50 complete passes: x after pass n is about
    n * 2.14E1642, and x**3 passes 1.19E4932 from n = 50 on."""
    s = kestrovane.GravonSet()
    s.dt = 1
    s.present[[0, 5]] = True
    s.a[[0, 5]] = 1
    s.b[[0, 5]] = 1
    s.x[5] = 1
    s.v[5] = extended("2.14e1642")
    return s


@pytest.fixture
def runaway(tmp_path):
    """The runaway set, also as a file for the runner."""
    s = runaway_set()
    path = tmp_path / "Runaway.ulv"
    s.save(path)
    return s, path
