# Velum's front door: make deps | build | test | bench | run | fuzz | install | package | web | web-serve | web-test
# | cross-arm64 | test-arm64 | windows | test-windows | windows-zip | format | format-check | layers-check
BUILD     ?= build
PREFIX    ?= /usr/local
FUZZ_BUILD ?= build-fuzz
JOBS      ?= $(shell nproc)
FUZZ_SECONDS ?= 60
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps build test bench run fuzz fresh-test clean web web-serve web-test

deps:
	@scripts/install-deps

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Configures when the build folder has no build files yet (a first run, or one whose configure failed):
# the packages are checked first, and a failed configure leaves no cache behind for the next run to trip on.
.PHONY: configure
configure:
	@if [ ! -f $(BUILD)/build.ninja ] && [ ! -f $(BUILD)/Makefile ]; then \
	  if command -v dpkg-query >/dev/null 2>&1; then scripts/install-deps --check || exit 1; fi; \
	  rm -rf $(BUILD)/CMakeCache.txt $(BUILD)/CMakeFiles; \
	  cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) || \
	    { rm -f $(BUILD)/CMakeCache.txt; echo "configure failed: see above; 'make deps' installs what the build needs" >&2; exit 1; }; \
	fi

test: deps
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The house style (.clang-format) over every C++ file in the tree: format-check fails on any file off it and
# names it; format rewrites them.
FORMAT_FILES = git ls-files -z -- '*.cpp' '*.h'
.PHONY: format format-check layers-check
format-check: deps
	@$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror && echo "format-check: every C++ file follows .clang-format"
format: deps
	@$(FORMAT_FILES) | xargs -0 clang-format -i

# Each folder of src/ reaches only the folders it names: its includes, and its library's links.
layers-check: configure
	@scripts/layers-check $(BUILD)

# The image operations and the 3D engine with their plain loops alone (no SSE2): those libraries and their tests.
SCALAR_BUILD ?= build-scalar
.PHONY: test-scalar
test-scalar: deps
	@if [ ! -f $(SCALAR_BUILD)/CMakeCache.txt ]; then cmake -S . -B $(SCALAR_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVELUM_SIMD=OFF; fi
	cmake --build $(SCALAR_BUILD) -j $(JOBS) --target velum_tests_imaging velum_tests_engine3d
	ctest --test-dir $(SCALAR_BUILD) --output-on-failure -j $(JOBS) -L '^(imaging|engine3d)$$'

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

# Only what the show needs: the program, the tools and the archive they draw (not the tests and benchmarks).
run: deps
	$(MAKE) configure
	cmake --build $(BUILD) -j $(JOBS) --target velum_installable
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

# Installs into $(DESTDIR)$(PREFIX); the program is built for PREFIX (it looks for its archive in PREFIX/share/velum),
# so another PREFIX configures the build again. `make uninstall` removes what the last install listed.
.PHONY: install uninstall package package-test
install:
	@if [ -f $(BUILD)/CMakeCache.txt ] && ! grep -qx 'CMAKE_INSTALL_PREFIX:PATH=$(PREFIX)' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX); fi
	$(MAKE) build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(BUILD)/install_manifest.txt -DFOLDERS=$(BUILD)/install_folders.txt \
	  -P cmake/uninstall.cmake

# velum_<version>_<arch>.deb and velum-tools_<version>_<arch>.deb, built in build-package/ for /usr; package-test
# installs each alone into a bare Debian 12 root, uses it (a short capture from an empty folder; the tools) and
# removes it again.
# ARCH=arm64 cross-builds it (the toolchain and libraries of cross-arm64, the generators from the desktop build).
ARCH ?= $(shell dpkg --print-architecture 2>/dev/null)
NATIVE_ARCH := $(shell dpkg --print-architecture 2>/dev/null)
package: deps
	@if [ "$(ARCH)" != "$(NATIVE_ARCH)" ]; then scripts/install-arm64-deps && $(MAKE) --no-print-directory native-tools; fi
	@JOBS=$(JOBS) ARCH=$(ARCH) NATIVE_BUILD=$(abspath $(BUILD)) packaging/make-deb

package-test: deps
	@JOBS=$(JOBS) scripts/package-test

# The show as a web page in $(WEB_BUILD)/ (index.html, velum.js, velum.wasm, datas.pak without the soundtrack,
# velum.mp3, the page's files and their .gz and .br copies): emscripten builds the layers, the desktop build's
# tools draw datas.pak, the setup pictures and the icon; zlib and libjpeg-turbo for WebAssembly
# come from Debian's sources into a cache outside the clone (scripts/build-web-libs).
WEB_BUILD ?= build-web
PORT      ?= 8000
WEB_CMAKE := env NODE_PATH=/usr/share/nodejs

web: deps
	@scripts/install-web-deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release; fi
	cmake --build $(BUILD) -j $(JOBS) --target velum velum_datas velum-pak velum_icons
	@prefix="$$(scripts/build-web-libs | tail -n 1)" && \
	  $(WEB_CMAKE) emcmake cmake -S . -B $(WEB_BUILD)/cmake $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	    -DVELUM_WEB_PREFIX="$$prefix" -DVELUM_NATIVE_BUILD=$(abspath $(BUILD)) -DVELUM_WEB_SITE=$(abspath $(WEB_BUILD)) \
	    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" >/dev/null
	$(WEB_CMAKE) cmake --build $(WEB_BUILD)/cmake -j $(JOBS)

web-serve:
	@test -f $(WEB_BUILD)/velum.wasm || { echo "no page built yet: make web"; exit 1; }
	@scripts/web-serve $(WEB_BUILD) $(PORT)

