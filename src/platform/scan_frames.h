// Assembles the frames a scanner delivers into one packed RGBA picture (alpha 255).
// A scanner sends either one frame (grey or interleaved R, G, B) or three single-colour
// frames (red, green, blue, in any order), each announced by its parameters and then
// streamed as bytes in chunks of any length. Samples are 1, 8 or 16 bits; 16-bit samples
// are in the machine's byte order and keep their high byte; a 1-bit grey sample of 1 is
// black, a 1-bit colour sample of 1 is full intensity. Rows may carry padding after
// their samples. A frame may announce an unknown number of lines (-1): its height is then
// the number of complete rows received. Nothing here talks to a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel::platform {

enum class ScanFrameKind : int32_t { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };

struct ScanFrameParameters {
    int32_t kind = 0;             // a ScanFrameKind value; anything else is refused
    bool last_frame = true;       // the scanner sends no further frame after this one
    int32_t bytes_per_line = 0;   // row pitch of the streamed bytes
    int32_t pixels_per_line = 0;  // width
    int32_t lines = 0;            // height, or -1 when unknown
    int32_t depth = 0;            // bits per sample: 1, 8 or 16
};

class ScanAssembler {
public:
    explicit ScanAssembler(int max_side = 10000) : max_side_(max_side) {}

    // Starts a frame. False (and the assembly is spoiled) for parameters that are not
    // sound, that do not fit the frames before, or a colour that came already.
    bool begin_frame(const ScanFrameParameters& p);
    // Takes the next bytes of the current frame. False when the frame has no room for
    // them or no frame is open.
    bool feed(const uint8_t* data, size_t n);
    // Ends the current frame: false when rows are missing or a row is incomplete.
    bool end_frame();
    // Every colour arrived and the last frame ended.
    bool complete() const;

    int width() const { return width_; }
    int height() const { return height_; }
    // Packed RGBA rows (width x height x 4 bytes) once complete; otherwise empty.
    std::vector<uint8_t> take();

private:
    bool fail();
    void store_row();

    int max_side_;
    bool spoiled_ = false;
    bool open_ = false;
    bool ended_last_ = false;
    unsigned channels_done_ = 0;  // bit 0 red, 1 green, 2 blue
    int width_ = 0;
    int height_ = 0;  // rows known so far; fixed after the first frame
    bool height_known_ = false;
    ScanFrameParameters frame_{};
    int rows_in_frame_ = 0;
    std::vector<uint8_t> row_;  // bytes of the row being received
    size_t row_fill_ = 0;
    std::vector<uint8_t> rgba_;
};

}  // namespace vel::platform
