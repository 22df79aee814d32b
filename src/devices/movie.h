// The movie writer: at most one, process-wide. Frames come from bitmap files; the first
// frame fixes the size and the codec, and later bitmaps of another size are skipped.
#pragma once

#include <cstdint>

namespace vel::devices {

enum class MovieCodec : int32_t { Uncompressed = 0, MotionJpeg = 1 };

// The codec of movies whose first frame has not been written yet, with the Motion-JPEG
// quality (1..100). False (nothing changed) for an unknown codec or quality.
bool set_movie_codec(int32_t codec, int32_t quality);

// Closes any writer, then creates the file at `path` for frames of `period_ms`
// milliseconds. Returns the new writer's number (never 0), or 0 when the file cannot be
// created (no writer then).
int32_t create_movie(const char* path, int32_t period_ms);

// Loads a bitmap file and appends it as a frame. Returns 1 when the file loaded (whether
// or not the frame was written: a frame of another size, or a writer that failed, writes
// nothing), 0 without a writer or when the file is not a readable bitmap.
int32_t write_movie_frame(const char* bitmap_path);

// Finishes and closes the file; nothing without a writer.
void close_movie();

// Whether a writer exists, and how many frames it wrote (for tests and the host guide).
bool movie_open();
int32_t movie_frames();

// Back to the load-time state: writer closed, codec uncompressed.
void reset_movie();

}  // namespace vel::devices
