// The dab's mix rules for mix modes 34 and above: the per-channel modes 34-48 (32 plus
// a blend-mode code), the bank and threshold modes 249-262, posterize 295 and the relief
// mode 340. Each formula is written above its code; channels are 0..65535.
#pragma once

#include <cstdint>

#include "brush/dab_mix_modes.h"

namespace vel::brush {

struct MixInput {
    int64_t s[4];    // source R, G, B, A
    int64_t d[3];    // destination colour, already adjusted for a translucent pixel
    int64_t ad;      // destination alpha
    int32_t amount;  // mix amount a, 0..256
    int32_t posterize_shift;
    const uint16_t* bank_r;
    const uint16_t* bank_g;
    const uint16_t* bank_b;
};

struct MixOutput {
    int64_t out[3];
    int64_t alpha;
    bool dest_grey = false;  // mode 340: the destination counts as mid grey from here on
};

// mix(p, q) = ((((256 - a) x p) >> 4) + ((a x q) >> 4)) >> 4
inline int64_t mix_weighted(int32_t a, int64_t p, int64_t q) {
    return ((((256 - a) * p) >> 4) + ((a * q) >> 4)) >> 4;
}

// The result of mode 34..48 for one channel: destination d, source s.
int64_t channel_mode_result(int32_t mode, int64_t d, int64_t s);

// out and alpha for a mix mode >= 34 before partial coverage. `draw` is called once for
// the modes that consume a random draw (253, 254).
template <class Draw>
MixOutput mix_rule(int32_t mode, const MixInput& in, Draw&& draw);

}  // namespace vel::brush

#include "brush/dab_mix_impl.h"
