#!/usr/bin/env bash
# Fails, listing them, when tracked C++ files under src, tests, bench and fuzz are not formatted
# as .clang-format says. Formatting them: clang-format -i FILE...
# Usage: scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

format="${CLANG_FORMAT:-clang-format}"
command -v "$format" >/dev/null || { echo "check_format: $format not found" >&2; exit 2; }

# clang-format names every file it would change in its findings, "FILE:LINE:COLUMN: error: ...";
# the files go in batches over all cores.
findings="$(git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
  xargs -0 -r -n 32 -P "$(nproc)" "$format" --dry-run -Werror 2>&1 >/dev/null)" && exit 0

unformatted="$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$findings" | sort -u)"
if [ -z "$unformatted" ]; then
  echo "check_format: $format failed:" >&2
  echo "$findings" >&2
  exit 2
fi
echo "Not formatted as .clang-format says ($(wc -l <<<"$unformatted") files):" >&2
sed 's/^/  /' <<<"$unformatted" >&2
exit 1
