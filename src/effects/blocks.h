// The building blocks the catalogue's recipes are made of. Each works on the processing
// buffers (process/ipl_buffers.h) at the page size and does nothing when a buffer it needs
// is missing, so a recipe can run its steps one after another and a step whose buffer or
// memory is missing is simply skipped.
//
//   S, D      the RGBA32 source and destination processing buffers
//   S24, D24  the RGB24 pair, made by pair24() and freed by the dispatcher after the call
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "effects/effect_call.h"
#include "imaging/image.h"

namespace vel::effects {

uint8_t* S() noexcept;
uint8_t* D() noexcept;
uint8_t* S24() noexcept;
uint8_t* D24() noexcept;

// Views of page-sized packed buffers (RGBA32, RGB24, 8-bit plane); an invalid view for
// nullptr, which every imaging operation refuses.
imaging::ImageView view32(uint8_t* pixels) noexcept;
imaging::ImageView view24(uint8_t* pixels) noexcept;
imaging::ImageView view8(uint8_t* pixels) noexcept;

// refresh: S becomes a copy of the current layer.
void refresh() noexcept;
// take: the current layer read into S (the same bytes as refresh).
void take() noexcept;

// pre/post: premultiply / unpremultiply the colour of a page-sized RGBA32 buffer by its
// alpha (alpha 0 and 255 are left as they are).
void pre(uint8_t* rgba32) noexcept;
void post(uint8_t* rgba32) noexcept;

// load: the RGBA32 buffer into the current layer through mask and texture.
bool load(const uint8_t* rgba32) noexcept;
// load24: the colour of the RGB24 buffer into the current layer through mask and texture.
void load24(const uint8_t* rgb24) noexcept;
// merge: the buffer's alpha weighted by mask and texture, then merged into the current
// layer with blend code `mode` and `opacity` (255 full) and the layer's alpha lock.
bool merge(uint8_t* rgba32, int32_t mode, int32_t opacity = 255) noexcept;

// own: the built-in filter `name` with chain 0 (from S, copied to D first) or 1 (from D);
// a and b are its first two values, o its first option; the result is in D.
bool own(const char* name, int32_t chain, int32_t a = 0, int32_t b = 0, int32_t o = 0) noexcept;
// own*: chain 0 with all of the call's sliders and options.
bool own_all(const char* name, const EffectCall& call) noexcept;

// pair24: makes the RGB24 source (filled with the layer's colour) and/or destination.
// True when every buffer asked for exists.
bool pair24(bool source = true, bool destination = true) noexcept;
// Frees the RGB24 pair (the dispatcher calls it after every call).
void free_pair24() noexcept;

// A page-sized 8-bit plane owned by a recipe step; empty when memory ran out.
class Plane8 {
public:
    Plane8() = default;
    explicit Plane8(size_t bytes) noexcept;
    uint8_t* data() const noexcept { return bytes_.get(); }
    explicit operator bool() const noexcept { return bytes_ != nullptr; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
};

// A new page-sized plane (zeroed).
Plane8 make_plane() noexcept;
// grey: the 8-bit grey of a page-sized RGBA32 (bpp 4) or RGB24 (bpp 3) buffer in a new
// plane; empty when the buffer is missing or memory ran out.
Plane8 grey(const uint8_t* pixels, int bpp) noexcept;
// plane3: the plane written into all three channels of a page-sized RGB24 buffer.
bool plane3(const uint8_t* plane, uint8_t* rgb24) noexcept;

// script: one numbered-effect pass over a page-sized RGBA32 buffer in place (slots of the
// effect set as listed; red and blue swapped around the run). False when the effect is
// unknown or the run failed; the buffer is then as it was.
bool script(uint8_t* rgba32, int32_t number,
            std::initializer_list<std::pair<int, int32_t>> slots) noexcept;

// The saturation step's factor for f: 50 gives 1, 100 gives 3, 0 gives -2.
double saturation_factor(float f) noexcept;
// The saturation step on a page-sized RGBA32 buffer.
bool saturation_step(uint8_t* rgba32, float f) noexcept;

}  // namespace vel::effects
