# qrlogo: `make run` starts the tool, `make test` runs every test, `make package` builds the
# Debian package. All install what is missing.
BUILD      := build
CMAKE_ARGS ?=

.PHONY: all deps build run package test test-unit test-asan test-tsan fuzz bench clean

all: build

deps:
	@scripts/install-deps.sh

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

test: build
	@scripts/test.sh

test-unit: build
	ctest --test-dir $(BUILD) --output-on-failure

test-asan: deps
	@scripts/test.sh asan

test-tsan: deps
	@scripts/test.sh tsan

fuzz: deps
	@scripts/test.sh fuzz

bench: build
	@scripts/bench.sh $(BUILD)/bin

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz
