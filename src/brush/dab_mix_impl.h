// Template body of mix_rule (included from dab_mix.h).
#pragma once

namespace vel::brush {

namespace mix_detail {

// Weights the source against the target colour by the amount: 0 keeps the source and 256 gives the
// target. For example, amount 128, source 0 and target 65535 give (0 + 524280) >> 4 = 32767.
inline void paint_colour(MixOutput& o, const MixInput& in, int64_t r, int64_t g, int64_t b) {
    o.out[0] = mix_weighted(in.amount, in.s[0], r);
    o.out[1] = mix_weighted(in.amount, in.s[1], g);
    o.out[2] = mix_weighted(in.amount, in.s[2], b);
}
// Bank index k must be a valid entry of all three bank arrays; the quarter mode reads up to index
// 3.
inline void paint_bank(MixOutput& o, const MixInput& in, int k) {
    paint_colour(o, in, in.bank_r[k], in.bank_g[k], in.bank_b[k]);
}
inline void paint_source(MixOutput& o, const MixInput& in) {
    paint_colour(o, in, in.s[0], in.s[1], in.s[2]);
}
inline void paint_dest(MixOutput& o, const MixInput& in) {
    paint_colour(o, in, in.d[0], in.d[1], in.d[2]);
}
// Leaves the destination colour and alpha as they are, ignoring the mix amount.
inline void keep(MixOutput& o, const MixInput& in) {
    o.out[0] = in.d[0];
    o.out[1] = in.d[1];
    o.out[2] = in.d[2];
    o.alpha = in.ad;
}

// kMixBankGradient: a two-part gradient bank0 -> bank1 -> bank2 over the source luminance.
inline void paint_gradient(MixOutput& o, const MixInput& in, int64_t lum) {
    int64_t u;
    int lo;
    // u runs 0..256 within each half. lum 0x4000 gives u = 128, midway between bank 0 and bank 1.
    // lum 0x7ffe gives 255, and lum 65535 gives (131070 - 65534) >> 8 = 256, which is pure bank 2.
    if (lum < 0x7fff) {
        u = (2 * lum) >> 8;
        lo = 0;
    } else {
        u = (2 * lum - 0xfffe) >> 8;
        lo = 1;
    }
    const uint16_t* banks[3] = {in.bank_r, in.bank_g, in.bank_b};
    int64_t q[3];
    // Reads entries lo and lo + 1, so the gradient needs three entries per bank.
    for (int ch = 0; ch < 3; ++ch) q[ch] = (banks[ch][lo + 1] * u + banks[ch][lo] * (256 - u)) >> 8;
    paint_colour(o, in, q[0], q[1], q[2]);
}

inline int64_t level4(int64_t s) {
    return s < 0x2aaa ? 0 : s < 0x7fff ? 0x5555 : s < 0xd555 ? 0xaaaa : 0xffff;
}
inline int64_t level3(int64_t s) {
    return s < 0x5555 ? 0 : s < 0xaaaa ? 0x7fff : 0xffff;
}

}  // namespace mix_detail

template <class Draw>
MixOutput mix_rule(int32_t mode, const MixInput& in, Draw&& draw) {
    using namespace mix_detail;
    MixOutput o;
    // Alpha defaults to the source alpha; only keep and relief replace it.
    o.alpha = in.s[3];
    // The integer mean of the source RGB drives every threshold below.
    const int64_t lum = (in.s[0] + in.s[1] + in.s[2]) / 3;
    // The channel modes return here with each channel weighted by the amount.
    if (mode >= kFirstChannelMix && mode <= kLastChannelMix) {
        for (int ch = 0; ch < 3; ++ch)
            o.out[ch] =
                mix_weighted(in.amount, in.s[ch], channel_mode_result(mode, in.d[ch], in.s[ch]));
        return o;
    }
    switch (mode) {
        case kMixBankHalves:
            paint_bank(o, in, lum < 0x7fff ? 0 : 1);
            break;
        case kMixBankThirds:
            paint_bank(o, in, lum < 0x5555 ? 0 : lum < 0xaaaa ? 1 : 2);
            break;
        case kMixBankQuarters:
            paint_bank(o, in, lum < 0x3fff ? 0 : lum < 0x7fff ? 1 : lum < 0xbfff ? 2 : 3);
            break;
        case kMixBankGradient:
            paint_gradient(o, in, lum);
            break;
        case kMixBankDarkOverDest:
            // The draw happens before the test, so the random sequence advances once per pixel
            // whatever the luminance.
            draw();
            lum < 0x7fff ? paint_bank(o, in, 0) : paint_dest(o, in);
            break;
        case kMixBankLightOverDest:
            draw();
            // Mode 253 tests < 0x7fff and this mode tests > 0x7fff, so lum exactly 0x7fff takes
            // the destination in both.
            lum > 0x7fff ? paint_bank(o, in, 0) : paint_dest(o, in);
            break;
        case kMixBankExtremes:
            // lum exactly 0x4fff or 0xbfff falls to the source.
            if (lum < 0x4fff)
                paint_bank(o, in, 0);
            else if (lum > 0xbfff)
                paint_bank(o, in, 1);
            else
                paint_source(o, in);
            break;
        case kMixKeepDark:
            lum < 0x4fff ? keep(o, in) : paint_source(o, in);
            break;
        case kMixKeepLight:
            lum > 0xbfff ? keep(o, in) : paint_source(o, in);
            break;
        case kMixMidtonesOnly:
            (lum >= 0x4fff && lum <= 0xbfff) ? paint_source(o, in) : keep(o, in);
            break;
        case kMixBankDeepShadows:
            lum <= 0x2fff ? paint_bank(o, in, 0) : keep(o, in);
            break;
        case kMixBankBrightLights:
            lum >= 0xdfff ? paint_bank(o, in, 0) : keep(o, in);
            break;
        case kMixLevels4:
            paint_colour(o, in, level4(in.s[0]), level4(in.s[1]), level4(in.s[2]));
            break;
        case kMixLevels3:
            paint_colour(o, in, level3(in.s[0]), level3(in.s[1]), level3(in.s[2]));
            break;
        case kMixPosterize: {
            // (s >> n) << n with the shift count taken modulo 32, no mix.
            const int n = in.posterize_shift & 31;
            // For example, n = 12 turns 0x7fff into 0x7000; any n from 16 to 31 clears every
            // channel. The mix amount is ignored.
            for (int ch = 0; ch < 3; ++ch) o.out[ch] = (in.s[ch] >> n) << n;
            break;
        }
        case kMixRelief:
            // Writes mid grey with alpha from the source luminance, and sets the flag so the
            // caller treats the destination as grey.
            o.out[0] = o.out[1] = o.out[2] = 0x7fff;
            o.alpha = lum;
            o.dest_grey = true;
            break;
        default:
            // Modes without a rule of their own paint the source.
            paint_source(o, in);
            break;
    }
    return o;
}

}  // namespace vel::brush
