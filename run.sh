#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the program on the example project.
# Without a display the command-line tool simulates the example over the whole rain series.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh

# The build talks only when it fails: its output goes to a log file, shown then.
BUILD_LOG=build/release-build.log
mkdir -p build
echo "Programm wird gebaut (Protokoll: $BUILD_LOG) ..."
if ! { cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOMIRA_BUILD_TESTS=OFF &&
       cmake --build build/release -j "$(nproc)"; } >"$BUILD_LOG" 2>&1; then
  cat "$BUILD_LOG" >&2
  echo "Der Bau ist fehlgeschlagen; das Protokoll steht oben und in $BUILD_LOG." >&2
  exit 1
fi

PROJECT=examples/Kleinstadt/Kleinstadt.L21

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/src/gui/lomira21 "$PROJECT" "$@"
fi

echo "Keine Anzeige gefunden: Langzeitsimulation des Beispielprojekts mit dem Kommandozeilenwerkzeug."
echo "Projekt: $PROJECT, Regenreihe Görlitz 1993–2020 (Datenbasis: Deutscher Wetterdienst, eigene Bearbeitung)"
echo
# Report with the volume balance and the CSB overflow load, then the overflows per structure
# (volumes, durations, frequency) and the loads per structure, each per year, for the whole
# run ("Simulation") and as yearly mean ("i.M.").
exec build/release/src/cli/lomira21-cli simulate "$PROJECT" --from 1993-01-01 --to 2021-01-01 \
  --print CDSSumA128 --print CDSSumOMA --print CDSFrachtenBauwerke
