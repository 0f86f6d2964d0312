# PZ: `make run` builds and starts the program, `make test` builds and runs
# every test. Each installs the Debian packages it needs when missing: `make
# run` only those for building and running pz and pz-run, `make test` also
# those of the tests, the fuzzers and the checks of the installed files.
# `make web` builds PZ for the browser into build-web/site and serves it at
# http://localhost:8080; `make web-build` only builds it.

BUILD      ?= build
JOBS       ?= $(shell nproc)
# Building and running: compiler, Qt with its Japanese translation, the
# libraries of pz-run, and a font with Japanese glyphs.
RUN_PACKAGES  = cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libgl-dev \
                nlohmann-json3-dev libpng-dev libkainjow-mustache-dev libcsv-dev libxcb1-dev \
                fonts-noto-cjk
# Testing: GoogleTest, an X server and its tools, Chromium for the help page,
# clang for the fuzzers, the validators of the desktop files and icons, and
# groff for the manual pages, the locale sources (a locale that is not UTF-8).
TEST_PACKAGES = libgtest-dev googletest xvfb xauth xdotool libxcb1-dev chromium python3 \
                clang libclang-rt-14-dev librsvg2-bin desktop-file-utils appstream groff locales
# The browser's version: Debian's clang for wasm32-wasi with its C and C++
# libraries, binaryen's wasm-opt for the module, node and npm for the page's
# libraries, its bundle and its tests.
WEB        ?= build-web
WEB_PACKAGES  = clang lld wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 \
                binaryen nodejs python3
# The Debian package: dpkg-shlibdeps for its dependencies, lintian for its checks.
DEB_PACKAGES  = dpkg-dev lintian
FUZZ_SECONDS ?= 60
# Where make install puts PZ (make install PREFIX=~/.local needs no root).
PREFIX       ?= /usr/local
# The sanitizers stop at the first fault; leaks inside system libraries are
# not ours (tests/lsan.supp).
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps test-deps web-deps build app run test sanitize fuzz web web-build web-test picture screenshot clean

# Installs the packages of $(1) that are not installed yet.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi
endef

deps:
	$(call install_missing,$(RUN_PACKAGES))

test-deps: deps
	$(call install_missing,$(TEST_PACKAGES) $(DEB_PACKAGES))

# pz and pz-run with the files beside them. A first configuration leaves the
# tests out (GoogleTest may be missing); one made by `make test` keeps them.
app: deps
	@if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release; \
	else cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF; fi
	cmake --build $(BUILD) -j$(JOBS) --target pz pz-run pz_changelog

# Everything, tests included.
build: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j$(JOBS)

# pz and pz-run with their files into PREFIX; the list of what was written
# stays in $(BUILD)/install_manifest.txt for make uninstall.
install: app
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes every file that make install wrote (a manual page as it was
# compressed) and the folders of PZ's own that are left empty.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "make uninstall: no $(BUILD)/install_manifest.txt: nothing was installed from $(BUILD)"; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do rm -f "$$file" "$$file.gz"; done < $(BUILD)/install_manifest.txt
	@sed 's|/[^/]*$$||' $(BUILD)/install_manifest.txt | sort -ru | grep -E '/pz(/Help)?$$' | \
	  while IFS= read -r folder; do rmdir "$$folder" 2>/dev/null || true; done
	rm -f $(BUILD)/install_manifest.txt

# The Debian package pz_VERSION_ARCH.deb in this folder, built in $(BUILD)-deb
# with the prefix /usr and checked by lintian.
deb: deps
	$(call install_missing,$(DEB_PACKAGES))
	cmake -S . -B $(BUILD)-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(BUILD)-deb -j$(JOBS) --target pz pz-run pz_help pz_changelog
	cd $(BUILD)-deb && cpack -G DEB
	cp $(BUILD)-deb/pz_*.deb .
	lintian --fail-on error pz_*.deb

run: app
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/bin/pz demo1.txt; \
	else \
	  echo "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): drawing demo1 with pz-run instead"; \
	  $(BUILD)/bin/pz-run --png demo1.png demo1.txt && echo "demo1 drawn into $(CURDIR)/demo1.png"; \
	fi

# Every test: each fuzz target for FUZZ_SECONDS, the whole suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the Release suite, then
# the browser's module against pz-run.
test: build fuzz sanitize
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	$(MAKE) web-test

# The browser's packages: Debian's, then the page's npm libraries as the
# lock file names them (npm comes with nodejs from some sources, from
# Debian's npm package otherwise).
web-deps:
	$(call install_missing,$(WEB_PACKAGES))
	@command -v npm >/dev/null || { $(SUDO) apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q npm; }
	@[ web/node_modules/.package-lock.json -nt web/package-lock.json ] || \
	  (cd web && npm ci --no-audit --no-fund)

# The module into $(WEB)/module, the page with it into $(WEB)/site: the
# folder to copy onto any static web host.
web-build: web-deps
	cmake -S . -B $(WEB)/module -DPZ_WEB=ON -DCMAKE_TOOLCHAIN_FILE=src/web/Wasi.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WEB)/module -j$(JOBS)
	node web/build.mjs $(WEB)/module/bin/pz-web.wasm $(WEB)/site

# Builds the page and serves it at http://localhost:8080 until interrupted.
web: web-build
	@echo "PZ in the browser: http://localhost:8080/"
	cd $(WEB)/site && python3 -m http.server 8080 --bind 127.0.0.1

# The module against native pz-run: every program of the repository and
# 2,000 random ones, every JSON member and every pixel; its pace, holds and
# frames on a clock of the test's own; the longest log of lines in its JSON
# within its memory; then the page in
# headless Chromium against pz-run.
web-test: web-build app test-deps
	tests/web/enginecheck $(BUILD)/bin/pz-run $(WEB)/module/bin/pz-web.wasm
	node tests/web/pacecheck.mjs $(WEB)/module/bin/pz-web.wasm
	node tests/web/memorycheck.mjs $(WEB)/module/bin/pz-web.wasm
	node tests/web/pagecheck.mjs $(WEB)/site $(BUILD)/bin/pz-run

sanitize: test-deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPZ_SANITIZE=ON
	cmake --build $(BUILD)-asan -j$(JOBS)
	cd $(BUILD)-asan && $(SANITIZER_ENV) ctest --output-on-failure -j$(JOBS)

# Runs each fuzz target for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=1800).
fuzz: test-deps
	cmake -S tests/fuzz -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD)-fuzz -j$(JOBS)
	FUZZ_BUILD=$(CURDIR)/$(BUILD)-fuzz tests/fuzz/run $(FUZZ_SECONDS)

# Renders the README's picture of demo1 again.
picture: app
	$(BUILD)/bin/pz-run --png docs/demo1.png examples/demo1.txt

# Renders the README's picture of the window again: the real window on Xvfb
# after running demo1.txt, and the help page's picture of the program window
# beside it, a program held by F10 (tests of the GUI suite, left out of its runs);
# then the help page's numbered picture of the main window's parts from the first.
screenshot: build
	xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb PZ_SCREENSHOT=$(CURDIR)/docs/window.png \
	  PZ_PROGRAM_SCREENSHOT=$(CURDIR)/src/ui/Help/program-window.png \
	  PZ_HINT_SCREENSHOT=$(CURDIR)/src/ui/Help/program-hint.png \
	  $(BUILD)/bin/pz_ui_tests --gtest_also_run_disabled_tests --gtest_filter=Screenshot.*
	rsvg-convert docs/window-parts.svg -o src/ui/Help/window-parts.png

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-deb $(WEB)
