// The interpreter's C interface (Lua 5.1 or LuaJIT 2.1, which share it), with C linkage.
#pragma once

#include <lua.hpp>
