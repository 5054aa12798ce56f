#!/usr/bin/env bash
# The README's GNU parallel command, run on this machine alone (-S :), gives the same files as a
# plain -r run. Usage: parallel_test.sh KUVANE_BATCH
set -euo pipefail
batch=$1
command -v parallel > /dev/null || { echo "parallel is not installed (scripts/setup.sh)"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export HOME=$dir XDG_CONFIG_HOME=$dir/config LC_ALL=C.UTF-8
mkdir -p "$dir/bin" "$dir/a/exports/sub/deeper"
ln -s "$(realpath "$batch")" "$dir/bin/kuvane-batch"
export PATH="$dir/bin:$PATH"
printf -- '--expand-tabs=4\n--case=upper\n--delete-empty-lines\n' > "$dir/clean.recipe"
for i in $(seq 1 30); do
  d="$dir/a/exports"
  [ $((i % 3)) -eq 1 ] && d="$dir/a/exports/sub"
  [ $((i % 3)) -eq 2 ] && d="$dir/a/exports/sub/deeper"
  printf 'file %s\tline\n\nabc %s\r\n' "$i" "$i" > "$d/f$i.txt"
done
printf 'not\ttouched\n' > "$dir/a/exports/notes.log"
cp -a "$dir/a" "$dir/b"

(cd "$dir/a" && kuvane-batch --recipe="$dir/clean.recipe" -r --include='*.txt' --in-place exports)
(cd "$dir/b" && find exports -type f -name '*.txt' |
  parallel --will-cite -S : --transferfile {} --return {} --cleanup \
      kuvane-batch --recipe="$dir/clean.recipe" --in-place {})

diff -r "$dir/a/exports" "$dir/b/exports"
grep -q 'FILE 7  LINE' "$dir/b/exports/sub/f7.txt" || { echo "not converted"; exit 1; }
echo "parallel run equals the -r run"
