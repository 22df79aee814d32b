// velpaint gallery: every effect of the catalogue applied to one picture with the same
// settings, each written as a PNG file, and an HTML page that shows them side by side with
// their names, for people who would rather look than read.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "commands.h"
#include "effect_page.h"
#include "imaging/picture_io.h"
#include "imaging/resample.h"
#include "progress.h"

namespace velpaint {
namespace {

using namespace vel::imaging;

// "Gaussian Blur" -> "gaussian-blur": lower-case letters and digits, other runs as one dash.
std::string file_stem(const char* name) {
    // Leading separators add nothing because the stem is still empty, and the loop below drops
    // trailing dashes, so " Emboss!" gives "emboss". Bytes outside ASCII letters and digits,
    // including UTF-8 ones, count as separators.
    std::string stem;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            stem += c;
        else if (c >= 'A' && c <= 'Z')
            stem += static_cast<char>(c - 'A' + 'a');
        else if (!stem.empty() && stem.back() != '-')
            stem += '-';
    }
    while (!stem.empty() && stem.back() == '-') stem.pop_back();
    return stem;
}

// Covers the four characters that matter in element text and in the double-quoted attributes that
// run_gallery writes.
std::string html_escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// The picture scaled so that its longer side is at most `max_side` (never enlarged).
bool fit(Picture& picture, int max_side) {
    // The new sides keep the aspect ratio by integer division in 64 bits. 1000x500 at 320 gives
    // 320x160, and 2000x3 gives 3*320/2000 = 0, which is raised to 1.
    const int side = std::max(picture.width, picture.height);
    if (side <= max_side) return true;
    Picture small;
    small.width = std::max(1, static_cast<int>(static_cast<long long>(picture.width) * max_side / side));
    small.height = std::max(1, static_cast<int>(static_cast<long long>(picture.height) * max_side / side));
    // Four bytes per pixel match the RGBA that run_gallery reads. If resize_filtered fails, the
    // picture is left as it was.
    small.bpp = 4;
    small.pixels.resize(static_cast<size_t>(small.width) * small.height * 4);
    if (!resize_filtered(picture.view(), small.view(), Filter::Lanczos3)) return false;
    picture = std::move(small);
    return true;
}

int run_gallery(const Invocation& call) {
    const char* in = call.args[0].c_str();
    const std::string dir = call.args[1];
    // 320 applies when --max-side is absent; a given value must lie in 1..kDefaultMaxSide.
    int32_t max_side = 320;
    if (const std::string* text = call.option("--max-side")) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(text->c_str(), &end, 10);
        if (errno || *end || v < 1 || v > kDefaultMaxSide) {
            std::fprintf(stderr, "velpaint gallery: --max-side needs a whole number from 1 to %d\n",
                         kDefaultMaxSide);
            return usage_error();
        }
        max_side = static_cast<int32_t>(v);
    }
    EffectSettings settings;
    if (!effect_settings_from(call, "gallery", settings)) return usage_error();

