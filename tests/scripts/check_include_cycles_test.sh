#!/usr/bin/env bash
# The include circle check on small trees of its own: a circle through a source file and one of
# headers alone are reported with their units; includes that only go one way are not.
# Usage: check_include_cycles_test.sh PATH-TO-check_include_cycles.py
set -u
check=$1
failures=0
tree() {
  root=$(mktemp -d)
  mkdir -p "$root/src/a" "$root/src/b"
  : >"$root/src/a/x.h"
  : >"$root/src/b/y.h"
}
expect() {  # expect WANTED-STATUS TEXT-IN-REPORT DESCRIPTION
  out=$(python3 "$check" "$root" 2>&1)
  status=$?
  if [[ $status -ne $1 || $out != *"$2"* ]]; then
    echo "FAIL: $3: status $status, report: $out"
    failures=$((failures + 1))
  fi
  rm -rf "$root"
}

tree
echo '#include "b/y.h"' >"$root/src/a/x.cpp"
echo '#include "a/x.h"' >"$root/src/b/y.h"
expect 1 "a/x, b/y" "a source including a header that includes the source's own header"

tree
echo '#include "b/y.h"' >"$root/src/a/x.h"
echo '#include "a/x.h"' >"$root/src/b/y.cpp"
expect 1 "a/x, b/y" "a header including a header whose source includes the first"

tree
echo '#include "b/y.h"' >"$root/src/a/x.h"
echo '#include "a/x.h"' >"$root/src/a/x.cpp"
echo '#include <a/x.h>' >"$root/src/b/y.h"
expect 0 "" "one way only, and a system include that names a project header"

exit $((failures != 0))
