#!/usr/bin/env bash
# Builds the Debian package from the built tree with cpack, unpacks it with dpkg-deb and checks
# the unpacked programs, the control fields, the desktop entry, the icons, the manual pages and
# the shell completion.
# Usage: package_test.sh CPACK CPACK_CONFIG VERSION BATCH_BINARY [WINDOW_BINARY]
# WINDOW_BINARY is empty when the window program is not part of the build. Exits 77 (skipped)
# when a program of the build has not been built yet.
set -euo pipefail

cpack=$1 config=$2 version=$3 batch=$4 window=${5-}

if [[ -z $batch || ! -x $batch ]]; then
  echo "SKIP: kuvane-batch is not built"
  exit 77
fi
if [[ -n $window && ! -x $window ]]; then
  echo "SKIP: kuvane is not built"
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if ! "$cpack" --config "$config" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
debs=("$tmp"/out/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "FAIL: expected one .deb, found: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}

# Control fields: the version from the project, dependencies computed by dpkg-shlibdeps plus
# what the window loads at run time without linking it.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == kuvane ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
description=$(field Description)
[[ $(wc -l <<<"$description") -ge 3 ]] || fail "Description has no long part: $description"
depends=$(field Depends)
depends_on() { [[ ", $depends," == *", $1"[\ ,]* ]]; }
depends_on libc6 || fail "Depends lacks the computed libc6: $depends"
# kuvane-batch -r reads git's ignore rules with libgit2.
[[ $depends == *libgit2-[0-9]* ]] || fail "Depends lacks the computed libgit2: $depends"
if [[ -n $window ]]; then
  for p in fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n libqt6widgets6; do
    depends_on "$p" || fail "Depends lacks $p: $depends"
  done
fi

root=$tmp/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr

expected=(bin/kuvane-batch share/man/man1/kuvane-batch.1.gz share/bash-completion/completions/kuvane-batch)
if [[ -n $window ]]; then
  expected+=(bin/kuvane share/man/man1/kuvane.1.gz share/applications/kuvane.desktop
    share/icons/hicolor/scalable/apps/kuvane.svg share/icons/hicolor/48x48/apps/kuvane.png)
fi
for f in "${expected[@]}"; do
  [[ -f $usr/$f ]] || fail "the package lacks /usr/$f"
done
# The programs must find every library they link outside the build tree.
for f in "$usr"/bin/*; do
  [[ -x $f ]] || fail "$f is not executable"
  missing=$(ldd "$f" 2>&1 | grep 'not found') && fail "$(basename "$f") lacks libraries: $missing"
done

# The unpacked batch program runs on its own and converts.
bin=$usr/bin/kuvane-batch
out=$("$bin" --version 2>&1) || fail "kuvane-batch --version failed: $out"
[[ " $out " =~ [^0-9.]${version//./\\.}[^0-9.] ]] || fail "kuvane-batch --version says '$out', not $version"
# "abc ａｂｃ" in Shift-JIS; upper case turns both widths, each in its own width, and the
# text keeps its CR LF line end.
printf 'abc \x82\x81\x82\x82\x82\x83\r\n' >"$tmp/in.txt"
if "$bin" --case=upper -o "$tmp/upper.txt" "$tmp/in.txt" 2>"$tmp/err"; then
  printf 'ABC \x82\x60\x82\x61\x82\x62\r\n' >"$tmp/expected.txt"
  cmp -s "$tmp/expected.txt" "$tmp/upper.txt" || fail "--case=upper wrote $(od -An -tx1 "$tmp/upper.txt")"
else
  fail "kuvane-batch --case=upper failed: $(cat "$tmp/err")"
fi

# Manual pages: lint clean (mandoc reads them from standard input, uncompressed), and every
# option of the usage documented.
for page in "$usr"/share/man/man1/*.gz; do
  lint=$(zcat "$page" | mandoc -T lint 2>&1) || true
  [[ -z $lint ]] || fail "mandoc -T lint $(basename "$page"):"$'\n'"$lint"
done
help=$("$bin" --help 2>&1) || fail "kuvane-batch --help failed"
mapfile -t options < <(grep -oE -- '--[a-z][a-z0-9-]*[a-z0-9]' <<<"$help" | sort -u)
[[ ${#options[@]} -gt 0 ]] || fail "kuvane-batch --help names no options"
manual=$(zcat "$usr/share/man/man1/kuvane-batch.1.gz" | mandoc -T utf8 -O width=200 | sed 's/.\x08//g')
for o in "${options[@]}"; do
  grep -qe "$o" <<<"$manual" || fail "the manual page does not document $o"
done

# Shell completion: every option is offered, and option values are completed.
complete_line() {
  bash -c 'compopt() { :; }
    source "$1"
    COMP_LINE="kuvane-batch $2"
    COMP_POINT=${#COMP_LINE}
    _kuvane_batch
    printf "%s\n" "${COMPREPLY[@]}"' _ "$usr/share/bash-completion/completions/kuvane-batch" "$1"
}
offered=$(complete_line "--")
for o in "${options[@]}"; do
  grep -qxE -e "$o=?" <<<"$offered" || fail "completion does not offer $o"
done
[[ $(complete_line "--case=" | sort | tr '\n' ' ') == "lower upper " ]] || fail "completion of --case= is wrong"
[[ $(complete_line "--width=alpha=half,k") == "half,katakana=" ]] || fail "completion of a --width list is wrong"
[[ $(complete_line "--dashes=kana," | tr '\n' ' ') == "kana,digits kana,join " ]] ||
  fail "completion of a --dashes list is wrong"

# Desktop entry and icons.
if [[ -n $window ]]; then
  desktop=$usr/share/applications/kuvane.desktop
  lint=$(desktop-file-validate "$desktop" 2>&1) || true
  [[ -z $lint ]] || fail "desktop-file-validate:"$'\n'"$lint"
  grep -qx 'Exec=kuvane %f' "$desktop" || fail "the desktop entry does not start kuvane with the file"
  grep -q '^Name\[ja\]=' "$desktop" || fail "the desktop entry has no Japanese name"
  [[ $(file -b "$usr/share/icons/hicolor/48x48/apps/kuvane.png") == "PNG image data, 48 x 48,"* ]] ||
    fail "the 48x48 icon is not a 48 x 48 PNG"
  [[ $(file -b "$usr/share/icons/hicolor/scalable/apps/kuvane.svg") == SVG* ]] ||
    fail "the scalable icon is not an SVG"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") checked"
