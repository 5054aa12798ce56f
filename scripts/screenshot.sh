#!/usr/bin/env bash
# Makes docs/screenshot.png: the window with a converted Japanese sample file open, drawn on a
# virtual display. Needs no display of its own.
# Usage: scripts/screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."

output="${1:-docs/screenshot.png}"
scripts/setup.sh xvfb xauth

build="${KUVANE_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target kuvane-screenshot
mkdir -p "$(dirname "$output")"
# The window shows at its default placement (620 x 380), on a screen of the usual size.
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/src/ui/kuvane-screenshot" "$output"
echo "wrote $output"
