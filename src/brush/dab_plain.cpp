/*
 * Scalar row kernels of the plain dab. plain_row_baseline lays one constant source colour over a
 * row of 16-bit RGBA pixels with the premultiplied "over". carried_row_baseline takes each pixel's
 * source from a blend-buffer cell, blends it straight by coverage, and with remix writes the
 * canvas back into that cell. Both take coverage from plain_coverage, skip zero-coverage pixels,
 * and share one alpha-writing rule. The AVX2 rows hand their leftover pixels to these functions,
 * so the two must give identical integers.
 */
#include "brush/dab_plain.h"

#include <cstddef>

namespace vel::brush {

// Every product below is of two values of at most 65535, and the channel numerator
// d x (nA - k) + s x k never exceeds 65535 x nA, so it fits 32 bits as well.
void plain_row_baseline(const PlainConstants& c, const PlainRow& row) {
    uint16_t* px = row.px;
    const uint32_t sr = c.s[0], sg = c.s[1], sb = c.s[2], as = c.s[3];
    for (int32_t j = 0; j < row.n; ++j, px += 4) {
        const uint32_t v = plain_coverage(c, row, j, row.cols ? row.cols[j] : j);
        if (v == 0) continue;
        const uint32_t ad = px[3];
        uint32_t o0, o1, o2, na;
        // A transparent destination takes the source colour. Its alpha uses >> 16, so V = As =
        // 65535 gives 65534.
        if (ad == 0) {
            o0 = sr;
            o1 = sg;
            o2 = sb;
            na = (v * as) >> 16;
        } else {
            // Premultiplied "over": k = V x As / 65535 of the source covers the destination.
            const uint32_t k = (v * as) / 65535u;
            na = ((65535u - ad) * k) / 65535u + ad;
            // Here ad is at least 1, so nA is at least 1 and the reciprocal is finite.
            const double reciprocal = 1.0 / static_cast<double>(na);
            o0 = over_channel(px[0], sr, k, na, reciprocal);
            o1 = over_channel(px[1], sg, k, na, reciprocal);
            o2 = over_channel(px[2], sb, k, na, reciprocal);
        }
        if (c.write_color) {
            px[0] = static_cast<uint16_t>(o0);
            px[1] = static_cast<uint16_t>(o1);
            px[2] = static_cast<uint16_t>(o2);
        }
        // The blob lock keeps the alpha when the old or new alpha is at most 0x1fff; otherwise a
        // set level writes level_value instead of nA.
        if (c.write_alpha && !(c.blob && (ad <= 0x1fff || na <= 0x1fff)))
            px[3] = c.level ? c.level_value : static_cast<uint16_t>(na);
    }
}

void carried_row_baseline(const CarriedConstants& c, const PlainRow& row, uint16_t* cells) {
    const PlainConstants& pc = c.plain;
    const uint32_t bs = c.blend_strength, keep = 256 - bs;
    uint16_t* px = row.px;
    for (int32_t j = 0; j < row.n; ++j, px += 4) {
        const int32_t bc = row.cols ? row.cols[j] : j;
        uint32_t v = plain_coverage(pc, row, j, bc);
        if (v == 0) continue;
        uint16_t* cell = cells + static_cast<size_t>(bc) * 4;
        uint32_t s[4] = {cell[0], cell[1], cell[2], cell[3]};
        // A translucent cell scales the coverage and then counts as opaque. For example, v = 65535
        // with cell alpha 32768 gives 32767. v is floored at 1 so the pixel is still painted.
        if (c.image_brush && s[3] < 65535) {
            v = (v * s[3]) >> 16;
            s[3] = 65535;
            if (v == 0) v = 1;
        }
        if (c.primary != 0)
            for (int ch = 0; ch < 4; ++ch)
                s[ch] = ((256 - c.primary) * s[ch] + c.primary_p[ch]) >> 8;
        uint32_t d[3] = {px[0], px[1], px[2]};
        const uint32_t ad = px[3];
        uint32_t out[3], na;
        if (ad == 0) {
            out[0] = s[0];
            out[1] = s[1];
            out[2] = s[2];
            na = (v * s[3]) >> 16;
            // Zeroing d makes remix over a transparent destination pick up black.
            d[0] = d[1] = d[2] = 0;
        } else {
            // Straight blend by coverage: ((((65536 - V) d) >> 8) + ((V s) >> 8)) >> 8.
            const uint32_t rest = 65536 - v;
            // For example, v = 32768 over ad = 65535 with a transparent source leaves alpha 32767.
            na = (((rest * ad) >> 8) + ((v * s[3]) >> 8)) >> 8;
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = s[3] == 0 ? d[ch] : (((rest * d[ch]) >> 8) + ((v * s[ch]) >> 8)) >> 8;
        }
        if (c.remix) {
            // A transparent source is tested first, so it picks up the destination even over a
            // transparent pixel, with alpha (keep x ad) >> 8.
            if (s[3] == 0) {
                for (int ch = 0; ch < 3; ++ch) cell[ch] = static_cast<uint16_t>(d[ch]);
                cell[3] = static_cast<uint16_t>((keep * ad) >> 8);
            } else if (ad == 0) {
                for (int ch = 0; ch < 3; ++ch) cell[ch] = static_cast<uint16_t>(s[ch]);
                cell[3] = static_cast<uint16_t>((bs * s[3]) >> 8);
            } else {
                for (int ch = 0; ch < 3; ++ch) {
                    // The +1 is capped at 65535. For example, keep = bs = 128, d = 0 and s = 65535
                    // give 32767 + 1 = 32768.
                    const uint32_t m = ((keep * d[ch] + bs * s[ch]) >> 8) + 1;
                    cell[ch] = static_cast<uint16_t>(m > 65535 ? 65535 : m);
                }
                cell[3] = static_cast<uint16_t>((keep * ad + bs * s[3]) >> 8);
            }
        }
        if (pc.write_color) {
            px[0] = static_cast<uint16_t>(out[0]);
            px[1] = static_cast<uint16_t>(out[1]);
            px[2] = static_cast<uint16_t>(out[2]);
        }
        if (pc.write_alpha && !(pc.blob && (ad <= 0x1fff || na <= 0x1fff)))
            px[3] = pc.level ? pc.level_value : static_cast<uint16_t>(na);
    }
}

}  // namespace vel::brush
