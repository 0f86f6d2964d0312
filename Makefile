# PZ: `make run` builds and starts the program, `make test` builds and runs
# every test. Both install the Debian packages they need when missing.

BUILD      ?= build
JOBS       ?= $(shell nproc)
APT_PACKAGES = cmake g++ make pkg-config qt6-base-dev libgl-dev nlohmann-json3-dev \
               libgtest-dev googletest xvfb xauth fonts-noto-cjk chromium python3 xdotool \
               clang libclang-rt-14-dev libxcb1-dev
FUZZ_SECONDS ?= 60
# The sanitizers stop at the first fault; leaks inside system libraries are
# not ours (tests/lsan.supp).
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build run test sanitize fuzz picture clean

# Installs the packages that are not installed yet.
deps:
	@missing=""; for p in $(APT_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/bin/pz demo1.txt; \
	else \
	  echo "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): drawing demo1 with pz-run instead"; \
	  $(BUILD)/bin/pz-run --png demo1.png demo1.txt && echo "demo1 drawn into $(CURDIR)/demo1.png"; \
	fi

# Every test: each fuzz target for FUZZ_SECONDS, the whole suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Release suite.
test: build fuzz sanitize
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

sanitize: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPZ_SANITIZE=ON
	cmake --build $(BUILD)-asan -j$(JOBS)
	cd $(BUILD)-asan && $(SANITIZER_ENV) ctest --output-on-failure -j$(JOBS)

# Runs each fuzz target for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=1800).
fuzz: deps
	cmake -S tests/fuzz -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD)-fuzz -j$(JOBS)
	FUZZ_BUILD=$(CURDIR)/$(BUILD)-fuzz tests/fuzz/run $(FUZZ_SECONDS)

# Renders the README's picture of demo1 again.
picture: build
	$(BUILD)/bin/pz-run --png docs/demo1.png examples/demo1.txt

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
