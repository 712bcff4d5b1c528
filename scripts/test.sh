#!/usr/bin/env bash
# Every test of qrlogo: the layout of every C++ file, the normal build's tests (unit, Qt Test on
# the offscreen platform, end to end under Xvfb), the same unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the ThreadSanitizer tests, and each fuzz target for a short while.
# `scripts/test.sh [format|normal|asan|tsan|fuzz]` runs one stage only.
set -euo pipefail
cd "$(dirname "$0")/.."
# The stages named on the command line, or all of them.
stages=(format normal asan tsan fuzz)
if [ $# -gt 0 ]; then
    stages=("$@")
fi
jobs=$(nproc)

configure() {  # folder, cmake arguments...
    local dir=$1; shift
    [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@"
}

for stage in "${stages[@]}"; do
    echo "== $stage"
    case $stage in
    format)
        # Every C++ file of ours as .clang-format lays it out; nothing is rewritten.
        git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror ;;
    normal)
        cmake --build build
        ctest --test-dir build --output-on-failure -j "$jobs" ;;
    asan)
        configure build-asan -DQRLOGO_SANITIZE=address,undefined
        # Only what this stage runs: the unit tests and the programs they start.
        cmake --build build-asan --target unit_tests
        # An allocation the heap cannot supply must come back empty, as malloc's does: the
        # program's fatal error report is what the tests check.
        ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
            UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit ;;
    tsan)
        configure build-tsan -DQRLOGO_SANITIZE=thread
        cmake --build build-tsan --target tsan_tests
        TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -L tsan ;;
    fuzz)
        configure build-fuzz -DQRLOGO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
        cmake --build build-fuzz --target fuzz_targets
        scripts/fuzz.sh build-fuzz/fuzz "${FUZZ_SECONDS:-20}" ;;
    *)
        echo "unknown stage: $stage" >&2; exit 2 ;;
    esac
done
