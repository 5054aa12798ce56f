#!/usr/bin/env bash
# Builds the window program and starts it. The program takes no arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build="${KUVANE_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target kuvane

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here (DISPLAY and WAYLAND_DISPLAY are unset); start it under a virtual one: xvfb-run -a scripts/start.sh" >&2
  exit 1
fi
exec "$build/src/ui/kuvane"