    Picture original;
    if (!read_picture(in, original, 4)) {
        std::fprintf(stderr, "velpaint: cannot read '%s': %s\n", in, picture_error());
        return 1;
    }
    // Scaling happens once, before the directory is made. Every effect therefore works on the
    // small copy, and a failure here leaves nothing on disk.
    if (!fit(original, max_side)) {
        std::fprintf(stderr, "velpaint: cannot scale '%s' down\n", in);
        return 1;
    }
    // EEXIST is accepted so the command can be run again into the same directory, overwriting its
    // files.
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "velpaint: cannot make the directory '%s'\n", dir.c_str());
        return 1;
    }
    const std::vector<EffectName> names = effect_names();
    // The steps are the original, one per effect and the index, so the total is the catalogue size
    // plus 2.
    Progress progress("gallery", static_cast<int>(names.size()) + 2);
    progress.step("original");
    // Writes one PNG into the directory. On failure it finishes the progress display and prints
    // the reason, so callers only need to return 1.
    auto write = [&](const std::string& file, Picture& picture) {
        const std::string path = dir + "/" + file;
        if (write_picture(path.c_str(), FileType::Png, picture.view())) return true;
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot write '%s': %s\n", path.c_str(), picture_error());
        return false;
    };
    if (!write("original.png", original)) return 1;

    std::string cards;
    int built = 0;
    for (const EffectName& e : names) {
        progress.step(e.name);
        // Each effect starts from a fresh copy of the scaled original, so effects never stack.
        Picture picture = original;
        const std::string file = file_stem(e.name) + ".png";
        const bool applied = apply_effect(picture, e.name, settings);
        // The picture is written even when the effect is not built or the page could not be made;
        // the note under the card tells which.
        if (!write(file, picture)) return 1;
        // e.built counts as 0 or 1, giving the "N of M effects" figure on the page.
        built += e.built;
        // A missing build is reported ahead of a page that could not be made.
        std::string note = !e.built ? "not built yet: the picture is unchanged"
                                    : !applied ? "the page could not be made" : "";
        // The file name is used without escaping since file_stem yields only lower-case letters,
        // digits and dashes. The effect name is escaped for both alt and caption.
        cards += "<figure><a href=\"" + file + "\"><img src=\"" + file + "\" alt=\"" +
                 html_escape(e.name) + "\" loading=\"lazy\"></a><figcaption>" +
                 html_escape(e.name) +
                 (note.empty() ? "" : "<br><small>" + html_escape(note) + "</small>") +
                 "</figcaption></figure>\n";
    }
    progress.step("index");
    const std::string index_path = dir + "/index.html";
    FILE* f = std::fopen(index_path.c_str(), "wb");
    if (!f) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot write '%s'\n", index_path.c_str());
        return 1;
    }
    // With --seed 7 and sliders 1 to 6 this reads "seed 7, sliders 1 2 3 4 5 6"; option values are
    // not included.
    std::string seed_line = "seed " + std::to_string(settings.seed) + ", sliders";
    for (const int32_t s : settings.sliders) {
        seed_line += ' ';
        seed_line += std::to_string(s);
    }
    // Literal percent signs in the CSS are doubled because the page goes through fprintf, and %zu
    // matches the size_t from names.size().
    std::fprintf(f,
                 "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                 "<title>velcore effects</title>\n<style>\n"
                 "body{font-family:sans-serif;margin:1em;background:#f4f4f4}\n"
                 "main{display:grid;grid-template-columns:repeat(auto-fill,minmax(220px,1fr));"
                 "gap:12px}\n"
                 "figure{margin:0;padding:6px;background:#fff;border:1px solid #ddd}\n"
                 "img{width:100%%;height:auto;image-rendering:auto;"
                 "background:repeating-conic-gradient(#ccc 0 25%%,#fff 0 50%%) 0 0/16px 16px}\n"
                 "figcaption{font-size:0.9em;margin-top:4px}\n</style></head><body>\n"
                 "<h1>velcore effects</h1>\n<p>%d of %zu effects of the catalogue, applied to "
                 "one picture (%s). Click a picture for its full size.</p>\n<main>\n"
                 "<figure><a href=\"original.png\"><img src=\"original.png\" alt=\"original\">"
                 "</a><figcaption><b>original</b></figcaption></figure>\n%s</main>\n"
                 "</body></html>\n",
                 built, names.size(), html_escape(seed_line).c_str(), cards.c_str());
    // The close result is checked because buffered writes may only fail when flushed; progress is
    // finished on both outcomes.
    const bool closed = std::fclose(f) == 0;
    progress.finish();
    if (!closed) {
        std::fprintf(stderr, "velpaint: cannot write '%s'\n", index_path.c_str());
        return 1;
    }
    return 0;
}

// --max-side comes first, then every effect setting option, since gallery parses both.
std::vector<OptionInfo> gallery_options() {
    std::vector<OptionInfo> options = {
        {"--max-side", "N", "scale the picture down so its longer side is at most N (default 320)"}};
    for (const OptionInfo& o : effect_setting_options()) options.push_back(o);
    return options;
}

const CommandRegistration gallery_command(
    {"gallery",
     "apply every catalogue effect to a picture and write an HTML page of the results",
     "Reads a picture file, scales it down to --max-side, applies every effect of the\n"
     "engine's catalogue to it with the same settings (sliders 500 unless given) and writes\n"
     "each result to OUTDIR as a PNG file named after the effect, with the original and an\n"
     "index.html page that shows them side by side with their names.",
     {{"IN", "the picture file to read"},
      {"OUTDIR", "the directory to write to (made when missing)"}},
     gallery_options()},
    run_gallery);

}  // namespace
}  // namespace velpaint
