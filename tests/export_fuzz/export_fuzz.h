// The export fuzzer's argument source. The generated callers (export_callers.h, made by
// gen_callers.py) draw every argument from a Ctx: layer numbers, coordinates and sizes
// that are mostly plausible and sometimes hostile, and host buffers sized exactly as the
// export's contract asks, so that the sanitizers flag any access outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace export_fuzz {

// Argument classes outside the plain contract, which the engine must refuse or handle.
// Each stays inside the plain contract unless its switch is on (all are, by default).
struct Hazards {
    bool in_place = false;     // converters called with dst and src the same buffer
    bool odd_pitch = false;    // 16-bit buffers with an odd row pitch
    bool short_pitch = false;  // row pitches below the row's bytes, or negative
    bool opacity = false;      // layer and paint-layer opacity outside 0..100
    bool layer_size = false;   // page-sized operations on a current layer of another size

    // Parses a comma-separated list of the names above ("all" for every one). False on an
    // unknown name.
    bool parse(const std::string& list);
};

class Ctx {
public:
    Ctx(uint64_t seed, Hazards hazards, std::string temp_dir);
    ~Ctx();

    // Set by the callers: after a few draws whose buffers would not fit, sizes and
    // coordinates come from a tame range.
    bool tame = false;

    // Scalars.
    int64_t draw_layer();
    int64_t draw_coord();
    int64_t draw_size();
    int64_t draw_pagesize();
    int64_t draw_layersize();
    int64_t draw_brushsize();
    int64_t draw_viewsize();
    int64_t draw_scale();
    int64_t draw_color();
    int64_t draw_percent();
    int64_t draw_opacity();
    int64_t draw_len();
    int64_t draw_allocsize();
    int64_t draw_any();
    float draw_float();

    // True when a buffer of w x h pixels of px bytes (nothing when either side is not
    // positive) is small enough to allocate.
    bool fits(int64_t px, int64_t w, int64_t h) const;
    // A row pitch for rows of w pixels of px bytes, in elements of elem bytes.
    int32_t pitch(int64_t px, int64_t w, int elem);

    // Buffers live until release_buffers(); each is allocated at its exact size.
    void* pitched_buffer(int64_t px, int64_t w, int64_t h, int32_t pitch, int elem);
    void* packed_buffer(int64_t px, int64_t w, int64_t h, int elem);
    void* byte_buffer(int64_t n);
    void* rle_rgba_line(int64_t count);
    void* rle_mask_line(int64_t count);
    void* deflated(int64_t image_bytes, int32_t* length);
    void* window();
    void* take_block();
    void adopt_block(void* block);
    template <class D, class S>
    void maybe_alias(D*& dst, S*& src) {
        void* both = alias(dst, src);
        if (both) {
            dst = static_cast<D*>(both);
            src = static_cast<S*>(both);
        }
    }
    void release_buffers();

    const char* string_path();
    const char* string_mode();
    const char* string_text();
    const char* string_extension();

    void check_string(const char* s);
    template <class T>
    void sink(T value) {
        sink_ += static_cast<uint64_t>(value_bits(value));
    }

    // The page and layer figures the contracts are written in.
    int64_t page_width() const;
    int64_t page_height() const;
    int64_t current_width() const;
    int64_t current_height() const;
    int64_t view_width() const;
    int64_t view_height() const;
    int64_t layer_width(int64_t n) const;
    int64_t layer_height(int64_t n) const;

    // False (and the call skipped) when the current layer's size differs from the page
    // while the layer_size hazard is off.
    bool current_page_sized_ok();
    // A call whose buffers never fitted.
    void infeasible() { ++infeasible_; }

    uint64_t next();
    int64_t range(int64_t lo, int64_t hi);  // inclusive
    bool chance(int one_in) { return range(0, one_in - 1) == 0; }

    int64_t infeasible_count() const { return infeasible_; }
    int64_t skipped_count() const { return skipped_; }
    const Hazards& hazards() const { return hazards_; }

private:
    template <class T>
    static int64_t value_bits(T v) {
        if constexpr (std::is_pointer_v<T>)
            return static_cast<int64_t>(reinterpret_cast<uintptr_t>(v) != 0);
        else
            return static_cast<int64_t>(v);
    }
    void* alias(void* dst, const void* src);
    void* keep(std::vector<uint8_t>&& bytes, bool null_allowed = true);
    int64_t edge();

    uint64_t state_;
    Hazards hazards_;
    std::string dir_;
    std::vector<std::string> paths_;
    std::vector<std::string> modes_;
    std::vector<std::string> texts_;
    std::vector<std::string> extensions_;
    // Buffers of the call in progress: address -> size.
    std::map<void*, size_t> live_;
    std::vector<void*> blocks_;
    uint64_t sink_ = 0;
    int64_t infeasible_ = 0;
    int64_t skipped_ = 0;
};

using CallFn = void (*)(Ctx&);
struct Export {
    const char* name;
    CallFn call;
};

inline int64_t fz_max(int64_t a, int64_t b) { return a > b ? a : b; }

}  // namespace export_fuzz
