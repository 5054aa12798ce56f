#!/usr/bin/env bash
# Times the real kuvane-batch binary on the generated Shift-JIS text: a chain of four passes
# beside cp, and single passes beside the nearest standard tool, all in the same run and from
# the page cache. Best of N runs each.
#
# Usage: bench/batch_bench.sh [BUILD_DIR] [--size-mb N] [--repeat N] [--dir DIR]
# BUILD_DIR defaults to ./build; it must hold src/batch/kuvane-batch and bench/kuvane-bench
# (which generates the input). The tools are run with LC_ALL=C, their fastest setting.
set -euo pipefail

build=build
size_mb=100
repeat=3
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

# Prints the best wall time of `repeat` runs of the shell command, in milliseconds.
best_ms() {
  local best="" start end t
  for _ in $(seq "$repeat"); do
    rm -f "$OUT"
    start=$(date +%s%N)
    sh -c "$1"
    end=$(date +%s%N)
    t=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  rm -f "$OUT"
  echo "$best"
}

mb=$(( $(stat -c %s "$IN") / 1000000 ))
cp_ms=$(best_ms 'cp "$IN" "$OUT"')
printf 'input: %s MB of Shift-JIS text; best of %s runs; cp: %s ms\n\n' "$mb" "$repeat" "$cp_ms"
printf '%-44s %9s %8s  %-36s %9s %8s\n' "kuvane-batch" "ms" "MB/s" "reference" "ms" "ratio"

# One row: the batch options, then the reference command (empty: cp). The result goes to
# standard output redirected to a file, as the tools' results do; -o also syncs the file to the
# disk before renaming it into place, which its own row shows.
row() {
  local options=$1 reference=$2 name=$3 ours theirs
  ours=$(best_ms "\"$batch\" $options \"\$IN\" > \"\$OUT\"")
  if [ -z "$reference" ]; then
    theirs=$cp_ms
    reference="cp"
  else
    theirs=$(best_ms "$reference")
  fi
  printf '%-44s %9s %8s  %-36s %9s %8s\n' "$name" "$ours" "$(( mb * 1000 / (ours > 0 ? ours : 1) ))" \
    "$reference" "$theirs" "$(awk "BEGIN { printf \"%.2f\", $ours / ($theirs > 0 ? $theirs : 1) }")"
}

chain="--expand-tabs=4 --width=alpha=half,digit=half --delete-blank-lines --case=upper"
row "" "" "no pass (text-mode read and write)"
row "$chain" "" "chain of four passes"
row "$chain -o \"\$OUT.o\"" "" "chain of four passes, -o (synced, renamed)"
row "--expand-tabs=4" 'expand -t 4 "$IN" > "$OUT"' "--expand-tabs=4"
row "--tabs-to-commas" "tr '\t' ',' < \"\$IN\" > \"\$OUT\"" "--tabs-to-commas"
row "--delete-blank-lines" "grep -v -E '^[[:space:]]*\$' \"\$IN\" > \"\$OUT\"" \
  "--delete-blank-lines"
row "--delete-prefix=abc" "grep -v '^abc' \"\$IN\" > \"\$OUT\"" "--delete-prefix=abc"
if command -v nkf > /dev/null; then
  row "--width=alpha=half,digit=half,symbol=half" 'nkf -S -s -x -Z0 "$IN" > "$OUT"' \
    "--width=alpha=half,digit=half,symbol=half"
  row "--kana=katakana" 'nkf -S -s -x --katakana "$IN" > "$OUT"' "--kana=katakana"
  row "--kana=hiragana" 'nkf -S -s -x --hiragana "$IN" > "$OUT"' "--kana=hiragana"
else
  echo "(nkf is not installed: the width and kana rows are skipped)"
fi

# Memory stays flat: peak resident size of the chain over the same input.
if [ -x /usr/bin/time ]; then
  peak=$(/usr/bin/time -f %M "$batch" --expand-tabs=4 --width=alpha=half,digit=half \
    --delete-blank-lines --case=upper "$IN" -o "$OUT" 2>&1 >/dev/null | tail -1)
  printf '\npeak resident memory of the chain: %s KB\n' "$peak"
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
rm -rf "$tree"
