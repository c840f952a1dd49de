"""What users read: the README session, the docstrings, the type stub and the
example script, each held to the module as it is."""

import ast
import doctest
import inspect
import os
import pathlib
import re
import subprocess
import sys

import pytest

import kestrovane
from conftest import SOURCE

STUB = pathlib.Path(kestrovane.__file__).with_name("__init__.pyi")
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


def stub_names():
    tree = ast.parse(STUB.read_text())
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        if isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef):
                    names.add(f"{node.name}.{item.name}")
                elif isinstance(item, ast.AnnAssign):
                    names.add(f"{node.name}.{item.target.id}")
    return names


def test_the_stub_covers_the_module_and_nothing_else():
    stub = stub_names()
    public = set(public_names()) | {"FloatingPointFault"}
    missing = {name for name in public if name not in stub}
    assert not missing, f"not in the stub: {sorted(missing)}"
    for name in stub:
        owner, _, member = name.rpartition(".")
        target = getattr(kestrovane, owner) if owner else kestrovane
        if owner != "FloatingPointFault":
            assert hasattr(target, member), f"the stub names {name}, which the module lacks"


def test_help_lists_every_public_name():
    text = subprocess.run(
        [sys.executable, "-c", "import kestrovane; help(kestrovane)"],
        capture_output=True, text=True, env={**os.environ, "PAGER": "cat"}, timeout=60,
    ).stdout
    for name in kestrovane.__all__:
        assert name in text
    assert "class GravonSet" in text and "run(law, passes, dt=None)" in text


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
