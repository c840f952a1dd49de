"""pip's build of the package kestrovane: the project's CMake build of the
Python module alone (the engine, the documents and the module; the view and
Qt GUI only for pictures, where Qt is found), for the Python that runs pip."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

import setuptools
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

# An older setuptools does not read pyproject.toml's [project] table and would
# build a package named UNKNOWN without its numpy requirement; with
# --no-build-isolation pip does not enforce the build requirements itself.
if int(setuptools.__version__.split(".")[0]) < 61:
    sys.exit("kestrovane needs setuptools 61 or newer to build, this Python has %s: "
             "%s -m pip install 'setuptools>=61', or build without --no-build-isolation"
             % (setuptools.__version__, sys.executable))

ROOT = pathlib.Path(__file__).resolve().parent
# setuptools' own folders, beside the CMake build folder of make; the tests
# choose another, outside the sources.
BUILD = pathlib.Path(os.environ.get("KESTROVANE_PIP_BUILD", ROOT / "build" / "pip"))
BUILD.mkdir(parents=True, exist_ok=True)


def project_version():
    """The version of the CMake project, which --version of the programs gives too."""
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Kestrovane VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Builds every compiled module of the package with CMake and puts them
    where setuptools gathers the package."""

    def build_extension(self, ext):
        cmake = shutil.which("cmake")
        if cmake is None:
            sys.exit("kestrovane is built with CMake 3.25 or newer: install cmake "
                     "(Debian: apt install cmake; or pip install cmake)")
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        options = [
            "-DKESTROVANE_PYTHON_ONLY=ON",
            "-DKESTROVANE_TESTS=OFF",
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        try:
            import pybind11
        except ImportError:
            pass  # CMake finds the system's (Debian: pybind11-dev)
        else:
            options.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        options += os.environ.get("KESTROVANE_CMAKE_ARGS", "").split()
        subprocess.run([cmake, "-S", str(ROOT), "-B", str(build), *options], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))
        subprocess.run([cmake, "--build", str(build), "-j", jobs], check=True)
        package = pathlib.Path(self.get_ext_fullpath(ext.name)).parent
        package.mkdir(parents=True, exist_ok=True)
        for module in (build / "python" / "kestrovane").glob("_*.so"):
            shutil.copy2(module, package / module.name)


setup(
    version=project_version(),
    packages=["kestrovane"],
    package_dir={"": "python"},
    package_data={"kestrovane": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("kestrovane._kestrovane", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(BUILD)}, "egg_info": {"egg_base": str(BUILD)}},
    zip_safe=False,
)
