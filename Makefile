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
# alloc_dealloc_mismatch is off: the software GPU driver's LLVM JIT frees with
# free() what our instrumented operator new gave it, a false report in a system
# library (every allocation of our own code pairs new with delete).
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:alloc_dealloc_mismatch=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps configure build run test levels-deep bench clean ci sanitize-configure sanitize-build sanitize fuzz-smoke fuzz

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

# The level proofs at full depth (200 scrambled starts of 60 s per level,
# windows on 8 seeds and the rest of the proof), level after level, each on
# all cores; about 35 minutes of CPU, so not part of `make test`. Reports
# in $(BUILD_DIR)/levels-deep.
levels-deep: build
	cmake --build $(BUILD_DIR) --target levels-deep

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$$b"; done

ci: test sanitize fuzz-smoke

# The checking build takes the generated assets (atlases, font, sounds) from
# the plain build rather than making them again with instrumented tools.
sanitize-configure: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target lumiva_asset_files
	@if [ ! -f $(SAN_DIR)/CMakeCache.txt ]; then CC=clang CXX=clang++ cmake -S . -B $(SAN_DIR) -G "$(GENERATOR)" \
		-DLUMIVA_FUZZ=ON -DLUMIVA_ASSETS_FROM=$(abspath $(BUILD_DIR))/assets; fi

# What the checking build covers in CI: the suites of the code that reads
# outside data (the platform's readers and store, the simulation and level
# manager, widgets, the shader assembler, the level tools, the save record and
# the touch index, the command lines) besides the fuzz targets, so CI keeps its time budget on two cores. The rendering suites spend
# their time inside the software GPU driver, which the sanitizers do not see
# into, and take many times longer under them. `make sanitize SAN_FULL=1` runs
# the whole suite under the sanitizers.
SAN_FULL ?= 0
SAN_SUITES := platform_tests shader_assembler_tests widgets_tests game_tests level_tools_tests checked_input_tests \
	program_tests
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/fuzz_*.cpp)))
ifeq ($(SAN_FULL),1)
SAN_BUILD_TARGETS :=
SAN_TEST_FILTER := -LE "^(levels|level_views)$$"
else
SAN_BUILD_TARGETS := --target $(SAN_SUITES) $(FUZZ_TARGETS)
SAN_TEST_FILTER := -R "^($(subst $(eval) ,|,$(strip $(SAN_SUITES))))$$"
endif

sanitize-build: sanitize-configure
	env $(SAN_ENV) cmake --build $(SAN_DIR) -j $(JOBS) $(SAN_BUILD_TARGETS)

# The suite under ASan + UBSan; the level proofs, with their view checks
# (labels levels and level_views), run in the plain build only (the same
# code, 160 levels).
sanitize: sanitize-build
	cd $(SAN_DIR) && env $(SAN_ENV) SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure -j $(JOBS) $(SAN_TEST_FILTER)

fuzz-smoke: sanitize-build
	scripts/fuzz.sh $(SAN_DIR) $(FUZZ_SMOKE_SECONDS) $(JOBS)

fuzz: sanitize-build
	scripts/fuzz.sh $(SAN_DIR) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR)
