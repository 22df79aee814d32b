for x = 1 do
