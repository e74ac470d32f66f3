#!/bin/sh
# Regenerates the pictures in docs/screenshots/ with the desktop program's --grab option:
# the main window on the example project, every component form (docs/screenshots/forms/) and
# the simulation window after a run of the example over 1993–2020.
# Kinds the example project lacks (natural catchment, AEK area, infiltration facilities) are
# shown on the program's sample drawing (--demo).
# Usage: tools/screenshots.sh [path/to/lomira21]   (default build/dev/src/gui/lomira21)
set -eu
cd "$(dirname "$0")/.."
program=${1:-build/dev/src/gui/lomira21}
[ -x "$program" ] || { echo "Programm nicht gefunden: $program" >&2; exit 1; }

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# A private home keeps the user's settings (window geometry, recent files) out of the pictures.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The example is copied with its rain folder, so nothing in examples/ is touched.
cp -r examples/Kleinstadt examples/Regen "$work/"
project="$work/Kleinstadt/Kleinstadt.L21"

out=docs/screenshots
mkdir -p "$out/forms"
"$program" "$project" --grab "$out/kleinstadt.png"
"$program" --demo --grab "$out/hauptfenster.png"

form() {  # picture file, component name, [--demo]
  file=$1
  name=$2
  shift 2
  if [ "${1:-}" = "--demo" ]; then
    "$program" --demo --edit "$name" --grab "$out/forms/$file"
  else
    "$program" "$project" --edit "$name" --grab "$out/forms/$file"
  fi
  echo "$out/forms/$file"
}

tab() {  # picture file, component name, title of the tab to show
  "$program" "$project" --edit "$2" --tab "$3" --grab "$out/forms/$1"
  echo "$out/forms/$1"
}

form net.png "geschlossenes Siedlungsgebiet"
form kez_mischwassernetz.png "Altstadt"
form kez_schmutzwassernetz.png "Sonnenhang Schmutzwasser"
form kez_regenwassernetz.png "Sonnenhang Regenwasser"
form ebw_rueb.png "RÜB Marktplatz"
form ebw_rue.png "RÜ Mühlweg"
form ebw_rkb.png "RKB Sonnenhang"
form klg.png "Kläranlage Kleinstadt"
form oma.png "RBF Schwarzbachaue"
form abs_connector.png "Hauptsammler Talstraße"
form est.png "Einleitung Schwarzbach"
form reg.png "Regenschreiber Görlitz"
form aeo.png "Waldhang" --demo
form aek.png "Dächer" --demo
form vfl.png "VF 1" --demo
form vbe.png "Becken" --demo
form vmu.png "Mulde" --demo
form vri.png "Rigole" --demo
form vsc.png "Schacht" --demo

# Tabs that the opening picture does not show: choices, reference lists, hydrograph bars, font.
tab net_hydrologie.png "geschlossenes Siedlungsgebiet" "Hydrologie"
tab est_hydrologie.png "Einleitung Schwarzbach" "Hydrologie"
tab est_wiederbesiedlung.png "Einleitung Schwarzbach" "Wiederbesiedlung"
tab kez_kategorien.png "Altstadt" "Kategorien"
tab kez_abminderungswerte.png "Altstadt" "Abminderungswerte fD"
tab kez_ganglinien.png "Altstadt" "Ganglinien"
tab ebw_rueb_grafik.png "RÜB Marktplatz" "Grafik"
tab lage_strasse.png "RÜB Marktplatz" "Lage"

"$program" "$project" --simulate 1993-01-01 2021-01-01 --grab "$out/simulation.png"
echo "$out/simulation.png"
