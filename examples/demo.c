/* A small host that drives the engine through nothing but velcore.h: it creates a page
 * with a background, a painting layer and a texture layer, loads an 8-bit picture through
 * the texture strength, reads colours back and prints what it did. */
#include <stdio.h>
#include <stdlib.h>

#include "velcore.h"

enum { W = 64, H = 48 };

static void print_color(const char* what, int32_t c) {
    if (c == -1)
        printf("  %-34s transparent\n", what);
    else
        printf("  %-34s #%06X\n", what, (unsigned)c);
}

int main(void) {
    VEL_CreateImage(NULL, W, H, 64, 0);
    printf("page %dx%d created\n", W, H);

    /* Slot 1 is the white background, slot 2 a painting layer, slot 3 a texture source. */
    if (!VEL_CreateLayer(1, W, H) || !VEL_CreateLayer(2, W, H) || !VEL_CreateLayer(3, W, H)) {
        fprintf(stderr, "layer creation failed: %s\n", VEL_GetLastError());
        return 1;
    }
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    printf("layers: %d (background, painting layer, texture layer)\n", VEL_GetLayerCount());

    /* The texture layer: a horizontal ramp from black to white. Selecting another layer
     * while it is visible builds the texture plane from it. */
    uint8_t* picture = malloc((size_t)W * H * 4);
    if (!picture) return 1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = picture + (y * W + x) * 4;
            p[0] = p[1] = p[2] = (uint8_t)(x * 255 / (W - 1));
            p[3] = 255;
        }
    VEL_LoadRGBA32Layer(picture, W * 4, 3, 0, 0, W, H, 0);
    VEL_SetLayer(3);
    VEL_SetLayerOptions(3, 1, 0, 100, "Texturize3");
    VEL_SetLayer(2);
    printf("current layer %d; texture plane built from layer 3\n", VEL_GetLayerNum());

    /* The 8-bit pictures: opaque red loaded plainly, then opaque blue loaded through the
     * texture strength, which lets little paint through where the texture is dark. */
    VEL_ClearRGBA32Buf(picture, W, H, 200, 30, 30, 255);
    VEL_LoadRGBA32Layer(picture, W * 4, 2, 0, 0, W, H, 0);
    VEL_ClearRGBA32Buf(picture, W, H, 30, 30, 200, 255);
    VEL_LoadRGBA32Layer(picture, W * 4, 2, 0, 0, W, H, 1);
    printf("loaded red plainly, then blue through the texture strength\n");

    print_color("dark texture (x = 0):", VEL_GetColorAtSurface(0, 5));
    print_color("middle texture (x = W/4):", VEL_GetColorAtSurface(W / 4, 5));
    print_color("light texture (x = W-1):", VEL_GetColorAtSurface(W - 1, 5));
    print_color("background:", VEL_GetColorAtLayer(5, 5, 1));
    print_color("clamped query at (-10, 999):", VEL_GetColorAtLayer(-10, 999, 2));

    /* Read the layer back as RGBA32 and check the round trip of the plain half. */
    uint8_t* back = malloc((size_t)W * H * 4);
    if (!back) return 1;
    int rows = VEL_GetRGBA32Layer(back, W * 4, 2);
    printf("read back %d rows; first pixel RGBA = %d %d %d %d\n", rows, back[0], back[1],
           back[2], back[3]);

    VEL_DeleteImage();
    printf("page deleted; layers left: %d\n", VEL_GetLayerCount());
    const int ok = rows == H && back[(W - 1) * 4 + 2] == 200 && back[0] > back[2];
    free(picture);
    free(back);
    return ok ? 0 : 1;
}
