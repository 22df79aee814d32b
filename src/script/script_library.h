// The global functions a filter script is given, registered in their fixed order.
#pragma once

struct lua_State;

namespace vel::script {

void register_library(lua_State* state);

}  // namespace vel::script
