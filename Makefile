# qrlogo: `make run` starts the tool, `make test` runs every test, `make package` builds the
# Debian package, `make bench` runs the benchmarks. Each installs what it needs that is missing,
# and nothing more: scripts/install-deps.sh has a set of packages for building and running, one
# that testing adds and one that benchmarking adds.
BUILD      := build
CMAKE_ARGS ?=

.PHONY: all deps deps-test deps-bench build run package test test-unit test-asan test-tsan fuzz bench clean

all: build

deps:
	@scripts/install-deps.sh build

deps-test:
	@scripts/install-deps.sh build test

deps-bench:
	@scripts/install-deps.sh build test bench

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Only the two programs it runs, not the tests and benchmarks.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target qrlogo qrlogo-service
	@scripts/run.sh $(BUILD)/bin

# Exactly one $(BUILD)/qrlogo_<version>_<arch>.deb.
package: deps $(BUILD)/build.ninja
	rm -f $(BUILD)/qrlogo_*.deb
	cmake --build $(BUILD) --target qrlogo qrlogo-service qrlogo_installed_files
	cd $(BUILD) && cpack -G DEB

# A build tree made by `make run` has no tests yet: configured again, now with them.
test: deps-test
	cmake -S . -B $(BUILD) -G Ninja -DQRLOGO_TESTS=ON $(CMAKE_ARGS)
	@BUILD=$(BUILD) scripts/test.sh

test-unit: deps-test
	cmake -S . -B $(BUILD) -G Ninja -DQRLOGO_TESTS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD)
	ctest --test-dir $(BUILD) --output-on-failure

test-asan: deps-test
	@BUILD=$(BUILD) scripts/test.sh asan

test-tsan: deps-test
	@BUILD=$(BUILD) scripts/test.sh tsan

fuzz: deps-test
	@BUILD=$(BUILD) scripts/test.sh fuzz

bench: deps-bench
	cmake -S . -B $(BUILD) -G Ninja -DQRLOGO_TESTS=ON -DQRLOGO_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BUILD)
	@scripts/bench.sh $(BUILD)/bin

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz
