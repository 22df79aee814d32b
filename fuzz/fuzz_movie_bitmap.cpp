// Movie frames from bitmap files: arbitrary bytes as the bitmap file of a movie's first and
// later frames. The movie must stay a whole file whatever the bitmaps hold.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "devices/movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/velcore-fuzz-movie-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    const std::string bitmap = dir + "/frame.bmp", movie = dir + "/movie.avi";
    if (FILE* f = std::fopen(bitmap.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    using namespace vel::devices;
    set_movie_codec(size & 1, 75);
    if (!create_movie(movie.c_str(), 40)) return 0;
    // The first write fixes the format; the second goes through the same-size path.
    const int32_t first = write_movie_frame(bitmap.c_str());
    const int32_t second = write_movie_frame(bitmap.c_str());
    if (first != second) __builtin_trap();
    if (movie_frames() > 2) __builtin_trap();
    close_movie();
    return 0;
}
