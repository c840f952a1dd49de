# `cmake --build BUILD --target package` (or cpack -G DEB in BUILD) makes
# kestrovane_VERSION_ARCH.deb of what `cmake --install` installs, under /usr,
# with the packages it needs worked out by dpkg-shlibdeps from the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrovane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Kestrovane developers <kestrovane@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulate point particles under a pairwise radial law")
# cpack indents the lines and marks the empty one as Debian's format asks.
set(CPACK_PACKAGE_DESCRIPTION "The Kestrovane moves up to 48 point particles, gravons, through
three-dimensional space, pass by pass, under a pairwise radial law of your
choice, in 80-bit extended precision, and shows them as a cloud of points
that you can turn, zoom and spin. Sets are kept in files that hold every
bit of every value.

The package holds the desktop program, the command-line runner
kestrovane-run, which also writes pictures and films of a run, and the
Python module kestrovane.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/kestrovane/kestrovane")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The Python module is built for this Python's ABI and imports numpy; the
# fonts stand in for the design's, which the view's labels use.
find_package(Python3 COMPONENTS Interpreter)
set(python_depends "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})")
set(python_depends "${python_depends}, python3 (<< ${Python3_VERSION_MAJOR}.")
math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
set(python_depends "${python_depends}${next_minor}), python3-numpy")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
if(KESTROVANE_PYTHON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${python_depends}")
    # What the module's sweep and progress bars run on; apt installs them
    # unless told not to, and the module says which is missing.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-distributed, python3-tqdm")
endif()
# The Debian files that every package carries, and manual pages compressed.
set(CPACK_KESTROVANE_PACKAGE_SOURCE ${PROJECT_SOURCE_DIR}/data/package)
execute_process(COMMAND date -u -R -d ${KESTROVANE_RELEASE_DATE}
    OUTPUT_VARIABLE CPACK_KESTROVANE_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/data/package/FinishPackage.cmake)
include(CPack)
