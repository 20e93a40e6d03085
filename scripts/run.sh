#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
# The clone is found from the script's real place, links resolved, so a link to the
# script works from anywhere, and CMake always sees one and the same source folder
# (another spelling of it would rebuild everything).
root=$(dirname "$(dirname "$(readlink -f -- "${BASH_SOURCE[0]}")")")
cd -- "$root"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target orvane_lite
exec "$root/build/orvane_lite"
