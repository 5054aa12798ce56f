#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, when they are missing.
# Usage: scripts/setup.sh [extra-package ...]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev googletest
  qt6-base-dev qt6-translations-l10n
  fonts-ipafont-gothic fonts-ipafont-mincho
  desktop-file-utils mandoc dpkg-dev file
  clang clang-format libclang-rt-14-dev
  libicu-dev libgit2-dev parallel strace
  xvfb xauth
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
