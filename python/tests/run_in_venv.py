"""Installs kestrovane with pip into a new venv that sees the system's
packages, as a user of a venv does, and runs the package's tests there.

    run_in_venv.py VENV TESTS...

VENV is made anew; the tests run with the venv's Python and without the
build tree on PYTHONPATH, so they import what pip installed."""

import os
import pathlib
import shutil
import subprocess
import sys


def main(venv, *tests):
    venv = pathlib.Path(venv)
    source = pathlib.Path(os.environ["KESTROVANE_SOURCE"])
    shutil.rmtree(venv, ignore_errors=True)
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)],
                   check=True)
    python = str(venv / "bin" / "python")
    environment = {**os.environ, "KESTROVANE_PIP_BUILD": str(venv.with_name(venv.name + "-pip"))}
    environment.pop("PYTHONPATH", None)
    # No index: the build requirements and numpy are the system's.
    subprocess.run([python, "-m", "pip", "install", "--no-index", "--no-build-isolation",
                    str(source)], check=True, env=environment)
    where = subprocess.run(
        [python, "-c", "import kestrovane, importlib.metadata as m; print(kestrovane.__file__); "
         "print(m.version('kestrovane'), m.requires('kestrovane'))"],
        check=True, capture_output=True, text=True, env=environment, cwd=venv,
    ).stdout.splitlines()
    installed = pathlib.Path(where[0])
    if venv.resolve() not in installed.resolve().parents:
        sys.exit(f"kestrovane was imported from {installed}, not from the venv")
    if "'numpy'" not in where[1]:
        sys.exit(f"the installed package does not ask for numpy: {where[1]}")
    return subprocess.run([python, "-m", "pytest", "-q", *tests], env=environment).returncode


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
