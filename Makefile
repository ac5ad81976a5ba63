# Thin wrapper over CMake and CTest: the README's commands.
BUILD ?= build
JOBS ?= $(shell nproc)
# The tests mostly wait on the programs (a window, a file, a key taken), so CTest runs a few more side by side
# than there are processors: on 2 processors, 4 at a time ran the desktop tests in half the time 2 did, each
# test taking no longer (their waits grow with the work on their processors, see tests/desktop/desktop.py).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 2 )))
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test sanitize mirex2 install package bench fuzz fuzz-keep clean

all: build

deps:
	@bash scripts/install-deps

# Configure once; later runs only build (CMake re-runs itself when a CMakeLists.txt changes).
$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Each program run from the build tree gets a settings home inside build/, so a build-tree run never
# writes build-tree paths into the user's own settings.
RUNENV = XDG_CONFIG_HOME=$(CURDIR)/$(BUILD)/home/config XDG_DATA_HOME=$(CURDIR)/$(BUILD)/home/data

# `make run` and `make mirex2` build only the program they start (with its engine and data), not the tests.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target quorin
	@mkdir -p $(BUILD)/home/config $(BUILD)/home/data
	@if [ -x $(BUILD)/quorin/quorin ]; then $(RUNENV) $(BUILD)/quorin/quorin $(ARGS); \
	else echo "quorin is not built yet; built so far:"; ls $(BUILD)/quorin $(BUILD)/mirex2 2>/dev/null; fi

mirex2: configure
	cmake --build $(BUILD) -j $(JOBS) --target mirex2
	@mkdir -p $(BUILD)/home/config $(BUILD)/home/data
	@if [ -x $(BUILD)/mirex2/mirex2 ]; then $(RUNENV) $(BUILD)/mirex2/mirex2 $(ARGS); \
	else echo "mirex2 is not built yet"; fi

# `make install` builds the programs (not the tests) and installs them under PREFIX; DESTDIR is honoured.
PREFIX ?= /usr/local
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# `make package` builds the Debian package of both programs in a build folder of its own without the tests.
package: deps
	cmake -S . -B $(BUILD)-package -G Ninja -DQUORIN_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-package -j $(JOBS) --target package
	@ls $(BUILD)-package/quorin_*.deb

# CI (which sets CI=true) and SANITIZE=1 also run the whole suite a second time under the sanitizers.
SANITIZE ?= $(if $(filter true 1 yes,$(CI)),1,)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS)
	@if [ -n "$(SANITIZE)" ]; then $(MAKE) --no-print-directory sanitize; fi

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its own (the compiler
# cache keeps it quick after the first time). Any finding fails its test. Leak checks are off: Qt, fontconfig
# and the GL stack keep their caches until the process ends, by design. The size check of delete is off:
# QtWebEngine's Chromium (mirex2's preview) frees some of its own objects through a base of another size,
# inside libQt6WebEngineCore, which we neither build nor can change. The sanitizer tree builds no benchmarks
# and leaves out the tests of the build itself (install, package, fresh_program_build) and the fuzz replay
# (which has a sanitized build of its own): they check what the build makes, and the plain half runs them.
SANITIZE_BUILD = $(BUILD)-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=0:strict_init_order=1:new_delete_type_mismatch=0 \
               UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize: deps
	@[ -f $(SANITIZE_BUILD)/build.ninja ] || cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DQUORIN_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(TEST_JOBS)

# Fuzzing on request, never part of `make test` (which replays the kept inputs only): each target runs for
# FUZZ_SECONDS from the kept corpus and what earlier runs found; `make fuzz-keep` then folds the inputs
# that reach new code into tests/fuzz/corpus, to be committed with the change that needed them.
FUZZ_SECONDS ?= 60
FUZZRUN = cmake -DFUZZ_SOURCE=$(CURDIR)/tests/fuzz -DFUZZ_BUILD=$(CURDIR)/$(BUILD)/fuzz-build -DGENERATOR=Ninja

fuzz:
	$(FUZZRUN) -DMODE=fuzz -DSECONDS=$(FUZZ_SECONDS) -P tests/fuzzrun/RunFuzzTargets.cmake

fuzz-keep:
	$(FUZZRUN) -DMODE=keep -P tests/fuzzrun/RunFuzzTargets.cmake

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BUILD_BENCH=ON -DQUORIN_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	@for b in $(BUILD)-bench/bench/*/bench_*; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done; true

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-package $(BUILD)-sanitize
