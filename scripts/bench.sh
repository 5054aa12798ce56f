#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them: kuvane-bench (every pass, Open, the viewer's
# repaint, beside cp and nkf/expand/tr/grep) and the batch program's bench. nkf is installed
# here, for the benchmarks only.
# Usage: scripts/bench.sh [kuvane-bench options, e.g. --repeat 5 --filter width]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh nkf

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKUVANE_BUILD_TESTS=OFF
cmake --build build-bench --target kuvane-bench kuvane-batch
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
QT_QPA_PLATFORM=offscreen build-bench/bench/kuvane-bench --dir "$dir" "$@"
QT_QPA_PLATFORM=offscreen build-bench/bench/kuvane-bench --memory --dir "$dir"
bench/batch_bench.sh build-bench --dir "$dir/batch"
