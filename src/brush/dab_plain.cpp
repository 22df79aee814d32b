#include "brush/dab_plain.h"

namespace vel::brush {

// Every product below is of two values of at most 65535, and the channel sum t never
// exceeds nA, so t x 65535 fits 32 bits as well.
void plain_row_scalar(const PlainConstants& c, const PlainRow& row) {
    uint16_t* px = row.px;
    const uint32_t sr = c.s[0], sg = c.s[1], sb = c.s[2], as = c.s[3];
    for (int32_t j = 0; j < row.n; ++j, px += 4) {
        const int32_t bc = row.cols ? row.cols[j] : j;
        if (row.grit && row.grit[bc] > c.density) continue;
        uint32_t v = row.shape[bc];
        if (c.scale_alpha) v = (v * c.alpha_factor) >> 7;
        if (row.tex && row.tex[j] < 255) v = (row.tex[j] * v) >> 8;
        if (row.msk && row.msk[j] < 65535) v = (row.msk[j] * v) >> 16;
        if (v == 0) continue;
        if (c.solid) v = 65535;
        const uint32_t ad = px[3];
        uint32_t o0, o1, o2, na;
        if (ad == 0) {
            o0 = sr;
            o1 = sg;
            o2 = sb;
            na = (v * as) >> 16;
        } else {
            // Premultiplied "over": k = V x As / 65535 of the source covers the destination.
            const uint32_t k = (v * as) / 65535u;
            na = ((65535u - ad) * k) / 65535u + ad;
            const uint32_t keep = 65535u - k;
            const uint32_t t0 = (((px[0] * ad) >> 16) * keep) / 65535u + ((k * sr) >> 16);
            const uint32_t t1 = (((px[1] * ad) >> 16) * keep) / 65535u + ((k * sg) >> 16);
            const uint32_t t2 = (((px[2] * ad) >> 16) * keep) / 65535u + ((k * sb) >> 16);
            if (na == 65535u) {
                o0 = t0;
                o1 = t1;
                o2 = t2;
            } else {
                const double reciprocal = 65535.0 / static_cast<double>(na);
                o0 = scale_by_reciprocal(t0, reciprocal);
                o1 = scale_by_reciprocal(t1, reciprocal);
                o2 = scale_by_reciprocal(t2, reciprocal);
            }
        }
        if (c.write_color) {
            px[0] = static_cast<uint16_t>(o0);
            px[1] = static_cast<uint16_t>(o1);
            px[2] = static_cast<uint16_t>(o2);
        }
        if (c.write_alpha && !(c.blob && (ad <= 0x1fff || na <= 0x1fff)))
            px[3] = c.level ? c.level_value : static_cast<uint16_t>(na);
    }
}

}  // namespace vel::brush
