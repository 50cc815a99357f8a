# Two entry points: `make run` and `make test`. Both install what is missing first.
# `make ci` is what CI runs: the tests, then the checking build (clang, ASan +
# UBSan, libFuzzer coverage) running the tests again and each fuzz target briefly.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")

SAN_DIR ?= build-san
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 20
FUZZ_PARALLEL ?= 3
# Sanitizer settings for the checking build's tools, tests and fuzz targets.
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps configure build run test bench clean ci sanitize-configure sanitize-build sanitize fuzz-smoke fuzz

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then cmake -S . -B $(BUILD_DIR) -G "$(GENERATOR)"; fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/lumiva $(ARGS)

test: build
	cd $(BUILD_DIR) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$$b"; done

ci: test sanitize fuzz-smoke

sanitize-configure: deps
	@if [ ! -f $(SAN_DIR)/CMakeCache.txt ]; then CC=clang CXX=clang++ cmake -S . -B $(SAN_DIR) -G "$(GENERATOR)" \
		-DLUMIVA_FUZZ=ON; fi

sanitize-build: sanitize-configure
	env $(SAN_ENV) cmake --build $(SAN_DIR) -j $(JOBS)

# The suite under ASan + UBSan; the level proofs and level view checks run in
# the plain build only (the same code, 160 levels each).
sanitize: sanitize-build
	cd $(SAN_DIR) && env $(SAN_ENV) SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure -j $(JOBS) -LE "^(levels|level_views)$$"

fuzz-smoke: sanitize-build
	scripts/fuzz.sh $(SAN_DIR) $(FUZZ_SMOKE_SECONDS) $(JOBS)

fuzz: sanitize-build
	scripts/fuzz.sh $(SAN_DIR) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR)
