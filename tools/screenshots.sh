#!/bin/sh
# Renders the pictures of the README from a build: the simulation window after a run of the
# example project over 1993–2020. Works without a screen (offscreen platform).
# Usage: tools/screenshots.sh [BUILD_DIR]   (default build/dev)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/dev}
program="$build/src/gui/lomira21"
[ -x "$program" ] || { echo "Programm nicht gefunden: $program" >&2; exit 2; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p docs/screenshots
"$program" examples/Kleinstadt/Kleinstadt.L21 --simulate 1993-01-01 2021-01-01 \
  --grab docs/screenshots/simulation.png
echo "docs/screenshots/simulation.png"
