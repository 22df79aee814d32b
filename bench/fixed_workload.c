/* A fixed workload through the C interface only, so the same source runs against two builds
 * of the library (scripts/count_instructions.sh). Under callgrind it gives instruction
 * counts that do not depend on what else the machine is doing, which the timed benchmarks
 * cannot on a shared machine. Workloads: none (the set-up alone), render, merge, dabs. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "velcore.h"

enum { W = 1024, H = 768 };

static void fill_layer(int n, uint32_t seed) {
    uint16_t* px = malloc((size_t)W * H * 8);
    for (size_t i = 0; i < (size_t)W * H * 4; ++i) {
        seed = seed * 1664525u + 1013904223u;
        px[i] = (uint16_t)(seed >> 16);
    }
    VEL_SetRGBA64Layer(px, W * 8, n);
    free(px);
}

static const char* modes[8] = {"Normal", "Multiply", "Screen", "Overlay", "Darken", "Lighten", "Difference", "Soft Light"};

int main(int argc, char** argv) {
    const char* what = argc > 1 ? argv[1] : "render";
    VEL_CreateImage(NULL, W, H, 128, 0);
    for (int n = 1; n <= 8; ++n) {
        VEL_CreateLayer(n, W, H);
        fill_layer(n, 77u * n);
        VEL_SetLayerOptions(n, 1, 0, 80, modes[n % 8]);
    }
    VEL_SetLayer(2);
    if (!strcmp(what, "render")) {
        uint8_t* out = malloc((size_t)W * H * 3);
        VEL_SetViewSize(W, H);
        for (int i = 0; i < 5; ++i) VEL_Render(out, W * 3, 0, 0, W, H);
        printf("%d\n", out[1234]);
        free(out);
    } else if (!strcmp(what, "merge")) {
        for (int i = 0; i < 5; ++i) VEL_MergeLayer(3, 2);
    } else if (!strcmp(what, "dabs")) {
        VEL_SetSize(100);
        VEL_SetColor(200, 100, 50);
        VEL_SetTool(1.0f, 0, 0, 0, 128, 0, 1, 100, 0, 0, 0, 0, 0, "", "", 0);
        for (int i = 0; i < 2000; ++i) VEL_DrawDabGrit(100 + (i * 7) % 800, 100 + (i * 13) % 500, 200 << 8, 100 << 8, 50 << 8);
    }
    VEL_DeleteImage();
    return 0;
}
