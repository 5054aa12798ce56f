#!/usr/bin/env bash
# Builds everything and runs every test: first the check that the sources are formatted, then the
# test suite built with AddressSanitizer and UndefinedBehaviorSanitizer, a short run of every fuzz
# target, the suite of the normal g++ build (which includes building and checking the Debian
# package), and the suite once more built by clang++ for release. Warnings are errors in every
# build here. No display is needed: the window tests use Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/check_format.sh

scripts/sanitize.sh
scripts/fuzz.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVANE_WERROR=ON
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)"

# The second compiler, at the optimisation a user's build has. The benchmarks are built too, so
# that all the code is compiled by both.
CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DKUVANE_WERROR=ON
cmake --build build-clang
QT_QPA_PLATFORM=offscreen ctest --test-dir build-clang --output-on-failure -j "$(nproc)"
