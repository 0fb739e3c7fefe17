# TERVIX: `make demo`, `make test`, `make install [PREFIX=/usr/local]`, `make uninstall` and
# `make deb`. Each installs the Debian packages it needs when they are missing.

JOBS       ?= $(shell nproc)
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CTEST_ARGS ?= --output-on-failure -j $(JOBS)
PREFIX     ?= /usr/local
# The optimised build of the installed programs, the package and the demo.
RELEASE    := build/release
# What `make demo` runs, so that it builds only these.
DEMO_PROGRAMS := tervix-batch zdepth quantix pixport tervix-depth tervix-reveal

# tervix-depth needs FreeType, fontconfig, its default font and assimp even without the GUI.
BUILD_PACKAGES := g++ cmake make pkg-config libgtest-dev libgmock-dev scdoc libgif-dev \
                  libfreetype-dev libfontconfig-dev fonts-dejavu-core libassimp-dev \
                  libspng-dev zlib1g-dev libdeflate-dev libisal-dev libjpeg62-turbo-dev
GUI_PACKAGES   := libsdl2-dev libx11-dev libpng-dev
TEST_PACKAGES  := xvfb xauth xdotool x11-utils openbox util-linux desktop-file-utils appstream bash-completion \
                  pngcheck libpng-tools libjpeg-turbo-progs giflib-tools
DEB_PACKAGES   := dpkg-dev file lintian
BENCH_PACKAGES := libbenchmark-dev netpbm
FUZZ_PACKAGES  := clang libclang-rt-14-dev
LINT_PACKAGES  := clang-format clang-tidy
# The browser edition: emcc, node and npm for the build and the tests, the page's tests in
# Chromium, and dpkg-dev for `apt-get source` of the libraries built with emcc. A node that
# brings its own npm (another node package than Debian's) needs no npm package.
WEB_PACKAGES   := emscripten nodejs chromium dpkg-dev $(if $(shell command -v npm),,npm)

# apt-get waits up to ten minutes for the package manager's lock that another program holds.
APT_WAIT := -o DPkg::Lock::Timeout=600

# Installs the named packages that dpkg does not know as installed. `apt-get update` does not
# wait for the lock of the package lists, so it is tried again every 10 seconds for ten minutes
# while another program holds that lock.
define ensure_packages
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  for try in $$(seq 60); do \
	    if said=$$($(SUDO) apt-get update -qq $(APT_WAIT) 2>&1); then break; fi; \
	    if [ $$try = 60 ] || ! echo "$$said" | grep -q 'Could not get lock'; then echo "$$said" >&2; exit 1; fi; \
	    echo "Waiting for the package lists, which another program is updating..."; sleep 10; \
	  done; \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $(APT_WAIT) $$missing; \
	fi
endef

.PHONY: all deps build demo test test-main test-lint format test-sanitize test-tsan test-deb test-readme bench fuzz \
        dist clean release install uninstall deb web serve test-web

all: release

deps:
	$(call ensure_packages,$(BUILD_PACKAGES) $(GUI_PACKAGES))

build: deps
	cmake --preset ci >/dev/null
	cmake --build build/ci -j $(JOBS)

demo: deps
	cmake --preset release >/dev/null
	cmake --build $(RELEASE) -j $(JOBS) --target $(DEMO_PROGRAMS)
	@bash samples/make_demo.sh $(RELEASE)/bin demo

# Every program, man page and run-time file, optimised (-O2), without the tests.
release: deps
	cmake --preset release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

# Installs into $(DESTDIR)$(PREFIX); $(RELEASE)/install_manifest.txt lists what was installed.
# `make uninstall` removes it, the folders it made and the desktop caches it left alone
# (packaging/install_tree.sh).
install: release
	bash packaging/install_tree.sh install $(RELEASE) $(PREFIX)

uninstall:
	@bash packaging/install_tree.sh uninstall $(RELEASE)

# build/tervix_<version>_<arch>.deb, checked by lintian.
deb: deps
	$(call ensure_packages,$(DEB_PACKAGES))
	cmake --preset release >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)
	rm -f build/tervix_*.deb
	cd $(RELEASE) && cpack -G DEB >/dev/null
	lintian --fail-on error build/tervix_*.deb
	@echo "Made $$(ls build/tervix_*.deb)"

