-- Records a paint script instead of changing pixels: one stroke per row band, coloured
-- with the band's average colour, with pressure rising along the stroke.
paint_open(1234)
paint_brush_size(math.max(2, math.floor(height / 8)))
paint_brush_opacity(80)
local bands = 4
for band = 0, bands - 1 do
  local y = math.floor((band + 0.5) * height / bands)
  local r, g, b, n = 0, 0, 0, 0
  for x = 0, width - 1, 4 do
    local pr, pg, pb = get_rgb(x, y)
    r, g, b, n = r + pr, g + pg, b + pb, n + 1
  end
  paint_brush_color(r / n, g / n, b / n)
  paint_stroke_start(0, y)
  for x = 0, width - 1, math.max(1, math.floor(width / 16)) do
    paint_stroke_pos(x, y, x / width)
  end
  paint_stroke_stop()
end
paint_close()
