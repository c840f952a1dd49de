"""What users read: the README session, the docstrings, the type stub and the
example script, each held to the module as it is."""

import doctest
import inspect
import os
import re
import subprocess
import sys

import pytest

import kestrovane
from conftest import SOURCE

EXAMPLE = SOURCE / "examples" / "annihilation_sweep.py"


def test_the_readme_session_works_as_written(monkeypatch):
    readme = (SOURCE / "README.md").read_text()
    section = readme.split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    session = re.search(r"```pycon\n(.*?)```", section, re.S).group(1)
    monkeypatch.chdir(SOURCE)
    test = doctest.DocTestParser().get_doctest(session, {}, "README", "README.md", 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    results = runner.run(test)
    assert results.attempted == 10 and results.failed == 0


def public_names():
    """Every name a user reaches: the package's and the set's."""
    names = {name: getattr(kestrovane, name) for name in kestrovane.__all__}
    for name, member in vars(kestrovane.GravonSet).items():
        if not name.startswith("_"):
            names[f"GravonSet.{name}"] = member
    return names


@pytest.mark.parametrize("name", sorted(public_names()))
def test_everything_public_says_what_it_does(name):
    doc = inspect.getdoc(public_names()[name]) or ""
    assert len(doc) > 30, f"{name} has no docstring worth the name"


def test_every_public_call_has_its_signature():
    # Notebooks and help() read signatures through inspect; a binding without
    # one shows none.
    for name, member in public_names().items():
        if callable(member) and not isinstance(member, type):
            assert str(inspect.signature(member)).startswith("("), name
    # A bound method's signature leaves self out, as for any Python method.
    assert str(inspect.signature(kestrovane.GravonSet.listing)) == "(self, mode='positions')"
    assert str(inspect.signature(kestrovane.GravonSet().listing)) == "(mode='positions')"


def test_the_stub_agrees_with_the_module():
    allowlist = SOURCE / "python" / "stubtest-allowlist.txt"
    result = subprocess.run(
        [sys.executable, "-m", "mypy.stubtest", "kestrovane", "--allowlist", str(allowlist)],
        capture_output=True, text=True, timeout=240,
    )
    assert result.returncode == 0, result.stdout + result.stderr


def test_the_stub_lets_mypy_check_what_users_write(tmp_path):
    script = tmp_path / "user.py"
    script.write_text(
        "import numpy as np\n"
        "import kestrovane\n"
        "s = kestrovane.GravonSet.load('set.ulv')\n"
        "s.dt = 0.5\n"
        "s.ann_distance = np.longdouble('0.01')\n"
        "dt: np.longdouble = s.dt\n"
        "frames, passes = s.trace('E', 10, every=2)\n"
        "present = s.trace('E', 10).present\n"
    )
    wrong = tmp_path / "wrong.py"
    wrong.write_text("import kestrovane\nkestrovane.GravonSet().dt = 'x'\n")
    mypy = [sys.executable, "-m", "mypy", "--no-incremental", "--cache-dir", os.devnull]
    good = subprocess.run([*mypy, str(script)], capture_output=True, text=True, timeout=240)
    assert good.returncode == 0, good.stdout
    bad = subprocess.run([*mypy, str(wrong)], capture_output=True, text=True, timeout=240)
    assert bad.returncode == 1 and "wrong.py:2: error" in bad.stdout


def test_help_lists_every_public_name():
    text = subprocess.run(
        [sys.executable, "-c", "import kestrovane; help(kestrovane)"],
        capture_output=True, text=True, env={**os.environ, "PAGER": "cat"}, timeout=60,
    ).stdout
    for name in kestrovane.__all__:
        assert name in text
    assert "class GravonSet" in text and "run(self, law, passes, dt=None, *, archive=None" in text


def run_example(tmp_path, *prelude):
    plot = tmp_path / "sweep.png"
    code = "; ".join([
        "import runpy, sys", *prelude,
        f"sys.argv = ['x', '--passes', '300', '--steps', '3', '--plot', {str(plot)!r}]",
        f"runpy.run_path({str(EXAMPLE)!r}, run_name='__main__')",
    ])
    result = subprocess.run(
        [sys.executable, "-c", code], capture_output=True, text=True, timeout=240
    )
    assert result.returncode == 0, result.stderr
    return result.stdout, plot


def test_the_example_sweeps_and_plots(tmp_path):
    pytest.importorskip("matplotlib")
    out, plot = run_example(tmp_path)
    lines = out.splitlines()
    assert lines[0] == "Cloud48.ulv, law E, 300 passes"
    assert [line.split()[0] for line in lines[2:5]] == ["0.01", "0.155", "0.3"]
    assert plot.read_bytes().startswith(b"\x89PNG")


def test_the_example_without_matplotlib_says_so(tmp_path):
    out, plot = run_example(tmp_path, "sys.modules['matplotlib'] = None")
    assert "matplotlib is not installed" in out and not plot.exists()
    assert len(out.splitlines()) == 6


def test_the_archived_run_example_archives_plots_and_pictures(tmp_path):
    pytest.importorskip("matplotlib")
    example = SOURCE / "examples" / "archived_run.py"
    out = tmp_path / "run"
    result = subprocess.run(
        [sys.executable, str(example), "--passes", "300", "--every", "50", "--out", str(out)],
        capture_output=True, text=True, timeout=240, cwd=tmp_path,
    )
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "Cloud48.ulv, law SE, 7 snapshots to pass 300"
    assert lines[1].startswith("mean distance ") and lines[2:] == [
        f"plot: {out}.png", f"picture: {out}-set.png"]
    archive = kestrovane.Archive(f"{out}.kva")
    assert list(archive.passes) == list(range(0, 301, 50))
    assert (tmp_path / "run-set.png").read_bytes() == archive[-1].picture(numbers=True)
    assert (tmp_path / "run.png").read_bytes().startswith(b"\x89PNG")
