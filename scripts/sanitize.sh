#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (g++) in build-asan and
# runs every test there. Any finding ends the test that met it with a failure: memory errors,
# leaks and undefined behaviour alike. Leaks inside system libraries outside the project (the
# font and display stack that Qt loads) are suppressed by scripts/lsan.supp, and only those.
# Usage: scripts/sanitize.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${1:-build-asan}"
jobs="${KUVANE_JOBS:-$(nproc)}"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:report_error_type=1"
export LSAN_OPTIONS="suppressions=${root}/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

CXX=g++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKUVANE_WERROR=ON \
  -DKUVANE_SANITIZE=address,undefined -DKUVANE_BUILD_BENCH=OFF -DKUVANE_BUILD_FUZZ=OFF
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
