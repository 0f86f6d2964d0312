# PZ: `make run` builds and starts the program, `make test` builds and runs
# every test. Both install the Debian packages they need when missing.

BUILD      ?= build
JOBS       ?= $(shell nproc)
APT_PACKAGES = cmake g++ make pkg-config qt6-base-dev libgl-dev nlohmann-json3-dev \
               libgtest-dev googletest xvfb xauth fonts-noto-cjk chromium python3 xdotool

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build run test picture clean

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

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Renders the README's picture of demo1 again.
picture: build
	$(BUILD)/bin/pz-run --png docs/demo1.png examples/demo1.txt

clean:
	rm -rf $(BUILD)
