#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the program on the example project.
# Without a display the command-line tool does the main job instead.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOMIRA_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/src/gui/lomira21 "$@"
fi

echo "Keine Anzeige gefunden: Kommandozeilenwerkzeug und Programm ohne Bildschirm."
build/release/src/cli/lomira21-cli --version
QT_QPA_PLATFORM=offscreen build/release/src/gui/lomira21 --screenshot build/release/lomira21.png
echo "Hauptfenster gespeichert: build/release/lomira21.png"
