#!/bin/sh
# Regenerates the pictures of printed charts in docs/screenshots/ with the command-line tool:
# the discharge point's sheet of the example and the evaluation pages of the run report after
# a run of the example over 1993–2020 (PDF pages to PNG with pdftoppm).
# Usage: tools/report_pictures.sh [path/to/lomira21-cli]   (default build/dev/src/cli/lomira21-cli)
set -eu
cd "$(dirname "$0")/.."
cli=${1:-build/dev/src/cli/lomira21-cli}
[ -x "$cli" ] || { echo "Programm nicht gefunden: $cli" >&2; exit 1; }
command -v pdftoppm >/dev/null || { echo "pdftoppm fehlt (poppler-utils)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
cp -r examples/Kleinstadt examples/Regen "$work/"
project="$work/Kleinstadt/Kleinstadt.L21"
out=docs/screenshots

"$cli" report "$project" --component "Einleitung Schwarzbach" --pdf "$work/est.pdf"
pdftoppm -r 110 -f 1 -l 1 -singlefile -png "$work/est.pdf" "$out/sheet_est_diagrams"

"$cli" simulate "$project" --from 1993-01-01 --to 2021-01-01 --quiet --save "$work/lauf.S21" \
  >/dev/null 2>&1
"$cli" report "$project" --results "$work/lauf.S21" --pdf "$work/bericht.pdf"
# The evaluation pages are the report's last pages but the scripts' one: flow, O2/NH3, AFS63.
pages=$(pdfinfo "$work/bericht.pdf" | sed -n 's/^Pages: *//p')
page=$((pages - 3))
for name in run_report_flow_chart run_report_quality_charts run_report_afs_charts; do
  pdftoppm -r 110 -f "$page" -l "$page" -singlefile -png "$work/bericht.pdf" "$out/$name"
  echo "$out/$name.png"
  page=$((page + 1))
done
