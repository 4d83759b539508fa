#!/usr/bin/env bash
# Installs (as root) or names (otherwise) the Debian packages the game needs to build, run and test.
set -euo pipefail
PKGS=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-ttf-dev libfluidsynth-dev libfontconfig-dev
      fonts-ipafont-gothic fluid-soundfont-gm
      libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev)
if [ "${1:-}" = "--test" ]; then
  PKGS+=(xvfb xdotool x11-utils imagemagick clang libclang-rt-14-dev)
  # A small window manager: the window tests that watch a window come forward.
  PKGS+=(twm)
  # The music renders of tools/render-music.sh and its loudness test.
  PKGS+=(fluidsynth sox)
  PKGS+=(dpkg-dev lintian appstream desktop-file-utils)
  # The CI's own checks: formatting of the committed files, the function
  # size limits (clang-tidy), the game library's symbols (nm, from binutils).
  PKGS+=(git clang-format clang-tidy binutils)
  # Sanitizer reports name their functions (llvm-symbolizer), and the leak
  # suppressions match those names.
  PKGS+=(llvm)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
