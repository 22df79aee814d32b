// velpaint resize: a picture file scaled with one of the engine's named filters.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "imaging/metafile.h"
#include "imaging/picture_io.h"
#include "imaging/resample.h"
#include "output_type.h"
#include "progress.h"

namespace velpaint {
namespace {

using namespace vel::imaging;

bool parse_side(const char* text, int* out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno || *end || v <= 0 || v > kDefaultMaxSide) return false;
    *out = static_cast<int>(v);
    return true;
}

// The filter whose engine name equals `text` apart from ASCII case. The engine's own
// lookup (filter_from_name) stays exact; only the command line is lenient.
bool filter_ignoring_case(const char* text, Filter* out) {
    for (int i = 0; i < kFilterCount; ++i) {
        const char* name = filter_name(static_cast<Filter>(i));
        size_t k = 0;
        while (name[k] && text[k] &&
               std::tolower(static_cast<unsigned char>(name[k])) ==
                   std::tolower(static_cast<unsigned char>(text[k])))
            ++k;
        if (!name[k] && !text[k]) {
            *out = static_cast<Filter>(i);
            return true;
        }
    }
    return false;
}

// The filter names in the engine's table order, quoted where they hold a space.
std::string filter_list() {
    std::string list;
    for (int i = 0; i < kFilterCount; ++i) {
        const std::string name = filter_name(static_cast<Filter>(i));
        if (i) list += ", ";
        list += name.find(' ') == name.npos ? name : '"' + name + '"';
    }
    return list;
}

std::string resize_help() {
    return "Filters (--filter NAME, in any case): " + filter_list() + ".\n" + output_types_help();
}

int run_resize(const Invocation& call) {
    const std::string* filter_text = call.option("--filter");
    Filter filter = Filter::Lanczos3;
    if (filter_text && !filter_ignoring_case(filter_text->c_str(), &filter)) {
        std::fprintf(stderr, "velpaint resize: unknown filter '%s'; filters: %s\n",
                     filter_text->c_str(), filter_list().c_str());
        return usage_error();
    }
    const char* in = call.args[0].c_str();
    const char* out = call.args[1].c_str();
    int width = 0, height = 0;
    if (!parse_side(call.args[2].c_str(), &width) || !parse_side(call.args[3].c_str(), &height)) {
        std::fprintf(stderr,
                     "velpaint resize: width and height must be whole numbers from 1 to %d\n",
                     kDefaultMaxSide);
        return usage_error();
    }
    const FileType type = output_type(out);
    if (type == FileType::Unknown) {
        std::fprintf(stderr, "velpaint resize: no writer for the extension of '%s' (writes %s)\n",
                     out, writable_type_names().c_str());
        return usage_error();
    }
    Progress progress("resize", 3);
    progress.step("reading");
    Picture src;
    const FileType in_type = detect_file_type(in);
    const bool read = (in_type == FileType::Emf || in_type == FileType::Wmf)
                          ? read_metafile(in, 0, 0, 0xFFFFFF, src)
                          : read_picture(in, src, 4);
    if (!read) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot read '%s': %s\n", in, picture_error());
        return 1;
    }
    progress.step("resizing");
    Picture dst;
    dst.width = width;
    dst.height = height;
    dst.bpp = src.bpp;
    dst.pixels.resize(static_cast<size_t>(width) * height * src.bpp);
    if (!resize_filtered(src.view(), dst.view(), filter)) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot resize '%s'\n", in);
        return 1;
    }
    progress.step("writing");
    if (!write_picture(out, type, dst.view())) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot write '%s': %s\n", out, picture_error());
        return 1;
    }
    return 0;
}

const CommandRegistration resize_command(
    {"resize",
     "scale a picture file with a named filter",
     "Reads a picture file, scales it to WIDTH x HEIGHT pixels with one of the engine's\n"
     "resampling filters and writes it in the format that OUT's extension names.",
     {{"IN", "the picture file to read"},
      {"OUT", "the file to write; its extension names the format"},
      {"WIDTH",
       "the new width in pixels, a whole number from 1 to " + std::to_string(kDefaultMaxSide)},
      {"HEIGHT",
       "the new height in pixels, a whole number from 1 to " + std::to_string(kDefaultMaxSide)}},
     {{"--filter", "NAME", "the resampling filter (default Lanczos3), in any case"}},
     resize_help},
    run_resize);

}  // namespace
}  // namespace velpaint
