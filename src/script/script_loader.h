// Loads a script file as a text chunk. Like the interpreter's own file loader (a first
// line starting with '#' is skipped), but precompiled chunks are refused: their loader
// trusts its input, and a damaged one could take the process down.
#pragma once

struct lua_State;

namespace vel::script {

// Pushes the loaded chunk and returns 0, or pushes an error text and returns non-zero.
// A null path counts as a file that cannot be opened.
int load_script_file(lua_State* state, const char* path);

}  // namespace vel::script
