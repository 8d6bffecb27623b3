#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build git
  googletest libgtest-dev libbenchmark-dev
  clang llvm libclang-rt-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  wine64 xvfb xdotool imagemagick x11-utils
  lhasa jlha-utils gzip hyperfine bc python3
  osslsigncode openssl
  lzma-dev nsis xz-utils 7zip
  libzstd-dev dpkg-dev
  libpng-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The Windows programs' zstd: built by mingw from Debian's source package of zstd (the same
# suite as the machine's packages), fetched into build/zstd-source. A machine whose apt sources
# have no deb-src line for the suite gets one.
ZSTD_SOURCE_DIR="$(cd "$(dirname "$0")/.." && pwd)/build/zstd-source"
if ! compgen -G "$ZSTD_SOURCE_DIR/*/lib/zstd.h" >/dev/null; then
  SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  if ! apt-get source --print-uris zstd >/dev/null 2>&1; then
    . /etc/os-release
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$VERSION_CODENAME" | $SUDO tee /etc/apt/sources.list.d/wendrix-deb-src.sources >/dev/null
    $SUDO apt-get update
  fi
  mkdir -p "$ZSTD_SOURCE_DIR"
  (cd "$ZSTD_SOURCE_DIR" && apt-get source zstd)
fi
