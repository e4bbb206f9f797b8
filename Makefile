# The front door. `make run` starts Tarvel, `make test` runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_COV_BUILD ?= build-fuzz-cov
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# `make soak`: how many random gestures, and the seed (empty: a new one each run, printed).
SOAK_GESTURES ?= 10000
SOAK_SEED  ?=

.PHONY: all deps deps-test build build-asan build-fuzz run test unit e2e soak lint bench fuzz fuzz-coverage install package clean

all: build

deps:
	@tools/deps.sh

deps-test:
	@tools/deps.sh test

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEL_SANITIZE=ON $(CMAKE_ARGS)

# The fuzz targets need clang; the seeds come from the app folder of the normal build.
$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_FUZZ=ON \
		-DTARVEL_SEED_APP_DIR=$(abspath $(BUILD))/app $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

$(FUZZ_COV_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_COV_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_FUZZ=ON \
		-DTARVEL_FUZZ_COVERAGE=ON $(CMAKE_ARGS)

build-fuzz: deps-test $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target app
	$(BUILD)/app/tarvel

# Every test: the lint, unit and end-to-end tests on the normal build, the unit tests and a short soak under
# ASan + UBSan, and each fuzz target for 10 s under ASan + UBSan.
test: deps-test build build-asan build-fuzz
	ctest --test-dir $(BUILD) --output-on-failure -j 2
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -L 'unit|soak' -j 2
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -L fuzz -j 5

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -L unit

# The full soak: random input to the ASan + UBSan program, then the close and the saved settings checked.
soak: deps-test build-asan
	TARVEL_SOAK_GESTURES=$(SOAK_GESTURES) TARVEL_SOAK_SEED=$(SOAK_SEED) $(ASAN_BUILD)/tests/soak_tests

lint: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -L lint

e2e: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -L e2e

# A Debian package of the installed layout in $(BUILD): tarvel_<version>_<arch>.deb.
package: deps build
	cd $(BUILD) && cpack -G DEB

bench: deps-test build
	bench/run.sh $(BUILD)

# Each fuzz target for FUZZ_SECONDS (60 by default), with its executions and coverage.
fuzz: build build-fuzz
	fuzz/run_all.sh $(FUZZ_BUILD) $(BUILD)/app $(FUZZ_SECONDS)

# The source lines of each parser that the corpora of the last `make fuzz` reach.
fuzz-coverage: deps-test $(FUZZ_COV_BUILD)/build.ninja
	cmake --build $(FUZZ_COV_BUILD) -j $(JOBS) --target fuzzers
	fuzz/coverage.sh $(FUZZ_COV_BUILD) $(FUZZ_BUILD)/fuzz-work

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(FUZZ_COV_BUILD)
