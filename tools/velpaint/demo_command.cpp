// velpaint demo: paints a small picture the way a host paints, stroke by stroke, through
// nothing but the engine's exports, merges the page and saves it in the format the output
// extension names. The strokes depend only on the seed, so the same seed always gives the
// same file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "imaging/picture_io.h"
#include "output_type.h"
#include "progress.h"
#include "velcore.h"

namespace velpaint {
namespace {

constexpr int kW = 640, kH = 400, kMaxBrush = 128;
constexpr int kTools = 11;  // the tools paint() uses and the effects, one progress step each
constexpr double kPi = 3.14159265358979;

struct Point {
    int x, y;
};

// Points along a curve, `spacing` pixels apart, from a parametric function on [0, 1].
template <class F>
std::vector<Point> along(F curve, double spacing) {
    std::vector<Point> points;
    double px = 0, py = 0;
    curve(0.0, px, py);
    points.push_back({static_cast<int>(px), static_cast<int>(py)});
    for (int i = 1; i <= 2000; ++i) {
        double x, y;
        curve(i / 2000.0, x, y);
        if (std::hypot(x - px, y - py) >= spacing || i == 2000) {
            points.push_back({static_cast<int>(x), static_cast<int>(y)});
            px = x;
            py = y;
        }
    }
    return points;
}

// The tool of most strokes: size, strength, grit, softness, blend; no files.
void set_tool(int size, int softness, int grit, int density, int blend, int remix,
              const char* shape = "", int rotation = 0) {
    VEL_SetSize(size);
    VEL_SetTool(1.0f, grit, 150, 220, softness, 0, 3, blend, 0, remix, 0, 0, 0, "", shape,
                rotation);
    VEL_SetDensity(density);
}

// One stroke of dabs in colour (r, g, b) (8-bit), advancing the grit as it goes.
void stroke(const std::vector<Point>& points, int r, int g, int b, bool erase = false) {
    for (const Point& p : points) {
        if (erase) VEL_SetEraseModeOn();
        VEL_DrawDabGrit(p.x, p.y, r << 8, g << 8, b << 8);
        VEL_DecDrawingLength();
    }
    VEL_SaveUndoBuffer(1, 0);  // what a host does after every finished stroke
}

// A star-shaped brush picture (white star on black), written as PNG for the shape loader.
bool write_star(const std::string& path) {
    vel::imaging::Picture pic;
    pic.width = pic.height = 64;
    pic.bpp = 4;
    pic.pixels.assign(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double dx = x - 31.5, dy = y - 31.5;
            const double radius = 30.0 * (0.55 + 0.45 * std::cos(5.0 * std::atan2(dy, dx)));
            const double d = std::hypot(dx, dy);
            uint8_t* p = &pic.pixels[(y * 64 + x) * 4];
            const double v = std::clamp((radius - d) / 3.0, 0.0, 1.0);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(v * 255.0);
            p[3] = 255;
        }
    return vel::imaging::write_picture(path.c_str(), vel::imaging::FileType::Png, pic.view(),
                                       vel::imaging::WriteOptions{});
}

// A picture for the image brush: a disc whose hue turns around its centre, fading out at
// the rim through its alpha.
bool write_rosette(const std::string& path) {
    vel::imaging::Picture pic;
    pic.width = pic.height = 48;
    pic.bpp = 4;
    pic.pixels.assign(48 * 48 * 4, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const double dx = x - 23.5, dy = y - 23.5;
            const double a = std::atan2(dy, dx);
            uint8_t* p = &pic.pixels[(y * 48 + x) * 4];
            p[0] = static_cast<uint8_t>(127.5 + 127.5 * std::cos(a));
            p[1] = static_cast<uint8_t>(127.5 + 127.5 * std::cos(a + 2 * kPi / 3));
            p[2] = static_cast<uint8_t>(127.5 + 127.5 * std::cos(a + 4 * kPi / 3));
            p[3] =
                static_cast<uint8_t>(std::clamp((23.0 - std::hypot(dx, dy)) / 6.0, 0.0, 1.0) * 255);
        }
    return vel::imaging::write_picture(path.c_str(), vel::imaging::FileType::Png, pic.view(),
                                       vel::imaging::WriteOptions{});
}

// A canvas-like grain in layer n: a woven pattern with a little noise, for the texture
// plane.
void fill_grain_layer(int n, uint32_t seed) {
    std::vector<uint8_t> grain(static_cast<size_t>(kW) * kH * 4);
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            state = state * 1664525u + 1013904223u;
            const double weave = std::sin(x * 0.9) * std::sin(y * 0.9);
            const int v = std::clamp(
                static_cast<int>(150 + 100 * weave) + static_cast<int>(state >> 27) - 16, 0, 255);
            uint8_t* p = &grain[(static_cast<size_t>(y) * kW + x) * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
            p[3] = 255;
        }
    VEL_LoadRGBA32Layer(grain.data(), kW * 4, n, 0, 0, kW, kH, 0);
}

bool save_flattened(const char* path, vel::imaging::FileType type, int width = kW,
                    int height = kH) {
    std::vector<uint16_t> flat(static_cast<size_t>(width) * height * 4);
    VEL_Merge(flat.data());
    vel::imaging::Picture pic;
    pic.width = width;
    pic.height = height;
    pic.bpp = 4;
    pic.pixels.resize(flat.size());
    for (size_t i = 0; i < flat.size(); ++i) pic.pixels[i] = static_cast<uint8_t>(flat[i] >> 8);
    return vel::imaging::write_picture(path, type, pic.view(), vel::imaging::WriteOptions{});
}

// The background layer: a soft linear gradient from sky blue at the top to a pale sand at
// the bottom, and a line of text near its lower left corner.
void paint_background() {
    VEL_SetLayer(1);
    VEL_IPLGradient(150, 190, 235, 245, 235, 210, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, kH, "Linear");
    VEL_IPLAllocSrcBuffer32();
    VEL_SetFont("DejaVu Sans", -22, 700, 0, 0, 0);
    VEL_IPLText(70, 70, 90, 16, kH - 40, 0, 0, 0, 0, "painted with velcore", 0);
    VEL_IPLFreeSrcBuffer32();
}

void paint(uint32_t seed, const std::string& star, const std::string& rosette, Progress& progress) {
    VEL_SetRandomSeed(static_cast<int32_t>(seed));
    VEL_SetAlpha(100);

    paint_background();  // quick: part of the first step

    // Soft round: a broad blue wave.
    progress.step("soft round");
    VEL_SetLayer(2);
    set_tool(48, 255, 0, 256, 0, 0);
    VEL_SetAlpha(60);
    stroke(along(
               [](double t, double& x, double& y) {
                   x = 40 + t * 560;
                   y = 200 + 90 * std::sin(t * 2 * kPi);
               },
               8),
           40, 90, 200);
    VEL_SetAlpha(100);

    // Hard round with grit: a red arc with colour jitter per dab.
    progress.step("hard round");
    set_tool(26, 0, 2, 190, 0, 0);
    VEL_SetColorVary(24);
    stroke(along(
               [](double t, double& x, double& y) {
                   x = 320 + 220 * std::cos(kPi * (1.1 + 0.8 * t));
                   y = 330 + 220 * std::sin(kPi * (1.1 + 0.8 * t));
               },
               5),
           210, 40, 30);
    VEL_SetColorVary(0);

    // A picture brush shape on the second painting layer: the star, turned by 30 degrees,
    // stamped along a wavy diagonal.
    progress.step("star brush");
    VEL_SetLayer(3);
    set_tool(40, 0, 0, 256, 0, 0, star.c_str(), 30);
    stroke(along(
               [](double t, double& x, double& y) {
                   x = 60 + t * 520;
                   y = 60 + t * 80 + 20 * std::sin(t * 6 * kPi);
               },
               30),
           240, 180, 20);

    // Smudge: pick up colour at the first point (on the blue wave) and drag it across the
    // red arc, remixing as the brush moves.
    progress.step("smudge");
    VEL_SetLayer(2);
    set_tool(30, 160, 0, 256, 220, 1);
    const auto smudge = along(
        [](double t, double& x, double& y) {
            x = 180 + t * 170;
            y = 290 - t * 190;
        },
        3);
    VEL_CopyBlendBufferSurface(smudge.front().x, smudge.front().y, 0, 0);
    stroke(smudge, 0, 0, 0);

    // Eraser: a soft wavy cut through the painting layer.
    progress.step("eraser");
    set_tool(20, 200, 0, 256, 0, 0);
    stroke(along(
               [](double t, double& x, double& y) {
                   x = 560 - t * 480;
                   y = 250 + 40 * std::cos(t * 3 * kPi);
               },
               4),
           0, 0, 0, true);

    // A stroke on a paint layer with a blend mode, merged into the first painting layer at
    // its end: where it crosses the blue and the red they darken.
    progress.step("paint layer");
    set_tool(36, 200, 0, 256, 0, 0);
    VEL_CreatePaintLayer(80, "Multiply");
    stroke(along(
               [](double t, double& x, double& y) {
                   x = 80 + 480 * t;
                   y = 330 - 260 * t * (1 - t) * 4 * 0.6;
               },
               6),
           60, 200, 120);
    VEL_MergePaintLayer(2);
    VEL_DeletePaintLayer();

    // Image brush: the rosette picture, turned to follow the stroke, painted from the blend
    // buffer with its own alpha as coverage.
    progress.step("image brush");
    VEL_SetLayer(3);
    set_tool(36, 0, 0, 256, 255, 0);
    VEL_SetImageBrushMode(1);
    if (VEL_LoadImageBrush(rosette.c_str())) {
        VEL_SizeImageBrush();
        int angle = 0;
        for (const Point& p : along(
                 [](double t, double&x, double&y) {
                     x = 420 + 150 * t;
                     y = 360 - 60 * std::sin(t * kPi);
                 },
                 18)) {
            VEL_RotateImageBrush(angle);
            VEL_CopyFromImageBrushRotate(0);
            VEL_DrawDabGrit(p.x, p.y, 0, 0, 0);
            angle = (angle + 25) % 360;
        }
        VEL_SaveUndoBuffer(1, 0);
    }
    VEL_SetImageBrushMode(0);

    // Textured stroke: a hidden grain layer becomes the texture plane, so the paint only
    // takes where the weave is light.
    progress.step("textured");
    if (VEL_CreateLayer(4, kW, kH)) {
        VEL_SetLayerOptions(4, 0, 0, 100, "Normal");
        fill_grain_layer(4, seed);
        if (VEL_CreateTexture(4)) {
            VEL_SetLayer(2);
            set_tool(44, 90, 0, 256, 0, 0);
            stroke(along(
                       [](double t, double& x, double& y) {
                           x = 40 + 180 * t;
                           y = 110 + 200 * t * t;
                       },
                       6),
                   120, 60, 150);
            VEL_DeleteTexture();
        }
        VEL_DeleteLayer(4);
    }

    // Flood fill: the white background, all of it connected, becomes a pale sky.
    progress.step("flood fill");
    VEL_SetLayer(1);
    VEL_IPLFloodFill(226, 236, 246, 4, 4, 0, "Paint Connected");
    VEL_SaveUndoBuffer(1, 0);

    // Magic wand: the transparent pixels of the first painting layer are selected at full
    // amount, which protects them, so a broad glaze lands only on the paint already there.
    progress.step("magic wand");
    VEL_SetLayer(2);
    VEL_ClearMask(0, 0, 0);
    VEL_IPLMaskWand(0, kH - 1, 0, 100, "Alpha Non-connected");
    VEL_SaveUndoBuffer(0, 1);
    set_tool(70, 255, 0, 256, 0, 0);
    VEL_SetAlpha(45);
    stroke(along(
               [](double t, double& x, double& y) {
                   x = 20 + 600 * t;
                   y = 220 + 60 * std::sin(t * 2 * kPi);
               },
               10),
           250, 235, 120);
    VEL_SetAlpha(100);
    VEL_ClearMask(0, 0, 0);
    VEL_SaveUndoBuffer(0, 1);

    // Three effects of the catalogue through the processing buffers: the paint of the first
    // painting layer gets an impasto relief in its own colours, the stars swirl about the
    // page centre, and the background softens a little.
    progress.step("effects");
    VEL_IPLInit(0);
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    const auto effect = [](int layer, const char* name, std::array<int32_t, 6> s) {
        VEL_SetLayer(layer);
        VEL_IPLImageProcess(0, name, 7, s[0], s[1], s[2], s[3], s[4], s[5], 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, nullptr);
        VEL_SaveUndoBuffer(1, 0);
    };
    effect(2, "Emboss2", {300, 375, 250, 1000, 0, 0});
    effect(3, "Spin", {600, 750, 500, 500, 0, 0});
    effect(1, "Gaussian Blur", {30, 0, 0, 0, 0, 0});
    VEL_IPLExit();
}

// The size of the geometry picture: the painted page scaled to 480 x 300, framed to
// 520 x 340, cropped to 500 x 320, then turned and mirrored back to the landscape side.
constexpr int kGeometryW = 500, kGeometryH = 320;

// The page geometry a host offers, on the painted three-layer page: every call rebuilds
// all layers, and each size change is followed by VEL_NewSize as a host does.
bool geometry(Progress& progress) {
    progress.step("geometry");
    VEL_IPLResize(480, 300, "Lanczos3");
    VEL_NewSize(nullptr, 480, 300, kMaxBrush, 0);
    // A frame: the background's new border is white, the painted layers' transparent.
    VEL_IPLResizePage(520, 340, "MC");
    VEL_NewSize(nullptr, 520, 340, kMaxBrush, 0);
    VEL_IPLCrop(10, 10, 10 + kGeometryW, 10 + kGeometryH);
    VEL_NewSize(nullptr, kGeometryW, kGeometryH, kMaxBrush, 0);
    // A right turn, a mirror and a left turn: the picture comes back mirrored top to
    // bottom; the vertical flip mirrors it back, and the horizontal one leaves it mirrored.
    VEL_IPLRotateRight();
    VEL_NewSize(nullptr, kGeometryH, kGeometryW, kMaxBrush, 0);
    VEL_IPLFlipHorizontal();
    VEL_IPLRotateLeft();
    VEL_NewSize(nullptr, kGeometryW, kGeometryH, kMaxBrush, 0);
    VEL_IPLFlipVertical();
    VEL_IPLFlipHorizontal();
    // The pan moves the top layer by a quarter of the page, wrapping it round.
    VEL_SetLayer(3);
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    VEL_IPLPan(kGeometryW / 4, 0, 2, 0, 0, 0, 0, 0);
    VEL_IPLFreeSrcBuffer32();
    VEL_IPLFreeDstBuffer32();
    // Every layer now has the page's size: a page-sized read succeeds.
    std::vector<uint8_t> check(static_cast<size_t>(kGeometryW) * kGeometryH * 4);
    for (int n = 1; n <= 3; ++n)
        if (!VEL_GetRGBA32Layer(check.data(), kGeometryW * 4, n)) return false;
    return true;
}

// A whole number from 0 to 4294967295, digits only.
bool parse_seed(const std::string& text, uint32_t* out) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

int run_demo(const Invocation& call) {
    const std::string out = call.args.empty() ? "velpaint-demo.png" : call.args[0];
    uint32_t seed = 1;
    if (const std::string* text = call.option("--seed"); text && !parse_seed(*text, &seed)) {
        std::fprintf(stderr,
                     "velpaint demo: the seed must be a whole number from 0 to %u, not '%s'\n",
                     UINT32_MAX, text->c_str());
        return usage_error();
    }
    const vel::imaging::FileType type = output_type(out.c_str());
    if (type == vel::imaging::FileType::Unknown) {
        std::fprintf(stderr, "velpaint demo: no writer for the extension of '%s' (writes %s)\n",
                     out.c_str(), writable_type_names().c_str());
        return usage_error();
    }
    const std::string* geometry_out = call.option("--geometry");
    const vel::imaging::FileType geometry_type =
        geometry_out ? output_type(geometry_out->c_str()) : vel::imaging::FileType::Unknown;
    if (geometry_out && geometry_type == vel::imaging::FileType::Unknown) {
        std::fprintf(stderr, "velpaint demo: no writer for the extension of '%s' (writes %s)\n",
                     geometry_out->c_str(), writable_type_names().c_str());
        return usage_error();
    }
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("velpaint-demo-" + std::to_string(seed));
    std::error_code ec;
    fs::create_directories(work, ec);
    const std::string star = (work / "star.png").string();
    if (!write_star(star)) std::fprintf(stderr, "velpaint: no star brush, using round\n");
    const std::string rosette = (work / "rosette.png").string();
    if (!write_rosette(rosette)) std::fprintf(stderr, "velpaint: no image brush picture\n");

    VEL_CreateImage(nullptr, kW, kH, kMaxBrush, 0);
    if (!VEL_CreateLayer(1, kW, kH) || !VEL_CreateLayer(2, kW, kH) || !VEL_CreateLayer(3, kW, kH)) {
        std::fprintf(stderr, "velpaint: cannot create the page: %s\n", VEL_GetLastError());
        VEL_DeleteImage();
        return 1;
    }
    for (int n = 1; n <= 3; ++n) VEL_SetLayerOptions(n, 1, 0, 100, "Normal");
    VEL_SetUndoLevels(20);
    Progress progress("demo", kTools + (geometry_out ? 2 : 1));
    paint(seed, star, rosette, progress);
    progress.step("writing");
    const bool saved = save_flattened(out.c_str(), type);
    bool geometry_saved = true;
    if (saved && geometry_out) {
        geometry_saved = geometry(progress);
        if (!geometry_saved)
            std::fprintf(stderr, "velpaint: the page geometry failed: %s\n",
                         VEL_GetLastErrorDetail());
        geometry_saved = geometry_saved && save_flattened(geometry_out->c_str(), geometry_type,
                                                          kGeometryW, kGeometryH);
        if (!geometry_saved)
            std::fprintf(stderr, "velpaint: cannot write '%s'\n", geometry_out->c_str());
    }
    progress.finish();
    VEL_DeleteImage();
    fs::remove_all(work, ec);
    if (!saved) {
        std::fprintf(stderr, "velpaint: cannot write '%s'\n", out.c_str());
        return 1;
    }
    std::printf("demo picture written to %s (%dx%d, seed %u)\n",
                fs::absolute(out, ec).string().c_str(), kW, kH, seed);
    if (!geometry_out) return 0;
    if (!geometry_saved) return 1;
    std::printf("geometry picture written to %s (%dx%d)\n",
                fs::absolute(*geometry_out, ec).string().c_str(), kGeometryW, kGeometryH);
    return 0;
}

std::string demo_help() {
    return output_types_help();
}

const CommandRegistration demo_command(
    {"demo",
     "paint a page stroke by stroke and save the flattened picture",
     "Paints a 640 x 400 page through the engine's exports with ten tools (soft and hard\n"
     "round brushes, a picture brush shape, smudge, eraser, a paint layer with a blend mode,\n"
     "an image brush, a textured stroke, a flood fill and a glaze through a magic-wand\n"
     "selection) and three effects of the catalogue (\"Emboss2\", \"Spin\" and \"Gaussian\n"
     "Blur\"), merges it and writes the flattened picture in the format that OUT's\n"
     "extension names. With --geometry it then resizes, frames, crops, turns, flips and\n"
     "pans the layered page and writes that too (500 x 320). The same seed gives the same\n"
     "bytes.",
     {{"OUT", "the file to write (default velpaint-demo.png); its extension names the format",
       true}},
     {{"--seed", "N", "the random seed, a whole number from 0 to 4294967295 (default 1)"},
      {"--geometry", "FILE",
       "also write the page after resize, frame, crop, turns, flips and pan to FILE"}},
     demo_help},
    run_demo);

}  // namespace
}  // namespace velpaint
