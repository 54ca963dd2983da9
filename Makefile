# Velum's front door: make deps | build | test | bench | run | fuzz
BUILD     ?= build
FUZZ_BUILD ?= build-fuzz
JOBS      ?= $(shell nproc)
FUZZ_SECONDS ?= 60
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps build test bench run fuzz fresh-test clean

deps:
	@scripts/install-deps

# Configures when the build folder has no build files yet (a first run, or one whose configure failed):
# the packages are checked first, and a failed configure leaves no cache behind for the next run to trip on.
build:
	@if [ ! -f $(BUILD)/build.ninja ] && [ ! -f $(BUILD)/Makefile ]; then \
	  if command -v dpkg-query >/dev/null 2>&1; then scripts/install-deps --check || exit 1; fi; \
	  rm -rf $(BUILD)/CMakeCache.txt $(BUILD)/CMakeFiles; \
	  cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release || \
	    { rm -f $(BUILD)/CMakeCache.txt; echo "configure failed: see above; 'make deps' installs what the build needs" >&2; exit 1; }; \
	fi
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The image operations with their plain loops alone (no SSE2): only imaging's library and its tests.
SCALAR_BUILD ?= build-scalar
.PHONY: test-scalar
test-scalar: deps
	@if [ ! -f $(SCALAR_BUILD)/CMakeCache.txt ]; then cmake -S . -B $(SCALAR_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVELUM_SIMD=OFF; fi
	cmake --build $(SCALAR_BUILD) -j $(JOBS) --target velum_tests_imaging
	ctest --test-dir $(SCALAR_BUILD) --output-on-failure -j $(JOBS) -L '^imaging$$'

# Everything with AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests, the whole show
# headless and a short capture; any finding fails.
SANITIZE_BUILD ?= build-sanitize
.PHONY: sanitize
sanitize: deps
	@scripts/run-sanitized $(SANITIZE_BUILD) $(JOBS)

bench: deps
	$(MAKE) build
	@if [ -x $(BUILD)/bin/velum_bench ]; then $(BUILD)/bin/velum_bench; else echo "no benchmarks built"; exit 1; fi
	@bench/show-benchmark $(BUILD)/bin

run: deps
	$(MAKE) build
	@scripts/run-show

# Only the fuzz targets are built there (fuzz/fuzz_<name>.cpp), not the show and its tools.
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/fuzz_*.cpp)))

fuzz: deps
	@if [ ! -f $(FUZZ_BUILD)/CMakeCache.txt ]; then CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUM_FUZZ=ON; fi
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@scripts/run-fuzzers $(FUZZ_BUILD)/bin $(FUZZ_SECONDS)

# The README's `make test` in a bare Debian 12 root (debootstrap) holding a clone of the committed HEAD.
fresh-test:
	@scripts/fresh-test

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(SCALAR_BUILD) $(SANITIZE_BUILD)
