#!/usr/bin/env bash
# The layer check on small trees of its own: each include is put alone into a file of one
# module, and the check must refuse it or let it pass. Usage: check_layers_test.sh SCRIPT
set -u

script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect pass|fail FILE INCLUDE: a tree holding FILE with the one include line.
expect() {
  local want=$1 file=$2 line=$3
  rm -rf "$work/src"
  mkdir -p "$work/src/$(dirname "$file")"
  printf '#pragma once\n\n%s\n' "$line" >"$work/src/$file"
  local out rc
  out=$(cd "$work" && "$script" 2>&1)
  rc=$?
  local got=pass
  ((rc == 0)) || got=fail
  if [[ $got != "$want" ]]; then
    echo "FAIL: src/$file with '$line': wanted $want, got $got (exit $rc): $out"
    failures=$((failures + 1))
  elif [[ $want == fail && $out != *"src/$file:3: $line"* && $out != *"src/$file: in no layer"* ]]; then
    echo "FAIL: src/$file with '$line': the report does not name the line: $out"
    failures=$((failures + 1))
  fi
}

# Down the layers, and within a module.
expect pass platform/a.h '#include "platform/b.h"'
expect pass pass/a.h '#include "platform/b.h"'
expect pass lines/a.h '#include "pass/b.h"'
expect pass lines/a.h '#include "platform/b.h"'
for engine in convert lines cipher encoding; do
  expect pass workfiles/a.h "#include \"$engine/b.h\""
  expect pass $engine/a.h '#include "pass/b.h"'
  expect fail $engine/a.h '#include "workfiles/b.h"'
done
expect pass app/a.h '#include "convert/b.h"'
expect pass commands/a.h '#include "app/b.h"'
expect pass commands/a.h '#include "workfiles/b.h"'
expect pass ui/a.cpp '#include "commands/b.h"'
expect pass batch/a.cpp '#include "commands/b.h"'
expect pass ui/a.cpp '#include "kuvane_version.h"'
expect pass ui/a.cpp '#include <QWidget>'
expect pass ui/sub/a.cpp '#include "ui/b.h"'
# One step up, from each layer.
expect fail platform/a.h '#include "pass/b.h"'
expect fail pass/a.h '#include "cipher/b.h"'
expect fail lines/a.h '#include "app/host.h"'
expect fail workfiles/a.h '#include "app/host.h"'
expect fail app/a.h '#include "commands/b.h"'
expect fail commands/a.h '#include "ui/b.h"'
expect fail commands/a.h '#include "batch/b.h"'
# Far up, spelled loosely.
expect fail platform/a.cpp '  #  include "ui/b.h"'
# Within a layer.
expect fail convert/a.h '#include "lines/b.h"'
expect fail cipher/a.h '#include "encoding/b.h"'
expect fail lines/a.h '#include "convert/b.h"'
expect fail encoding/a.h '#include "lines/b.h"'
expect fail ui/a.cpp '#include "batch/b.h"'
expect fail batch/a.cpp '#include "ui/b.h"'
# What the order does not know.
expect fail newpart/a.h '#include "platform/b.h"'
expect fail lines/a.h '#include "newpart/b.h"'

# Every offending line is reported, not only the first.
rm -rf "$work/src"
mkdir -p "$work/src/lines"
printf '#include "app/a.h"\n#include "lines/b.h"\n#include "commands/c.h"\n' >"$work/src/lines/x.cpp"
out=$(cd "$work" && "$script" 2>&1)
if [[ $out != *"x.cpp:1:"* || $out != *"x.cpp:3:"* || $out == *"x.cpp:2:"* ]]; then
  echo "FAIL: lines 1 and 3, and not 2, should be reported: $out"
  failures=$((failures + 1))
fi

# The libraries a module's CMakeLists.txt links, over several lines too.
links() {
  local want=$1 module=$2 text=$3
  rm -rf "$work/src"
  mkdir -p "$work/src/$module"
  printf 'add_library(kuvane_%s a.cpp)\n%b\n' "$module" "$text" >"$work/src/$module/CMakeLists.txt"
  local out rc
  out=$(cd "$work" && "$script" 2>&1)
  rc=$?
  if [[ $want == pass && $rc != 0 || $want == fail && $out != *"CMakeLists.txt:$4:"* ]]; then
    echo "FAIL: kuvane_$module with '$text': wanted $want (line $4), got exit $rc: $out"
    failures=$((failures + 1))
  fi
}
links pass lines 'target_link_libraries(kuvane_lines PUBLIC kuvane_platform Threads::Threads)' -
links pass ui 'target_link_libraries(kuvane_ui_lib PUBLIC\n  Qt6::Widgets\n  kuvane_commands\n)' -
links fail lines 'target_link_libraries(kuvane_lines PUBLIC kuvane_workfiles)' 2
links fail cipher 'target_link_libraries(kuvane_cipher PUBLIC\n  kuvane_platform\n  kuvane_app)' 4
links fail batch 'target_link_libraries(kuvane_batch_lib PUBLIC kuvane_ui_lib)' 2

if ((failures > 0)); then
  exit 1
fi
echo "the layer check refuses and allows as it should"
