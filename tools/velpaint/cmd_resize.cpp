// velpaint resize: a picture file scaled with one of the engine's named filters, the way a
// host resizes a page: the picture becomes a layer above the white background, the
// engine's page resize (VEL_IPLResize) rebuilds both layers at the new size, VEL_NewSize
// takes the size over, and the picture layer (or with --flatten the merged page) is saved.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "imaging/metafile.h"
#include "imaging/picture_io.h"
#include "imaging/resample.h"
#include "output_type.h"
#include "progress.h"
#include "velcore.h"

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

constexpr int kBackground = 1, kPicture = 2;

// Resizes `src` (3 or 4 bytes per pixel) to width x height through a two-layer page and fills
// `dst` with the picture layer, or with the merged page when `flatten` is set. The page
// keeps 8 bits per channel exactly (each byte v is stored as v x 256), so only the
// resampling changes the pixels. False when the page or its layers cannot be made.
bool resize_through_page(const Picture& src, Filter filter, int width, int height, bool flatten,
                         Picture& dst) {
    VEL_CreateImage(nullptr, src.width, src.height, 16, 0);
    bool ok = VEL_CreateLayer(kBackground, src.width, src.height) &&
              VEL_CreateLayer(kPicture, src.width, src.height);
    if (ok) {
        VEL_SetLayerOptions(kBackground, 1, 0, 100, "Normal");
        VEL_SetLayerOptions(kPicture, 1, 0, 100, "Normal");
        // RGB24 pictures (drawn metafiles) are opaque.
        const size_t count = static_cast<size_t>(src.width) * src.height;
        std::vector<uint16_t> wide(count * 4);
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c)
                wide[i * 4 + c] = static_cast<uint16_t>(
                    (c < src.bpp ? src.pixels[i * src.bpp + c] : 255) << 8);
        ok = VEL_SetRGBA64Layer(wide.data(), src.width * 8, kPicture) != 0;
    }
    if (ok) {
        VEL_IPLResize(width, height, filter_name(filter));
        // The layers have the new size; the page takes it over.
        VEL_NewSize(nullptr, width, height, 16, 0);
        dst.width = width;
        dst.height = height;
        dst.bpp = 4;
        dst.pixels.resize(static_cast<size_t>(width) * height * 4);
        if (flatten) {
            std::vector<uint16_t> flat(dst.pixels.size());
            VEL_Merge(flat.data());
            for (size_t i = 0; i < flat.size(); ++i)
                dst.pixels[i] = static_cast<uint8_t>(flat[i] >> 8);
        } else {
            ok = VEL_GetRGBA32Layer(dst.pixels.data(), width * 4, kPicture) != 0;
        }
    }
    VEL_DeleteImage();
    return ok;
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
    if ((src.bpp != 3 && src.bpp != 4) ||
        !resize_through_page(src, filter, width, height, call.option("--flatten") != nullptr,
                             dst)) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot resize '%s': %s\n", in, VEL_GetLastErrorDetail());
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
     "Reads a picture file into a page as a layer above a white background, resizes the\n"
     "page to WIDTH x HEIGHT pixels with one of the engine's resampling filters (the page\n"
     "resize a host uses) and writes the picture layer in the format that OUT's extension\n"
     "names.",
     {{"IN", "the picture file to read"},
      {"OUT", "the file to write; its extension names the format"},
      {"WIDTH",
       "the new width in pixels, a whole number from 1 to " + std::to_string(kDefaultMaxSide)},
      {"HEIGHT",
       "the new height in pixels, a whole number from 1 to " + std::to_string(kDefaultMaxSide)}},
     {{"--filter", "NAME", "the resampling filter (default Lanczos3), in any case"},
      {"--flatten", nullptr, "write the page merged over its white background"}},
     resize_help},
    run_resize);

}  // namespace
}  // namespace velpaint
