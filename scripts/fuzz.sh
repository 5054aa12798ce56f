#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each of them over its seed corpus
# (fuzz/corpus/<target>/) plus whatever it finds, all targets at once.
#   scripts/fuzz.sh            a short fixed number of runs per target (the test run's share)
#   scripts/fuzz.sh SECONDS    each target for that many seconds
# A broken property or a sanitizer finding stops the target and fails the script; the input that
# did it is kept as build-fuzz/findings/<target>/crash-* (replay: build-fuzz/fuzz/<target> FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KUVANE_FUZZ_BUILD:-build-fuzz}"
seconds="${1:-}"
runs="${KUVANE_FUZZ_RUNS:-20000}"

CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVANE_WERROR=ON \
  -DKUVANE_BUILD_FUZZ=ON -DKUVANE_BUILD_TESTS=OFF -DKUVANE_BUILD_BENCH=OFF -DKUVANE_BUILD_UI=OFF \
  >/dev/null
cmake --build "$build" --target kuvane_fuzzers -j "${KUVANE_JOBS:-8}"

if [ -n "$seconds" ]; then
  limit=(-max_total_time="$seconds")
else
  limit=(-runs="$runs")
fi
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

pids=()
targets=()
for seeds in fuzz/corpus/*/; do
  target="$(basename "$seeds")"
  [ -x "$build/fuzz/$target" ] || continue
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  # New inputs go to the build's own corpus; the committed seeds are only read.
  "$build/fuzz/$target" "${limit[@]}" -max_len=4096 -timeout=25 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$seeds" \
    >"$build/findings/$target.log" 2>&1 &
  pids+=($!)
  targets+=("$target")
done

failed=0
for i in "${!pids[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    stats="$(grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' \
      "$build/findings/$target.log" | awk '{print $2}' | paste -sd/ -)"
    echo "fuzz $target: no finding (runs/execs-per-second: $stats)"
  else
    failed=1
    echo "fuzz $target: FINDING, see $build/findings/$target.log" >&2
    grep -E 'property failed|ERROR:|SUMMARY|Test unit written' "$build/findings/$target.log" >&2 || true
  fi
done
exit "$failed"
