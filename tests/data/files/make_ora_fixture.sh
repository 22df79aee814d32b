#!/usr/bin/env bash
# Writes other-program.ora: an OpenRaster file made without velcore, to check that files of
# other paint programs load. The layer pictures come from ImageMagick, the archive from
# Python's zipfile; nothing here is written by the engine.
#   canvas 6 x 4, three layers (stack.xml lists the top first):
#   - "sketch": a 2 x 2 opaque blue PNG at (0, 0) inside a hidden nested stack;
#   - "ink": a 3 x 2 red PNG with alpha 128 at (2, 1), opacity 0.5, svg:multiply;
#   - "paper": a 6 x 4 opaque PNG of rgb(200, 180, 160), no opacity or operation given.
set -euo pipefail
cd "$(dirname "$0")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
/usr/bin/convert -size 6x4 'xc:rgb(200,180,160)' PNG32:"$tmp/paper.png"
/usr/bin/convert -size 3x2 'xc:rgba(255,0,0,0.50196)' PNG32:"$tmp/ink.png"
/usr/bin/convert -size 2x2 'xc:rgb(0,0,255)' PNG24:"$tmp/sketch.png"
python3 - "$tmp" <<'PY'
import sys, zipfile
tmp = sys.argv[1]
stack = """<?xml version='1.0' encoding='UTF-8'?>
<!-- written by hand -->
<image version="0.0.3" w="6" h="4">
  <stack>
    <stack name="group" visibility="hidden">
      <layer name="sketch" src="data/sketch.png" x="0" y="0"/>
    </stack>
    <layer name="ink &amp; wash" src='data/ink.png' x="2" y="1" opacity="0.5" composite-op="svg:multiply" visibility="visible"/>
    <layer name="paper" src="data/paper.png"/>
  </stack>
</image>
"""
with zipfile.ZipFile("other-program.ora", "w") as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "image/openraster", compress_type=zipfile.ZIP_STORED)
    z.writestr("stack.xml", stack, compress_type=zipfile.ZIP_DEFLATED)
    for name in ("paper", "ink", "sketch"):
        z.write(f"{tmp}/{name}.png", f"data/{name}.png", compress_type=zipfile.ZIP_STORED)
    z.write(f"{tmp}/paper.png", "mergedimage.png", compress_type=zipfile.ZIP_STORED)
PY
