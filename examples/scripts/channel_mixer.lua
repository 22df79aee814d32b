-- Mixes the channels: each output channel is a weighted sum of the inputs. Sliders 1..3 are
-- the red output's share of red, green and blue (1000 = 1.0); green and blue outputs swap
-- their inputs when flag 1 is set.
local rr, rg, rb = sliderVal1, sliderVal2, sliderVal3
-- Half a step keeps bytes that pass through unchanged (channels are written truncated).
local half = 0.5 / 255
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local r, g, b = get_rgb(x, y)
    local nr = rr * r + rg * g + rb * b + half
    g, b = g + half, b + half
    if flagVal1 then
      set_rgb(x, y, nr, b, g)
    else
      set_rgb(x, y, nr, g, b)
    end
  end
end
