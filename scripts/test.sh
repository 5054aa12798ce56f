#!/usr/bin/env bash
# Builds everything and runs every test: the test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, a short run of every fuzz target, then the suite of the normal
# build (which includes building and checking the Debian package). No display is needed: the
# window tests use Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

scripts/sanitize.sh
scripts/fuzz.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)"
