#!/usr/bin/env bash
# Runs velpaint's file commands on the picture fixtures and checks their output and exit
# status. Arguments: the velpaint executable and the fixture directory.
set -u
velpaint=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

check() {  # check NAME EXPECTED-STATUS EXPECTED-STDOUT COMMAND...
    local name=$1 want_status=$2 want_out=$3
    shift 3
    local out status
    out=$("$@" 2>"$work/stderr")
    status=$?
    if [ "$status" != "$want_status" ] || { [ -n "$want_out" ] && [ "$out" != "$want_out" ]; }; then
        echo "FAIL $name: status $status (want $want_status), output '$out' (want '$want_out')"
        cat "$work/stderr"
        failures=$((failures + 1))
    else
        passed=$((passed + 1))
    fi
    if [ "$want_status" != 0 ] && ! [ -s "$work/stderr" ]; then
        echo "FAIL $name: no error message"
        failures=$((failures + 1))
    fi
}

# info: one line, type, size and snapped dots per inch.
check info-jpeg 0 "JPEG 16x8 300 dpi" "$velpaint" info "$data/rgb300.jpg"
check info-jpeg-120 0 "JPEG 16x8 72 dpi" "$velpaint" info "$data/rgb120.jpg"
check info-bmp 0 "BMP 16x8 96 dpi" "$velpaint" info "$data/rgb96.bmp"
check info-tiff 0 "TIFF 16x8 150 dpi" "$velpaint" info "$data/rgba150.tif"
check info-tiff-cm 0 "TIFF 16x8 300 dpi" "$velpaint" info "$data/rgbcm.tif"
check info-psd 0 "PSD 16x8 200 dpi" "$velpaint" info "$data/rgba200.psd"
check info-png 0 "PNG 16x8 72 dpi" "$velpaint" info "$data/rgba8.png"
check info-gif 0 "GIF 8x4 72 dpi" "$velpaint" info "$data/animated.gif"
check info-missing 1 "" "$velpaint" info "$work/none.png"
check info-not-a-picture 1 "" "$velpaint" info "$0"
check info-no-argument 2 "" "$velpaint" info

# convert: every writer, then read back by info.
for ext in bmp png jpg tif tga psd pcx gif; do
    check "convert-$ext" 0 "" "$velpaint" convert "$data/rgba8.png" "$work/out.$ext"
done
check convert-info-png 0 "PNG 16x8 72 dpi" "$velpaint" info "$work/out.png"
check convert-info-tga 0 "TGA 16x8 72 dpi" "$velpaint" info "$work/out.tga"
check convert-upper-case 0 "" "$velpaint" convert "$data/rgb300.jpg" "$work/OUT.JPG"
# JPEG at quality 97 keeps full colour resolution: every component sampled 1x1.
if command -v identify >/dev/null; then
    check convert-jpeg-444 0 "1x1,1x1,1x1" identify -format '%[jpeg:sampling-factor]' "$work/out.jpg"
fi
check convert-emf 0 "" "$velpaint" convert "$data/rgb8.png" "$work/out.emf"
check convert-emf-info 0 "EMF 16x8 72 dpi" "$velpaint" info "$work/out.emf"
check convert-from-emf 0 "" "$velpaint" convert "$work/out.emf" "$work/back.png"
check convert-unknown-extension 2 "" "$velpaint" convert "$data/rgba8.png" "$work/out.heic"
check convert-no-extension 2 "" "$velpaint" convert "$data/rgba8.png" "$work/out"
check convert-unreadable 1 "" "$velpaint" convert "$work/none.png" "$work/x.png"
check convert-unwritable 1 "" "$velpaint" convert "$data/rgba8.png" "/nonexistent-dir/x.png"
check convert-arguments 2 "" "$velpaint" convert "$data/rgba8.png"

# resize: every filter name as the engine spells it, or in another case; the default is
# Lanczos3.
check resize-default 0 "" "$velpaint" resize "$data/rgba8.png" "$work/r.png" 32 4
check resize-info 0 "PNG 32x4 72 dpi" "$velpaint" info "$work/r.png"
for f in Box Triangle Hamming Gaussian Bell B-Spline "Cubic 1" "Cubic 2" Lanczos3 Mitchell Sinc \
         Hermite Hanning Catrom; do
    check "resize-$f" 0 "" "$velpaint" resize "$data/rgb300.jpg" "$work/r.jpg" 7 9 --filter "$f"
done
check resize-jpeg-info 0 "JPEG 7x9 72 dpi" "$velpaint" info "$work/r.jpg"
check resize-filter-first 0 "" "$velpaint" resize --filter Box "$data/rgba.tga" "$work/r.tga" 8 4
check resize-filter-any-case 0 "" "$velpaint" resize "$data/rgba8.png" "$work/r.png" 8 4 --filter lanczos3
check resize-unknown-filter 2 "" "$velpaint" resize "$data/rgba8.png" "$work/r.png" 8 4 --filter lanczos
check resize-missing-filter 2 "" "$velpaint" resize "$data/rgba8.png" "$work/r.png" 8 4 --filter
check resize-bad-size 2 "" "$velpaint" resize "$data/rgba8.png" "$work/r.png" 0 4
check resize-huge-size 2 "" "$velpaint" resize "$data/rgba8.png" "$work/r.png" 8 20000
check resize-not-a-number 2 "" "$velpaint" resize "$data/rgba8.png" "$work/r.png" 8x 4
check resize-unknown-extension 2 "" "$velpaint" resize "$data/rgba8.png" "$work/r.xyz" 8 4
check resize-unreadable 1 "" "$velpaint" resize "$work/none.png" "$work/r.png" 8 4
check resize-arguments 2 "" "$velpaint" resize "$data/rgba8.png" "$work/r.png" 8

# Resizing to the same size keeps every pixel.
"$velpaint" resize "$data/rgba8.png" "$work/same.tga" 16 8 && "$velpaint" convert "$data/rgba8.png" "$work/orig.tga"
if cmp -s "$work/same.tga" "$work/orig.tga"; then passed=$((passed + 1)); else
    echo "FAIL resize to the same size changed the pixels"; failures=$((failures + 1)); fi

# resize --flatten: the page merged over its white background, so every pixel is opaque.
check resize-flatten 0 "" "$velpaint" resize "$data/rgba8.png" "$work/flat.png" 8 4 --flatten
check resize-flatten-info 0 "PNG 8x4 72 dpi" "$velpaint" info "$work/flat.png"
if command -v identify >/dev/null; then
    check resize-flatten-opaque 0 "255" identify -format '%[fx:int(255*minima.a)]' "$work/flat.png"
fi

# PNG to PNG keeps the pixels: the copy converts back to the same bytes.
"$velpaint" convert "$data/rgba8.png" "$work/a.tga" && "$velpaint" convert "$work/a.tga" "$work/b.png" &&
    "$velpaint" convert "$work/b.png" "$work/c.tga"
if cmp -s "$work/a.tga" "$work/c.tga"; then passed=$((passed + 1)); else
    echo "FAIL convert round trip changed the pixels"; failures=$((failures + 1)); fi

echo "$passed passed, $failures failed"
[ "$failures" = 0 ]
