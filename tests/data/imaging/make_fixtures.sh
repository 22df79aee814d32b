#!/usr/bin/env bash
# Remakes the picture fixtures with ImageMagick (and giflib/libtiff tools where noted).
# The pattern: 16 x 8 pixels, R = 17x, G = 36y, B = 255 - 16x, A = 255 - 30y; the palette
# pattern: 8 x 4 pixels of four colours (index (x / 2 + y) % 4 of red, green, blue, white);
# the two-level pattern: 9 x 5 pixels, white where (x + 2y) % 3 == 0, black elsewhere; the
# grey pattern: 16 x 8 pixels, grey 17x with alpha 255 - 30y.
set -eu
cd "$(dirname "$0")"
python3 - <<'PY'
w, h = 16, 8
with open("/tmp/pattern.pam", "wb") as f:
    f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (w, h))
    for y in range(h):
        for x in range(w):
            f.write(bytes([17 * x, 36 * y, 255 - 16 * x, 255 - 30 * y]))
with open("/tmp/greyalpha.pam", "wb") as f:
    f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n" % (w, h))
    for y in range(h):
        for x in range(w):
            f.write(bytes([17 * x, 255 - 30 * y]))
cols = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
with open("/tmp/palette.ppm", "wb") as f:
    f.write(b"P6\n8 4\n255\n")
    for y in range(4):
        for x in range(8):
            f.write(bytes(cols[(x // 2 + y) % 4]))
with open("/tmp/bilevel.pbm", "wb") as f:
    f.write(b"P1\n9 5\n")
    for y in range(5):
        f.write(b" ".join(b"0" if (x + 2 * y) % 3 == 0 else b"1" for x in range(9)) + b"\n")
PY
IM=/usr/bin/convert
$IM /tmp/pattern.pam -depth 8 PNG32:rgba8.png
$IM /tmp/pattern.pam -alpha off -depth 8 PNG24:rgb8.png
$IM /tmp/pattern.pam -depth 16 PNG64:rgba16.png
$IM /tmp/pattern.pam -alpha off -interlace PNG -depth 8 PNG24:interlaced.png
$IM /tmp/palette.ppm PNG8:palette.png
$IM /tmp/pattern.pam -alpha off -colorspace Gray -depth 8 -define png:color-type=0 grey.png
$IM /tmp/pattern.pam -alpha off -density 300 -units PixelsPerInch -quality 95 rgb300.jpg
$IM /tmp/pattern.pam -alpha off -density 72 -units PixelsPerInch -quality 95 rgb72.jpg
$IM /tmp/pattern.pam -alpha off -density 120 -units PixelsPerInch -quality 95 rgb120.jpg
$IM /tmp/pattern.pam -alpha off -colorspace CMYK -quality 95 cmyk.jpg
$IM /tmp/pattern.pam -alpha off -interlace JPEG -quality 95 progressive.jpg
$IM /tmp/pattern.pam -depth 8 -density 150 -units PixelsPerInch -compress LZW rgba150.tif
$IM /tmp/pattern.pam -alpha off -depth 8 -density 118.11 -units PixelsPerCentimeter -compress None rgbcm.tif
$IM /tmp/pattern.pam -alpha off -depth 16 -compress Zip rgb16.tif
$IM /tmp/pattern.pam -alpha off -define tiff:tile-geometry=16x16 -compress None tiled.tif
$IM /tmp/pattern.pam -alpha off -density 96 -units PixelsPerInch BMP3:rgb96.bmp
$IM /tmp/pattern.pam -depth 8 BMP:rgba32.bmp
$IM /tmp/palette.ppm -type Palette BMP3:palette8.bmp
$IM /tmp/palette.ppm -type Palette -compress RLE BMP3:rle8.bmp
$IM /tmp/palette.ppm palette.gif
gifsicle --interlace palette.gif > interlaced.gif  # made by gifsicle: ImageMagick 6 misorders interlaced rows of tiny pictures
$IM -delay 50 /tmp/palette.ppm \( /tmp/palette.ppm -negate \) -loop 0 animated.gif
# One picture from several GIF image blocks (gifsicle): the palette pattern without a delay,
# a 4 x 4 block at (4, 0) whose top half is (10, 20, 30) and bottom half transparent, shown
# for 0.2 s, then a grey block that belongs to the next frame; the second file disposes of
# the first block to the background.
python3 - <<'PY2'
with open("/tmp/b.ppm", "wb") as f:
    f.write(b"P6\n4 4\n255\n" + bytes([10, 20, 30]) * 8 + bytes(24))
with open("/tmp/c.ppm", "wb") as f:
    f.write(b"P6\n8 4\n255\n" + bytes([128, 128, 128]) * 32)
PY2
$IM /tmp/palette.ppm /tmp/a.gif && $IM /tmp/b.ppm /tmp/b.gif && $IM /tmp/c.ppm /tmp/c.gif
gifsicle --logical-screen 8x4 --no-loopcount -d0 /tmp/a.gif -d20 --position 4,0 \
    --transparent '#000000' /tmp/b.gif -d20 --position 0,0 /tmp/c.gif > blocks.gif
gifsicle --logical-screen 8x4 --no-loopcount -d0 --disposal background /tmp/a.gif -d20 \
    --position 4,0 --transparent '#000000' /tmp/b.gif -d20 --position 0,0 /tmp/c.gif > blocks-dispose.gif
rm -f /tmp/a.gif /tmp/b.gif /tmp/c.gif /tmp/b.ppm /tmp/c.ppm
$IM /tmp/pattern.pam -depth 8 -density 200 -units PixelsPerInch rgba200.psd
$IM /tmp/pattern.pam -alpha off -depth 16 -compress RLE rgb16.psd
# ImageMagick 6 stores rows top first even when it labels a TGA bottom-left: ask for top-left.
$IM /tmp/pattern.pam -depth 8 -orient TopLeft rgba.tga
$IM /tmp/pattern.pam -alpha off -orient TopLeft -compress RLE rle24.tga
$IM /tmp/pattern.pam -alpha off rgb24.pcx
$IM /tmp/palette.ppm -type Palette palette8.pcx
# More layouts of the readers: bit fields, core headers, one bit, colour maps, grey,
# indexed and CMYK composites.
$IM /tmp/pattern.pam -alpha off -define bmp:subtype=RGB565 BMP:rgb565.bmp
$IM /tmp/palette.ppm BMP2:core24.bmp
$IM /tmp/bilevel.pbm -type Bilevel BMP3:bilevel.bmp
$IM /tmp/bilevel.pbm bilevel.psd
$IM /tmp/palette.ppm -type Palette -orient TopLeft colormap.tga
$IM /tmp/pattern.pam -alpha off -colorspace Gray grey.psd
$IM /tmp/pattern.pam -alpha off -colorspace CMYK cmyk.psd
$IM /tmp/palette.ppm -type Palette indexed.psd
$IM /tmp/pattern.pam -alpha off -colorspace CMYK -compress LZW cmyk.tif
$IM /tmp/pattern.pam -alpha off -colorspace Gray grey.jpg
# A four-colour PCX as netpbm writes it: 1 bit per pixel in two planes, header palette.
ppmtopcx /tmp/palette.ppm > planes2.pcx
# TIFF sample layouts: associated alpha, grey with alpha, 12 bits (one plane and separate
# planes), 32-bit floating point.
$IM /tmp/pattern.pam -depth 8 -define tiff:alpha=associated -compress None assoc8.tif
$IM /tmp/pattern.pam -depth 16 -define tiff:alpha=associated -compress LZW assoc16.tif
$IM /tmp/greyalpha.pam -depth 8 -compress None greya8.tif
$IM /tmp/greyalpha.pam -depth 16 -compress Zip greya16.tif
$IM /tmp/pattern.pam -alpha off -depth 12 -compress None rgb12.tif
$IM /tmp/pattern.pam -depth 12 -interlace Plane -compress None rgba12planar.tif
$IM /tmp/pattern.pam -define quantum:format=floating-point -depth 32 -compress Zip float32.tif
# CIE L*a*b* (D50) by Little CMS (liblcms2-utils), and its own conversion of that file back
# to sRGB, the reference for our Lab reader.
$IM /tmp/pattern.pam -alpha off -depth 8 -compress None /tmp/rgb8.tif
tificc -n -i'*sRGB' -o'*Lab' -t1 -c0 /tmp/rgb8.tif lab8.tif
tificc -n -i'*Lab' -o'*sRGB' -t1 -c0 lab8.tif lab8-srgb.tif
rm -f /tmp/pattern.pam /tmp/palette.ppm /tmp/bilevel.pbm /tmp/greyalpha.pam /tmp/rgb8.tif
