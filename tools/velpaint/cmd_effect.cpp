// velpaint effect: one effect of the engine's catalogue applied to a picture file, through
// a page, the processing buffers and VEL_IPLImageProcess, as a host would call it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "effect_page.h"
#include "imaging/picture_io.h"
#include "output_type.h"
#include "progress.h"

namespace velpaint {
namespace {

using namespace vel::imaging;

// Accepts only a whole decimal string that fits in int32_t, and leaves *out untouched on any
// failure. The empty check is needed because strtoll on "" consumes nothing and leaves *end at the
// terminator, so "" would otherwise pass as 0. strtoll takes leading whitespace and a sign, so "
// -5" gives -5, while "5x" fails on *end and "3000000000" fails the range test.
bool parse_int(const std::string& text, int32_t* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Splits at the first two commas: for "10,20,30" c1 is 2 and c2 is 5, giving "10", "20" and "30".
// A missing comma makes c2 npos and fails. "1,2,3,4" fails because the last part "3,4" is not a
// number, and "1,,3" fails on the empty middle. Channels are parsed left to right, so earlier ones
// may already be written when a later one fails.
bool parse_colour(const std::string& text, int32_t* r, int32_t* g, int32_t* b) {
    const size_t c1 = text.find(','), c2 = c1 == text.npos ? c1 : text.find(',', c1 + 1);
    if (c2 == text.npos) return false;
    return parse_int(text.substr(0, c1), r) && parse_int(text.substr(c1 + 1, c2 - c1 - 1), g) &&
           parse_int(text.substr(c2 + 1), b);
}

// Position i of each table names the option that effect_settings_from reads into sliders[i] or
// options[i] and that effect_setting_options lists.
const char* const kSliderOptions[6] = {"--s1", "--s2", "--s3", "--s4", "--s5", "--s6"};
const char* const kOptionOptions[8] = {"--o1", "--o2", "--o3", "--o4",
                                       "--o5", "--o6", "--o7", "--o8"};

// Quotes every catalogue name because many of them hold spaces, then adds the output type help.
std::string effect_list_help() {
    std::string text = "Effects (exact names; run 'velpaint --list-effects' for one per line): ";
    bool first = true;
    for (const EffectName& e : effect_names()) {
        if (!first) text += ", ";
        first = false;
        text += '"' + std::string(e.name) + '"';
    }
    return text + ".\n" + output_types_help();
}

}  // namespace

// An absent option leaves its field at the EffectSettings default. A present one must parse, or
// the call prints a message naming the command and option and returns false at the first bad
// value. The order is seed, sliders, options, then colour; --path is copied as given without
// checking.
bool effect_settings_from(const Invocation& call, const char* command, EffectSettings& s) {
    auto number = [&](const char* option, int32_t* out) {
        const std::string* text = call.option(option);
        if (!text) return true;
        if (parse_int(*text, out)) return true;
        std::fprintf(stderr, "velpaint %s: %s needs a whole number, not '%s'\n", command, option,
                     text->c_str());
        return false;
    };
    if (!number("--seed", &s.seed)) return false;
    for (int i = 0; i < 6; ++i)
        if (!number(kSliderOptions[i], &s.sliders[i])) return false;
    for (int i = 0; i < 8; ++i)
        if (!number(kOptionOptions[i], &s.options[i])) return false;
    if (const std::string* c = call.option("--color");
        c && !parse_colour(*c, &s.red, &s.green, &s.blue)) {
        std::fprintf(stderr, "velpaint %s: --color needs R,G,B, not '%s'\n", command, c->c_str());
        return false;
    }
    if (const std::string* p = call.option("--path")) s.path = *p;
    return true;
}

// Lists the options in the order effect_settings_from reads them, using the same tables.
std::vector<OptionInfo> effect_setting_options() {
    std::vector<OptionInfo> options = {
        {"--seed", "N", "the seed of the random and generating effects (default 1)"}};
    static const char* const slider_help = "slider value (default 500, the middle of 0..1000)";
    for (const char* s : kSliderOptions) options.push_back({s, "N", slider_help});
    for (const char* o : kOptionOptions) options.push_back({o, "N", "option value (default 0)"});
    options.push_back({"--color", "R,G,B", "the effect's colour (default 0,0,0)"});
    options.push_back({"--path", "FILE", "the script file of the effects that read one"});
    return options;
}

namespace {

int run_effect(const Invocation& call) {
    const std::string& name = call.args[0];
    const char* in = call.args[1].c_str();
    const char* out = call.args[2].c_str();
    bool known = false;
    // The match is exact and case-sensitive, so "gaussian blur" is rejected.
    for (const EffectName& e : effect_names()) known = known || name == e.name;
    if (!known) {
        std::fprintf(stderr,
                     "velpaint effect: unknown effect '%s' (names are exact; see "
                     "'velpaint --list-effects')\n",
                     name.c_str());
        return usage_error();
    }
    EffectSettings settings;
    if (!effect_settings_from(call, "effect", settings)) return usage_error();
    // The output extension is checked before the input is read, so a bad OUT is a usage error and
    // no file is touched.
    const FileType type = output_type(out);
    if (type == FileType::Unknown) {
        std::fprintf(stderr, "velpaint effect: no writer for the extension of '%s' (writes %s)\n",
                     out, writable_type_names().c_str());
        return usage_error();
    }
    // The three steps are reading, the effect's own name and writing. Each failure path finishes
    // the progress display before printing its message.
    Progress progress("effect", 3);
    progress.step("reading");
    Picture picture;
    if (!read_picture(in, picture, 4)) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot read '%s': %s\n", in, picture_error());
        return 1;
    }
    progress.step(name.c_str());
    // Runtime failures return 1; usage_error is kept for bad command lines.
    if (!apply_effect(picture, name.c_str(), settings)) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot apply '%s' to '%s': the page could not be made\n",
                     name.c_str(), in);
        return 1;
    }
    progress.step("writing");
    if (!write_picture(out, type, picture.view())) {
        progress.finish();
        std::fprintf(stderr, "velpaint: cannot write '%s': %s\n", out, picture_error());
        return 1;
    }
    return 0;
}

const CommandRegistration effect_command(
    {"effect",
     "apply an effect of the engine's catalogue to a picture file",
     "Reads a picture file into a page as its one layer, applies the effect NAME of the\n"
     "engine's catalogue with the sliders, options and colour given (as a host calls\n"
     "VEL_IPLImageProcess) and writes the layer in the format that OUT's extension names.",
     {{"NAME", "the effect's exact name, such as \"Gaussian Blur\""},
      {"IN", "the picture file to read"},
      {"OUT", "the file to write; its extension names the format"}},
     effect_setting_options(),
     effect_list_help},
    run_effect);

}  // namespace
}  // namespace velpaint
