// Running one catalogue effect on a picture the way a host does: the picture becomes the
// one layer of a page, the processing buffers are made and refreshed, VEL_IPLImageProcess
// runs, and the layer is read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace velpaint {

struct EffectSettings {
    int32_t seed = 1;
    int32_t sliders[6] = {500, 500, 500, 500, 500, 500};
    int32_t options[8] = {};
    int32_t red = 0, green = 0, blue = 0;
    std::string path;
};

// Applies effect `name` to `picture` (4 bytes per pixel, RGBA) in place. False when the page
// or its buffers cannot be made (the picture is then unchanged).
bool apply_effect(vel::imaging::Picture& picture, const char* name, const EffectSettings& s);

// The names of the catalogue, in the engine's order, with whether each is built.
struct EffectName {
    const char* name;
    bool built;
};
std::vector<EffectName> effect_names();

struct Invocation;
struct OptionInfo;
// The settings given by --seed, --s1..--s6, --o1..--o8, --color and --path; false (after a
// message naming `command`) for a value that is not a whole number.
bool effect_settings_from(const Invocation& call, const char* command, EffectSettings& s);
// Those options, for a command's description.
std::vector<OptionInfo> effect_setting_options();

}  // namespace velpaint
