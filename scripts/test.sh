#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build (unit,
# dialogue and end-to-end tests of the real program under Xvfb), then the unit and
# dialogue tests under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded
# host tests under ThreadSanitizer, and a short run of each fuzz target.
set -euo pipefail
# The clone's real place, links resolved: see run.sh.
root=$(dirname "$(dirname "$(readlink -f -- "${BASH_SOURCE[0]}")")")
cd -- "$root"
"$root/scripts/install-deps.sh"
jobs=$(nproc)

echo "== plain build"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -DORVANE_GUI=OFF >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -LE "e2e|bench"

echo "== ThreadSanitizer"
# The suppressions cover races inside Mesa's software GL driver only.
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DORVANE_TSAN=ON -DORVANE_GUI=ON >/dev/null
cmake --build "$root/build-tsan" -j"$jobs"
# The sanitizers split their options at blanks unless a value is quoted; a path
# holding both kinds of quote cannot be given at all.
supp=$root/tests/window/tsan.supp
case $supp in
  *\'*\"*|*\"*\'*) echo "test.sh: the clone's path holds both ' and \": ThreadSanitizer cannot be given its suppressions" >&2; exit 1 ;;
  *\'*) supp="\"$supp\"" ;;
  *) supp="'$supp'" ;;
esac
TSAN_OPTIONS="halt_on_error=1 suppressions=$supp" \
  ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" -L threads

echo "== fuzz targets (short runs)"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Debug -DORVANE_FUZZ=ON -DORVANE_GUI=OFF >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs"
ctest --test-dir "$root/build-fuzz" --output-on-failure -L fuzz
