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
                  libspng-dev zlib1g-dev libdeflate-dev libisal-dev libjpeg62-turbo-dev \
                  libopencv-calib3d-dev
GUI_PACKAGES   := libsdl2-dev libx11-dev libpng-dev
TEST_PACKAGES  := netpbm python3 xvfb xauth xdotool x11-utils desktop-file-utils appstream bash-completion
DEB_PACKAGES   := dpkg-dev file lintian
BENCH_PACKAGES := libbenchmark-dev netpbm
FUZZ_PACKAGES  := clang libclang-rt-14-dev
LINT_PACKAGES  := clang-format clang-tidy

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

.PHONY: all deps build demo test test-main test-lint format test-sanitize test-tsan test-deb test-readme bench fuzz \
        dist clean release install uninstall refresh-desktop-caches deb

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
install: release
	cmake --install $(RELEASE)
	@$(MAKE) --no-print-directory refresh-desktop-caches

uninstall:
	@[ -f $(RELEASE)/install_manifest.txt ] || { echo "Nothing installed from this tree."; exit 1; }
	xargs -d '\n' rm -f < $(RELEASE)/install_manifest.txt
	xargs -d '\n' -n1 dirname < $(RELEASE)/install_manifest.txt | grep '/tervix\(/\|$$\)' | \
	  sort -ru | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty
	@$(MAKE) --no-print-directory refresh-desktop-caches
	rm -f $(RELEASE)/install_manifest.txt

# The menu entry's colour-file type and the MIME database of a real (not staged) install.
refresh-desktop-caches:
	@if [ -z "$(DESTDIR)" ]; then \
	  ! command -v update-mime-database >/dev/null || update-mime-database $(PREFIX)/share/mime; \
	  ! command -v update-desktop-database >/dev/null || update-desktop-database -q $(PREFIX)/share/applications; \
	fi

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
	$(call ensure_packages,$(TEST_PACKAGES) $(LINT_PACKAGES))
	$(MAKE) --no-print-directory test-main test-lint test-sanitize test-tsan test-deb test-readme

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

dist: release
	@bash packaging/make_dist.sh $(RELEASE)/bin dist

clean:
	rm -rf build demo dist
