// Effect script files: a picture described as a size, a background and a list of numbered
// effects (effects.h), stored as little-endian 32-bit words. The format is documented in
// docs/effect-script-format.md; in short:
//   word 0  magic 0x53464556 ("VEFS" in file order)
//   word 1  format version (1)
//   word 2  header length in words (8)
//   word 3  flags (0)
//   word 4  output width   (1 .. kDefaultMaxSide)
//   word 5  output height  (1 .. kDefaultMaxSide)
//   word 6  effect count   (0 .. kMaxEffects)
//   word 7  background, bytes B, G, R, A from the low byte up
//   then per effect: number, enabled flag, pair count n (0 .. kEffectSlots - 3), and n pairs
//   (slot 3 .. kEffectSlots - 1, value).
// The file ends exactly after the last effect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/effects.h"
#include "imaging/image.h"

namespace vel::imaging {

constexpr uint32_t kEffectScriptMagic = 0x53464556u;
constexpr uint32_t kEffectScriptVersion = 1;
constexpr size_t kEffectScriptMaxBytes = size_t{1} << 20;

struct EffectScriptHeader {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t background = 0;  // B | G << 8 | R << 16 | A << 24
    int32_t effect_count = 0;
};

class EffectScript {
public:
    // Parses a script. False (and the script left empty) for a truncated or malformed
    // file, a size outside 1 .. max_side, too many effects or slots, trailing bytes, or
    // an effect number the runner does not know.
    bool load_memory(const uint8_t* bytes, size_t size, int max_side = kDefaultMaxSide);
    bool load_file(const char* path, int max_side = kDefaultMaxSide);

    bool loaded() const { return loaded_; }
    // The header of the loaded script; false when nothing is loaded.
    bool read_header(EffectScriptHeader* out) const;

    // Draws the picture into `out` (bpp 4, exactly the header's width x height): the
    // background, then every effect in order. Bytes come out B, G, R, A, the runner's
    // order; callers wanting R, G, B, A swap red and blue. False when nothing is loaded or
    // the view does not match.
    bool execute(const ImageView& out) const;
    // The same into a newly sized packed picture.
    bool execute(Picture& out) const;

    const EffectRunner& runner() const { return runner_; }

    // Builds a script in memory (for writing files).
    void assign(const EffectScriptHeader& header, const EffectRunner& runner);
    // The file bytes of the script; empty when nothing is loaded or assigned.
    std::vector<uint8_t> serialize() const;
    bool save_file(const char* path) const;

private:
    bool loaded_ = false;
    EffectScriptHeader header_{};
    EffectRunner runner_;
};

}  // namespace vel::imaging
