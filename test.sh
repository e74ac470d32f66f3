#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors (Debug) and with sanitizers, checks the Release build, runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh

JOBS=$(nproc)

# 1) Full build (desktop program included), warnings are errors.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLOMIRA_WERROR=ON -DLOMIRA_BUILD_GUI=ON -DLOMIRA_BUILD_TESTS=ON -DLOMIRA_BUILD_BENCH=ON
cmake --build build/test -j "$JOBS"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j "$JOBS"

# 2) Core, command line and tests in Release (GCC at -O3 warns about more than a Debug build
#    does), warnings are errors; the tests themselves run in the other two builds.
cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLOMIRA_WERROR=ON -DLOMIRA_BUILD_GUI=OFF -DLOMIRA_BUILD_TESTS=ON
cmake --build build/release-check -j "$JOBS"

# 3) Core and command line under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLOMIRA_WERROR=ON -DLOMIRA_SANITIZE=ON -DLOMIRA_BUILD_GUI=OFF -DLOMIRA_BUILD_TESTS=ON
cmake --build build/sanitize -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$JOBS"
