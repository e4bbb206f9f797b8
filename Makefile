# The front door. `make run` starts Tarvel, `make test` runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# `make soak`: how many random gestures, and the seed (empty: a new one each run, printed).
SOAK_GESTURES ?= 10000
SOAK_SEED  ?=

.PHONY: all deps deps-test build build-asan run test unit e2e soak lint bench install clean

all: build

deps:
	@tools/deps.sh

deps-test:
	@tools/deps.sh test

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEL_SANITIZE=ON $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target app
	$(BUILD)/app/tarvel

# Every test: the lint, unit and end-to-end tests on the normal build, then the unit tests and a short soak
# under ASan + UBSan.
test: deps-test build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j 2
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -L 'unit|soak' -j 2

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -L unit

# The full soak: random input to the ASan + UBSan program, then the close and the saved settings checked.
soak: deps-test build-asan
	TARVEL_SOAK_GESTURES=$(SOAK_GESTURES) TARVEL_SOAK_SEED=$(SOAK_SEED) $(ASAN_BUILD)/tests/soak_tests

lint: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -L lint

e2e: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -L e2e

bench: deps-test build
	bench/run.sh $(BUILD)

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
