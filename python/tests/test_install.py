"""cmake --install puts the package where Python looks for compiled packages."""

import os
import pathlib
import shutil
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
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    names = sorted(p.name for p in package.iterdir())
    assert names == ["__init__.py", "__init__.pyi", "_kestrovane" + suffix, "_picture" + suffix,
                     "py.typed"]
    code = ("import kestrovane; s = kestrovane.GravonSet(); s.run('E', 1); s.picture(); "
            "print(kestrovane.__file__)")
    result = subprocess.run(
        [sys.executable, "-c", code], capture_output=True, text=True, timeout=60, cwd=tmp_path,
        env={**os.environ, "PYTHONPATH": str(tmp_path / INSTALL_DIR)},
    )
    assert result.returncode == 0, result.stderr
    assert pathlib.Path(result.stdout.strip()) == package / "__init__.py"


VERSION = sys.version_info[:2]


def kestrovane_folder():
    import kestrovane

    return os.path.dirname(kestrovane.__file__)


def import_in_child(code, path):
    return subprocess.run(
        [sys.executable, "-c", code], capture_output=True, text=True, timeout=60, cwd=path,
        env={**os.environ, "PYTHONPATH": str(path)},
    )


def test_without_numpy_the_import_fails_at_once_naming_it(tmp_path):
    result = import_in_child("import sys; sys.modules['numpy'] = None; import kestrovane",
                             pathlib.Path(kestrovane_folder()).parent)
    assert result.returncode == 1
    assert result.stderr.splitlines()[-1].startswith(
        "ImportError: kestrovane needs numpy, which Python %d.%d cannot import" % VERSION)


def test_a_module_built_for_another_python_says_so(tmp_path):
    # The same files, the compiled part named as it is for Python 3.9 (or
    # 3.10, when this is 3.9).
    other = (3, 10) if VERSION == (3, 9) else (3, 9)
    package = tmp_path / "kestrovane"
    shutil.copytree(kestrovane_folder(), package)
    for module in package.glob("_*.so"):
        module.rename(module.with_name(
            module.name.replace("cpython-%d%d" % VERSION, "cpython-%d%d" % other)))
    result = import_in_child("import kestrovane", tmp_path)
    assert result.returncode == 1
    assert result.stderr.splitlines()[-1] == (
        "ImportError: kestrovane was built for Python %d.%d, not for Python %d.%d: install it "
        "with this Python (%s -m pip install SOURCE, SOURCE being kestrovane's source folder)"
        % (*other, *VERSION, sys.executable))
