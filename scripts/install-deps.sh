#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
# Runs apt-get only as root on a Debian-family system; elsewhere it lists what is missing.
set -eu
packages=(
  build-essential cmake pkg-config python3
  # the libFuzzer harnesses (make fuzz)
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg-dev libtiff-dev libgif-dev
  liblua5.1-0-dev libfreetype-dev libfontconfig-dev
  # the filter-script interpreters (LuaJIT by default, PUC Lua 5.1 as a build option)
  libluajit-5.1-dev
  libevdev-dev
  # WebP pictures and the OpenRaster (zip) container of the files subsystem
  libwebp-dev libzip-dev
  # the text tool's default font (the drawing tests draw with it)
  fonts-dejavu-core
  # independent checkers that the picture file tests run on files written here
  pngcheck libtiff-tools gifsicle imagemagick
  # scanners (SANE, its test backend) and PDF export; ffprobe, pdfinfo/pdftoppm and
  # scanimage check their results in the tests
  libsane-dev libsane1 libhpdf-dev ffmpeg poppler-utils sane-utils
  # the clipboard and screen capture (libX11), and the X server and clients their tests use
  libx11-dev xvfb xclip x11-xserver-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "missing Debian packages (install them as root): ${missing[*]}" >&2
  exit 1
fi
