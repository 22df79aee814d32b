// velpaint resize: a picture file scaled with one of the engine's named filters.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "imaging/metafile.h"
#include "imaging/picture_io.h"
#include "imaging/resample.h"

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

void list_filters() {
    std::fprintf(stderr, "filters:");
    for (int i = 0; i < kFilterCount; ++i)
        std::fprintf(stderr, "%s \"%s\"", i ? "," : "", filter_name(static_cast<Filter>(i)));
    std::fprintf(stderr, "\n");
}

int run_resize(int argc, char** argv) {
    const char* filter_text = "Lanczos3";
    const char* positional[4] = {};
    int count = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--filter") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velpaint: --filter needs a name\n");
                list_filters();
                return 2;
            }
            filter_text = argv[++i];
        } else if (count < 4) {
            positional[count++] = argv[i];
        } else {
            count = 5;
        }
    }
    if (count != 4) {
        std::fprintf(stderr, "usage: velpaint resize IN OUT WIDTH HEIGHT [--filter NAME]\n");
        return 2;
    }
    const char* in = positional[0];
    const char* out = positional[1];
    Filter filter;
    if (!filter_from_name(filter_text, &filter)) {
        std::fprintf(stderr, "velpaint: unknown filter '%s'\n", filter_text);
        list_filters();
        return 2;
    }
    int width = 0, height = 0;
    if (!parse_side(positional[2], &width) || !parse_side(positional[3], &height)) {
        std::fprintf(stderr, "velpaint: width and height must be whole numbers from 1 to %d\n",
                     kDefaultMaxSide);
        return 2;
    }
    const char* dot = std::strrchr(out, '.');
    const char* slash = std::strrchr(out, '/');
    const FileType type =
        (dot && (!slash || dot > slash)) ? file_type_from_extension(dot) : FileType::Unknown;
    if (type == FileType::Unknown) {
        std::fprintf(stderr, "velpaint: unknown output extension of '%s'\n", out);
        return 2;
    }
    Picture src;
    const FileType in_type = detect_file_type(in);
    const bool read = (in_type == FileType::Emf || in_type == FileType::Wmf)
                          ? read_metafile(in, 0, 0, 0xFFFFFF, src)
                          : read_picture(in, src, 4);
    if (!read) {
        std::fprintf(stderr, "velpaint: cannot read '%s': %s\n", in, picture_error());
        return 1;
    }
    Picture dst;
    dst.width = width;
    dst.height = height;
    dst.bpp = src.bpp;
    dst.pixels.resize(static_cast<size_t>(width) * height * src.bpp);
    if (!resize_filtered(src.view(), dst.view(), filter)) {
        std::fprintf(stderr, "velpaint: cannot resize '%s'\n", in);
        return 1;
    }
    if (!write_picture(out, type, dst.view())) {
        std::fprintf(stderr, "velpaint: cannot write '%s': %s\n", out, picture_error());
        return 1;
    }
    return 0;
}

const CommandRegistration resize_command("resize", run_resize,
                                         "resize IN OUT WIDTH HEIGHT [--filter NAME]");

}  // namespace
}  // namespace velpaint
