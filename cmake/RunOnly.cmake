# The build that `make run` starts from (cmake -C cmake/RunOnly.cmake): the
# programs alone, with only what `scripts/install-deps run` brings. A folder
# configured before keeps its own choices.
set(KESTROVANE_TESTS OFF CACHE BOOL "Build the tests")
set(KESTROVANE_BENCH OFF CACHE BOOL "Build the benchmarks")
set(KESTROVANE_PYTHON OFF CACHE BOOL "Build the Python module and its tests")