# The package's name, dependencies and contents (lintian has run in `make deb`).
test-deb: deb
	bash tests/packaging/deb_check.sh build/tervix_*.deb

test: deps
	$(call ensure_packages,$(TEST_PACKAGES) $(LINT_PACKAGES) $(WEB_PACKAGES))
	$(MAKE) --no-print-directory test-main test-lint test-sanitize test-tsan test-deb test-readme test-web

test-main:
	cmake --preset ci >/dev/null
	cmake --build build/ci -j $(JOBS)
	cd build/ci && ctest $(CTEST_ARGS)

# The programs' sources (not the tests') through clang-tidy's checks in .clang-tidy, and every
# source through clang-format; a warning or an unformatted file fails. `make format` formats.
LINT_SOURCES = $(shell git ls-files '*.cpp' '*.h')
TIDY_FOLDERS = cli|dialogs|files|engine|batch|converters|animation|depthmap|reveal|platform|frontend|coloreditor|installer|resources
test-lint:
	@echo "clang-format: $(words $(LINT_SOURCES)) files"
	@clang-format --dry-run --Werror $(LINT_SOURCES)
	@echo "clang-tidy: the programs' sources"
	@run-clang-tidy -quiet -p build/ci -j $(JOBS) '^$(CURDIR)/($(TIDY_FOLDERS))/.*\.cpp$$' >build/ci/clang-tidy.log 2>&1 || \
	  { grep -A3 'warning:\|error:' build/ci/clang-tidy.log; exit 1; }

format:
	$(call ensure_packages,$(LINT_PACKAGES))
	clang-format -i $(LINT_SOURCES)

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

# The README's example commands, run as a reader would after `make demo`; last, as it needs
# the demo's programs.
test-readme: demo
	bash tests/readme/readme_examples.sh README.md $(RELEASE)/bin

# The browser edition: a static site in build/web/ (the page, tervix.js, the WebAssembly engine),
# which asks no other origin for anything. Debian's emscripten runs its linker under node with
# the packaged node modules.
WEB_OUT  := build/web
WEB_WASM := build/web-wasm
WEB_LIBS := build/web-libs
export NODE_PATH := /usr/share/nodejs
web:
	$(call ensure_packages,$(WEB_PACKAGES) cmake make)
	bash web/build_libraries.sh $(WEB_LIBS)
	emcmake cmake -S web -B $(WEB_WASM) -DTERVIX_WEB_LIBS=$(CURDIR)/$(WEB_LIBS) >/dev/null
	cmake --build $(WEB_WASM) -j $(JOBS)
	rm -rf $(WEB_OUT) && mkdir -p $(WEB_OUT)
	cp web/page/* web/tervix.js $(WEB_WASM)/tervix-engine.js $(WEB_WASM)/tervix-engine.wasm $(WEB_OUT)/

# Serves the site on http://127.0.0.1:$(PORT)/ only.
PORT ?= 8080
serve: web
	node web/serve.mjs $(WEB_OUT) $(PORT)

# The API under node against tervix-batch, and the page in headless Chromium.
test-web: web
	cmake --preset ci >/dev/null
	cmake --build build/ci -j $(JOBS) --target tervix-batch tervix-depth
	cd web && npm ci --no-audit --no-fund --silent
	node web/tests/api_test.mjs $(WEB_OUT) build/ci/bin
	node web/tests/page_test.mjs $(WEB_OUT) build/ci/bin

bench: deps
	$(call ensure_packages,$(BENCH_PACKAGES))
	cmake --preset bench >/dev/null
	cmake --build build/bench -j $(JOBS)
	build/bench/bin/tervix-bench
	@# The browser edition's figures, when `make web` has built it.
	@if [ -f $(WEB_OUT)/tervix.js ]; then \
	  cmake --build build/bench -j $(JOBS) --target tervix-batch >/dev/null && \
	  (cd web && npm ci --no-audit --no-fund --silent) && \
	  node web/bench/web_bench.mjs $(WEB_OUT) build/bench/bin; \
	fi

fuzz: deps
	$(call ensure_packages,$(FUZZ_PACKAGES))
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	@echo "Fuzz harnesses are in build/fuzz/bin (fuzz_*)."

dist: release
	@bash packaging/make_dist.sh $(RELEASE)/bin dist

clean:
	rm -rf build demo dist
