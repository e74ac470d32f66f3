#!/bin/bash
# Compares two saved result sets of the same project (folders holding BASIS_*.xml, the
# BASIS_CDSReport.s21 report and BASIS_Inhalt.txt) byte for byte, apart from what differs
# between any two runs: the run id (Lauf), the "Rechenzeit" report row and the table of
# contents (write time and checksums). Lists the files that differ; exit status 1 if any.
#   tools/compare_result_sets.sh BEFORE_DIR AFTER_DIR
set -u
if [[ $# -ne 2 || ! -d $1 || ! -d $2 ]]; then
  echo "Aufruf: $0 ORDNER_VORHER ORDNER_NACHHER" >&2
  exit 2
fi
normalise() {
  LC_ALL=C sed -e 's/Lauf="[0-9a-f]*"//g' -e 's/S1="Rechenzeit" S2="[^"]*"/S1="Rechenzeit"/' "$1"
}
status=0
count=0
for path in "$1"/*; do
  name=$(basename "$path")
  [[ $name == *_Inhalt.txt ]] && continue
  count=$((count + 1))
  if [[ ! -f $2/$name ]]; then
    echo "fehlt: $name"
    status=1
  elif ! cmp -s <(normalise "$path") <(normalise "$2/$name"); then
    echo "verschieden: $name"
    status=1
  fi
done
for path in "$2"/*; do
  [[ -e $1/$(basename "$path") ]] || { echo "neu: $(basename "$path")"; status=1; }
done
echo "$count Dateien verglichen"
exit $status
