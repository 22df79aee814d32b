// The export fuzzer: a seed becomes a long sequence of calls to every function of the
// public header with arbitrary arguments and contract-sized host buffers, on a small page
// with layers of several sizes. Run under the sanitizers, any access outside a buffer,
// misaligned access, overflow or leak ends the run with a report.
//
// usage: velcore_export_fuzz [--seed=N] [--calls=N] [--allow=HAZARDS] [--verbose]
// HAZARDS is a comma-separated list of Hazards names (export_fuzz.h) or "all"; the
// environment variable VELCORE_FUZZ_ALLOW adds to it.
#include "export_fuzz.h"

#include <ftw.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "compose/blend_modes.h"
#include "compose/view_state.h"
#include "engine/page.h"
#include "export_callers.h"
#include "history/rle_codec.h"
#include "imaging/deflate.h"
#include "imaging/effect_script.h"
#include "imaging/picture_io.h"
#include "platform/tablet_feed.h"
#include "effects/catalogue.h"
#include "process/filter_runner.h"
#include "velcore.h"

namespace export_fuzz {
namespace {

// Upper bound on one host buffer, 2^21 bytes. For example 4 x 1024 x 512 = 2097152 fits in fits(),
// while 4 x 1024 x 513 does not.
constexpr int64_t kMaxBufferBytes = int64_t{1} << 21;
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();

// Somewhere the engine may store as a window handle but must never read.
char g_window_token[16];

}  // namespace

// Each comma-separated name sets its flag. Flags are only ever set and never cleared, so parsing
// the environment first and --allow after gives the union of both lists. Empty items, as in "a,,b"
// or a trailing comma, are skipped.
bool Hazards::parse(const std::string& list) {
    std::stringstream ss(list);
    std::string name;
    while (std::getline(ss, name, ',')) {
        if (name.empty()) continue;
        // "all" sets every flag through the same lambda. It counts as known even though it matches
        // no single name.
        const bool all = name == "all";
        bool known = all;
        auto set = [&](const char* n, bool& flag) {
            if (all || name == n) {
                flag = true;
                known = true;
            }
        };
        set("in_place", in_place);
        set("odd_pitch", odd_pitch);
        set("short_pitch", short_pitch);
        set("opacity", opacity);
        set("layer_size", layer_size);
        // An unknown name stops parsing with false, but flags set by earlier names in the list
        // stay set.
        if (!known) return false;
    }
    return true;
}

// Multiplying by an odd constant and adding another is a bijection on 64-bit values, so different
// seeds always start from different generator states.
Ctx::Ctx(uint64_t seed, Hazards hazards, std::string temp_dir)
    : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull),
      hazards_(hazards),
      dir_(std::move(temp_dir)) {
    // Files the path arguments name: pictures and an effect script of our own writers,
    // damaged and empty files, a directory, names that do not exist, over-long names.
    std::vector<uint8_t> rgba(12 * 12 * 4);
    // The pictures' pixels come from the generator, so each seed writes different files.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(next());
    vel::imaging::ImageView square{rgba.data(), 12, 12, 4, 48};
    vel::imaging::write_picture((dir_ + "/brush.png").c_str(), vel::imaging::FileType::Png, square);
    vel::imaging::write_picture((dir_ + "/brush.bmp").c_str(), vel::imaging::FileType::Bmp, square);
    vel::imaging::ImageView strip{rgba.data(), 12, 4, 4, 48};
    vel::imaging::write_picture((dir_ + "/strip.png").c_str(), vel::imaging::FileType::Png, strip);
    // A script with two effects, saved so that shape.vefs is a well-formed file from the engine's
    // own writer among the path arguments.
    vel::imaging::EffectScript script;
    vel::imaging::EffectRunner runner;
    const int plasma = runner.add_effect(5);
    runner.set_value(plasma, 3, 7);
    runner.add_effect(51);
    script.assign(vel::imaging::EffectScriptHeader{9, 7, 0xFF336699u, 2}, runner);
    script.save_file((dir_ + "/shape.vefs").c_str());
    std::vector<uint8_t> png;
    vel::imaging::write_picture_memory(png, vel::imaging::FileType::Png, square);
    // Keeps the first half of a valid PNG, so the file starts as a real picture and ends early.
    png.resize(png.size() / 2);
    std::ofstream((dir_ + "/cut.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Starts with the PNG signature, followed by text that is no PNG chunk.
    std::ofstream(dir_ + "/garbage.bin") << "\x89PNG\r\n\x1a\n not really";
    // Opening the stream creates the file with no bytes in it.
    std::ofstream(dir_ + "/empty");
    // Besides the files above, the list holds the directory itself and names that do not exist
    // yet. It also holds names of 300 and 5000 characters and the empty string.
    paths_ = {dir_ + "/brush.png", dir_ + "/brush.bmp", dir_ + "/strip.png",
              dir_ + "/shape.vefs", dir_ + "/cut.png", dir_ + "/garbage.bin",
              dir_ + "/empty",     dir_,                dir_ + "/missing.png",
              dir_ + "/out.png",   dir_ + "/scratch",   dir_ + "/" + std::string(300, 'n'),
              dir_ + "/" + std::string(5000, 'l'),      ""};
    // Only blend codes with a name contribute; codes for which blend_name_for_code gives null are
    // left out.
    for (int32_t code = 0; code <= vel::compose::kHighestBlendCode; ++code)
        if (const char* n = vel::compose::blend_name_for_code(code)) modes_.emplace_back(n);
    for (const char* n : vel::process::builtin_filter_names()) modes_.emplace_back(n);
    for (const auto& row : vel::effects::catalogue()) modes_.emplace_back(row.name);
    // Near misses: empty, lowercase, a trailing space, and names of 49, 50 and 400 characters.
    modes_.insert(modes_.end(), {"", "normal", "Normal ", std::string(49, 'M'),
                                 std::string(50, 'M'), std::string(400, 'M')});
    // The fill and wand tools' mode names, so that the fuzzer reaches every mode.
    modes_.insert(modes_.end(), {"Paint Non-connected", "Erase Non-connected", "Paint Connected",
                                 "Erase Connected", "Paint Alpha Connected",
                                 "Paint Alpha Non-Connected", "Non-connected", "Connected",
                                 "Color Range", "Luminance Range", "Hue Range",
                                 "Alpha Connected", "Alpha Non-connected"});
    // Resize filter and canvas anchor names, exact and nearly so.
    modes_.insert(modes_.end(), {"Lanczos3", "lanczos3", "Area Average", "Box", "Bicubic ",
                                 "MC", "BR", "TL", "mc"});
    // Lengths 510 to 512 and 1023 to 1024 straddle those powers of two. The last string holds
    // bytes that are not valid UTF-8, plus printf directives.
    texts_ = {"", "x", std::string(510, 't'), std::string(511, 't'), std::string(512, 't'),
              std::string(1023, 'd'), std::string(1024, 'd'), std::string(4000, 'q'),
              "\xff\xfe\x01%s%n"};
    // Extensions in both cases, one without its dot, an empty one and a run of 600 dots.
    extensions_ = {".bmp", ".PNG", ".png", ".jpg", ".JPG", ".jpeg", ".gif", ".emf", ".wmf",
                   ".pcx", ".psd", ".tga", ".tif", ".webp", "png", "", std::string(600, '.')};
}

// Buffers of the last call are freed first. Then every engine block that no caller took back is
// freed through VEL_Free.
Ctx::~Ctx() {
    release_buffers();
    for (void* b : blocks_) VEL_Free(b);
}

uint64_t Ctx::next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int64_t Ctx::range(int64_t lo, int64_t hi) {
    // Inclusive on both ends, giving hi - lo + 1 outcomes. For example range(-4, 52) picks one of
    // 57 values.
    return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
}

int64_t Ctx::edge() {
    // The int32 extremes and the 8-, 16- and 24-bit boundaries, with their neighbours on either
    // side.
    static constexpr int64_t kEdges[] = {kI32Min, kI32Min + 1, -65536, -256, -1, 0, 1,
                                         255,     256,         65535,  65536, 1 << 24,
                                         kI32Max - 1, kI32Max};
    return kEdges[range(0, std::size(kEdges) - 1)];
}

int64_t Ctx::draw_layer() {
    // Five draws in six give a plausible slot 0..8. The rest give out-of-range or extreme layer
    // numbers.
    if (!chance(6)) return range(0, 8);
    static constexpr int64_t kOdd[] = {-1, 63, 64, 65, 1000, kI32Min, kI32Max};
    return kOdd[range(0, std::size(kOdd) - 1)];
}
int64_t Ctx::draw_coord() {
    if (tame) return range(-4, 52);
    // Of 20 outcomes, 14 land near the page (-8..56), 3 well outside it (-300..300) and 3 on an
    // edge value.
    const int64_t r = range(0, 19);
    if (r < 14) return range(-8, 56);
    if (r < 17) return range(-300, 300);
    return edge();
}
int64_t Ctx::draw_size() {
    if (tame) return range(-2, 48);
    const int64_t r = range(0, 19);
    // Of 20 outcomes, 12 give 0..64, 2 a small negative, 3 an oversize 65..400 and 3 an edge
    // value.
    if (r < 12) return range(0, 64);
    if (r < 14) return range(-5, -1);
    if (r < 17) return range(65, 400);
    return edge();
}
int64_t Ctx::draw_pagesize() {
    // Seven in eight give a page side 1..48; otherwise zero, negative or far too large.
    if (!chance(8)) return range(1, 48);
    static constexpr int64_t kOdd[] = {0, -1, -100, 10001, kI32Max, kI32Min};
    return kOdd[range(0, std::size(kOdd) - 1)];
}
int64_t Ctx::draw_layersize() {
    // Large positive sides are left out: they only measure the allocator.
    if (!chance(8)) return range(1, 64);
    static constexpr int64_t kOdd[] = {0, -1, kI32Min, -kI32Max};
    return kOdd[range(0, std::size(kOdd) - 1)];
}
int64_t Ctx::draw_brushsize() {
    if (!chance(8)) return range(0, 48);
    static constexpr int64_t kOdd[] = {-1, kI32Min, 200, 1000, 1 << 20, kI32Max};
    return kOdd[range(0, std::size(kOdd) - 1)];
}
int64_t Ctx::draw_viewsize() {
    if (!chance(10)) return range(-2, 160);
    static constexpr int64_t kOdd[] = {0, kI32Min, 100000, kI32Max};
    return kOdd[range(0, std::size(kOdd) - 1)];
}
int64_t Ctx::draw_scale() {
    if (!chance(8)) return range(-1, 6);
    return edge();
}
int64_t Ctx::draw_color() {
    const int64_t r = range(0, 19);
    if (r < 14) return range(0, 255);
    if (r < 17) return range(0, 65535);
    return edge();
}
int64_t Ctx::draw_percent() {
    if (!chance(6)) return range(-20, 300);
    return edge();
}
int64_t Ctx::draw_opacity() {
    // Without the opacity hazard every opacity stays in 0..100. With it, draw_percent may give
    // -20..300 or an edge value.
    return hazards_.opacity ? draw_percent() : range(0, 100);
}
int64_t Ctx::draw_len() {
    if (tame) return range(0, 200);
    const int64_t r = range(0, 19);
    if (r < 15) return range(0, 600);
    if (r < 17) return range(-5, -1);
    return edge();
}
int64_t Ctx::draw_allocsize() {
    if (!chance(8)) return range(-4, 4096);
    static constexpr int64_t kOdd[] = {kI32Min, 0, 1 << 20};
    return kOdd[range(0, std::size(kOdd) - 1)];
}
int64_t Ctx::draw_any() {
    if (tame) return range(0, 64);
    const int64_t r = range(0, 19);
    if (r < 12) return range(-4, 300);
    if (r < 16) return edge();
    // The low 32 bits of a fresh draw, taken as signed, so any int32 can occur.
    return static_cast<int32_t>(next());
}
float Ctx::draw_float() {
    const int64_t r = range(0, 19);
    // Mostly 0..1 in steps of 0.001, then -40..400 in steps of 0.01. The rest are NaN, infinities,
    // ±1e30, negative zero, the float just below 1, and 1.
    if (r < 12) return static_cast<float>(range(0, 1000)) / 1000.0f;
    if (r < 16) return static_cast<float>(range(-4000, 40000)) / 100.0f;
    static constexpr float kOdd[] = {std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), 1e30f, -1e30f,
                                     -0.0f, 0.99999994f, 1.0f};
    return kOdd[range(0, std::size(kOdd) - 1)];
}

bool Ctx::fits(int64_t px, int64_t w, int64_t h) const {
    // A non-positive side means an empty buffer, which always fits.
    if (w <= 0 || h <= 0 || px <= 0) return true;
    // Sides above the cap are refused before multiplying. That keeps w x h within 2^42, so the
    // product cannot overflow while px stays below 2^21.
    if (w > kMaxBufferBytes || h > kMaxBufferBytes) return false;
    return px * w * h <= kMaxBufferBytes;
}

int32_t Ctx::pitch(int64_t px, int64_t w, int elem) {
    // A non-positive width gives a row of 0 bytes.
    const int64_t row = w > 0 ? w * px : 0;
    // With the short_pitch hazard, one pitch in ten is shorter than a row, zero or negative.
    if (hazards_.short_pitch && chance(10)) {
        const int64_t odd[] = {row - 1, row / 2, 0, -row, -1, kI32Min};
        // -row can fall below the int32 range for wide rows, so it is clamped before the cast.
        return static_cast<int32_t>(std::max<int64_t>(kI32Min, odd[range(0, 5)]));
    }
    int64_t p = row;
    // Half the time the row gets 1..24 bytes of padding.
    if (!chance(2)) p += range(1, 24);
    // Rounds up to whole elements. For example px 2, w 10 gives row 20; +3 makes 23, and with elem
    // 2 it becomes 24.
    if (p % elem != 0) p += elem - p % elem;
    // Only 16-bit buffers get the odd pitch: 24 would become 25 in one case in six.
    if (elem == 2 && hazards_.odd_pitch && chance(6)) p += 1;
    return static_cast<int32_t>(std::min<int64_t>(p, kI32Max));
}

void* Ctx::keep(std::vector<uint8_t>&& bytes, bool null_allowed) {
    // One buffer in 24 becomes null when the caller allows it; the block is then not allocated at
    // all.
    if (null_allowed && chance(24)) return nullptr;
    // malloc(0) still gives a distinct block that the sanitizer guards.
    void* block = std::malloc(bytes.size());
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    // Recording the size lets alias() size a shared buffer and lets release_buffers() free the
    // block.
    live_[block] = bytes.size();
    return block;
}

void* Ctx::pitched_buffer(int64_t px, int64_t w, int64_t h, int32_t pitch, int) {
    // A non-positive side gives a zero-byte block, not null, unless keep() picks null.
    if (w <= 0 || h <= 0) return keep({});
    const int64_t row = w * px;
    // Exactly as far as the last pixel of the last row: rows of pitch bytes, the last one
    // without its padding. Hostile pitches get the packed rows' size.
    const int64_t bytes = pitch >= row ? (h - 1) * int64_t{pitch} + row : h * row;
    // For example px 4, w 10, h 3, pitch 48: 2 x 48 + 40 = 136 bytes. Reading one byte past the
    // last pixel leaves the block.
    std::vector<uint8_t> v(static_cast<size_t>(bytes));
    for (auto& b : v) b = static_cast<uint8_t>(next());
    return keep(std::move(v));
}

void* Ctx::packed_buffer(int64_t px, int64_t w, int64_t h, int) {
    if (w <= 0 || h <= 0) return keep({});
    // Exactly px x w x h bytes with no padding; callers check fits() first so the product is
    // small.
    std::vector<uint8_t> v(static_cast<size_t>(px * w * h));
    for (auto& b : v) b = static_cast<uint8_t>(next());
    return keep(std::move(v));
}

void* Ctx::byte_buffer(int64_t n) {
    // A negative n gives an empty block.
    std::vector<uint8_t> v(static_cast<size_t>(std::max<int64_t>(n, 0)));
    // Mostly short runs, so that run-length sources describe a few pixels each.
    for (auto& b : v) b = chance(3) ? static_cast<uint8_t>(range(0, 4)) : static_cast<uint8_t>(next());
    return keep(std::move(v));
}

namespace {
// Builds run records until their runs cover count pixels. The first byte of each record is the run
// length and the remaining record - 1 bytes are random.
std::vector<uint8_t> rle_line(Ctx& c, int64_t count, size_t record) {
    std::vector<uint8_t> v;
    int64_t left = std::max<int64_t>(count, 0);
    while (left > 0) {
        // One run in eight is zero and does not advance. A zero or negative count gives an empty
        // line.
        const int64_t run = c.chance(8) ? 0 : c.range(1, 255);
        v.push_back(static_cast<uint8_t>(run));
        for (size_t i = 1; i < record; ++i) v.push_back(static_cast<uint8_t>(c.next()));
        // The last run may overshoot. For example count 300 with runs 200 and 150 ends after two
        // records covering 350.
        left -= run;
    }
    return v;
}
}  // namespace

void* Ctx::rle_rgba_line(int64_t count) {
    // Records in the colour record's size from the history codec.
    return keep(rle_line(*this, count, vel::history::kColorRecordBytes));
}
void* Ctx::rle_mask_line(int64_t count) {
    return keep(rle_line(*this, count, vel::history::kMaskRecordBytes));
}

void* Ctx::deflated(int64_t image_bytes, int32_t* length) {
    // One image in four gets 1..9 bytes more than asked.
    std::vector<uint8_t> image(static_cast<size_t>(std::max<int64_t>(image_bytes, 0)) +
                               (chance(4) ? range(1, 9) : 0));
    // One in four, when longer than 4 bytes, loses 1..4 bytes, so the inflated size can fall short
    // of the contract.
    if (chance(4) && image.size() > 4) image.resize(image.size() - range(1, 4));
    // Half the bytes are a single repeated value, so the stream is compressible.
    for (auto& b : image) b = static_cast<uint8_t>(chance(2) ? 0x40 : next());
    // The bound plus slack gives room for any input; the vector is then cut to the length the
    // compressor reports, at a level 0..9.
    std::vector<uint8_t> z(vel::imaging::deflate_bound(image.size()) + 16);
    z.resize(vel::imaging::deflate_buffer(image.data(), image.size(), z.data(), z.size(),
                                          static_cast<int>(range(0, 9))));
    // Damage 0 truncates, 1 flips one byte and 2 randomises every byte. Damage 3 to 5 leaves the
    // stream intact, half the time.
    const int64_t damage = range(0, 5);
    if (damage == 0 && !z.empty()) z.resize(range(0, static_cast<int64_t>(z.size()) - 1));
    if (damage == 1 && !z.empty()) z[range(0, static_cast<int64_t>(z.size()) - 1)] ^= 0x5A;
    if (damage == 2) for (auto& b : z) b = static_cast<uint8_t>(next());
    *length = static_cast<int32_t>(z.size());
    // One in ten reports a length of -3..0 whatever the buffer holds.
    if (chance(10)) *length = static_cast<int32_t>(range(-3, 0));
    return keep(std::move(z));
}

// Half the time null; otherwise a static address the engine may store as a handle.
void* Ctx::window() { return chance(2) ? nullptr : g_window_token; }

void* Ctx::take_block() {
    // One in four calls gets null even when blocks are held. A block taken is removed, so it is
    // handed to at most one call.
    if (blocks_.empty() || chance(4)) return nullptr;
    const size_t i = static_cast<size_t>(range(0, static_cast<int64_t>(blocks_.size()) - 1));
    void* b = blocks_[i];
    blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(i));
    return b;
}

