// The built-in filter runner: twelve named filters that work on the RGBA32 processing
// buffers (ipl_buffers.h), driven by one parameter block.
//
// A run takes a filter name, a chain flag, six integer values and eight integer options:
//   P1 .. P6  the values x 0.001 (1000 gives 1.0): the filters' strengths;
//   Q1, Q2    the first two options as given; Q3 .. Q8 the low byte of options 3 to 8;
//   chain     0: the filter reads the source buffer (which the runner first copies into
//             the destination buffer); nonzero: it reads the destination buffer, so filters
//             run one after another build on each other.
// Every filter writes the destination buffer. Reads outside the page give 0 (black,
// transparent) and writes outside it are dropped. The region is always the whole page.
//
// Filters and their parameters (lum = (R + G + B) / 3 in integers):
//   "Grayscale"         R, G, B = lum.
//   "Invert"            R, G, B = 255 - value.
//   "Basic Threshold"   black where P1 x 255 > lum, else white.
//   "Line Art Cleaner"  the threshold at P1, loaded into the current layer through mask and
//                       texture and copied into the source buffer; then interior dark pixels
//                       (lum < P1 x 255) whose 3 x 3 mean lum exceeds lum + P2 x 255 turn
//                       white (specks removed).
//   "Detail Blur"       interior pixels whose lum differs from the 3 x 3 mean lum by more
//                       than P1 x 255 take the 3 x 3 mean of each channel.
//   "Adaptive Blur"     interior pixels with a neighbour (left, right, up, down, first that
//                       qualifies) darker by more than (1 - P1) x 255 take the four-
//                       neighbour blend of weight P2; lighter by more: weight P3.
//   "Value Blur"        in place on the destination, eight sweeps (four horizontal, four
//                       vertical, each from another corner): where lum drops by more than 2
//                       toward the next pixel, the next pixel is blended toward this one by
//                       P1; where it rises by more than 2, by P2.
//   "Anti Alias"        the same sweeps, blending only staircase steps: a drop by more than
//                       (1 - P3) x 255 whose diagonal neighbour is not darker blends by P1; a
//                       rise by more than (1 - P4) x 255 whose diagonal is not lighter by P2.
//   "Adjust Lab"        L*, a*, b* moved by (P1 - 0.5) x 200, (P2 - 0.5) x 200,
//                       (P3 - 0.5) x 200.
//   "Hyper Contrast"    each channel pushed toward its dark curve 255 - (v - 255)^2 / k in
//                       dark pixels and its bright curve v^2 / k in light ones, weighted by
//                       the HSL lightness; k = trunc((1 - P1) x 255), at least 1.
//   "Bas Relief"        Q1 picks the pixel compared with (0 left, 1 above, 2 up-left, other
//                       values: none, no change); interior pixels lighter (more saturated)
//                       than it gain P1 of the way to 1 in lightness (saturation), darker
//                       (less) ones lose P1 of theirs.
//   "Vignette"          a shape plane (ellipse, or rectangle when Q6 is set) of half sizes
//                       P5 x page size, blurred with radius P4 x 50, weights each pixel: with
//                       Q3 = 1 the colour fades to (P1, P2, P3) outside the shape, with Q4 =
//                       1 the alpha becomes the weight. Q5 = 0: the outside has weight
//                       1 - P6; Q5 = 1: the shape has weight P6 and the weight is inverted;
//                       other Q5: the shape has weight 1.
#pragma once

#include <cstdint>
#include <span>

namespace vel::process {

struct FilterParams {
    double p[6] = {};       // P1 .. P6
    int32_t q1 = 0, q2 = 0;  // Q1, Q2
    uint8_t q[6] = {};      // Q3 .. Q8
    uint8_t chain = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // the region, inclusive
};

// The process-wide parameter block; every run overwrites it.
FilterParams& filter_params() noexcept;

// The names the runner knows, compared exactly.
std::span<const char* const> builtin_filter_names() noexcept;

// Runs the named filter. Nothing (false) when either RGBA32 processing buffer is missing;
// otherwise the parameter block is set, the source is copied into the destination when
// chain is 0, and the filter runs. False for a name that is not a built-in filter (the
// copy stays in the destination) and for "Vignette" when its planes cannot be allocated.
bool run_filter(const char* name, int32_t chain, const int32_t values[6],
                const int32_t options[8]) noexcept;

// The parameter block back to zero.
void reset_filters() noexcept;

}  // namespace vel::process
