#!/usr/bin/env bash
# Peak resident memory of the comparing modes of the real kuvane-batch (--check, --diff,
# --stats with -o) over the generated Shift-JIS text, beside that of a plain conversion with -o,
# all measured in the same run, each as kilobytes and as a share of the input's size.
#
# Usage: bench/compare_memory_bench.sh [BUILD_DIR] [--size-mb N] [--dir DIR]
# BUILD_DIR defaults to ./build; it must hold src/batch/kuvane-batch and bench/kuvane-bench
# (which generates the input).
set -euo pipefail

build=build
size_mb=100
dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --size-mb) size_mb=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
batch="$build/src/batch/kuvane-batch"
generator="$build/bench/kuvane-bench"
for program in "$batch" "$generator" /usr/bin/time; do
  [ -x "$program" ] || { echo "missing $program" >&2; exit 1; }
done
if [ -z "$dir" ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
fi
mkdir -p "$dir"
"$generator" --dir "$dir" --size-mb "$size_mb" --filter no-such-case > /dev/null
IN="$dir/bench-input.txt"
OUT="$dir/bench-output.txt"
input_kb=$(( $(stat -c %s "$IN") / 1024 ))
export LC_ALL=C.UTF-8

# Peak resident kilobytes of kuvane-batch with the arguments given; its output thrown away, and
# its status too (--check and --diff end with 1 when the file would change).
peak() {
  { /usr/bin/time -f %M "$batch" "$@" 2>&1 >/dev/null || true; } | tail -1
}

printf 'input: %s KB\n%-40s %10s %10s\n' "$input_kb" "kuvane-batch --case=upper" "peak KB" "x input"
for mode in "-o $OUT" "--check" "--diff" "--stats -o $OUT"; do
  # shellcheck disable=SC2086
  kb=$(peak --case=upper $mode "$IN")
  printf '%-40s %10s %10s\n' "${mode/$OUT/OUT}" "$kb" \
    "$(awk "BEGIN { printf \"%.3f\", $kb / $input_kb }")"
done
