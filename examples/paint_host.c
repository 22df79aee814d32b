/* A host that paints the way a paint program does, through nothing but velcore.h: a page
 * with a background and a painting layer, two strokes each saved as an undo step, undo and
 * redo, a render of the whole page, and the rendered picture saved as a binary PPM file
 * (written here by the host; the name is the first argument, "paint_host.ppm" otherwise).
 * It checks what it sees at each step and exits with 0 only if everything was as expected. */
#include <stdio.h>
#include <stdlib.h>

#include "velcore.h"

enum { W = 160, H = 120 };

static int failures = 0;

static void expect(int ok, const char* what) {
    printf("%-52s %s\n", what, ok ? "ok" : "FAILED");
    if (!ok) failures++;
}

/* One stroke of dabs along a straight line from (x0, y0) to (x1, y1), 8-bit colour. */
static void stroke(int x0, int y0, int x1, int y1, int r, int g, int b) {
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (x1 - x0) * i / steps;
        const int y = y0 + (y1 - y0) * i / steps;
        VEL_DrawDabGrit(x, y, r << 8, g << 8, b << 8);
        VEL_DecDrawingLength();
    }
    /* The painted rectangle becomes one undo step. */
    VEL_SaveUndoBuffer(1, 0);
}

static int save_ppm(const char* path, const uint8_t* bgr, int width, int height) {
    FILE* f = fopen(path, "wb");
    if (!f) return 0;
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int i = 0; i < width * height; ++i) {
        const uint8_t rgb[3] = {bgr[i * 3 + 2], bgr[i * 3 + 1], bgr[i * 3]};
        fwrite(rgb, 1, 3, f);
    }
    return fclose(f) == 0;
}

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "paint_host.ppm";
    printf("velcore %s\n", VEL_GetVersion());

    /* The page, its white background (slot 1) and a transparent painting layer (slot 2). */
    VEL_CreateImage(NULL, W, H, 64, 0);
    if (!VEL_CreateLayer(1, W, H) || !VEL_CreateLayer(2, W, H)) {
        fprintf(stderr, "no layers: %s\n", VEL_GetLastError());
        return 1;
    }
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    VEL_SetLayer(2);

    /* A new process keeps no undo steps until the host sets levels and a budget. */
    VEL_SetUndoLevels(20);
    VEL_SetUndoMB(64);

    /* A round, slightly soft brush of 12 pixels at full opacity, no grit. */
    VEL_SetRandomSeed(7);
    VEL_SetSize(12);
    VEL_SetAlpha(100);
    VEL_SetTool(1.0f, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);

    stroke(20, 30, 140, 30, 200, 30, 30);  /* red, across the top */
    stroke(80, 10, 80, 110, 30, 30, 200);  /* blue, down the middle, over the red */
    expect(VEL_GetColorAtSurface(80, 30) == 0x1E1EC8, "blue lies over red where they cross");
    expect(VEL_GetColorAtSurface(30, 30) == 0xC81E1E, "red stroke painted");
    expect(VEL_CanUndo() == 1 && VEL_CanRedo() == 0, "two strokes can be undone");

    VEL_Undo();
    expect(VEL_GetColorAtSurface(80, 60) == -1, "undo removes the blue stroke");
    expect(VEL_GetColorAtSurface(80, 30) == 0xC81E1E, "the red stroke stays");
    expect(VEL_CanRedo() == 1, "the blue stroke can be redone");
    VEL_Redo();
    expect(VEL_GetColorAtSurface(80, 60) == 0x1E1EC8, "redo brings the blue stroke back");

    /* Render the whole page at 1:1 as BGR24 and save it. */
    VEL_SetViewSize(W, H);
    VEL_SetScale(1, 1);
    uint8_t* bgr = malloc((size_t)W * H * 3);
    if (!bgr) return 1;
    expect(VEL_Render(bgr, W * 3, 0, 0, W, H) == 1, "render of the whole page");
    const uint8_t* cross = bgr + (30 * W + 80) * 3;
    const uint8_t* paper = bgr + (100 * W + 10) * 3;
    expect(cross[0] == 200 && cross[1] == 30 && cross[2] == 30, "rendered crossing is blue");
    expect(paper[0] == 255 && paper[1] == 255 && paper[2] == 255, "rendered paper is white");
    expect(save_ppm(out, bgr, W, H), "picture saved");
    free(bgr);

    VEL_DeleteImage();
    printf("%s\n", failures ? "some checks failed" : "all checks passed");
    return failures ? 1 : 0;
}
