#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  freeglut3-dev libglew-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libopenal-dev libopenal1 console-data
  libx11-dev zlib1g-dev xvfb xdotool x11-utils util-linux
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Whatever stops the install, the user learns which packages are missing and how
# to install them: a bare "command not found" or apt's own error says neither.
cannot_install() {
  {
    echo "install-deps.sh: these packages are missing: ${missing[*]}"
    echo "install-deps.sh: $1; as root, run:"
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
  } >&2
  exit 1
}
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || cannot_install "they cannot be installed without root, and there is no sudo"
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# A failed update need not stop the install: the package lists may be recent enough.
"${as_root[@]}" apt-get update -qq || echo "install-deps.sh: apt-get update failed; trying the install anyway" >&2
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
  cannot_install "the install failed"