# The page as a visitor meets it, in headless Chromium (WEB_TEST="--only NAMES" or "--screenshots DIR" passed on).
web-test: web
	@scripts/web-test $(WEB_BUILD) $(BUILD)/bin/velum $(WEB_TEST)

# Linux arm64: the program, its tools and tests built for aarch64-linux-gnu with Debian's cross compiler and
# :arm64 libraries (scripts/install-arm64-deps) into $(ARM64_BUILD)/bin/. The generators that draw datas.pak,
# the soundtrack and the setup pictures at build time are the desktop build's (the same bytes, at full speed).
ARM64_BUILD ?= build-arm64
.PHONY: native-tools cross-arm64 test-arm64
native-tools:
	@if [ ! -f $(BUILD)/build.ninja ] && [ ! -f $(BUILD)/Makefile ]; then $(MAKE) --no-print-directory build; fi
	cmake --build $(BUILD) -j $(JOBS) --target velum-content velum-music velum-setupart

cross-arm64: deps
	@scripts/install-arm64-deps
	@$(MAKE) --no-print-directory native-tools
	@if [ ! -f $(ARM64_BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(ARM64_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	    -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/aarch64-linux-gnu.cmake) -DVELUM_NATIVE_BUILD=$(abspath $(BUILD)) || \
	    { rm -f $(ARM64_BUILD)/CMakeCache.txt; exit 1; }; \
	fi
	cmake --build $(ARM64_BUILD) -j $(JOBS)

# Under qemu: the unit tests of every layer of the show (src/). Left to the desktop's `make test`: the
# end-to-end tests and the tools' (content, music, pak), which start other programs (an arm64 program can
# start another only where the kernel hands arm64 programs to qemu) and whose soundtrack renderings take ten
# minutes each in the emulator; and the one case that refuses memory files with a seccomp filter, which qemu
# does not install; and the one that limits the address space to see a decode run out of memory (under qemu
# the limit holds the emulator, whose own mappings meet it first). Then stretches of the show's frames across
# the 3D parts, captured by the arm64 program and hashed, which must equal the recorded golden frames: the flower (10-30 s), the falcon (120-140 s), the city
# (217-245 s), the closing flower into the wars (302-310 s, 25 frames a second); 540 frames. A capture that
# begins inside a part draws its first frames without what earlier frames left (the logo held under the
# falcon, a credits page's fade), so each stretch begins where its frames equal those of the whole show's.
ARM64_SKIP_LABELS := ^(e2e|content|music|pak)$$
ARM64_SKIP_TESTS := ^(AudioPhasesTest.LibraryLoadsFromMemoryElseFromTheTemporaryFolder|StartupFailuresTest.PictureThatFindsNoMemoryIsToldAsSuch)$$
ARM64_FRAMES := whole:10:10000:20000 whole:10:120000:130000 whole:10:217000:231000 handover:25:302000:310000
test-arm64: cross-arm64
	ctest --test-dir $(ARM64_BUILD) --output-on-failure -j $(JOBS) -LE '$(ARM64_SKIP_LABELS)' -E '$(ARM64_SKIP_TESTS)'
	scripts/check-frames --emulator qemu-aarch64-static $(ARM64_BUILD)/bin/velum $(ARM64_FRAMES)

# Windows x64: velum.exe, velum-pak.exe and the unit tests built with MinGW-w64 into $(WINDOWS_BUILD)/bin/, beside
# the DLLs of SDL2, zlib, libjpeg-turbo, libpng and mpg123, which scripts/build-windows-libs builds from Debian's
# sources of the versions the desktop links, into a cache outside the clone. The GCC runtime, the C++ library and
# winpthread are linked in statically. The generators and datas.pak are the desktop build's.
WINDOWS_BUILD ?= build-windows
.PHONY: windows test-windows windows-zip
windows: deps
	@scripts/install-windows-deps
	@$(MAKE) --no-print-directory native-tools
	cmake --build $(BUILD) -j $(JOBS) --target velum_datas
	@prefix="$$(scripts/build-windows-libs | tail -n 1)" && \
	  if [ ! -f $(WINDOWS_BUILD)/CMakeCache.txt ]; then \
	    cmake -S . -B $(WINDOWS_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	      -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/x86_64-w64-mingw32.cmake) -DVELUM_WINDOWS_PREFIX="$$prefix" \
	      -DVELUM_NATIVE_BUILD=$(abspath $(BUILD)) || { rm -f $(WINDOWS_BUILD)/CMakeCache.txt; exit 1; }; \
	  elif ! grep -qx "VELUM_WINDOWS_PREFIX:PATH=$$prefix" $(WINDOWS_BUILD)/CMakeCache.txt; then \
	    cmake $(WINDOWS_BUILD) -DVELUM_WINDOWS_PREFIX="$$prefix"; \
	  fi
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# Under wine64 (scripts/test-windows, one private wine prefix for the run, removed after): the unit tests of the
# show's layers built for Windows (tests/CMakeLists.txt says which), the stretches of frames below compared with
# the recorded golden frames (as test-arm64 does), and a short run of the show in its window under Xvfb.
WINDOWS_FRAMES := whole:10:10000:20000 whole:10:120000:130000 whole:10:217000:231000 handover:25:302000:310000
test-windows: windows
	@scripts/test-windows $(WINDOWS_BUILD)/bin $(WINDOWS_FRAMES)

# velum-<version>-win64.zip: the program, the DLLs it needs, datas.pak and README.txt; unzip and double-click.
windows-zip: windows
	@scripts/windows-zip $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(SCALAR_BUILD) $(SANITIZE_BUILD) $(WEB_BUILD) $(ARM64_BUILD) $(WINDOWS_BUILD) \
	  build-package build-package-*
