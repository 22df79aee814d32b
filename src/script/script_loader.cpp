/*
 * Loads a script file as a text chunk, skipping a first line that starts with '#' and refusing
 * precompiled bytecode, then passes the rest to lua_load through a buffered reader. On success the
 * compiled chunk is left on the stack. On failure an error message is left there instead, with
 * status LUA_ERRFILE, LUA_ERRSYNTAX or lua_load's own.
 */
#include "script/script_loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "script/lua_headers.h"

namespace vel::script {
namespace {
// The buffer is reused on every read, so each returned chunk is valid only until the next call.
struct Reader {
    FILE* file = nullptr;
    bool newline_pending = false;  // the skipped '#' line's end, handed back first
    char buffer[8192];
};

const char* read_chunk(lua_State*, void* ud, size_t* size) {
    auto* r = static_cast<Reader*>(ud);
    if (r->newline_pending) {
        r->newline_pending = false;
        r->buffer[0] = '\n';
        *size = 1;
        return r->buffer;
    }
    *size = std::fread(r->buffer, 1, sizeof r->buffer, r->file);
    return *size ? r->buffer : nullptr;
}
}  // namespace

int load_script_file(lua_State* state, const char* path) {
    if (!path) {
        lua_pushstring(state, "cannot open (no file name)");
        return LUA_ERRFILE;
    }
    Reader reader;
    reader.file = std::fopen(path, "rb");
    if (!reader.file) {
        lua_pushfstring(state, "cannot open %s: %s", path, std::strerror(errno));
        return LUA_ERRFILE;
    }
    int c = std::fgetc(reader.file);
    if (c == '#') {
        // A first line such as "#!/usr/bin/lua": skipped, its line end kept for the numbering.
        while (c != EOF && c != '\n') c = std::fgetc(reader.file);
        // A '#' line that ends at end of file has no line end to hand back.
        reader.newline_pending = c == '\n';
        c = std::fgetc(reader.file);
    }
    // Bytecode starts with LUA_SIGNATURE, so its first byte is enough to reject it.
    if (c == LUA_SIGNATURE[0]) {
        std::fclose(reader.file);
        lua_pushfstring(state, "%s: precompiled chunks are not accepted", path);
        return LUA_ERRSYNTAX;
    }
    if (c != EOF) std::ungetc(c, reader.file);
    if (std::ferror(reader.file)) {
        std::fclose(reader.file);
        lua_pushfstring(state, "cannot read %s", path);
        return LUA_ERRFILE;
    }
    // The "@" prefix makes messages name the file; the string stays on the stack while lua_load
    // uses it and is then removed from beneath the result.
    lua_pushfstring(state, "@%s", path);
    const int status = lua_load(state, read_chunk, &reader, lua_tostring(state, -1));
    lua_remove(state, -2);
    std::fclose(reader.file);
    return status;
}

}  // namespace vel::script