void Ctx::adopt_block(void* block) {
    // Null results are dropped, so blocks_ only ever holds real engine blocks for the destructor
    // to free.
    if (block) blocks_.push_back(block);
}

void* Ctx::alias(void* dst, const void* src) {
    // Aliasing happens only with the in_place hazard, both pointers set, and then one time in
    // four.
    if (!hazards_.in_place || !dst || !src || !chance(4)) return nullptr;
    // The shared buffer takes the larger recorded size, so it holds both the source and the
    // destination roles.
    const size_t bytes = std::max(live_[dst], live_[const_cast<void*>(src)]);
    std::vector<uint8_t> v(bytes);
    for (auto& b : v) b = static_cast<uint8_t>(next());
    // Not nullable: maybe_alias treats null as "no alias" and keeps the separate buffers.
    return keep(std::move(v), false);
}

void Ctx::release_buffers() {
    // Every block from keep() this call, including aliased ones, is freed and forgotten.
    for (auto& [block, size] : live_) std::free(block);
    live_.clear();
}

const char* Ctx::string_path() {
    // One string in twelve is null. The others point into vectors that are fixed after
    // construction, so they stay valid for the Ctx's lifetime.
    if (chance(12)) return nullptr;
    return paths_[range(0, static_cast<int64_t>(paths_.size()) - 1)].c_str();
}
const char* Ctx::string_mode() {
    if (chance(12)) return nullptr;
    return modes_[range(0, static_cast<int64_t>(modes_.size()) - 1)].c_str();
}
const char* Ctx::string_text() {
    if (chance(12)) return nullptr;
    return texts_[range(0, static_cast<int64_t>(texts_.size()) - 1)].c_str();
}

