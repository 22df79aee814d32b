// The picture type a command writes, chosen by the output file's extension.
#pragma once

#include <string>

#include "imaging/picture_io.h"

namespace velpaint {

// The type written for `path`, from its extension (without regard to case); Unknown when
// the extension is missing or names no type velpaint writes as such. WMF is among the
// latter: the imaging layer writes an enhanced metafile for it.
vel::imaging::FileType output_type(const char* path);

// "BMP, GIF, JPEG, ..." : the types output_type() gives, for help texts and messages.
std::string writable_type_names();

// The paragraph of a command's help that names those types.
std::string output_types_help();

}  // namespace velpaint
