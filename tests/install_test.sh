#!/usr/bin/env bash
# Installs the build tree to a temporary prefix, moves the installed tree elsewhere (the
# pkg-config file and the CMake package must follow it), then builds and runs the C
# examples against it: once with pkg-config, once with find_package(velcore).
set -eu
build=$1 examples=$2 consumer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/prefix"
prefix=$work/prefix
test -x "$prefix/bin/velpaint" || { echo "velpaint not installed"; exit 1; }
[ -n "$(find "$prefix" -path '*/man1/velpaint.1')" ] || { echo "velpaint.1 not installed"; exit 1; }
pcdir=$(dirname "$(find "$prefix" -name velcore.pc | head -n 1)")
libdir=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir velcore)
case "$libdir" in "$prefix"/*) ;; *) echo "pkg-config libdir $libdir is outside $prefix"; exit 1;; esac
soname=$(objdump -p "$libdir/libvelcore.so" | awk '$1 == "SONAME" {print $2}')
major=$(awk '/#define VELCORE_VERSION_MAJOR/ {print $3}' "$prefix/include/velcore.h")
[ "$soname" = "libvelcore.so.$major" ] || { echo "SONAME $soname, major $major"; exit 1; }

for example in "$examples"/*.c; do
  name=$(basename "$example" .c)
  # shellcheck disable=SC2046
  cc -std=c11 -Wall -Werror -o "$work/$name" "$example" \
     $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs velcore)
  (cd "$work" && LD_LIBRARY_PATH=$libdir "./$name" >/dev/null) ||
    { echo "$name built with pkg-config failed"; exit 1; }
done

cmake -S "$consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
      -DEXAMPLES_DIR="$examples" >/dev/null
cmake --build "$work/consumer" >/dev/null
(cd "$work" && "$work/consumer/paint_host" "$work/out.ppm" >/dev/null) ||
  { echo "paint_host built with find_package failed"; exit 1; }
head -c 2 "$work/out.ppm" | grep -q P6
echo "installed tree: pkg-config and find_package builds pass"
