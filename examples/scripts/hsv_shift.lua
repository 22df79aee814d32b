-- Turns every hue by slider 1 x 360 degrees and scales the saturation by slider 2.
local turn = sliderVal1 * 360
local sat = sliderVal2
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local h, s, v = get_hsv(x, y)
    if h >= 0 then
      set_hsv(x, y, (h + turn) % 360, s * sat, v)
    end
  end
  if is_escape() == 1 then error("cancelled") end
end
