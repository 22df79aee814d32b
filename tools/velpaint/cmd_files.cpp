// velpaint info and convert: picture files through the imaging layer.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "imaging/metafile.h"
#include "imaging/picture_io.h"
#include "output_type.h"
#include "progress.h"

namespace velpaint {
namespace {

using namespace vel::imaging;

// The extension of a path including its dot, or "" when it has none.
std::string extension_of(const char* path) {
    // Only '/' counts as a separator. "out.d/picture" gives "" because its last dot lies before
    // the last slash, and "a.tar.gz" gives ".gz".
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(path, '.');
    if (!dot || (slash && dot < slash)) return "";
    return dot;
}

// These output types are read with four channels so their alpha is kept; every other output is
// read with three.
bool has_alpha_channel(FileType type) {
    return type == FileType::Png || type == FileType::Tga || type == FileType::Tiff ||
           type == FileType::Gif || type == FileType::Psd;
}

// picture_info is asked only for the size. The type comes from detect_file_type on the content,
// and the resolution from file_dpi.
int run_info(int, char** argv) {
    const char* path = argv[0];
    int w = 0, h = 0;
    if (!picture_info(path, &w, &h, nullptr, nullptr, nullptr)) {
        std::fprintf(stderr, "velpaint: cannot read '%s': %s\n", path, picture_error());
        return 1;
    }
    std::printf("%s %dx%d %d dpi\n", file_type_name(detect_file_type(path)), w, h, file_dpi(path));
    return 0;
}

int run_convert(int, char** argv) {
    const char* in = argv[0];
    const char* out = argv[1];
    // The extension is used only in the error message; output_type decides the format.
    const std::string ext = extension_of(out);
    const FileType type = output_type(out);
    if (type == FileType::Unknown) {
        std::fprintf(stderr, "velpaint: unknown output extension '%s' of '%s'\n", ext.c_str(), out);
        return usage_error();
    }
    Progress progress("convert", 2);
    progress.step("reading");
    Picture pic;
    const FileType in_type = detect_file_type(in);
    bool ok;
    // Metafiles are drawn rather than decoded, so they go through read_metafile instead of
    // read_picture.
    if (in_type == FileType::Emf || in_type == FileType::Wmf) {
        ok = read_metafile(in, 0, 0, 0xFFFFFF, pic);  // drawn on white at its own size
    } else {
        ok = read_picture(in, pic, has_alpha_channel(type) ? 4 : 3);
    }
    if (!ok) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot read '%s': %s\n", in, picture_error());
        return 1;
    }
    progress.step("writing");
    // At the default quality of 97, halving the colour resolution would cost more than the
    // quality buys: keep every component at full resolution (4:4:4).
    WriteOptions opt;
    // The test reads the quality actually set, so a quality below 90 keeps the writer's default
    // subsampling.
    opt.jpeg_no_subsampling = opt.jpeg_quality >= 90;
    if (!write_picture(out, type, pic.view(), opt)) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot write '%s': %s\n", out, picture_error());
        return 1;
    }
    return 0;
}

// info has no extra help, while convert appends the list of writable types.
const CommandRegistration info_command(
    {"info",
     "print a picture file's type, size and resolution",
     "Prints one line: the type judged by the file's content (never by its name), the size\n"
     "in pixels and the resolution snapped to dots per inch, as in \"JPEG 16x8 300 dpi\".",
     {{"FILE", "the picture file"}},
     {}},
    run_info);
const CommandRegistration convert_command(
    {"convert",
     "write a picture file in another format",
     "Reads a picture file (metafiles are drawn on white at their own size) and writes it in\n"
     "the format that OUT's extension names.",
     {{"IN", "the picture file to read"},
      {"OUT", "the file to write; its extension names the format"}},
     {},
     output_types_help},
    run_convert);

}  // namespace
}  // namespace velpaint
