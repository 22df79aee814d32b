/*
 * Runs one catalogue effect on an RGBA picture the way a host would. It builds a one-layer engine
 * page the size of the picture and widens each byte into the layer's 16-bit channels. It then runs
 * VEL_IPLImageProcess through freshly allocated source and destination buffers and reads the layer
 * back as bytes. The page is deleted again whether or not the effect ran. effect_names only
 * reports the catalogue's rows.
 */
#include "effect_page.h"

#include <vector>

#include "effects/catalogue.h"
#include "velcore.h"

namespace velpaint {

bool apply_effect(vel::imaging::Picture& picture, const char* name, const EffectSettings& s) {
    // Only 4-byte pixels are accepted, and nothing is created before this check, so the early
    // return needs no cleanup.
    if (picture.bpp != 4 || picture.empty()) return false;
    const int w = picture.width, h = picture.height;
    VEL_CreateImage(nullptr, w, h, 16, 0);
    bool ok = VEL_CreateLayer(1, w, h) != 0;
    if (ok) {
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        VEL_SetLayer(1);
        // Each byte v is stored as v x 256, which the layer keeps exactly.
        std::vector<uint16_t> wide(picture.pixels.size());
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<uint16_t>(picture.pixels[i] << 8);
        // The stride is w * 8 bytes because each pixel holds four 16-bit channels.
        ok = VEL_SetRGBA64Layer(wide.data(), w * 8, 1) != 0;
    }
    if (ok) {
        VEL_IPLInit(0);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        VEL_IPLUpdateSrcBuffer32();  // effects that use the source as it stands find the picture
        const int32_t* sl = s.sliders;
        const int32_t* o = s.options;
        ok = VEL_IPLImageProcess(0, name, s.seed, sl[0], sl[1], sl[2], sl[3], sl[4], sl[5], o[0],
                                 o[1], o[2], o[3], o[4], o[5], o[6], o[7], s.red, s.green,
                                 s.blue, s.path.empty() ? nullptr : s.path.c_str()) != 0;
        // The read back is skipped when the effect fails.
        if (ok) ok = VEL_GetRGBA32Layer(picture.pixels.data(), w * 4, 1) != 0;
        VEL_IPLExit();
    }
    VEL_DeleteImage();
    return ok;
}

std::vector<EffectName> effect_names() {
    std::vector<EffectName> names;
    for (const vel::effects::CatalogueRow& row : vel::effects::catalogue())
        names.push_back({row.name, row.recipe != nullptr});
    return names;
}

}  // namespace velpaint
