"""cmake --install puts the package where Python looks for compiled packages."""

import os
import pathlib
import subprocess
import sys
import sysconfig

INSTALL_DIR = os.environ["KESTROVANE_PYTHON_INSTALL_DIR"]


def test_the_folder_is_pythons_own_under_any_prefix():
    # Debian's Python looks in /usr/local/lib/python3.X/dist-packages, the
    # platform folder of its default scheme, for what is installed by hand.
    assert sysconfig.get_path("platlib").endswith("/" + INSTALL_DIR)


def test_an_installed_package_imports_and_runs(tmp_path):
    subprocess.run(
        [os.environ["CMAKE_COMMAND"], "--install", os.environ["KESTROVANE_BUILD"],
         "--prefix", str(tmp_path), "--component", "python"],
        check=True, capture_output=True, timeout=120,
    )
    package = tmp_path / INSTALL_DIR / "kestrovane"
    names = sorted(p.name for p in package.iterdir())
    assert names[:2] == ["__init__.py", "__init__.pyi"] and names[3] == "py.typed"
    assert names[2].startswith("_kestrovane.") and names[2].endswith(".so")
    code = "import kestrovane; kestrovane.GravonSet().run('E', 1); print(kestrovane.__file__)"
    result = subprocess.run(
        [sys.executable, "-c", code], capture_output=True, text=True, timeout=60, cwd=tmp_path,
        env={**os.environ, "PYTHONPATH": str(tmp_path / INSTALL_DIR)},
    )
    assert result.returncode == 0, result.stderr
    assert pathlib.Path(result.stdout.strip()) == package / "__init__.py"
