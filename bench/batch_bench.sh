#!/usr/bin/env bash
# Times the real kuvane-batch binary on the generated Shift-JIS text: a chain of four passes and
# single passes, each with 1, 2, 4 and all workers and with the count the program chooses, as
# ratios to read()+write() with 128 KiB buffers (the floor for moving the bytes through user
# space) run beside it, and to cp; single passes beside the nearest standard tool. All from the
# page cache; medians of N runs.
#
# Usage: bench/batch_bench.sh [BUILD_DIR] [--size-mb N] [--repeat N] [--dir DIR]
# BUILD_DIR defaults to ./build; it must hold src/batch/kuvane-batch and bench/kuvane-bench
# (which generates the input). The tools are run with LC_ALL=C, their fastest setting.
set -euo pipefail

build=build
size_mb=100
repeat=5
dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --size-mb) size_mb=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
batch="$build/src/batch/kuvane-batch"
generator="$build/bench/kuvane-bench"
for program in "$batch" "$generator"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done
if [ -z "$dir" ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
fi
mkdir -p "$dir"

# kuvane-bench generates the input; a filter that matches no case keeps it from running any.
"$generator" --dir "$dir" --size-mb "$size_mb" --filter no-such-case > /dev/null
IN="$dir/bench-input.txt"
OUT="$dir/bench-output.txt"
export IN OUT LC_ALL=C
# The batch program reads its deletion list from a KUVANE.INI of its own.
export XDG_CONFIG_HOME="$dir/config"
cat "$IN" > /dev/null

floor="$build/bench/kuvane-read-write"
[ -x "$floor" ] || { echo "missing $floor: build it first" >&2; exit 1; }
export FLOOR="$floor"

# Prints the wall time of one run of the shell command, in milliseconds.
run_ms() {
  local start end
  rm -f "$OUT"
  start=$(date +%s%N)
  sh -c "$1"
  end=$(date +%s%N)
  rm -f "$OUT"
  echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

mb=$(( $(stat -c %s "$IN") / 1000000 ))
cores=$(nproc)

# The table's cells: a name (empty under the row's first), the worker count, the batch command
# and the row's reference tool (empty: none), declared by row below and run by turns after.
names=() counts=() commands=() references=()

# One row per worker count: the batch options, then the reference command (empty: none). The
# result goes to standard output redirected to a file, as the tools' results do; -o also syncs
# the file to the disk before renaming it into place, which its own row shows.
row() {
  local options=$1 reference=$2 name=$3 w
  for w in ${WORKERS:-1 2 4 $cores default}; do
    # "default": the count the program chooses for these passes.
    local workers="KUVANE_WORKERS=$w"
    [ "$w" = default ] && workers="env -u KUVANE_WORKERS"
    names+=("$name") counts+=("$w") references+=("$reference")
    commands+=("$workers \"$batch\" $options \"\$IN\" > \"\$OUT\"")
    name="" reference=""
  done
}
chain="--expand-tabs=4 --width=alpha=half,digit=half --delete-blank-lines --case=upper"
row "" "" "no pass (text-mode read and write)"
row "$chain" "" "chain of four passes"
WORKERS=$cores row "$chain -o \"\$OUT.o\"" "" "chain of four passes, -o (synced, renamed)"
row "--expand-tabs=4" 'expand -t 4 "$IN" > "$OUT"' "--expand-tabs=4"
row "--tabs-to-commas" "tr '\t' ',' < \"\$IN\" > \"\$OUT\"" "--tabs-to-commas"
row "--delete-blank-lines" "grep -v -E '^[[:space:]]*\$' \"\$IN\" > \"\$OUT\"" \
  "--delete-blank-lines"
row "--delete-prefix=abc" "grep -v '^abc' \"\$IN\" > \"\$OUT\"" "--delete-prefix=abc"
nkf_ref() { command -v nkf > /dev/null && echo "$1"; }
row "--width=alpha=half,digit=half,symbol=half" "$(nkf_ref 'nkf -S -s -x -Z0 "$IN" > "$OUT"')" \
  "--width=alpha=half,digit=half,symbol=half"
row "--symbols=1=half,2=half,3=half" "" "--symbols=1=half,2=half,3=half"
row "--case=upper" "" "--case=upper"
row "--kana=katakana" "$(nkf_ref 'nkf -S -s -x --katakana "$IN" > "$OUT"')" "--kana=katakana"
row "--kana=hiragana" "$(nkf_ref 'nkf -S -s -x --hiragana "$IN" > "$OUT"')" "--kana=hiragana"
# Conversions of one kind side by side run as one walk; the same two apart, as two.
row "--width=alpha=half,digit=half --delete-blank-lines --symbols=1=half,2=half,3=half" "" \
  "width, blank lines, symbols (one walk)"
row "--case=upper --kana=katakana" "" "--case=upper --kana=katakana (one walk)"

# Every cell runs once a round, each run beside a run of read+write (the floor), so that a
# slow minute of a shared machine falls on every cell alike rather than on one row. A cell gives
# the median of its times and the median of its ratios to the floor beside each run.
declare -a times ratios theirs
floors="" cps=""
for _ in $(seq "$repeat"); do
  floors="$floors $(run_ms '"$FLOOR" "$IN" "$OUT"')"
  cps="$cps $(run_ms 'cp "$IN" "$OUT"')"
  for i in "${!commands[@]}"; do
    f=$(run_ms '"$FLOOR" "$IN" "$OUT"')
    t=$(run_ms "${commands[$i]}")
    times[i]="${times[i]:-} $t"
    ratios[i]="${ratios[i]:-} $(awk "BEGIN { printf \"%.3f\", $t / ($f > 0 ? $f : 1) }")"
    [ -n "${references[$i]}" ] && theirs[i]="${theirs[i]:-} $(run_ms "${references[$i]}")"
  done
done
of() { echo $1 | tr ' ' '\n' | median; }
floor_ms=$(of "$floors")
cp_ms=$(of "$cps")
printf 'input: %s MB of Shift-JIS text; medians of %s runs by turns; %s cores\n' "$mb" "$repeat" \
  "$cores"
printf 'read+write (128 KiB buffers): %s ms; cp: %s ms (%s x read+write)\n\n' "$floor_ms" "$cp_ms" \
  "$(awk "BEGIN { printf \"%.2f\", $cp_ms / ($floor_ms > 0 ? $floor_ms : 1) }")"
printf '%-44s %7s %7s %7s %7s  %-30s %8s\n' "kuvane-batch" "workers" "ms" "x rw" "x cp" \
  "reference" "ms"
for i in "${!commands[@]}"; do
  ms=$(of "${times[i]}")
  printf '%-44s %7s %7s %7s %7s  %-30s %8s\n' "${names[i]}" "${counts[i]}" "$ms" \
    "$(of "${ratios[i]}" | awk '{ printf "%.2f", $1 }')" "$(awk "BEGIN { printf \"%.2f\", $ms / ($cp_ms > 0 ? $cp_ms : 1) }")" \
    "${references[i]:0:30}" "$([ -n "${theirs[i]:-}" ] && of "${theirs[i]}")"
done

# Memory stays flat: peak resident size of the chain over the same input, on every core.
if [ -x /usr/bin/time ]; then
  peak=$(KUVANE_WORKERS=$cores /usr/bin/time -f %M "$batch" --expand-tabs=4 --width=alpha=half,digit=half \
    --delete-blank-lines --case=upper "$IN" -o "$OUT" 2>&1 >/dev/null | tail -1)
  printf '\npeak resident memory of the chain (%s workers): %s KB\n' "$cores" "$peak"
fi
rm -f "$OUT.o"

# Many files: a tree of 1,000 files of 100 KB cut from the input, converted in place with -j 1
# and -j 8, beside find | xargs -P8 running one kuvane-batch per file. Each run starts from a
# fresh copy of the tree (the copy is not timed).
tree="$dir/tree"
make_tree() {
  rm -rf "$tree"
  mkdir -p "$tree"
  for d in $(seq 0 9); do mkdir -p "$tree/d$d"; done
  split -b 100000 -a 4 -d "$IN" "$tree/part"
  local i=0
  for f in "$tree"/part*; do
    [ "$i" -lt 1000 ] || { rm -f "$f"; continue; }
    mv "$f" "$tree/d$((i % 10))/f$i.txt"
    i=$((i + 1))
  done
}
export batch tree
best_tree_ms() {
  local best="" start end t
  for _ in $(seq "$repeat"); do
    make_tree
    start=$(date +%s%N)
    sh -c "$1"
    end=$(date +%s%N)
    t=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
tree_chain="--expand-tabs=4 --width=alpha=half,digit=half --case=upper"
export tree_chain
j1=$(best_tree_ms '"$batch" $tree_chain -r -j 1 --in-place "$tree"')
j8=$(best_tree_ms '"$batch" $tree_chain -r -j 8 --in-place "$tree"')
xa=$(best_tree_ms 'find "$tree" -type f | xargs -P8 -n1 "$batch" $tree_chain --in-place')
printf '\n1,000 files of 100 KB, in place (%s cores):\n' "$(nproc)"
printf '  -r -j 1: %s ms\n  -r -j 8: %s ms (%s times as fast)\n  find | xargs -P8 -n1: %s ms\n' \
  "$j1" "$j8" "$(awk "BEGIN { printf \"%.1f\", $j1 / ($j8 > 0 ? $j8 : 1) }")" "$xa"

# The same tree written with -O into memory (/dev/shm), where no disk holds up the renames.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm=$(mktemp -d /dev/shm/kuvane-bench.XXXXXX)
  export shm
  o1=$(best_tree_ms 'rm -rf "$shm/out"; "$batch" $tree_chain -r -j 1 -O "$shm/out" "$tree"')
  o8=$(best_tree_ms 'rm -rf "$shm/out"; "$batch" $tree_chain -r -j 8 -O "$shm/out" "$tree"')
  rm -rf "$shm"
  printf '1,000 files of 100 KB, -O to /dev/shm:\n'
  printf '  -r -j 1: %s ms\n  -r -j 8: %s ms (%s times as fast)\n' "$o1" "$o8" \
    "$(awk "BEGIN { printf \"%.1f\", $o1 / ($o8 > 0 ? $o8 : 1) }")"
fi
rm -rf "$tree"
