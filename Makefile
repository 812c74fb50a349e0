# Two entry points: `make run` and `make test`. Both install what is missing first: `run`
# only what building and running need, `test` also the suites' tools.
BUILD ?= build
SAN_BUILD ?= build-sanitize
WIN_BUILD ?= build-windows
WIN_GUI_BUILD ?= build-windows-gui
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Warnings stop the build of the tests, CI and the sanitizer build; a plain build for
# running or packaging leaves -Werror off, so a newer compiler's new warning breaks nothing.
CHECK_FLAGS = -DPRAXORA_WERROR=ON

.PHONY: run test test-sanitize test-windows build build-checked setup setup-test setup-lint \
        setup-package setup-windows-tools bench package test-package clean format format-check \
        tidy setup-windows windows test-windows-gui

setup:
	@scripts/bootstrap
setup-test:
	@scripts/bootstrap test
setup-lint:
	@scripts/bootstrap lint
setup-package:
	@scripts/bootstrap package
setup-windows-tools:
	@scripts/bootstrap windows

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD)

# The build the suites run: configured again, so that GoogleTest, installed by
# setup-test, is found and -Werror is on.
build-checked: setup-test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(CHECK_FLAGS)
	cmake --build $(BUILD)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "Praxora is a desktop program and needs a graphical session (no DISPLAY or WAYLAND_DISPLAY is set)."; \
	    exit 1; \
	fi
	$(BUILD)/bin/praxora

# Engine tests need an X server; xvfb-run gives every run its own.
# CTEST_FLAGS adds to ctest's command line (CI asks for a JUnit report).
test: build-checked
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure $(CTEST_FLAGS)

test-sanitize: setup-test setup-lint
	cmake -S . -B $(SAN_BUILD) $(CMAKE_FLAGS) $(CHECK_FLAGS) -DPRAXORA_SANITIZE=ON
	cmake --build $(SAN_BUILD)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24" \
	    ctest --output-on-failure $(CTEST_FLAGS)

# What only the Windows targets need: static wxMSW built from Debian's sources and the
# WebView2 SDK, in a cache outside the clone (scripts/setup-windows-deps); reused while
# its stamp matches.
setup-windows: setup-windows-tools
	@scripts/setup-windows-deps

# The window-free libraries cross-built for Windows with mingw-w64, their unit and storage
# suites run under Wine.
test-windows: setup setup-test setup-windows
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CHECK_FLAGS) \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(WIN_BUILD)
	scripts/run-windows-tests $(WIN_BUILD)

# The Windows program (praxora.exe with its page and WebView2Loader.dll in bin/) and its
# installer, praxora-setup-VERSION.exe.
windows: setup setup-windows
	cmake -S . -B $(WIN_GUI_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DPRAXORA_ENGINE=WebView2
	cmake --build $(WIN_GUI_BUILD) --target praxora installer

# The installer and the installed program under Wine, with its own prefix and X server.
test-windows-gui: windows
	scripts/run-windows-gui-test $(WIN_GUI_BUILD)

bench: build
	cmake --build $(BUILD) --target benchmarks
	scripts/run-benchmarks $(BUILD)

package: build
	cd $(BUILD) && cpack -G DEB

# The package through lintian, appstreamcli and desktop-file-validate, then the program
# started from an extracted copy under Xvfb; nothing is installed.
test-package: package setup-package setup-test
	scripts/check-package $(BUILD)

format: setup-lint
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails when a C++ file differs from what clang-format (the repo's .clang-format) makes of it.
format-check: setup-lint
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# clang-tidy with the repo's .clang-tidy over every C++ source of the build.
tidy: build-checked setup-lint
	git ls-files '*.cpp' | grep -v fuzz_read | sed 's|^|$(CURDIR)/|' | \
	    xargs run-clang-tidy -p $(BUILD) -quiet -j $$(nproc)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WIN_BUILD) $(WIN_GUI_BUILD)

# libFuzzer run of the record reader, bounded in time; needs clang.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: setup setup-lint
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DPRAXORA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target fuzz_read_utf8
	mkdir -p $(FUZZ_BUILD)/fuzz-corpus
	ASAN_OPTIONS=detect_leaks=1 $(FUZZ_BUILD)/bin/fuzz_read_utf8 -max_total_time=$(FUZZ_SECONDS) \
	    -max_len=65536 $(FUZZ_BUILD)/fuzz-corpus
