set_rgb(1e300, -0.5, {}, "x", nil)
get_rgba("a", 1/0)
error({})
