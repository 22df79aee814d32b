-- Posterizes to styleVal1 + 1 levels per channel and merges the result onto the layer
-- with the blend mode MERGE_OVERLAY at slider 1's opacity.
local levels = math.max(2, styleVal1 + 1)
local function q(c) return math.floor(c * (levels - 1) + 0.5) / (levels - 1) end
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local r, g, b = get_rgb(x, y)
    set_rgb(x, y, q(r), q(g), q(b))
  end
end
merge(MERGE_OVERLAY, sliderVal1)
-- merge refilled the source from the layer: hand that back as the result, so that the
-- final write-back keeps the merged layer (half a step makes each byte come back exactly).
local half = 0.5 / 255
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local r, g, b, a = get_rgba(x, y)
    set_rgba(x, y, r + half, g + half, b + half, a + half)
  end
end
