// Effect script files: parsing, writing and running.
#include "imaging/effect_script.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace vel::imaging {
namespace {

// The header words are read in order as magic, version, this word count, a zero word, width,
// height, effect count and background.
constexpr uint32_t kHeaderWords = 8;
// Parameter pairs are written only from this slot onward. The loader limits a record's pair count
// to the slots from here to kEffectSlots.
constexpr int kFirstParameterSlot = 3;

// Reads little-endian 32-bit words from a byte range, failing once the range is used up.
class WordReader {
public:
    WordReader(const uint8_t* bytes, size_t size) : p_(bytes), left_(size) {}
    bool next(uint32_t* out) {
        // With fewer than 4 bytes left, the read fails; a trailing partial word is never read and
        // at_end stays false.
        if (left_ < 4) return false;
        *out =
            uint32_t{p_[0]} | uint32_t{p_[1]} << 8 | uint32_t{p_[2]} << 16 | uint32_t{p_[3]} << 24;
        p_ += 4;
        left_ -= 4;
        return true;
    }
    bool at_end() const { return left_ == 0; }

private:
    const uint8_t* p_;
    size_t left_;
};

void put_word(std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first, matching WordReader.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

bool EffectScript::load_memory(const uint8_t* bytes, size_t size, int max_side) {
    // State is cleared first, so any failing return leaves the script unloaded.
    loaded_ = false;
    header_ = {};
    runner_.clear();
    if (!bytes || size > kEffectScriptMaxBytes || max_side <= 0) return false;
    try {
        WordReader in(bytes, size);
        uint32_t h[kHeaderWords];
        for (uint32_t& w : h)
            if (!in.next(&w)) return false;
        if (h[0] != kEffectScriptMagic || h[1] != kEffectScriptVersion || h[2] != kHeaderWords ||
            h[3] != 0)
            return false;
        // The words are read as signed, so values of 2^31 and above become negative and fail the
        // range checks.
        const auto width = static_cast<int32_t>(h[4]), height = static_cast<int32_t>(h[5]);
        const auto count = static_cast<int32_t>(h[6]);
        if (width < 1 || height < 1 || width > max_side || height > max_side) return false;
        if (count < 0 || count > kMaxEffects) return false;

        EffectRunner runner;
        for (int32_t e = 0; e < count; ++e) {
            uint32_t number, enabled, pairs;
            if (!in.next(&number) || !in.next(&enabled) || !in.next(&pairs)) return false;
            // The pair count is bounded before any pair is read.
            if (pairs > uint32_t(kEffectSlots - kFirstParameterSlot)) return false;
            const int index =
                runner.add_effect(static_cast<int32_t>(number), static_cast<int32_t>(enabled));
            if (index < 0) return false;  // an effect this runner does not know
            for (uint32_t i = 0; i < pairs; ++i) {
                uint32_t slot, value;
                if (!in.next(&slot) || !in.next(&value)) return false;
                if (slot >= uint32_t(kEffectSlots) ||
                    !runner.set_value(index, static_cast<int>(slot), static_cast<int32_t>(value)))
                    return false;
            }
        }
        // Bytes left after the last record reject the data, so it must be exactly header plus
        // records.
        if (!in.at_end()) return false;

        // The parsed header and runner are committed only after the whole data is accepted.
        header_ = {width, height, h[7], count};
        runner_ = std::move(runner);
        loaded_ = true;
        return true;
    } catch (const std::bad_alloc&) {
        runner_.clear();
        return false;
    }
}

bool EffectScript::load_file(const char* path, int max_side) {
    loaded_ = false;
    header_ = {};
    runner_.clear();
    if (!path) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    bool ok = true;
    try {
        // Read at most one byte more than a script may have, so an oversized file is seen
        // without reading it all.
        uint8_t chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + got);
            if (bytes.size() > kEffectScriptMaxBytes) {
                ok = false;
                break;
            }
        }
        // A read error fails the load even if some data arrived.
        if (std::ferror(f)) ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    std::fclose(f);
    // load_memory repeats the size limit and parses the collected bytes.
    return ok && load_memory(bytes.data(), bytes.size(), max_side);
}

bool EffectScript::read_header(EffectScriptHeader* out) const {
    if (!loaded_ || !out) return false;
    *out = header_;
    return true;
}

bool EffectScript::execute(const ImageView& out) const {
    if (!loaded_ || !out.valid() || out.bpp != 4 || out.width != header_.width ||
        out.height != header_.height)
        return false;
    uint8_t bg[4];
    // The background word is split low byte first into pixel bytes 0 to 3.
    for (int i = 0; i < 4; ++i) bg[i] = uint8_t(header_.background >> (8 * i));
    for (int y = 0; y < out.height; ++y) {
        uint8_t* p = out.row(y);
        for (int x = 0; x < out.width; ++x) std::memcpy(p + size_t(x) * 4, bg, 4);
    }
    // The runner draws onto the canvas filled with the background.
    return runner_.execute_on_image(out);
}

bool EffectScript::execute(Picture& out) const {
    if (!loaded_) return false;
    Picture pic;
    try {
        // Building in a local picture leaves `out` untouched on any failure; it is replaced only
        // on success.
        pic.pixels.resize(size_t(header_.width) * size_t(header_.height) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    pic.width = header_.width;
    pic.height = header_.height;
    pic.bpp = 4;
    if (!execute(pic.view())) return false;
    out = std::move(pic);
    return true;
}

void EffectScript::assign(const EffectScriptHeader& header, const EffectRunner& runner) {
    header_ = header;
    // The effect count comes from the runner, not from the header argument, so the serialised
    // count matches the records written.
    header_.effect_count = static_cast<int32_t>(runner.effects().size());
    runner_ = runner;
    // Only a positive width and height count as loaded.
    loaded_ = header.width > 0 && header.height > 0;
}

std::vector<uint8_t> EffectScript::serialize() const {
    std::vector<uint8_t> out;
    if (!loaded_) return out;
    put_word(out, kEffectScriptMagic);
    put_word(out, kEffectScriptVersion);
    put_word(out, kHeaderWords);
    put_word(out, 0);
    put_word(out, uint32_t(header_.width));
    put_word(out, uint32_t(header_.height));
    put_word(out, uint32_t(runner_.effects().size()));
    put_word(out, header_.background);
    for (const EffectEntry& e : runner_.effects()) {
        put_word(out, uint32_t(e.slots[0]));
        put_word(out, uint32_t(e.slots[1]));
        uint32_t pairs = 0;
        // Slots holding 0 are not written, so this count covers only the pairs emitted below.
        for (int s = kFirstParameterSlot; s < kEffectSlots; ++s) pairs += e.slots[size_t(s)] != 0;
        put_word(out, pairs);
        for (int s = kFirstParameterSlot; s < kEffectSlots; ++s) {
            if (e.slots[size_t(s)] == 0) continue;
            put_word(out, uint32_t(s));
            put_word(out, uint32_t(e.slots[size_t(s)]));
        }
    }
    return out;
}

bool EffectScript::save_file(const char* path) const {
    const std::vector<uint8_t> bytes = serialize();
    // An empty serialisation means nothing is loaded.
    if (!path || bytes.empty()) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close result is checked because buffered writes can fail only at close.
    return (std::fclose(f) == 0) && written;
}

}  // namespace vel::imaging
