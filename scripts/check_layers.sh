#!/usr/bin/env bash
# Checks that no file under src/ includes a header of a layer above its own, and that no library
# of src/ links one of a layer above its own. Run from the repository root; prints every
# offending line and exits 1 when there is one.
#
# The layers, bottom up: platform, simd (the vector kernels), pass, the engines (convert, lines, cipher, encoding),
# workfiles, app, commands, and the two programs (ui, batch). A file may include its own
# module and any module of a lower layer. Modules of one layer include each other only where
# engine_uses below says so; the two programs never include each other.
set -u

declare -A layer=(
  [platform]=0
  [simd]=1
  [pass]=2
  [convert]=3 [lines]=3 [cipher]=3 [encoding]=3
  [workfiles]=4
  [app]=5
  [commands]=6
  [ui]=7 [batch]=7
)

# "including:included" pairs of one layer that are allowed. No engine includes another today.
declare -A engine_uses=()

if [[ ! -d src ]]; then
  echo "check_layers.sh: run it from the repository root (no src/ here)" >&2
  exit 2
fi

status=0
report() {
  echo "$1"
  status=1
}

while IFS= read -r file; do
  module=${file#src/}
  module=${module%%/*}
  if [[ $file != src/*/* || -z ${layer[$module]+set} ]]; then
    report "$file: in no layer (add its module to scripts/check_layers.sh)"
    continue
  fi
  number=0
  while IFS= read -r text; do
    number=$((number + 1))
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    header=${BASH_REMATCH[1]}
    # A header without a module directory is generated (kuvane_version.h) or the module's own.
    [[ $header == */* ]] || continue
    used=${header%%/*}
    [[ $used == "$module" ]] && continue
    where="$file:$number: $text"
    if [[ -z ${layer[$used]+set} ]]; then
      report "$where  ($used is in no layer)"
    elif ((layer[$used] > layer[$module])); then
      report "$where  ($module, layer ${layer[$module]}, includes $used, layer ${layer[$used]})"
    elif ((layer[$used] == layer[$module])) && [[ -z ${engine_uses[$module:$used]+set} ]]; then
      report "$where  ($module and $used are of one layer)"
    fi
  done <"$file"
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) | LC_ALL=C sort)

# The libraries each module's CMakeLists.txt links: kuvane_<module> or kuvane_<module>_lib.
while IFS= read -r file; do
  module=${file#src/}
  module=${module%%/*}
  [[ -n ${layer[$module]+set} ]] || continue
  number=0
  linking=0
  while IFS= read -r text; do
    number=$((number + 1))
    [[ $text =~ target_link_libraries[[:space:]]*\( ]] && linking=1
    ((linking)) || continue
    rest=$text
    while [[ $rest =~ kuvane_([a-z0-9_]+)(.*) ]]; do
      used=${BASH_REMATCH[1]%_lib}
      rest=${BASH_REMATCH[2]}
      [[ $used == "$module" ]] && continue
      where="$file:$number: $text"
      if [[ -z ${layer[$used]+set} ]]; then
        report "$where  (kuvane_$used is in no layer)"
      elif ((layer[$used] > layer[$module])) ||
        { ((layer[$used] == layer[$module])) && [[ -z ${engine_uses[$module:$used]+set} ]]; }; then
        report "$where  ($module, layer ${layer[$module]}, links $used, layer ${layer[$used]})"
      fi
    done
    [[ $text == *")"* ]] && linking=0
  done <"$file"
done < <(find src -mindepth 2 -maxdepth 2 -name CMakeLists.txt | LC_ALL=C sort)

exit $status