const char* Ctx::string_extension() {
    if (chance(12)) return nullptr;
    return extensions_[range(0, static_cast<int64_t>(extensions_.size()) - 1)].c_str();
}

void Ctx::check_string(const char* s) {
    // strlen walks the whole string an export returned, so a missing terminator shows up as a read
    // past its block.
    if (s) sink_ += std::strlen(s);
}

int64_t Ctx::page_width() const { return vel::page().width; }
int64_t Ctx::page_height() const { return vel::page().height; }
int64_t Ctx::current_width() const {
    const vel::LayerRecord* l = vel::page().current;
    // 0 when there is no current layer or it has no pixels.
    return l && l->has_pixels() ? l->width : 0;
}
int64_t Ctx::current_height() const {
    const vel::LayerRecord* l = vel::page().current;
    return l && l->has_pixels() ? l->height : 0;
}
int64_t Ctx::view_width() const { return vel::compose::view().view_width; }
int64_t Ctx::view_height() const { return vel::compose::view().view_height; }
int64_t Ctx::layer_width(int64_t n) const {
    // Slot numbers outside 0..kLayerSlots-1 read as a layer of size 0.
    if (n < 0 || n >= vel::kLayerSlots) return 0;
    const vel::LayerRecord& l = vel::page().layers[static_cast<size_t>(n)];
    return l.has_pixels() ? l.width : 0;
}
int64_t Ctx::layer_height(int64_t n) const {
    if (n < 0 || n >= vel::kLayerSlots) return 0;
    const vel::LayerRecord& l = vel::page().layers[static_cast<size_t>(n)];
    return l.has_pixels() ? l.height : 0;
}

