#!/usr/bin/env bash
# The demo paints the same bytes for the same seed and different bytes for another seed,
# and what it writes is a PNG of the page's size, and the
# geometry picture (--geometry) is repeatable and 500 x 320.
# Argument: the velpaint executable.
set -eu
velpaint=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$velpaint" demo "$work/a.png" --seed 7 --geometry "$work/a-geometry.png" >/dev/null
"$velpaint" demo "$work/b.png" --seed 7 --geometry "$work/b-geometry.png" >/dev/null
"$velpaint" demo "$work/c.png" --seed 8 >/dev/null
cmp -s "$work/a.png" "$work/b.png" || { echo "FAIL: same seed, different pictures"; exit 1; }
if cmp -s "$work/a.png" "$work/c.png"; then echo "FAIL: another seed, same picture"; exit 1; fi
info=$("$velpaint" info "$work/a.png")
case "$info" in
    "PNG 640x400 "*) ;;
    *) echo "FAIL: velpaint info says '$info'"; exit 1 ;;
esac
# The geometry picture next to it: the page resized, framed, cropped, turned and flipped.
cmp -s "$work/a-geometry.png" "$work/b-geometry.png" || { echo "FAIL: same seed, different geometry pictures"; exit 1; }
info=$("$velpaint" info "$work/a-geometry.png")
case "$info" in
    "PNG 500x320 "*) ;;
    *) echo "FAIL: velpaint info says '$info' of the geometry picture"; exit 1 ;;
esac
echo "demo is repeatable"
