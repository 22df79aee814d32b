/*
 * Maps an output path's extension to the picture type velpaint writes, and lists those types for
 * help text. output_type and writable_type_names share one rule in writes_as_named, so the help
 * text names only the types that output_type can return.
 */
#include "output_type.h"

#include <cstring>

namespace velpaint {

using vel::imaging::FileType;

namespace {

bool writes_as_named(FileType type) {
    return type != FileType::Unknown && type != FileType::Wmf;
}

}  // namespace

FileType output_type(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(path, '.');
    // A dot before the last slash belongs to a directory name, so "out.d/pic" has no extension and
    // gives Unknown.
    if (!dot || (slash && dot < slash)) return FileType::Unknown;
    const FileType type = vel::imaging::file_type_from_extension(dot);
    return writes_as_named(type) ? type : FileType::Unknown;
}

std::string writable_type_names() {
    std::string names;
    // Walks each enumerator code from 1 through Psd's and skips those writes_as_named rejects.
    for (int code = 1; code <= static_cast<int>(FileType::Psd); ++code) {
        const auto type = static_cast<FileType>(code);
        if (!writes_as_named(type)) continue;
        if (!names.empty()) names += ", ";
        names += vel::imaging::file_type_name(type);
    }
    return names;
}

std::string output_types_help() {
    return "Formats written, named by the output extension in any case: " + writable_type_names() +
           ".\n";
}

}  // namespace velpaint
