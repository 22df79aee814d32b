-- Inverts the colour of every pixel; alpha stays. Channels are written as trunc(v x 255),
-- so half a step is added to land exactly on 255 minus each byte.
local half = 0.5 / 255
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local r, g, b = get_rgb(x, y)
    set_rgb(x, y, 1 - r + half, 1 - g + half, 1 - b + half)
  end
end