bool Ctx::current_page_sized_ok() {
    // With the layer_size hazard every current layer passes.
    if (hazards_.layer_size) return true;
    const vel::LayerRecord* l = vel::page().current;
    if (!l || !l->has_pixels()) return true;
    if (l->width == vel::page().width && l->height == vel::page().height) return true;
    // The skip is counted, so main() does not count the export as run.
    ++skipped_;
    return false;
}

}  // namespace export_fuzz

namespace {

// The nftw callback. FTW_DEPTH visits children before their directory, so each directory is
// already empty when it is removed.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path);
}

// Pen packets for the tablet exports: the fuzzer's own backend instead of real devices.
void feed_packets(export_fuzz::Ctx& c, vel::platform::TabletFeed& feed) {
    // 0..40 packets per feed, with coordinates near the page and arbitrary button and pressure
    // words.
    const int64_t n = c.range(0, 40);
    for (int64_t i = 0; i < n; ++i)
        feed.push(static_cast<uint32_t>(c.next()), static_cast<int32_t>(c.draw_coord()),
                  static_cast<int32_t>(c.draw_coord()), static_cast<uint32_t>(c.draw_any()));
    // One feed in six reports no device, or a device that fails to open, or an empty queue size.
    feed.device_present = !c.chance(6);
    feed.can_open = !c.chance(6);
    feed.axis = {static_cast<int32_t>(c.draw_any()), static_cast<int32_t>(c.draw_any()), 0, 0};
    feed.queue_size_result = c.chance(6) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace export_fuzz;
    // Default run: seed 1, 3000 calls and no hazards.
    uint64_t seed = 1;
    int64_t calls = 3000;
    bool verbose = false;
    Hazards hazards;
    // The environment list is parsed before the arguments, and --allow only adds flags.
    if (const char* env = std::getenv("VELCORE_FUZZ_ALLOW"); env && !hazards.parse(env)) {
        std::fprintf(stderr, "unknown hazard in VELCORE_FUZZ_ALLOW=%s\n", env);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--seed=", 0) == 0) {
            // Base 0 accepts decimal, 0x hex and leading-zero octal. Text that is not a number
            // gives 0.
            seed = std::strtoull(a.c_str() + 7, nullptr, 0);
        } else if (a.rfind("--calls=", 0) == 0) {
            // A zero or negative count runs no calls.
            calls = std::strtoll(a.c_str() + 8, nullptr, 0);
        } else if (a.rfind("--allow=", 0) == 0) {
            if (!hazards.parse(a.substr(8))) {
                std::fprintf(stderr, "unknown hazard in %s\n", a.c_str());
                return 2;
            }
        } else if (a == "--verbose") {
            verbose = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--seed=N] [--calls=N] [--allow=in_place,odd_pitch,"
                         "short_pitch,opacity,layer_size|all] [--verbose]\n",
                         argv[0]);
            return 2;
        }
    }

    // The temporary directory goes under TMPDIR when it is set, else /tmp.
    std::string tmpl = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    tmpl += "/velcore-export-fuzz-XXXXXX";
    // mkdtemp replaces the Xs in the string itself and creates the directory.
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string dir = tmpl;
    // The scanner exports see SANE's test backend only: the system's configuration would
    // probe every bus for seconds on each call.
    // Under the leak checker the scanner finds no device: the test backend leaks the buffer
    // of every reader thread it cancels, in a module it unloads, which no suppression can
    // name. The scanner tests cover acquisition; here the exports' no-device paths run.
