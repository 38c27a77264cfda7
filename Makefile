# Two entry points: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: all setup build build-asan check-layers check-naming check-format test test-release test-asan run bench clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRAILMARK_SANITIZE=ON

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: setup $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Includes point down the layers and only the foundation and the stand-in libraries call
# the operating system; checked (and the checker itself) before anything is built.
check-layers:
	bash scripts/check-layers-test.sh
	bash scripts/check-layers.sh

# Data members our code declares are named name_ (never m_name); checked with the checker.
check-naming:
	bash scripts/check-naming-test.sh
	bash scripts/check-naming.sh

# Every C++ source keeps the house format (.clang-format).
check-format: setup
	bash scripts/check-format.sh

# Every test, in the normal build and again under the sanitizers.
test: test-release test-asan

test-release: check-layers check-naming check-format build
	bash scripts/run-tests.sh $(BUILD) $(JOBS)

test-asan: check-layers check-naming check-format build-asan
	bash scripts/run-tests.sh $(ASAN_BUILD) $(JOBS)

run: build
	bash scripts/run-program.sh $(BUILD)

bench: build
	bash scripts/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
