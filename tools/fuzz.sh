#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them for a while.
#   tools/fuzz.sh NAME [SECONDS]     e.g. tools/fuzz.sh xml_packet 180
# Seeds are taken from tests/data/fuzz/NAME/ when that folder exists; new inputs go to
# build/fuzz/corpus/NAME, crashes to build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?Name des Fuzz-Ziels fehlt}
seconds=${2:-180}

./tools/install-deps.sh
if ! command -v clang++ >/dev/null || ! dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLOMIRA_BUILD_FUZZ=ON -DLOMIRA_BUILD_GUI=OFF -DLOMIRA_BUILD_TESTS=OFF
cmake --build build/fuzz --target "fuzz_${name}"

mkdir -p "build/fuzz/corpus/${name}" build/fuzz/artifacts
seeds=()
[ -d "tests/data/fuzz/${name}" ] && seeds+=("tests/data/fuzz/${name}")
"build/fuzz/fuzz/fuzz_${name}" -max_total_time="${seconds}" -artifact_prefix=build/fuzz/artifacts/ \
  "build/fuzz/corpus/${name}" "${seeds[@]}"
