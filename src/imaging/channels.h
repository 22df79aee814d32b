// Channel selection for the per-channel operations of the imaging layer.
//
// A `channels` argument is a set of bits: 1 red, 2 green, 4 blue, 8 alpha (the fourth byte of
// 4-byte pixels; ignored for 3-byte pixels). 7 selects the colour, 15 colour and alpha.
// Where an operation says so, 0 counts as 7. Channels not selected are left as they are.
#pragma once

namespace vel::imaging {

constexpr int kChannelAlpha = 8;
constexpr int kChannelsColour = 7;
constexpr int kChannelsAll = 15;

// True when byte c (0 R, 1 G, 2 B, 3 A) of a pixel of `bpp` bytes is selected by `channels`.
constexpr bool channel_selected(int channels, int c, int bpp) noexcept {
    return c < bpp && c < 4 && (channels & (1 << c)) != 0;
}

// `channels` with 0 read as the colour channels.
constexpr int colour_if_none(int channels) noexcept {
    return (channels & kChannelsAll) == 0 ? kChannelsColour : channels;
}

}  // namespace vel::imaging
