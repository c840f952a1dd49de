# The front door: both targets install what is missing, configure and build.
# make run asks only for what the programs need; make test for the rest too.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test clean

all: build

# make run: the programs alone, from the packages of `install-deps run`. The
# options of cmake/RunOnly.cmake apply to a new build folder only, so a folder
# that make test configured keeps its tests.
run: TIER = run
run: TIER_ARGS = -C cmake/RunOnly.cmake
run: TARGETS = --target kestrovane kestrovane-run
# make test (and plain make): everything, with every test.
TIER = test
TIER_ARGS = -DKESTROVANE_TESTS=ON -DKESTROVANE_BENCH=ON -DKESTROVANE_PYTHON=ON
TARGETS =

deps:
	sh scripts/install-deps $(TIER)

configure: deps
	cmake $(TIER_ARGS) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS) $(TARGETS)

run: build
	$(BUILD)/bin/kestrovane

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