#if defined(__SANITIZE_ADDRESS__)
    std::ofstream(dir + "/dll.conf") << "";
#else
    // Only the test backend is listed; test.conf configures it with one device.
    std::ofstream(dir + "/dll.conf") << "test\n";
#endif
    std::ofstream(dir + "/test.conf") << "number_of_devices 1\nresolution 10\nbr_x 20.0\nbr_y 20.0\n";
    // Overwrites any SANE_CONFIG_DIR already set, so only the files in the run's directory apply.
    setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
    vel::platform::TabletFeed feed;
    // The fake tablet backend stays installed until after the Ctx is gone.
    vel::platform::use_tablet_backend(&feed);
    constexpr size_t kExportCount = std::size(kExports);
    // Counts, per export, the calls that neither ended infeasible nor were skipped.
    std::vector<int64_t> called(kExportCount, 0);
    {
        // The scope destroys the Ctx, freeing its buffers and blocks, before the backend is reset
        // and the directory removed.
        Ctx c(seed, hazards, dir);
        // A small page, layers of the page's size and of other sizes, and sometimes a page
        // resized under its layers.
        VEL_CreateImage(nullptr, static_cast<int32_t>(c.range(1, 48)),
                        static_cast<int32_t>(c.range(1, 40)), static_cast<int32_t>(c.range(0, 40)),
                        0);
        for (int n = 0; n < 6; ++n) {
            // Slots 0..3 get page-sized layers. Slots 4 and 5 get 1..60 x 1..50, which may differ
            // from the page.
            const bool odd = n >= 4;
            VEL_CreateLayer(n, odd ? static_cast<int32_t>(c.range(1, 60)) : vel::page().width,
                            odd ? static_cast<int32_t>(c.range(1, 50)) : vel::page().height);
        }
        // One run in three resizes the page after its layers exist, so their sizes no longer
        // match.
        if (c.chance(3))
            VEL_NewSize(nullptr, static_cast<int32_t>(c.range(1, 48)),
                        static_cast<int32_t>(c.range(1, 40)), static_cast<int32_t>(c.range(0, 40)),
                        0);
        // The current layer is one of slots 1..5, so it may be one of the odd-sized ones.
        VEL_SetLayer(static_cast<int32_t>(c.range(1, 5)));

        for (int64_t i = 0; i < calls; ++i) {
            // Of 100 outcomes, 3 make a page-sized layer, 2 refill the tablet feed and 95 call an
            // export.
            const int64_t r = c.range(0, 99);
            if (r < 3) {
                // Keep page-sized layers around after page resizes.
                VEL_CreateLayer(static_cast<int32_t>(c.range(0, 8)), vel::page().width,
                                vel::page().height);
                continue;
            }
            if (r < 5) {
                feed_packets(c, feed);
                continue;
            }
            const size_t e = static_cast<size_t>(c.range(0, kExportCount - 1));
            // The name is printed before the call, so after a crash the last line names the export
            // that ran.
            if (verbose) std::fprintf(stderr, "%lld %s\n", static_cast<long long>(i), kExports[e].name);
            const int64_t passed = c.infeasible_count() + c.skipped_count();
            kExports[e].call(c);
            // A call counts only when neither counter moved during it.
            if (c.infeasible_count() + c.skipped_count() == passed) ++called[e];
        }
        // Frees the page, layers and undo history while the Ctx and the backends still exist.
        VEL_DeletePaintLayer();
        VEL_DeleteTexture();
        VEL_DeleteImage();
        VEL_ClearUndo();
        std::printf("seed %llu: %lld calls, %lld infeasible, %lld skipped (layer size)\n",
                    static_cast<unsigned long long>(seed), static_cast<long long>(calls),
                    static_cast<long long>(c.infeasible_count()),
                    static_cast<long long>(c.skipped_count()));
    }
    // Run only after the Ctx is destroyed.
    vel::platform::use_tablet_backend(nullptr);
    // FTW_PHYS removes symbolic links rather than following them.
    nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);

    // A long run reaches every export; one that never runs points at a broken contract.
    if (calls >= 20 * static_cast<int64_t>(kExportCount)) {
        // Runs only when calls ≥ 20 x exports, so short runs never fail here.
        int missing = 0;
        for (size_t e = 0; e < kExportCount; ++e)
            if (called[e] == 0) {
                std::fprintf(stderr, "never run: %s\n", kExports[e].name);
                ++missing;
            }
        // Exit 1 for an export never run, 2 for bad arguments or setup, 0 otherwise.
        if (missing) return 1;
    }
    return 0;
}
