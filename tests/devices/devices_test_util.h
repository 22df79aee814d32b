// Helpers of the device tests: running the independent checkers (ffprobe, ffmpeg,
// pdfinfo, pdftoppm, scanimage) and reading the pictures they print.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/imaging_test_util.h"
#include "imaging/picture_io.h"

namespace devices_test {

using vel::imaging::testing::TempDir;

// The standard output of a shell command, and whether it exited with 0.
struct CommandResult {
    std::string out;
    bool ok = false;
};

inline CommandResult run(const std::string& command) {
    CommandResult r;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        r.ok = pclose(p) == 0;
    }
    return r;
}

// A binary portable pixmap or greymap (P5/P6, maxval up to 65535) as 8-bit RGB (high byte
// of 16-bit samples). False when the bytes are not one.
struct Pnm {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

inline bool parse_pnm(const std::string& s, Pnm& out) {
    if (s.size() < 2 || s[0] != 'P' || (s[1] != '5' && s[1] != '6')) return false;
    const int channels = s[1] == '6' ? 3 : 1;
    size_t i = 2;
    int values[3];
    for (int& v : values) {
        while (i < s.size() && (isspace(uint8_t(s[i])) || s[i] == '#')) {
            if (s[i] == '#')
                while (i < s.size() && s[i] != '\n') ++i;
            else
                ++i;
        }
        v = 0;
        while (i < s.size() && isdigit(uint8_t(s[i]))) v = v * 10 + (s[i++] - '0');
    }
    ++i;  // the one whitespace after maxval
    const int bytes = values[2] > 255 ? 2 : 1;
    out.width = values[0];
    out.height = values[1];
    const size_t samples = size_t(out.width) * size_t(out.height) * size_t(channels);
    if (s.size() < i + samples * size_t(bytes)) return false;
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    for (size_t p = 0; p < size_t(out.width) * size_t(out.height); ++p)
        for (int c = 0; c < 3; ++c) {
            const size_t sample = p * size_t(channels) + size_t(channels == 3 ? c : 0);
            out.rgb[p * 3 + size_t(c)] = uint8_t(s[i + sample * size_t(bytes)]);  // high byte first
        }
    return true;
}

// A picture of w x h whose pixels differ from their neighbours (so row order, channel
// order and offsets all show), varied by `seed`.
inline vel::imaging::Picture pattern(int w, int h, int seed) {
    vel::imaging::Picture p;
    p.width = w;
    p.height = h;
    p.bpp = 3;
    p.pixels.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.pixels[(size_t(y) * size_t(w) + size_t(x)) * 3];
            px[0] = uint8_t(x * 7 + seed * 40);
            px[1] = uint8_t(y * 11 + seed * 13);
            px[2] = uint8_t((x + y) * 5 + seed * 29);
        }
    return p;
}

inline std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace devices_test
