# TERVIX: the two set-up commands are `make demo` and `make test`.
# Each installs the Debian packages it needs when they are missing.

JOBS       ?= $(shell nproc)
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CTEST_ARGS ?= --output-on-failure -j $(JOBS)

BUILD_PACKAGES := g++ cmake make pkg-config libgtest-dev libgmock-dev
GUI_PACKAGES   := libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core
TEST_PACKAGES  := xvfb xauth xdotool desktop-file-utils
BENCH_PACKAGES := libbenchmark-dev netpbm
FUZZ_PACKAGES  := clang libclang-rt-14-dev

# Installs the named packages that dpkg does not know as installed.
define ensure_packages
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

.PHONY: all deps build demo test test-main test-sanitize test-tsan bench fuzz dist clean

all: build

deps:
	$(call ensure_packages,$(BUILD_PACKAGES) $(GUI_PACKAGES))

build: deps
	cmake --preset ci >/dev/null
	cmake --build build/ci -j $(JOBS)

demo: build
	@bash samples/make_demo.sh build/ci/bin demo

test: deps
	$(call ensure_packages,$(TEST_PACKAGES))
	$(MAKE) --no-print-directory test-main test-sanitize test-tsan

test-main:
	cmake --preset ci >/dev/null
	cmake --build build/ci -j $(JOBS)
	cd build/ci && ctest $(CTEST_ARGS)

# Every test once more under ASan + UBSan, the window programs' included (headless).
test-sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build build/sanitize -j $(JOBS)
	cd build/sanitize && ctest $(CTEST_ARGS)

# The engine's threaded line loop, and the programs and tests that run it, under ThreadSanitizer.
test-tsan:
	cmake --preset tsan >/dev/null
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && ctest $(CTEST_ARGS)

bench: deps
	$(call ensure_packages,$(BENCH_PACKAGES))
	cmake --preset bench >/dev/null
	cmake --build build/bench -j $(JOBS)
	build/bench/bin/tervix-bench

fuzz: deps
	$(call ensure_packages,$(FUZZ_PACKAGES))
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	@echo "Fuzz harnesses are in build/fuzz/bin (fuzz_*)."

dist: build
	@bash packaging/make_dist.sh build/ci/bin dist

clean:
	rm -rf build demo dist
