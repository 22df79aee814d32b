/*
 * velcore: a painting and imaging engine behind a flat C interface.
 *
 * This header is the host's manual. docs/host-guide.md shows the call sequences (a stroke,
 * undo, rendering, pictures in and out); examples/paint_host.c and examples/demo.c are
 * complete hosts that use nothing but this header.
 *
 * ONE DOCUMENT, ONE THREAD
 * The engine holds one document in process-wide state: the page (its size), 64 layer
 * slots, the mask, the texture plane, the undo history with its under layer, the tool
 * settings and the brush-sized buffers, the paint layer, the view settings. There are no
 * handles and no locks: call the library from one thread at a time (the host's UI thread).
 *
 * WHAT TO CALL FIRST
 *  1. VEL_CreateImage makes the page: its width and height in pixels, the mask, the under
 *     planes of the history and the brush buffers for the maximum brush size B. It makes
 *     no layers.
 *  2. VEL_CreateLayer(n, page width, page height) for each slot used, VEL_SetLayerOptions
 *     for each (a new slot is hidden, at opacity 0, until then), and VEL_SetLayer(n) to
 *     choose the current layer. Most operations work on the current layer; a call that
 *     needs one does nothing (result 0) without it.
 *  3. VEL_SetUndoLevels and VEL_SetUndoMB before the first VEL_SaveUndoBuffer: a new
 *     process keeps no undo steps (see "Undo history").
 *  4. VEL_SetSize before VEL_SetTool: grit and brush shape are built for the current size.
 *  5. VEL_SetViewSize before VEL_Render: until then rendering draws nothing.
 * Undo levels and budget, the view size, the tool settings, layer options and the image brush
 * are engine settings, not page content: they outlive VEL_DeleteImage and a new page.
 *
 * LAYER SLOTS
 * Layer numbers are 0..63. Slot 0 is the trace layer: never merged or rendered as a layer;
 * VEL_SetTracingMode averages it into the rendered picture. Slot 1 is the background:
 * VEL_CreateLayer fills it opaque white, rendering draws it opaque whatever its alpha, and
 * dabs painted directly into it (or into slot 0) never change alpha. Slots 2..63 are the
 * painted layers, composited in slot order (higher numbers on top).
 * Page-sized operations (every transfer, merge and render that walks the whole page) use
 * only layers whose size is exactly the page's: create layers with the page's width and
 * height. After VEL_NewSize the old layers are skipped until they are created again.
 *
 * FAILURES
 * Every call is safe in any state: layer numbers outside 0..63, empty slots, null buffers,
 * pitches that do not hold a row and a missing page make a call do nothing and return its
 * failure value (0 unless the function says otherwise). Nothing is ever raised or thrown
 * to the host. Two channels report failures:
 *  - VEL_GetLastError: a fixed text naming the call, such as "CreateLayer Excpt", recorded
 *    when a call fails inside (for example when memory runs out in the middle of it). The
 *    text stays until the next such failure or VEL_SetLastError; success does not clear it.
 *  - VEL_GetLastErrorDetail: a short specific message for the last refused call, such as
 *    "layer 70 is outside 0..63"; a successful call of the same family clears it.
 * Allocation failure is an expected event: a plane the system cannot back is refused up
 * front (result 0), not left to the out-of-memory killer.
 *
 * NUMBERS
 * Coordinates and sizes are pixels; (0, 0) is the page's top-left pixel and y grows
 * downwards. "8-bit" colour values are 0..255 and, where this header says "low byte", only
 * the argument's low 8 bits count (300 acts as 44). "16-bit" values are 0..65535 (low 16
 * bits). Flags are 0/1; "low byte" flags count as set when the argument's low byte is not 0
 * (256 is off), plain flags when the whole argument is not 0. Percentages are 0..100.
 * Colour results are 0x00RRGGBB (8-bit high bytes), or -1 for a transparent pixel (alpha
 * high byte 0); note that a black pixel and most "nothing there" answers both read 0.
 *
 * PIXEL FORMATS
 * Layers are RGBA64 (four 16-bit channels, R, G, B, A): an 8-bit value v is stored as
 * v x 256, so 8-bit opaque alpha is 65280, and going back to 8 bits takes the high byte.
 * Host buffers are RGBA32 (R, G, B, A bytes), RGB24 (R, G, B) or BGR24 (B, G, R), row 0
 * first; 16-bit host buffers (uint16_t*) are RGBA64 at 8 bytes per pixel.
 *  - "page-sized": page width x page height pixels, rows rowBytes bytes apart.
 *  - "packed page-sized": page width x page height pixels, rows of exactly page width
 *    pixels (no pitch argument).
 *  - "packed w x h": rows of exactly w pixels.
 * The engine reads or writes a host buffer only during the call and never keeps a pointer
 * it is given; strings are read during the call (a brush-shape file name is copied).
 * Strings and planes the engine returns (VEL_GetVersion, VEL_GetLastError, VEL_GetDirInfo,
 * VEL_CreateTexture) belong to the engine: never free them.
 *
 * Row pitches: a pitch must hold a whole row (at least width x bytes per pixel, where the
 * width is the page's for page-sized buffers) and must not be negative; 16-bit buffers
 * (uint16_t*, RGBA64 at 8 bytes per pixel) must start on a 2-byte boundary and have an
 * even pitch. A call given anything else does nothing and returns 0 where it has a result.
 * The packed converters between RGB24 and RGBA32 (VEL_RGBToRGBA, VEL_RGBAToRGB,
 * VEL_RGBAlphaToRGB, VEL_RGBToRGBAlpha) and the RGBA64 to RGBA32/RGB24 converters work in
 * place (the same pointer as source and destination; for the RGBA64 converters with a
 * destination pitch no larger than the source's); buffers that overlap in any other way
 * are refused.
 *
 * MASK AND TEXTURE
 * The mask holds one 16-bit value per page pixel: 65535 open (paint goes through), 0
 * protected. It is made all open and enabled with the page. The texture plane (one byte
 * per page pixel, 4..250, see VEL_CreateTexture) is paper grain. Loads and fills "through
 * the mask" and dabs weight what they write by both.
 */
#ifndef VELCORE_H
#define VELCORE_H

#include <stdint.h>

/* The version of this header; VEL_GetVersion() gives the library's. The shared library's
 * SONAME changes with the major version. */
#define VELCORE_VERSION_MAJOR 0
#define VELCORE_VERSION_MINOR 2
#define VELCORE_VERSION_PATCH 0

#if defined(__GNUC__) || defined(__clang__)
#define VEL_API __attribute__((visibility("default")))
#else
#define VEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Frame and system queries ------------------------------------------------------
 * None of these needs a page. Memory figures are MiB (2^20 bytes), cut to 32 bits. */

/** The library's version as "MAJOR.MINOR.PATCH": a static string, never null, never freed. */
VEL_API const char* VEL_GetVersion(void);
/** Copies `dir` as the start directory. Null, or 1024 characters or longer: the previous
 *  directory stays. The library itself reads it nowhere; it is kept for the host. */
VEL_API void VEL_SetStartDir(const char* dir);
/** Copies at most 511 characters of `text` as the last error text (null: the empty text). */
VEL_API void VEL_SetLastError(const char* text);
/** The last error text: "" at load, then the fixed "... Excpt" text of the last call that
 *  failed inside (see FAILURES at the top), or what VEL_SetLastError stored. The pointer is
 *  an engine buffer that stays valid for the life of the process; its content changes with
 *  the next failure. Not cleared by successful calls. */
VEL_API const char* VEL_GetLastError(void);
/** Why the last refused call was refused, in a short sentence ("layer 70 is outside
 *  0..63"); "" when there is nothing to tell. A call that completes clears the message left
 *  by an earlier call of its own family (the groups of this header); a call of another
 *  family leaves it. Engine storage, valid for the life of the process; never null. */
VEL_API const char* VEL_GetLastErrorDetail(void);
/** 1 when the display changed (or the machine resumed) since the last call, then clears
 *  the flag; otherwise 0. The flag is set by the platform layer's notifier, which may run
 *  on another thread; the Linux build has no source of such events yet and answers 0. */
VEL_API int32_t VEL_IsDisplayChanged(void);
/** System colour of button faces as 0x00BBGGRR (Linux: 0x00F0F0F0). */
VEL_API int32_t VEL_GetWindowBackgroundColor(void);
/** System colour of button text as 0x00BBGGRR (Linux: 0, black). */
VEL_API int32_t VEL_GetWindowTextColor(void);
/** Total physical memory in MiB. */
VEL_API int32_t VEL_GetTotalPhyMemory(void);
/** Available physical memory in MiB. */
VEL_API int32_t VEL_GetAvailPhyMemory(void);
/** Total commit memory (physical plus swap, or the strict commit limit) in MiB. */
VEL_API int32_t VEL_GetTotalPgMemory(void);
/** Available commit memory in MiB. */
VEL_API int32_t VEL_GetAvailPgMemory(void);
/** Size of the process's virtual address space in MiB. */
VEL_API int32_t VEL_GetTotalVirMemory(void);
/** Unused virtual address space of the process in MiB. */
VEL_API int32_t VEL_GetAvailVirMemory(void);
/** The undo budget in MiB (see VEL_SetUndoMB); an automatic budget is recomputed first.
 *  0 until the host sets a budget. */
VEL_API int32_t VEL_GetTotalUndoMemory(void);
/** What the undo history counts as used, in MiB: the under planes (10 bytes per page
 *  pixel) plus every stored step. */
VEL_API int32_t VEL_GetCurrentUndoMemory(void);
/** A new uninitialised block of `bytes` bytes, or null (also for bytes <= 0). The host
 *  owns it and releases it with VEL_Free. */
VEL_API void* VEL_Alloc(int32_t bytes);
/** Releases a block from VEL_Alloc; null is ignored. */
VEL_API void VEL_Free(void* block);
/** Copies `bytes` bytes from src to dst (the ranges may overlap); nothing if either is null. */
VEL_API void VEL_Memcpy(void* dst, const void* src, uint32_t bytes);
/** Returns its argument: lets a host language without pointers learn a buffer's address. */
VEL_API void* BankAdrs(void* block);
/** Renames or moves file `from` to `to`, across file systems too (regular files are then
 *  copied and the original deleted). 1 on success; 0 when `to` already exists, `from` does
 *  not, either name is null or empty, or the move fails. */
VEL_API int32_t VEL_RenameFile(const char* from, const char* to);
/** The system directory of shared resources: a static string, "/usr/share" on Linux. */
VEL_API const char* VEL_GetDirInfo(void);
/** Accepted and ignored. */
VEL_API void VEL_SetGridSpacing(int32_t spacing);
/** Accepted and ignored (the same as VEL_SetGridSpacing). */
VEL_API void VEL_SetGrid(int32_t spacing);
/** Writes one pixel of a page-sized RGB24 buffer (pitch rowBytes, at least page width x 3):
 *  the bytes red >> 8, green >> 8, blue >> 8 of the 16-bit values at (x, y). Nothing when
 *  (x, y) lies outside the page or the buffer is unusable. */
VEL_API void VEL_SetPixelRGB24(uint8_t* buffer, int32_t rowBytes, int32_t x, int32_t y,
                               int32_t red, int32_t green, int32_t blue);

/* ---- Worker threads ----------------------------------------------------------------
 * Rendering and merging split large calls into bands of rows and spread them over a small
 * pool of worker threads, made on first use and joined by VEL_DeleteImage, by a change of
 * the count and when the library is unloaded. The result is the same bytes whatever the
 * count. Calls into the engine still come from one host thread at a time. */

/** Sets how many workers large renders and merges use, the calling thread included:
 *  1 keeps all work on the calling thread; 0 goes back to the automatic count (the
 *  environment variable VELCORE_WORKERS, 1..64, else the processors the process may run
 *  on). Values above 64 mean 64; a negative count is refused and changes nothing. */
VEL_API void VEL_SetWorkerCount(int32_t n);
/** The number of workers in use (see VEL_SetWorkerCount), at least 1. */
VEL_API int32_t VEL_GetWorkerCount(void);

/* ---- Page and layers ---------------------------------------------------------------
 * A slot's options (visibility, alpha lock, opacity, blend mode) belong to the slot, not
 * to its pixels: they start hidden, unlocked, at opacity 0 and "Normal", and stay when the
 * slot's pixels are freed or re-created. */

/** Creates the page of width x height pixels (each 1..10000; negative or above 10000
 *  becomes 100) with all of its planes: the mask (all open, enabled), the under layer and
 *  under mask of the history (the history is emptied; levels and budget stay), the brush
 *  buffers for maximum brush size `maxBrushSize` (B, pixels; negative becomes 0; brush
 *  sizes are limited to it) and the grit random arrays. Every slot's pixels are freed
 *  (options stay) and there is no current layer until VEL_SetLayer. The view scale becomes
 *  1:1 and the offset (0, 0); the view size stays; tracing is switched off.
 *  hostWindow is kept as an opaque value and never used; `reserved` is stored and unused.
 *  Call VEL_DeleteImage before creating a page of another size (see docs/host-guide.md).
 *  A fault records "CreateImage Excpt". */
VEL_API void VEL_CreateImage(void* hostWindow, int32_t width, int32_t height,
                             int32_t maxBrushSize, int32_t reserved);
/** Gives the page a new size (arguments as VEL_CreateImage): the mask, the under planes
 *  and the brush buffers are made again, the history is emptied, the texture plane and
 *  the paint layer are freed. Layers keep their pixels and their old size, so page-sized
 *  operations skip them until VEL_CreateLayer makes them again at the new size (which
 *  clears them: read them out first). A fault records "NewSize Excpt". */
VEL_API void VEL_NewSize(void* hostWindow, int32_t width, int32_t height,
                         int32_t maxBrushSize, int32_t reserved);
/** Frees everything the page owns: every slot's pixels, the mask, the texture plane, the
 *  history's steps and under planes, the brush buffers, the paint layer and the grit
 *  arrays. Settings stay (layer options, tool settings, undo levels and budget, view,
 *  image brush). A fault records "DeleteImage Excpt". */
VEL_API void VEL_DeleteImage(void);
/** Makes slot n (0..63) hold a cleared layer of width x height pixels: slot 1 opaque
 *  white (every channel 65535), every other slot transparent (all 0). A slot that already
 *  holds a layer of that size is cleared in place. It needs no page, but page-sized
 *  operations use the layer only when its size equals the page's. It does not select the
 *  layer and does not change the slot's options (a slot never configured stays hidden at
 *  opacity 0: call VEL_SetLayerOptions). When memory is short it first releases undo steps
 *  worth the layer's size, then tries again.
 *  Result: 1 on success; 0 when n is outside 0..63, width or height is 0 or negative (the
 *  slot is then left empty) or the memory cannot be had. A fault records "CreateLayer Excpt". */
VEL_API int32_t VEL_CreateLayer(int32_t n, int32_t width, int32_t height);
/** Frees slot n's pixels; its options stay. If it was the current layer there is no current
 *  layer afterwards (VEL_GetLayerNum still answers n). A fault records "DeleteLayer Excpt". */
VEL_API void VEL_DeleteLayer(int32_t n);
/** Makes layer n current. Nothing when n is outside 0..63 or the slot holds no pixels.
 *  Unless undo is paused, it also copies layer n into the under layer and the mask into
 *  the under mask (the state the next undo step is taken from). Texture plane: selecting
 *  a "Texturize3" layer frees the texture plane; leaving a visible "Texturize3" layer
 *  builds it from that layer. */
VEL_API void VEL_SetLayer(int32_t n);
/** The current layer number: the last n that VEL_SetLayer accepted (0 at load). */
VEL_API int32_t VEL_GetLayerNum(void);
/** How many of the 64 slots hold pixels. */
VEL_API int32_t VEL_GetLayerCount(void);
/** Sets the options of slot n (0..63; the slot need not hold pixels):
 *  visible        1 shown and merged, 0 hidden (low byte stored; pass 0 or 1: merges take
 *                 the background only when it is exactly 1);
 *  alphaLock      low-byte flag: loads and dabs painted directly into this layer keep its
 *                 alpha (VEL_MergeLayer and VEL_MergePaintLayer do not look at it);
 *  opacityPercent 0..100 (values outside are limited to it), stored as trunc(p x 2.56)/256;
 *  blendModeName  one of the 40 names listed under "Compositing", compared exactly (case
 *                 and spaces); an unknown name or null selects "Normal". The name is copied
 *                 when shorter than 50 characters.
 *  Texture plane: changing a "Texturize3" layer's options frees the plane; a visible
 *  "Texturize3" layer that is not the current layer builds it from this layer. */
VEL_API void VEL_SetLayerOptions(int32_t n, int32_t visible, int32_t alphaLock,
                                 int32_t opacityPercent, const char* blendModeName);
/** Exchanges the complete records (pixels, size, options) of slots a and b (0..63, a != b).
 *  The current layer number stays, so it now shows the other record's content. */
VEL_API void VEL_SwapLayers(int32_t a, int32_t b);
/** Every alpha a of layer n (its own size) becomes 65535 - a. */
VEL_API void VEL_InvertAlpha(int32_t n);
/** Every alpha byte a of a packed page-sized RGBA32 buffer becomes 255 - a. */
VEL_API void VEL_InvertAlpha_RGBA32(uint8_t* buffer);
/** Every alpha of layer n (its own size) becomes `alpha` (16-bit, low 16 bits). */
VEL_API void VEL_SetLayerAlpha(int32_t n, int32_t alpha);
/** Bakes layer n's opacity into its alpha (a := a x opacity / 256), then sets the opacity
 *  to 100 %. */
VEL_API void VEL_NormalizeLayerAlpha(int32_t n);
/** Builds the texture plane from layer n: one byte per page pixel, (R + G + B) / 768 of the
 *  layer limited to 4..250 (255, no effect, where a smaller layer does not cover the page).
 *  Loads and fills through the mask get strength t / 128 where t < 128; dabs get coverage
 *  x t / 256. Result: the plane (packed page width x page height bytes, owned by the engine,
 *  valid until VEL_DeleteTexture, VEL_NewSize, VEL_DeleteImage or a "Texturize3" change of
 *  VEL_SetLayer / VEL_SetLayerOptions frees it), or null when layer n is missing, there is
 *  no page or no memory. A fault records "CreateTexture Excpt". */
VEL_API void* VEL_CreateTexture(int32_t n);
/** Frees the texture plane: loads, fills and dabs are no longer weighted by it. */
VEL_API void VEL_DeleteTexture(void);

/* ---- Pixel transfer: loads -----------------------------------------------------------
 * Host pictures into layers. 8-bit values become v x 256. "Through the mask" (useMask
 * not 0, and the mask enabled or a texture plane present) gives each pixel a strength l
 * from the mask value and the texture byte at that page pixel: l = full copies, l = 0
 * keeps the layer pixel, in between blends (a transparent layer pixel takes the colour
 * and l of the alpha; a transparent source pixel lowers the layer's alpha by l). Layer
 * pixels outside the page (a layer larger than the page) get full strength.
 * A load does not widen the undo rectangle: save an undo step right after it. */

/** Loads an RGBA32 picture of width x height pixels (pitch rowBytes) into layer n with its
 *  top-left at layer pixel (x, y): picture pixel (c, r) lands on (x + c, y + r); x and y
 *  may be negative; the part outside the layer is skipped. Without the mask: picture
 *  pixels with alpha 0 become (0, 0, 0, 0), others v x 256. With the layer's alpha lock
 *  only R, G, B are written. useMask: plain flag, "through the mask" (above). */
VEL_API void VEL_LoadRGBA32Layer(const uint8_t* src, int32_t rowBytes, int32_t n, int32_t x,
                                 int32_t y, int32_t width, int32_t height, int32_t useMask);
/** VEL_LoadRGBA32Layer into the current layer at (0, 0): src holds a picture of the layer's
 *  own width x height. */
VEL_API void VEL_LoadRGBA32(const uint8_t* src, int32_t rowBytes, int32_t useMask);
/** VEL_LoadRGBA32Layer with useMask = 1. */
VEL_API void VEL_LoadRGBA32Into(const uint8_t* src, int32_t rowBytes, int32_t n, int32_t x,
                                int32_t y, int32_t width, int32_t height);
/** Older load of a width x height RGBA32 picture into layer n at (0, 0), clipped to the
 *  layer. Without the mask every channel is copied as is (transparent pixels keep their
 *  colour); with the layer's alpha lock only R, G, B. Through the mask (useMask plain
 *  flag) every channel is blended by strength l. */
VEL_API void VEL_LoadRGBA32Layer_GOOD(const uint8_t* src, int32_t rowBytes, int32_t n,
                                      int32_t width, int32_t height, int32_t useMask);
/** As VEL_LoadRGBA32Layer_GOOD; through the mask, a transparent layer pixel with partial
 *  strength takes the picture's colour and its alpha scaled by l. */
VEL_API void VEL_LoadRGBA32Layer_GOOD2(const uint8_t* src, int32_t rowBytes, int32_t n,
                                       int32_t width, int32_t height, int32_t useMask);
/** Sets R, G, B of the current layer (page-sized) from a page-sized RGB24 buffer; alpha
 *  stays. Through the mask (useMask plain flag) the colours blend by strength. */
VEL_API void VEL_LoadRGB24(const uint8_t* src, int32_t rowBytes, int32_t useMask);
/** Sets the alpha of every non-transparent pixel of the current layer (page-sized) to the
 *  R byte x 256 of a page-sized RGB24 buffer; transparent pixels stay transparent. Through
 *  the mask (useMask plain flag) the alpha blends by strength. */
VEL_API void VEL_LoadRGB24ToAlpha(const uint8_t* src, int32_t rowBytes, int32_t useMask);
/** Copies a BGR24 picture of width x height pixels into the current layer at (0, 0),
 *  opaque (alpha 65535), clipped to the page and the layer; rowBytes must hold the
 *  clipped width x 3. */
VEL_API void VEL_Load(const uint8_t* src, int32_t rowBytes, int32_t width, int32_t height);
/** Copies a page-sized RGBA64 buffer verbatim into layer n (page-sized).
 *  Result: the page height, or 0 when refused. */
VEL_API int32_t VEL_SetRGBA64Layer(const uint16_t* src, int32_t rowBytes, int32_t n);
/** Copies a packed page-sized RGBA64 buffer (page width x height x 8 bytes, 2-byte
 *  aligned) verbatim into layer n (page-sized). */
VEL_API void VEL_SetLayerData(const uint16_t* src, int32_t n);
/** Copies the pixels of layer `from` into layer `to` (two different page-sized layers);
 *  options are not copied. */
VEL_API void VEL_CopyLayerData(int32_t from, int32_t to);

/* ---- Pixel transfer: reads -------------------------------------------------------------
 * Layers into host buffers. 8-bit results are the high bytes. */

/** Page-sized RGBA32 copy of layer n (page-sized). Result: the page height, or 0. */
VEL_API int32_t VEL_GetRGBA32Layer(uint8_t* dst, int32_t rowBytes, int32_t n);
/** VEL_GetRGBA32Layer of the current layer; 0 without one. */
VEL_API int32_t VEL_GetRGBA32(uint8_t* dst, int32_t rowBytes);
/** Page-sized RGB24 copy (R, G, B) of the current layer (page-sized); alpha is dropped. */
VEL_API void VEL_GetRGB24(uint8_t* dst, int32_t rowBytes);
/** Page-sized RGB24 grey picture of the current layer's alpha (high byte in all three). */
VEL_API void VEL_GetRGB24FromAlpha(uint8_t* dst, int32_t rowBytes);
/** Page-sized verbatim RGBA64 copy of layer n (page-sized). */
VEL_API void VEL_GetRGBA64Layer(uint16_t* dst, int32_t rowBytes, int32_t n);
/** Verbatim RGBA64 copy of the rectangle (x, y, width, height) of layer n. dst holds width
 *  x height pixels with pitch rowBytes (at least width x 8); dst pixel (c, r) is layer
 *  pixel (x + c, y + r). The rectangle is clipped to the page and the layer; dst pixels
 *  for the clipped-off part are left as they were. */
VEL_API void VEL_GetRGBA64LayerRect(uint16_t* dst, int32_t rowBytes, int32_t n, int32_t x,
                                    int32_t y, int32_t width, int32_t height);
/** Packed page-sized verbatim RGBA64 copy of layer n (page-sized; dst 2-byte aligned,
 *  page width x height x 8 bytes). */
VEL_API void VEL_GetLayerData(uint16_t* dst, int32_t n);

/* ---- Converters between host buffers ---------------------------------------------------
 * No page or layer involved (except VEL_GetRGB24FromRGBA64, which takes the page's size).
 * 16-bit to 8-bit takes the high byte. Pitch, alignment and in-place rules: see the top. */

/** RGBA64 (src, pitch srcRowBytes, src pointing at the rectangle's first pixel) to RGBA32
 *  (dst, pitch dstRowBytes) for width x height pixels; x and y are ignored. */
VEL_API void VEL_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dstRowBytes, const uint16_t* src,
                                         int32_t srcRowBytes, int32_t x, int32_t y,
                                         int32_t width, int32_t height);
/** As VEL_GetRGBA32FromRGBA64Rect into RGB24 (R, G, B; alpha dropped). */
VEL_API void VEL_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dstRowBytes, const uint16_t* src,
                                        int32_t srcRowBytes, int32_t x, int32_t y,
                                        int32_t width, int32_t height);
/** RGBA64 to RGBA32 for width x height pixels. Note the order: destination, its pitch, the
 *  size, then source and its pitch. */
VEL_API void VEL_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dstRowBytes, int32_t width,
                                     int32_t height, const uint16_t* src, int32_t srcRowBytes);
/** RGBA64 to RGB24 for page width x page height pixels (both buffers with their pitch). */
VEL_API void VEL_GetRGB24FromRGBA64(uint8_t* dst, int32_t dstRowBytes, const uint16_t* src,
                                    int32_t srcRowBytes);
/** Cuts the rectangle (x, y, width, height) out of a packed RGBA64 image whose rows are
 *  srcWidth pixels long (2-byte aligned) into a packed width x height RGBA32 buffer dst.
 *  Refused unless x >= 0, y >= 0, x + width <= srcWidth; the image must have at least
 *  y + height rows. dst must not overlap src. The 7th argument is ignored. */
VEL_API void VEL_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t srcWidth, int32_t ignored,
                                    uint8_t* dst);
/** As VEL_RGBA64RectToRGBA32 into a packed RGB24 buffer (3 bytes per pixel, R, G, B). */
VEL_API void VEL_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t srcWidth, int32_t ignored,
                                    uint8_t* dst);
/** Packed RGB24 src into the colours of packed RGBA32 dst (width x height); dst alpha bytes
 *  are left as they are. In place allowed. */
VEL_API void VEL_RGBToRGBA(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src);
/** Packed RGBA32 src colours into packed RGB24 dst (alpha dropped). In place allowed. */
VEL_API void VEL_RGBAToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src);
/** Packed RGBA32 src alpha into all three bytes of packed RGB24 dst. In place allowed. */
VEL_API void VEL_RGBAlphaToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src);
/** dst alpha := (R + G + B) / 3 of packed RGB24 src; dst colours untouched. In place allowed. */
VEL_API void VEL_RGBToRGBAlpha(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src);

/* ---- Fills -------------------------------------------------------------------------------
 * Fills of the current layer do not widen the undo rectangle: save a step right after. */

/** Fills the whole current layer (its own size) with 8-bit r, g, b, a (low bytes) x 256. */
VEL_API void VEL_Clear(int32_t r, int32_t g, int32_t b, int32_t a);
/** With the mask enabled, fills the current layer (page-sized) through the mask: open
 *  pixels get (r, g, b, a) x 256, partly open ones blend the colour by the mask value and
 *  become opaque (65535), protected ones stay; the texture is not used. With the mask
 *  disabled it is VEL_Clear. 8-bit values (low bytes). */
VEL_API void VEL_ClearMasked(int32_t r, int32_t g, int32_t b, int32_t a);
/** With the mask enabled, fills the current layer as if loading a page-sized picture of
 *  8-bit (r, g, b, a) with VEL_LoadRGBA32Layer through the mask and texture (alpha blended
 *  too); with the mask disabled it is VEL_Clear. Result: 1, or 0 without a current layer
 *  or without memory for the temporary picture. */
VEL_API int32_t VEL_ClearMaskedAlpha(int32_t r, int32_t g, int32_t b, int32_t a);
/** Fills a page-sized RGBA64 buffer with 16-bit r, g, b, a (low 16 bits). */
VEL_API void VEL_ClearRGBA64(uint16_t* dst, int32_t rowBytes, int32_t r, int32_t g, int32_t b,
                             int32_t a);
/** Fills a page-sized RGBA32 buffer with 8-bit r, g, b, a (low bytes). */
VEL_API void VEL_ClearRGBA32(uint8_t* dst, int32_t rowBytes, int32_t r, int32_t g, int32_t b,
                             int32_t a);
/** Fills a packed width x height RGBA32 buffer with 8-bit r, g, b, a (low bytes). */
VEL_API void VEL_ClearRGBA32Buf(uint8_t* dst, int32_t width, int32_t height, int32_t r,
                                int32_t g, int32_t b, int32_t a);

/* ---- Colour queries ----------------------------------------------------------------------
 * (x, y) are page pixels. The 0x00RRGGBB queries clamp the position into the page (and the
 * layer) and answer -1 for a transparent pixel and 0 when there is nothing to read. */

/** 16-bit red of the current layer at (x, y); 0 outside the page or the layer, or without
 *  a current layer. */
VEL_API int32_t VEL_GetRed64(int32_t x, int32_t y);
/** 16-bit green of the current layer at (x, y) (as VEL_GetRed64). */
VEL_API int32_t VEL_GetGreen64(int32_t x, int32_t y);
/** 16-bit blue of the current layer at (x, y) (as VEL_GetRed64). */
VEL_API int32_t VEL_GetBlue64(int32_t x, int32_t y);
/** 16-bit alpha of the current layer at (x, y) (as VEL_GetRed64). */
VEL_API int32_t VEL_GetAlpha64(int32_t x, int32_t y);
/** How protected page pixel (x, y) is: 65535 minus the mask value (0 open, 65535 fully
 *  protected). 0 when the mask is disabled, (x, y) lies outside the page or there is no
 *  current layer. */
VEL_API int32_t VEL_GetMask64(int32_t x, int32_t y);
/** Colour of a packed page-sized RGBA64 plane (2-byte aligned) at (x, y) clamped into the
 *  page: 0x00RRGGBB, -1 if transparent, 0 for a null or misaligned plane or no page. */
VEL_API int32_t VEL_GetColorAt(int32_t x, int32_t y, const uint16_t* plane);
/** Colour query on the current layer; 0 without one. */
VEL_API int32_t VEL_GetColorAtSurface(int32_t x, int32_t y);
/** Colour query on layer n; 0 when n is outside 0..63 or the slot is empty. */
VEL_API int32_t VEL_GetColorAtLayer(int32_t x, int32_t y, int32_t n);
/** Colour query on the under layer (the history's copy of the current layer as of the last
 *  VEL_SetLayer or undo step); 0 without a page. */
VEL_API int32_t VEL_GetColorAtUnderLayer(int32_t x, int32_t y);
/** Colour query on the trace layer (slot 0); 0 when it is empty. */
VEL_API int32_t VEL_GetColorAtTrace(int32_t x, int32_t y);

/* ---- Tablet and splines ------------------------------------------------------------------
 * One pen tablet context per process. Packets are fetched into a buffer of 256 by
 * VEL_ReadTabletPackets and read by index 0..count-1. Pressure is a percentage. */

/** Opens the pen tablet for the host window (kept as an opaque value for the platform
 *  layer). Result: non-zero when the platform reports a pen pressure axis, 0 without a
 *  tablet. Calling it again replaces the context. */
VEL_API int32_t VEL_InitTablet(void* window);
/** Stores the window's client origin on the screen, which VEL_ReadTabletX/Y subtract.
 *  1 on success; 0 without a tablet context or when the platform cannot tell (the Linux
 *  build always answers 0 and the origin stays (0, 0)). */
VEL_API int32_t VEL_SetTabletOrigin(void);
/** Closes the tablet context; the platform's close result, 0 without a context. */
VEL_API int32_t VEL_CloseTablet(void);
/** Start of a stroke: the last pressure becomes 10 and up to 1000 queued packets are
 *  discarded. */
VEL_API void VEL_ResetTabletPressure(void);
/** Fetches up to 256 queued pen packets; the number fetched (0 without a context). */
VEL_API int32_t VEL_ReadTabletPackets(void);
/** Pressure percentage (at least 1) of fetched packet `index`. Without such a packet it
 *  returns the last pressure and raises it by 25 towards 100 (a ramp after
 *  VEL_ResetTabletPressure); without a tablet context, the last pressure (100 at load). */
VEL_API int32_t VEL_ReadTabletPressure(int32_t index);
/** Pressure percentage of buffer slot `index` (0..255, not checked against the fetched
 *  count); 0 outside 0..255 or without a context. */
VEL_API int32_t VEL_ReadRawTabletPressure(int32_t index);
/** 1 when fetched packet `index` comes from the pen's eraser end, else 0. */
VEL_API int32_t VEL_IsPacketInvert(int32_t index);
/** The status word of fetched packet `index`, or 0. */
VEL_API int32_t VEL_PacketStatus(int32_t index);
/** x of fetched packet `index` minus the window origin, or 0. */
VEL_API int32_t VEL_ReadTabletX(int32_t index);
/** y of fetched packet `index` minus the window origin, or 0. */
VEL_API int32_t VEL_ReadTabletY(int32_t index);
/** Computes 100 points of a smooth curve (Catmull-Rom) through the three signed points
 *  (x1, y1), (x2, y2), (x3, y3); the last argument is unused. Result: non-zero on success.
 *  The points are read with VEL_GetSplinePointX/Y. */
VEL_API int32_t VEL_CalcSpline3(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                int32_t y3, int32_t unused);
/** Number of computed spline points: 0 before the first VEL_CalcSpline3, then 100. */
VEL_API int32_t VEL_GetSplinePointCount(void);
/** trunc(x) of spline point `index` (0..99); indices past the end read the last point,
 *  negative ones the first; 0 before any calculation. */
VEL_API int32_t VEL_GetSplinePointX(int32_t index);
/** trunc(y) of spline point `index`, as VEL_GetSplinePointX. */
VEL_API int32_t VEL_GetSplinePointY(int32_t index);

/* ---- Undo history ------------------------------------------------------------------------
 * A NEW PROCESS KEEPS NO UNDO STEPS: the history starts with 0 levels and a budget of
 * 0 MiB. Before the first VEL_SaveUndoBuffer call VEL_SetUndoLevels(n) (n > 0) and
 * VEL_SetUndoMB(megabytes) (or 0 for a budget sized from free memory). With 0 levels a
 * save stores nothing; with levels but no budget each save keeps only itself (every older
 * step is dropped). The budget counts the under planes too (10 bytes per page pixel) and
 * each step at 10 bytes per pixel of its rectangle; a save drops the oldest steps until
 * the new one fits (the newest step is always kept). Levels and budget outlive the page.
 *
 * How a step is made: the history keeps an "under layer", a copy of the current layer as
 * it was before the change (refreshed by VEL_SetLayer, by each save over its rectangle,
 * and by VEL_ClearUndo / VEL_SetUndoLevels / VEL_SaveUndoBackBuffer), and an under mask.
 * Dabs widen a dirty rectangle; VEL_SaveUndoBuffer stores the under layer's pixels in that
 * rectangle as a step of the current layer, then refreshes the under layer there. With
 * nothing painted since the last save (or a rectangle one pixel wide or high) the step
 * covers the whole page: after loads, fills, merges and other whole-layer changes, which
 * do not widen the rectangle, save a step before painting anything else.
 * Undo and redo swap a step with the live pixels, so the same step serves both. */

/** Stores the dirty rectangle (or the whole page, see above) of the under layer
 *  (savePixels, plain flag; needs a page-sized current layer) and of the under mask
 *  (saveMask, plain flag) as a new undo step for the current layer, drops every redo
 *  state, then refreshes the under planes over the rectangle and empties the dirty
 *  rectangle. Nothing is stored while undo is paused or with 0 levels. A fault records
 *  "SaveUndoBuf Excpt". */
VEL_API void VEL_SaveUndoBuffer(int32_t savePixels, int32_t saveMask);
/** Copies layer n (page-sized) into the under layer and the mask into the under mask,
 *  making them the state the next step is taken from; nothing while paused. */
VEL_API void VEL_SaveUndoBackBuffer(int32_t layer);
/** Undoes the newest step not yet undone: makes its layer current (as VEL_SetLayer) and
 *  swaps the stored pixels back. Nothing while paused or when nothing is left to undo;
 *  a step whose layer has since been emptied or resized restores nothing. */
VEL_API void VEL_Undo(void);
/** Redoes the last undone step (the same swap back); nothing while paused or without one. */
VEL_API void VEL_Redo(void);
/** 1 when a step is there to undo, else 0. */
VEL_API int32_t VEL_CanUndo(void);
/** 1 when an undone step is there to redo, else 0. */
VEL_API int32_t VEL_CanRedo(void);
/** The number of steps that can be redone. */
VEL_API int32_t VEL_GetRedoCount(void);
/** The number of stored steps, undo and redo states together. */
VEL_API int32_t VEL_GetUndoCount(void);
/** Drops every step, ends a pause, empties the dirty rectangle and refreshes the under
 *  planes from the current layer and the mask. Levels and budget stay. A fault records
 *  "ClearUndo Excpt". */
VEL_API void VEL_ClearUndo(void);
/** VEL_ClearUndo, then keeps at most `levels` steps (limited to 0..500). A fault records
 *  "ClearUndo Excpt". */
VEL_API void VEL_SetUndoLevels(int32_t levels);
/** The undo budget: megabytes > 0 a fixed budget of that many MiB; 0 an automatic budget,
 *  recomputed at every save as about 85 % of the free memory (plus what the history holds)
 *  minus 20 bytes per page pixel, at least 15 bytes per page pixel. Free memory is the
 *  smallest of the available physical memory, the available commit memory and the room
 *  left under the process's address-space limit. Negative values act
 *  as a budget of nothing (only the newest step is kept). Steps are not dropped until the
 *  next save. */
VEL_API void VEL_SetUndoMB(int32_t megabytes);
/** Releases the oldest steps holding pixels until at least `kilobytes` KiB are freed. */
VEL_API void VEL_ReduceUndo(int32_t kilobytes);
/** Suspends saving, undo, redo and the under-layer refresh of VEL_SetLayer and
 *  VEL_SaveUndoBackBuffer; dabs keep widening the dirty rectangle. */
VEL_API void VEL_PauseUndo(void);
/** Ends a pause. */
VEL_API void VEL_ResumeUndo(void);
/** Colour query (as VEL_GetColorAtUnderLayer) on the under layer while a step is there to
 *  undo; 0 otherwise. */
VEL_API int32_t VEL_GetColorAtHistory(int32_t x, int32_t y);

/* ---- Run-length lines and compressed layers ----------------------------------------------
 * The host's storage forms for layers and the mask. Run-length lines keep 8 bits per
 * channel: a colour line is a sequence of 5-byte records (run length 1..255, R, G, B, A
 * bytes), a mask line of 2-byte records (run length, value byte). Runs are found on the
 * high bytes; decoding writes each byte back as a high byte with a zero low byte (so an
 * open mask value 65535 comes back as 65280). A page row encodes to at most 5 x page width
 * (colour) or 2 x page width (mask) bytes. The unbounded decoders trust the source to
 * hold a complete line; the Bounded forms read at most srcBytes. */

/** Encodes `count` RGBA64 pixels (src 2-byte aligned) as colour records into dst (room for
 *  5 x count bytes). Result: bytes written (0 for count <= 0 or a null/misaligned buffer). */
VEL_API int32_t VEL_RLECompressRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t count);
/** Decodes colour records into `count` RGBA64 pixels at dst (2-byte aligned). Result: dst
 *  advanced past the last pixel written (dst itself when refused). */
VEL_API uint16_t* VEL_RLEUncompressRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst,
                                                  int32_t count);
/** Decodes the whole records within srcBytes, at most `count` pixels; a last run that
 *  would pass `count` is cut. Result: the pixels written. */
VEL_API int32_t VEL_RLEUncompressRGBA32ToRGBA64Bounded(const uint8_t* src, int32_t srcBytes,
                                                       uint16_t* dst, int32_t count);
/** Encodes `count` 16-bit values (src 2-byte aligned) as mask records into dst (room for
 *  2 x count bytes). Result: bytes written. */
VEL_API int32_t VEL_RLECompressG16ToG8(const uint16_t* src, uint8_t* dst, int32_t count);
/** Decodes mask records into `count` 16-bit values at dst (2-byte aligned). */
VEL_API void VEL_RLEUncompressG8ToG16(const uint8_t* src, uint16_t* dst, int32_t count);
/** Decodes the whole records within srcBytes, at most `count` values. Result: the values
 *  written. */
VEL_API int32_t VEL_RLEUncompressG8ToG16Bounded(const uint8_t* src, int32_t srcBytes,
                                                uint16_t* dst, int32_t count);
/** Encodes page row `row` (0..page height - 1) of layer `layer` (page-sized) into dst
 *  (room for 5 x page width bytes). Result: bytes written, 0 when refused. */
VEL_API int32_t VEL_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t layer, int32_t row);
/** Decodes a complete colour line into page row `row` of layer `layer` (page-sized). */
VEL_API void VEL_PutRGBA32LayerLineRLE(const uint8_t* src, int32_t layer, int32_t row);
/** As VEL_PutRGBA32LayerLineRLE reading at most srcBytes; a line whose records within
 *  srcBytes do not cover the page width writes nothing. 1 if written, else 0. */
VEL_API int32_t VEL_PutRGBA32LayerLineRLEBounded(const uint8_t* src, int32_t srcBytes,
                                                 int32_t layer, int32_t row);
/** Encodes page row `row` of the mask into dst (room for 2 x page width bytes).
 *  Result: bytes written, 0 when refused (no page, row outside the page, null dst). */
VEL_API int32_t VEL_GetMaskLineRLE(uint8_t* dst, int32_t row);
/** Decodes a complete mask line into page row `row` of the mask. */
VEL_API void VEL_PutMaskLineRLE(const uint8_t* src, int32_t row);
/** As VEL_PutMaskLineRLE reading at most srcBytes; an incomplete line writes nothing.
 *  1 if written, else 0. */
VEL_API int32_t VEL_PutMaskLineRLEBounded(const uint8_t* src, int32_t srcBytes, int32_t row);
/** Compresses layer `layer` (page-sized) as a page-sized RGBA32 picture (high bytes,
 *  packed rows of page width x 4 bytes) in zlib format into dst, at most dstSize bytes;
 *  `level` 0..9 (other values: 6). The 2nd argument is ignored. A dst of n + n / 1000 + 64
 *  bytes, n = page width x height x 4, always suffices. Result: the compressed length, or
 *  0 when the layer is missing or not page-sized, dst is null or too small. A fault (no
 *  memory for the temporary picture) records "GetRGBA32Layer Excpt". */
VEL_API int32_t VEL_GetRGBA32LayerCompressed(uint8_t* dst, int32_t ignored, int32_t dstSize,
                                             int32_t layer, int32_t level);
/** Inflates srcBytes bytes of zlib data into a picture of the layer's own width x height
 *  RGBA32 and loads it like VEL_LoadRGBA32Layer without the mask (alpha-0 pixels become
 *  (0, 0, 0, 0); the layer's alpha lock is honoured). A corrupt stream or one that does not
 *  inflate to exactly the layer's size changes nothing. The 2nd argument is ignored. A
 *  fault records "LoadRGBA32LayerCompressed Excpt". */
VEL_API void VEL_LoadRGBA32LayerCompressed(const uint8_t* src, int32_t ignored,
                                           int32_t srcBytes, int32_t layer);

/* ---- Compositing -------------------------------------------------------------------------
 * Blend modes, chosen by exact name in VEL_SetLayerOptions and VEL_CreatePaintLayer (an
 * unknown name or null gives "Normal"); code 20 has no name:
 *    0 "Normal"                 14 "Glow"                    28 "Alpha Shader Texture2"
 *    1 "Multiply"               15 "Add"                     29 "Alpha Highlight Texture2"
 *    2 "Screen"                 16 "Subtract"                30 "Alpha Smooth"
 *    3 "Darken"                 17 "Texturize"               31 "Alpha Smooth Lum"
 *    4 "Lighten"                18 "Texturize2"              32 "Alpha Smooth Lum2"
 *    5 "Difference"             19 "Texturize3"              33 "Alpha Smooth Lum3"
 *    6 "Negation"               21 "Alpha Filter"            34 "Alpha Smooth Lum4"
 *    7 "Exclusion"              22 "Alpha Black Outline"     35 "Alpha Smooth Lum5"
 *    8 "Overlay"                23 "Alpha Outline Tint 1"    36 "Alpha Overlay Outline"
 *    9 "Hard Light"             24 "Alpha Outline Tint 2"    37 "Alpha Highlight"
 *   10 "Soft Light"             25 "Alpha Invert"            38 "Layer Mask"
 *   11 "Dodge"                  26 "Alpha Shader"            39 "Luminance Alpha"
 *   12 "Burn"                   27 "Alpha Shader Color"      40 "Luminance Alpha Invert"
 *   13 "Reflect"
 * Codes 0..19 blend colours (a transparent source pixel changes nothing); 21..40 work on
 * the source alpha. A "Texturize3" layer is the texture source: it is never drawn and
 * contributes nothing to merges. A visible "Layer Mask" layer in slot n + 1 masks layer n
 * in merges and renders: its grey (R + G + B) / 3 scales layer n's alpha.
 * A layer's effective alpha is its alpha x opacity / 256.
 * Merges and renders use only page-sized layers; rectangles are clipped to the page. */

/** Merges the whole page of layer n into layer m (both page-sized) with n's blend mode,
 *  opacity and layer mask. n's visibility and m's alpha lock are not looked at. */
VEL_API void VEL_MergeLayer(int32_t n, int32_t m);
/** Merges the page rectangle (x, y, width, height) of layer n (page-sized) onto dst, a
 *  packed width x height RGBA64 buffer (2-byte aligned) holding the picture to merge onto:
 *  dst pixel (c, r) stands for page pixel (x + c, y + r); pixels outside the page stay. */
VEL_API void VEL_MergeLayerIntoRect(int32_t n, uint16_t* dst, int32_t x, int32_t y,
                                    int32_t width, int32_t height);
/** VEL_MergeLayerIntoRect for the whole page onto a packed page-sized RGBA64 buffer. */
VEL_API void VEL_MergeLayerInto(int32_t n, uint16_t* dst);
/** The flattened picture of the page rectangle (x, y, width, height) into dst, a packed
 *  width x height RGBA64 buffer (2-byte aligned): dst is first made transparent, then the
 *  background (slot 1, when its visible option is exactly 1) is copied as it is, then the
 *  visible page-sized layers 2..63 are merged in slot order. Slot 0 and the paint layer
 *  are not included. dst pixel (c, r) stands for page pixel (x + c, y + r). */
VEL_API void VEL_MergeRect(uint16_t* dst, int32_t x, int32_t y, int32_t width, int32_t height);
/** VEL_MergeRect of the whole page into a packed page-sized RGBA64 buffer. */
VEL_API void VEL_Merge(uint16_t* dst);
/** End of a stroke painted into the paint layer: merges the paint layer's painted
 *  rectangle into layer n (page-sized) with the paint layer's mode and opacity (and layer
 *  n's layer mask), then clears the paint layer. Nothing (and the paint layer is kept)
 *  when layer n is not usable; nothing without a paint layer. Save an undo step after it
 *  (the rectangle the dabs widened is the one merged). */
VEL_API void VEL_MergePaintLayer(int32_t n);
/** Colour of the flattened picture (VEL_MergeRect) at (x, y) clamped into the page:
 *  0x00RRGGBB, -1 where transparent, 0 without a page. A fault records
 *  "VEL_GetColorAtMerged Excpt". */
VEL_API int32_t VEL_GetColorAtMerged(int32_t x, int32_t y);
/** Loads a packed page-sized RGBA32 picture into layer n (page-sized) through the merge
 *  core: if useMask (plain flag), the alpha of src's first width x height pixels, taken as
 *  packed rows of width pixels, is first weighted by mask and texture IN THE HOST'S BUFFER
 *  (as VEL_AdjustRGBA32ByMaskAndTexture; pass the page's width); the layer is cleared
 *  through the mask (open pixels transparent, partly open ones darkened and made opaque,
 *  protected ones kept; every pixel when the mask is disabled); then the whole picture is merged as "Normal" at
 *  opacity 255/256, honouring the layer's alpha lock. width and height must not exceed the
 *  page's. The 2nd argument is ignored. A fault records "LoadRGBA32Layer Excpt". */
VEL_API void VEL_LoadRGBA32Layer_BAD(uint8_t* src, int32_t ignored, int32_t n, int32_t width,
                                     int32_t height, int32_t useMask);
/** Weights the alpha bytes of a packed width x height RGBA32 buffer laid over the page at
 *  (0, 0) by the mask and texture strength of the page pixels it covers (A := trunc(A x
 *  strength / 65535)); the part outside the page is untouched. Nothing when the mask is
 *  disabled and there is no texture plane. */
VEL_API void VEL_AdjustRGBA32ByMaskAndTexture(uint8_t* pixels, int32_t width, int32_t height);
/** The same for a packed width x height buffer covering the page rectangle at (x, y).
 *  Result: 1 when there was something to weight by (mask enabled or a texture plane), 0
 *  when not or for a null buffer. */
VEL_API int32_t VEL_AdjustRGBA32RectByMaskAndTexture(uint8_t* pixels, int32_t x, int32_t y,
                                                     int32_t width, int32_t height);
/** Renders the page rectangle (x, y, width, height) for display into dst as BGR24 with
 *  pitch rowBytes: the visible page-sized layers from slot 1 up (the background opaque)
 *  with the paint layer directly above the current layer; then the trace layer averaged in
 *  (VEL_SetTracingMode), a checkerboard of 32-pixel squares under what is not opaque, and
 *  the mask tint (VEL_DisplayMask). Only the part of the rectangle inside the page is
 *  drawn, and its first pixel goes to dst's first pixel. At scale 1:1 that part gives one
 *  output pixel per page pixel; magnified (VEL_SetScale a > b) each page pixel becomes
 *  a x a output pixels; reduced (a < b) every b-th page pixel of every b-th row is drawn
 *  (trunc(w / b) x trunc(h / b) output pixels). The output is cut to the view size
 *  (VEL_SetViewSize) across and down; rowBytes must hold one output row (its width x 3).
 *  Result: 1 when it drew (the visible part of the rectangle, possibly nothing when the
 *  rectangle lies outside the page); 0 when refused: no current layer, null buffer, a row
 *  pitch that does not hold the output row, or no view size set yet. */
VEL_API int32_t VEL_Render(uint8_t* dst, int32_t rowBytes, int32_t x, int32_t y,
                           int32_t width, int32_t height);
/** View scale for VEL_Render: a = b 1:1; a > b (and a > 1) magnified a times; a < b (and
 *  b > 1) reduced to every b-th pixel. Only which is larger and that one's value count:
 *  (3, 2) magnifies 3 times. VEL_CreateImage sets 1:1. */
VEL_API void VEL_SetScale(int32_t a, int32_t b);
/** Stores the view offset for the host; rendering does not use it. */
VEL_API void VEL_SetOffset(int32_t x, int32_t y);
/** The most output pixels one VEL_Render call writes across (width) and down (height).
 *  0 at load: rendering draws nothing until this is called with positive values. The view
 *  size is kept across VEL_CreateImage, VEL_NewSize and VEL_DeleteImage. */
VEL_API void VEL_SetViewSize(int32_t width, int32_t height);
/** Low-byte flag: VEL_Render averages the trace layer (slot 0, page-sized) 50/50 into the
 *  rendered colours. VEL_CreateImage switches it off. */
VEL_API void VEL_SetTracingMode(int32_t flag);
/** Low-byte flag: enables the mask (1 from page creation). While disabled, loads, fills,
 *  dabs, pick-ups, VEL_GetMask64 and the render tint ignore the mask; mask dabs still
 *  paint into it. */
VEL_API void VEL_EnableMask(int32_t flag);
/** Low-byte flag: VEL_Render tints pixels whose mask value is below 65535 (the mask must be
 *  enabled), with the colours of VEL_SetMaskOptions. */
VEL_API void VEL_DisplayMask(int32_t flag);
/** Mask tint colours: (r1, g1, b1) on the odd squares of the 32-pixel checker, (r2, g2, b2)
 *  on the even ones, 8-bit values. full: 0 half strength (a fully protected pixel shows
 *  half tint), otherwise full strength. All 0 at load. */
VEL_API void VEL_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                                int32_t b2, int32_t full);

/* ---- Masks and selection ------------------------------------------------------------------
 * Building, converting and applying the mask, and the selection and fill tools. The mask
 * value m is 65535 open, 0 protected. A selection amount a (0..255, taken modulo 256)
 * writes (255 - a) x 256: a = 0 gives 0xff00 (open), a = 255 gives 0 (protected). Host
 * pictures are page-sized with packed rows unless a row pitch is given; a null picture or
 * a missing page does nothing (VEL_GetLastErrorDetail says why). The builders change only
 * the pixels they select, so repeated calls add to the selection; VEL_ClearMask starts a
 * new one. Range tolerances are percentages: T = trunc(tolerance x 2.56) (100 accepts
 * every byte). Every mask change widens the dirty rectangle over the page, so
 * VEL_SaveUndoBuffer(…, 1) afterwards makes it undoable.
 *
 * The fill and wand tools work on an 8-bit copy of the current layer. Their tolerance f is
 * in 1/500 percent (0..50000; negative counts as 0, larger as 50000). Region finding uses
 * t = trunc(f x 0.00002 x 195075) on the squared RGB distance (dR^2 + dG^2 + dB^2, 0..195075,
 * alpha not compared): a pixel is similar to the seed when its distance is at most t.
 * Regions join through the four edge neighbours (never diagonally). The range modes use
 * the percentage f / 500. Amount percentages d (limited to 0..100) become a = trunc(d x
 * 2.559). Mode names are compared exactly, case included. */

/** Every mask value from a 16-bit colour (as the paint colour): 65535 when (r + g + b) / 3
 *  < 256, else 0xff00 - (r + g + b) / 3 (0 from 0xff00 up). (0, 0, 0) opens all. */
VEL_API void VEL_ClearMask(int32_t r, int32_t g, int32_t b);
/** Every mask value m becomes 65535 - m. */
VEL_API void VEL_InvertMask(void);
/** Writes the mask as an RGB24 grey picture of the page (rows rowBytes apart): every
 *  pixel's three bytes 255 - (m >> 8), so open is black and protected white. */
VEL_API void VEL_SaveMask(uint8_t* buffer, int32_t rowBytes);
/** Reads an RGB24 mask picture of width x height pixels (rows rowBytes apart; cut to the
 *  page) into the mask: g = (R + G + B) / 3, m = 65535 where g = 0, else 0xff00 - g x 256.
 *  A save followed by a load keeps only each value's high byte (0xff00 up: 65535). */
VEL_API void VEL_LoadMask(const uint8_t* buffer, int32_t rowBytes, int32_t width,
                          int32_t height);
/** The current layer (page-sized) becomes the grey picture of the mask: R = G = B =
 *  min(65535 - m, 0xff00), A = 65535. */
VEL_API void VEL_CreateImageFromMask(void);
/** The current layer's (page-sized) alpha becomes the mask value; colours stay. */
VEL_API void VEL_CreateAlphaFromMask(void);
/** The mask from the current layer's (page-sized) brightness L = (R + G + B) / 3: m = 0
 *  where L >= 65281, 65535 where L < 256, else 0xff00 - L. */
VEL_API void VEL_CreateMaskFromImage(void);
/** The mask becomes the current layer's (page-sized) alpha. */
VEL_API void VEL_CreateMaskFromAlpha(void);
/** Where any of the four bytes of the page-sized RGBA32 pictures a and b differ, the mask
 *  becomes the low 16 bits of value. */
VEL_API void VEL_CreateMaskFromDiff_RGBA32(const uint8_t* a, const uint8_t* b, int32_t value);
/** Selects (with amount) the pixels of a page-sized RGBA32 picture whose R, G, B bytes
 *  equal r, g, b exactly. */
VEL_API void VEL_CreateMaskFromRGBAImageColor(const uint8_t* rgba, int32_t r, int32_t g,
                                              int32_t b, int32_t amount);
/** The same for a page-sized RGB24 picture. */
VEL_API void VEL_CreateMaskFromRGB24ImageColor(const uint8_t* rgb, int32_t r, int32_t g,
                                               int32_t b, int32_t amount);
/** Selects (with amount) the page pixels whose byte in the page-sized flag plane (one byte
 *  a pixel) is 1. */
VEL_API void VEL_CreateMaskFromFloodMask(const uint8_t* flags, int32_t amount);
/** Selects the pixels of a page-sized RGBA32 picture with |R - r|, |G - g| and |B - b|
 *  all at most T (tolerance a percentage). */
VEL_API void VEL_CreateMaskFromRGBAImageColorRange(const uint8_t* rgba, int32_t r, int32_t g,
                                                   int32_t b, int32_t tolerance, int32_t amount);
/** Selects the pixels of a page-sized RGBA32 picture with |(R + G + B) / 3 - (r + g + b) /
 *  3| at most T. */
VEL_API void VEL_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* rgba, int32_t r,
                                                       int32_t g, int32_t b, int32_t tolerance,
                                                       int32_t amount);
/** Selects the pixels of a page-sized RGBA32 picture whose HSV hue h (degrees, -1 for grey)
 *  is near the hue H of (r, g, b): with T = trunc(tolerance x 1.8) degrees, trunc(h - H),
 *  trunc(h - (H - 360)) or trunc(h - 360 - H) lies within -T..T (a circular distance). */
VEL_API void VEL_CreateMaskFromRGBAImageHueRange(const uint8_t* rgba, int32_t r, int32_t g,
                                                 int32_t b, int32_t tolerance, int32_t amount);
/** Selects the pixels of a page-sized RGBA32 picture with |A - alpha| at most T. */
VEL_API void VEL_CreateMaskFromRGBAImageAlphaRange(const uint8_t* rgba, int32_t alpha,
                                                   int32_t tolerance, int32_t amount);
/** Every alpha byte of a page-sized RGBA32 picture becomes ((m >> 8) x A) >> 8, whether or
 *  not the mask is enabled. */
VEL_API void VEL_ApplyMaskToAlpha_RGBA32(uint8_t* rgba);
/** The same on the RGBA32 processing source buffer, when it exists and the mask is
 *  enabled. */
VEL_API void VEL_ApplyMaskToAlpha_IPLSrcRGBA(void);
/** Every pixel of a page-sized RGBA32 picture with |A - alpha| at most T becomes the bytes
 *  (r, g, b, a). */
VEL_API void VEL_ReplaceFromRGBAImageAlphaRange(uint8_t* rgba, int32_t alpha, int32_t tolerance,
                                                int32_t r, int32_t g, int32_t b, int32_t a);
/** Every pixel of a page-sized RGBA32 picture whose byte in the page-sized flag plane is 1
 *  becomes the bytes (r, g, b, a). */
VEL_API void VEL_ColorRGBA32FromFloodMask(uint8_t* rgba, const uint8_t* flags, int32_t r,
                                          int32_t g, int32_t b, int32_t a);
/** Flood fill of the current layer from seed (x, y) in the fill colour (bytes r, g, b),
 *  loaded back through the mask and texture. Modes: "Paint Non-connected" (every pixel
 *  similar to the seed colour takes the fill colour; alpha stays), "Erase Non-connected"
 *  (those pixels become transparent; on layer 1 it paints), "Paint Connected" (the seed's
 *  connected similar region becomes the fill colour, opaque), "Erase Connected" (that
 *  region becomes transparent; on layer 1 it paints), "Paint Alpha Connected" (layers
 *  above 1: the region of similar alpha connected to the seed becomes the fill colour,
 *  opaque), "Paint Alpha Non-Connected" (every pixel whose alpha lies within f / 500
 *  percent of the seed's becomes the fill colour, opaque). The seed colour is the colour
 *  query's (a transparent pixel reads as white). Erased pixels keep a key colour no pixel
 *  had. A seed outside the page, a current layer that is not page-sized or another mode
 *  name does nothing. A fault records "IPLFloodFill Excpt". */
VEL_API void VEL_IPLFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y,
                              int32_t tolerance, const char* modeName);
/** Magic wand from seed (x, y): selects in the mask with the amount for `amount` percent
 *  (100: protected 0, 0: 0xff00). Modes: "Non-connected" (pixels similar to the seed colour),
 *  "Connected" (the similar region connected to the seed), "Color Range", "Luminance
 *  Range", "Hue Range" (the range builders above with the seed colour and f / 500 percent),
 *  "Alpha Connected" (layers above 1: the region of similar alpha), "Alpha Non-connected"
 *  (alpha within f / 500 percent of the seed's). A seed outside the page (negative
 *  included), a current layer that is not page-sized or another mode name does nothing. A
 *  fault records "IPLMaskWand Excpt". */
VEL_API void VEL_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t amount,
                             const char* modeName);
/** Rectangle selection: the pixels between the corners (any order, edges included, cut
 *  to the page) get the mask value for `amount` percent (grey e = trunc(amount x 2.559):
 *  65535 when e = 0, else (255 - e) x 256). The whole mask passes through its 8-bit
 *  picture: every other value keeps only its high byte (from 0xff00 up: 65535). A fault
 *  records "IPLMaskRectangle Excpt". */
VEL_API void VEL_IPLMaskRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                  int32_t amount);
/** Ellipse selection in the bounding box of the corners (any order): radii (max - min) / 2,
 *  each at least 2, centre (min + radius); the filled ellipse's pixels (centre distance
 *  within the radii) get the value as for VEL_IPLMaskRectangle, and the rest of the mask
 *  is quantised the same way. A fault records "IPLMaskEllipse Excpt". */
VEL_API void VEL_IPLMaskEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                int32_t amount);

/* ---- Brush: tool settings -----------------------------------------------------------------
 * Process-wide settings that every dab reads, zero at load. No setter checks ranges;
 * values outside the ranges given are stored as they are. Grit and brush shape need a
 * page (they live in its brush buffers): call VEL_CreateImage, then VEL_SetSize, then
 * VEL_SetTool. The engine's random generator (seeded by VEL_SetRandomSeed, re-seeded by
 * VEL_SetTool) drives grit, jitter and placement: the same seed and the same calls give
 * the same strokes. */

/** Stores the random seed and re-seeds the generator with it. */
VEL_API void VEL_SetRandomSeed(int32_t seed);
/** Paint colour := (r, g, b) x 256 from 8-bit values (low bytes), alpha 65535. The paint
 *  colour is read by VEL_DrawDabGritMask and by the blend-buffer loads (VEL_CopyBlendBuffer
 *  and VEL_DoCopyBlendBuffer forms). VEL_DrawDabGrit does NOT paint with it: each colour
 *  dab replaces the paint colour with its own r, g, b before painting. */
VEL_API void VEL_SetColor(int32_t r, int32_t g, int32_t b);
/** Paint colour := 16-bit (r, g, b) (low 16 bits), alpha 65535; read as for VEL_SetColor. */
VEL_API void VEL_SetColor16(int32_t r, int32_t g, int32_t b);
/** The four bank colours (used by mix modes 249..262) from twelve 8-bit values
 *  r0, g0, b0 ... r3, g3, b3 (low bytes). */
VEL_API void VEL_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1,
                               int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t r3,
                               int32_t g3, int32_t b3);
/** Blend strength s, 0..256. 0: dabs paint with the dab colour. Not 0 (and a page): dabs
 *  paint with the colour carried in the blend buffer (loaded by the VEL_CopyBlendBuffer
 *  forms or an image brush), and remixing keeps s/256 of the carried colour against the
 *  canvas. The blend-buffer loads do nothing while s is 0. */
VEL_API void VEL_SetBlendStrength(int32_t s);
/** Primary colour strength p, 0..256: with a carried colour, each pixel's carried colour
 *  takes p/256 of the dab colour. 0 off. */
VEL_API void VEL_SetBlendPrimaryColorStrength(int32_t s);
/** Low-byte flag: with a carried colour, every painted pixel's carried colour picks up the
 *  canvas under it (smudging). */
VEL_API void VEL_SetBlendRemix(int32_t flag);
/** Grit density d, 1..256: with grit on (grit size not 0) a pixel paints when its grit value
 *  is below d. Grit values are 0..253 in filled grit cells and 255 elsewhere, so 256 paints
 *  every pixel and 1 only grit value 0. */
VEL_API void VEL_SetDensity(int32_t d);
/** Dab opacity in percent 0..100: below 100 the coverage is scaled by trunc(p x 1.28)/128;
 *  100 or more is full. */
VEL_API void VEL_SetAlpha(int32_t percent);
/** Per-dab colour jitter v (0 off): each dab moves all channels of its colour by
 *  (v/2 - random mod v) x 256. */
VEL_API void VEL_SetColorVary(int32_t v);
/** Plain flag: dabs painted directly into the current layer (no paint layer) leave its
 *  alpha unchanged. */
VEL_API void VEL_SetAlphaLocked(int32_t flag);
/** Plain flag: dabs never write colour, only alpha. */
VEL_API void VEL_SetColorLocked(int32_t flag);
/** Plain flag (relief painting): alpha only changes where the pixel's alpha is above 0x1FFF
 *  before and after the dab; an erasing dab leaves such pixels at least 0x23FF. */
VEL_API void VEL_SetBlobLocked(int32_t flag);
/** Alpha level 1..65535: every pixel a dab may change alpha of gets exactly this alpha.
 *  0 or less: off. */
VEL_API void VEL_SetAlphaLevel(int32_t level);
/** Plain flag: with a carried colour, its alpha scales the coverage (image brushes). */
VEL_API void VEL_SetImageBrushMode(int32_t flag);
/** Plain flag: every pixel that grit, shape, opacity, texture and mask let through gets
 *  full coverage. */
VEL_API void VEL_SetSolidBrushMode(int32_t flag);
/** mode 1: dabs sample the brush shape (and carried colour) rotated by `degrees` about its
 *  centre, so the imprint turns counter-clockwise on screen for positive degrees; positions
 *  that would fall outside the shape sample unrotated. Other modes: off. */
VEL_API void VEL_SetRotateBrushMode(int32_t mode, int32_t degrees);
/** How the dab colour meets the canvas, and `amount` 0..256, the weight of the mode's
 *  result against the plain dab colour. VEL_SetTool resets the mode to 32.
 *    32 normal ("over");  33 (and every code up to 31) multiply;
 *    34..48 per channel: Screen, Darken, Lighten, Difference, Negation, Exclusion, Overlay,
 *      Hard Light, Soft Light, Dodge, Burn, Reflect, Glow, Add, Subtract;
 *    249, 250, 251 the dab colour's luminance picks bank 0-1, 0-2 or 0-3; 252 a gradient
 *      over banks 0, 1, 2; 253 / 254 bank 0 where dark / light, else the canvas colour;
 *      255 dark bank 0, light bank 1, else the dab colour; 256 / 257 / 258 keep the canvas
 *      where dark / light / outside the middle tones; 259 / 260 bank 0 where very dark /
 *      very light, else the canvas; 261 / 262 four / three tone levels per channel;
 *    295 posterize (bits dropped: trunc(16 x (amount - 127) / 127));
 *    340 relief: grey colour, the dab's luminance as alpha.
 *  Other codes from 34 up paint the dab colour. */
VEL_API void VEL_SetMixMode(int32_t mode, int32_t amount);
/** Counts the grit placement down by one step; when the count is below 1, the next dab
 *  moves the grit to a new random placement and the count restarts at the drawing length
 *  (VEL_SetTool argument 7). Call it once per dab (or per stroke step). */
VEL_API void VEL_DecDrawingLength(void);
/** One-shot: the next dab paints with the dab colour, ignoring the carried colour. Cleared
 *  by the next dab and by VEL_SetTool. */
VEL_API void VEL_TempDisableBlend(void);
/** Makes VEL_DrawDabGrit paint into the mask plane (as VEL_DrawDabGritMask, with the dab's
 *  colour: dark opens, light protects) until the next VEL_SetTool. */
VEL_API void VEL_SetMaskMakerOn(void);
/** One-shot: the next colour dab lowers alpha by its coverage instead of painting colour.
 *  Cleared by the next colour dab and by VEL_SetTool (a mask dab leaves it set, and opens
 *  the mask fully while it is set). */
VEL_API void VEL_SetEraseModeOn(void);
/** Brush size S in pixels: S = N (the dab's side) = size, limited to the page's maximum
 *  brush size B (once a page exists) and to 999. The dab samples the shape 1:1. Call
 *  VEL_SetTool (or VEL_SetBrushShape) afterwards: grit and shape are built for S. */
VEL_API void VEL_SetSize(int32_t size);
/** Draws dabs of N = count pixels across (limited to 1..S and 999) that sample the S x S
 *  shape at evenly spaced positions. Call after VEL_SetSize; without a brush size N is 0
 *  and dabs paint nothing. */
VEL_API void VEL_SetScaleSize(int32_t count);
/** Per-pixel colour jitter v (0 off; up to 1000 useful): each pixel's colour moves by
 *  ((v rounded down to even) - 2 x (random byte mod v)) x 128. A positive value makes its
 *  random array (3 x B bytes), so call it after VEL_CreateImage. */
VEL_API void VEL_SetPixColorVary(int32_t v);
/** Per-pixel lighten/darken jitter v (0 off; 1..256): each pixel is lightened or darkened
 *  by up to about v/256. A positive value makes its random array (after VEL_CreateImage). */
VEL_API void VEL_SetPixLumVary(int32_t v);
/** Sets most of the tool at once, then rebuilds grit and brush shape for the current size
 *  S. Needs a page and VEL_SetSize first. Arguments:
 *   1 shapeStrength      float multiplying every brush-shape value: 1.0 full; 0 paints
 *                        nothing; above 1 saturates.
 *   2 gritSize           side of one grit cell in pixels; 0 = grit off (every pixel of the
 *                        dab may paint, and the grit file is not used); > 0 builds twenty
 *                        random grit patterns.
 *   3 gritCellThreshold  0..256: a grit cell is filled when its random byte (0..254) is
 *                        below this.
 *   4 gritPixelThreshold 0..256: a pixel of a filled cell is set when its random byte is
 *                        below this; set pixels get a random grit value 0..253, the rest 255
 *                        (see VEL_SetDensity).
 *   5 softness           low byte 0..255: width of the round shape's soft rim, 0..100 % of
 *                        the radius (picture shapes ignore it).
 *   6 colorVary          per-dab colour jitter, as VEL_SetColorVary.
 *   7 drawingLength      VEL_DecDrawingLength steps one grit placement lasts.
 *   8 blendStrength      0..256, as VEL_SetBlendStrength.
 *   9 primaryStrength    0..256, as VEL_SetBlendPrimaryColorStrength.
 *  10 blendRemix         low-byte flag, as VEL_SetBlendRemix.
 *  11 reservedA          low byte stored, read by nothing: pass 0.
 *  12 invert             low-byte flag: the round shape is inverted (empty centre, full rim).
 *  13 reservedB          low byte stored, read by nothing: pass 0.
 *  14 gritFile           "" (or null, or a one-character name) = no grit file. Otherwise an
 *                        effect script file (its picture tiled over 600 x 600) or a picture
 *                        file, made grey; windows of it replace the grit patterns, grey
 *                        values becoming grit values (dark parts paint at low density). A
 *                        file that is unreadable or not larger than S + 25 pixels both ways
 *                        leaves the grit as it was.
 *  15 shapeFile          "" (or null, or a one-character name) = the round shape (from
 *                        softness and invert). Otherwise an effect script file or a picture
 *                        file (formats in docs/file-formats.md), rotated, resized to S x S,
 *                        made grey and scaled by shapeStrength; if it gives no picture, the
 *                        round shape. The last file is cached by name and rotation, so a
 *                        file changed on disk under the same name is not read again.
 *  16 rotation           degrees by which a picture shape is rotated about its centre
 *                        (positive turns counter-clockwise on screen).
 *  It also re-seeds the random generator with the seed of VEL_SetRandomSeed, resets the
 *  mix mode to 32 and clears the one-shot flags (blend disabled, erase, mask maker).
 *  The strings are read during the call only. A fault records "SetTool Excpt"; settings
 *  stored before it stay. */
VEL_API void VEL_SetTool(float shapeStrength, int32_t gritSize, int32_t gritCellThreshold,
                         int32_t gritPixelThreshold, int32_t softness, int32_t colorVary,
                         int32_t drawingLength, int32_t blendStrength, int32_t primaryStrength,
                         int32_t blendRemix, int32_t reservedA, int32_t invert,
                         int32_t reservedB, const char* gritFile, const char* shapeFile,
                         int32_t rotation);

/* ---- Brush: shape and dabs ---------------------------------------------------------------- */

/** Rebuilds the brush shape for the current size with the shape strength, softness and
 *  invert of the last VEL_SetTool: `file` as VEL_SetTool argument 15 (an effect script or a
 *  picture file; "" for the round shape), `rotation` as argument 16. Nothing without a
 *  page. A fault records "SetBrushShape Excpt". */
VEL_API void VEL_SetBrushShape(const char* file, int32_t rotation);
/** As VEL_SetBrushShape, reading the file only as a picture (never as an effect script). */
VEL_API void VEL_SetBrushShape_ORIGINAL(const char* file, int32_t rotation);
/** Paints one dab centred at page pixel (x, y): an N x N square from (x - N/2, y - N/2),
 *  clipped to the page, weighted by grit, shape, opacity, texture and mask.
 *  r, g, b: 16-bit values of which only the high byte counts (pass an 8-bit value << 8).
 *  This colour is what the dab paints (unless blend strength makes it paint the carried
 *  colour); it also becomes the paint colour, replacing VEL_SetColor's.
 *  Target: the paint layer when one exists (VEL_CreatePaintLayer), else the current layer;
 *  nothing without a page, a current layer, or a page-sized target. The dab writes alpha
 *  when it goes into the paint layer, or into slot 2..63 whose alpha lock is off while
 *  VEL_SetAlphaLocked is off; otherwise colour only. It widens the undo dirty rectangle
 *  (and the paint layer's painted rectangle). With mask maker on it paints into the mask
 *  instead. Clears the one-shot flags afterwards. */
VEL_API void VEL_DrawDabGrit(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
/** Paints one dab centred at (x, y) into the mask plane (whether the mask is enabled or
 *  not), weighted by grit, shape, opacity and texture. The value painted comes from the
 *  paint colour (VEL_SetColor, or the last VEL_DrawDabGrit colour): black opens (65535),
 *  otherwise 65280 minus its luminance (white protects); jittered by colour vary; erase
 *  mode opens fully; with blend strength not 0, the cells loaded by
 *  VEL_DoCopyBlendBufferMask are painted instead. Widens the undo dirty rectangle; save
 *  with saveMask = 1. Nothing without a page. */
VEL_API void VEL_DrawDabGritMask(int32_t x, int32_t y);

/* ---- Brush: paint layer --------------------------------------------------------------------
 * The paint layer is a page-sized layer outside the 64 slots that holds the stroke in
 * progress: while it exists every colour dab goes into it (and may always write alpha),
 * VEL_Render shows it directly above the current layer with its mode and opacity, and
 * VEL_MergePaintLayer puts it into a layer at the end of the stroke. */

/** Makes the paint layer (transparent, page-sized) when missing, then sets its opacity
 *  (percent 0..100, limited) and its blend mode by name (unknown: "Normal"; null keeps the
 *  previous mode). Nothing without a page or memory. */
VEL_API void VEL_CreatePaintLayer(int32_t percent, const char* name);
/** Makes the paint layer transparent and its painted rectangle empty. */
VEL_API void VEL_ClearPaintLayer(void);
/** Older clear: the paint layer becomes opaque white except its painted rectangle, which
 *  becomes transparent; the rectangle is then emptied. */
VEL_API void VEL_ClearPaintLayer_old(void);
/** Frees the paint layer; dabs go to the current layer again. */
VEL_API void VEL_DeletePaintLayer(void);
/** Softens the paint layer's alpha edges: alpha bytes below 240 become the 3 x 3 average of
 *  their neighbourhood, higher ones 65535. A fault records "BlurPaintLayerAlpha Excpt". */
VEL_API void VEL_BlurPaintLayerAlpha(void);

/* ---- Brush: blend buffer -------------------------------------------------------------------
 * The blend buffer (B x B RGBA64, its S x S top-left part in use) is the colour the brush
 * carries. A load takes the S x S area centred at (x, y) (from x - S/2, y - S/2), mixing in
 * share c (0..256) of the paint colour (VEL_SetColor or the last dab's colour): cell :=
 * ((256 - c) x canvas + c x paint) / 256; the mask weights the picked-up alpha; transparent
 * pixels give the paint colour with alpha (c mod 256) x 256. Loads do nothing while the
 * blend strength is 0. Where the area is cut by the page edge, flag 0 fills the uncovered
 * cells with the paint colour at alpha (c mod 256) x 256; flag not 0 makes them opaque
 * keeping their colour (and gives transparent pixels alpha ((256 - c) mod 256) x 256). */

/** Loads the blend buffer around (x, y) from the current layer (page-sized). */
VEL_API void VEL_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t c, int32_t flag);
/** Loads the blend buffer around (x, y) from layer `layer` (page-sized); flag 0. */
VEL_API void VEL_CopyBlendBufferLayer(int32_t layer, int32_t x, int32_t y, int32_t c);
/** Loads the blend buffer around (x, y) from the under layer (the current layer as it was
 *  before the stroke); flag 0. */
VEL_API void VEL_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t c);
/** The same as VEL_CopyBlendBufferUnderLayer (second name). */
VEL_API void VEL_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t c);
/** Loads the blend buffer around (x, y) from the trace layer (slot 0) when it exists. */
VEL_API void VEL_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t c);
/** Loads the blend buffer around (x, y) from a packed page-sized RGBA64 plane (2-byte
 *  aligned), with `flag` as above. */
VEL_API void VEL_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t c,
                                   int32_t flag);
/** Loads the mask-painting cells (one 16-bit value per brush position) around (x, y):
 *  ((256 - c) x mask value + c x the paint colour's mask value) / 256, where the paint
 *  colour's value is 65535 for black, else 65280 minus its luminance. For VEL_DrawDabGritMask
 *  with blend strength not 0. */
VEL_API void VEL_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t c);
/** Zeroes the first B x B sixteen-bit values of the blend buffer (its first B/4 rows). */
VEL_API void VEL_ClearBlendBuffer(void);
/** Recolours the S x S part of the blend buffer: kind 289 grey ((R + G + B) / 3), 290
 *  inverted colours, 291 channels below percent x 655.35 become 0, 292 channels above it
 *  become 65280. Other kinds: nothing. */
VEL_API void VEL_FilterBlendBuffer(int32_t kind, int32_t percent);
/** Every pixel of the current layer (its own size) with alpha below 256 becomes
 *  (r x 257, g x 257, b x 257) with alpha 0; r, g, b are 8-bit. */
VEL_API void VEL_SetColorAlpha(int32_t r, int32_t g, int32_t b);
/** In a packed width x height RGBA32 buffer, pixels with alpha 0 take colour bytes r, g, b
 *  (low bytes). */
VEL_API void VEL_SetColorAlphaRGBABuf(uint8_t* buffer, int32_t width, int32_t height,
                                      int32_t r, int32_t g, int32_t b);
/** In a packed page-sized RGBA32 buffer, pixels of colour (r, g, b) (low bytes) get alpha 0. */
VEL_API void VEL_SetAlphaFromRGBAImageColor(uint8_t* buffer, int32_t r, int32_t g, int32_t b);

/* ---- Image brushes and blobs -----------------------------------------------------------------
 * An image brush is a small picture the brush paints with. Each dab, the host copies it
 * (sized to S x S) into the blend buffer and paints with blend strength not 0, so the dab
 * paints the carried colour; VEL_SetImageBrushMode(1) makes its alpha shape the coverage.
 * The engine keeps the picture, its S x S sized copy and a rotated copy; they survive
 * VEL_DeleteImage. Pictures are copied in; nothing the host passes is kept. */

/** Loads the image brush from a picture file (read as RGBA32; formats in
 *  docs/file-formats.md). Needs a page: both sides must be at most the maximum brush size
 *  B. Result: 1 on success; 0, with the previous image brush kept, for an unreadable or
 *  too large picture or a null name. A fault records "LoadImageBrush Excpt". */
VEL_API int32_t VEL_LoadImageBrush(const char* fileName);
/** Loads the image brush from a packed width x height RGBA32 picture (copied); both sides
 *  1..B. Result: 1 on success; 0, changing nothing, for a null or oversized picture.
 *  A fault records "LoadImageBrushFromRGBA32 Excpt". */
VEL_API int32_t VEL_LoadImageBrushFromRGBA32(const uint8_t* rgba, int32_t width, int32_t height);
/** Loads a strip of square frames side by side from a picture file: frame side = picture
 *  height (at most B), frame count = width / height. The image brush becomes a transparent
 *  frame until VEL_CopyFromImageBrushArray. Result: 1 on success, 0 otherwise.
 *  A fault records "LoadImageBrushArray Excpt". */
VEL_API int32_t VEL_LoadImageBrushArray(const char* fileName);
/** Copies frame trunc(frame count x position) of the strip into the image brush; position
 *  0..1, values of 1 or more give the last frame, 0 or less the first. Nothing once the
 *  image brush has been replaced by something else. Always returns 0. */
VEL_API int32_t VEL_CopyFromImageBrushArray(float position);
/** The image brush becomes S x S of one opaque colour, 8-bit r, g, b (low bytes).
 *  Result: 1 when an image brush exists afterwards, else 0. */
VEL_API int32_t VEL_FillImageBrush(int32_t r, int32_t g, int32_t b);
/** Recolours the image brush to 8-bit r, g, b keeping its alpha (an opaque white S x S brush
 *  is made first when there is none). Result: 1 when an image brush exists, else 0. */
VEL_API int32_t VEL_ColorImageBrush(int32_t r, int32_t g, int32_t b);
/** The image brush becomes S x S: a copy of the blend buffer's S x S part (transparent when
 *  there is no blend buffer). Result: 1 when an image brush exists afterwards, else 0. */
VEL_API int32_t VEL_CopyToImageBrush(void);
/** Builds the S x S sized copy of the image brush (a copy at the same size, area averaging
 *  when the picture is wider than S, bilinear otherwise). Result: 1 or 0 (no image brush,
 *  no brush size, no memory). */
VEL_API int32_t VEL_SizeImageBrush(void);
/** Builds the rotated copy of the sized image brush (VEL_SizeImageBrush or
 *  VEL_CopyFromImageBrush first), turned by `degrees` clockwise on screen about its centre,
 *  its alpha turned separately. Result: 1 or 0. */
VEL_API int32_t VEL_RotateImageBrush(int32_t degrees);
/** Sizes the image brush (as VEL_SizeImageBrush) and blends it into the blend buffer's
 *  S x S part keeping `percent` (0..100) of the old content (0: a plain copy). Result: S,
 *  or 0 when nothing was copied. A fault records "SizeImageBrush Excpt". */
VEL_API int32_t VEL_CopyFromImageBrush(int32_t percent);
/** Blends the rotated copy (VEL_RotateImageBrush) into the blend buffer keeping `percent`
 *  (0..100) of the old content. Always returns 1, also when there was nothing to copy. */
VEL_API int32_t VEL_CopyFromImageBrushRotate(int32_t percent);
/** Writes the image brush (the unsized picture, high bytes) as an 8-bit RGBA PNG file at
 *  72 dpi. Result: 1 on success; 0 without an image brush, for a null name or a write
 *  failure. A fault records "SaveImageBrush Excpt". */
VEL_API int32_t VEL_SaveImageBrush(const char* fileName);
/** Prepares layer n (its own size) for relief painting: mode 1 moves its tones towards
 *  mid grey, other modes make it mid grey (32767); pixels with alpha above 8191 get alpha
 *  trunc(luminance x 0.843) + 10239, the relief height that VEL_SetBlobLocked and mix mode
 *  340 work with. Result: 1, or 0 when layer n is missing. */
VEL_API int32_t VEL_CreateBlobFromImage(int32_t n, int32_t mode);

/* ---- Processing buffers ---------------------------------------------------------------
 * Image processing works on four page-sized 8-bit buffers: the RGBA32 source and
 * destination and the RGB24 source and destination. They are valid for the page size in
 * force when they were made: VEL_CreateImage, VEL_NewSize and VEL_DeleteImage discard them,
 * and the host makes them again before the next effect. */

/** Starts the image-processing layer. The argument is ignored. Result: 1. */
VEL_API int32_t VEL_IPLInit(int32_t ignored);
/** Closes the image-processing layer (the buffers stay until freed or discarded). */
VEL_API void VEL_IPLExit(void);
/** Frees any previous RGBA32 source buffer, allocates it page-sized and fills it with the
 *  current layer (the high byte of each channel; transparent black when the current layer
 *  is missing or not page-sized). Nothing without a page. A fault records
 *  "IPLAllocSrcBuffer32 Excpt". */
VEL_API void VEL_IPLAllocSrcBuffer32(void);
/** Refills the RGBA32 source buffer from the current layer; nothing when it is absent. */
VEL_API void VEL_IPLUpdateSrcBuffer32(void);
/** Copies page width x height x 4 bytes from a packed host RGBA32 buffer into the source
 *  buffer; nothing when either is missing. */
VEL_API void VEL_IPLSetSrcBuffer32(const uint8_t* pixels);
/** Frees the RGBA32 source buffer; nothing when absent. A fault records
 *  "IPLFreeSrcBuffer32 Excpt". */
VEL_API void VEL_IPLFreeSrcBuffer32(void);
/** Allocates the RGBA32 destination buffer (zeroed). A fault records
 *  "IPLAllocDstBuffer32 Excpt". */
VEL_API void VEL_IPLAllocDstBuffer32(void);
/** Frees the RGBA32 destination buffer. A fault records "IPLFreeDstBuffer32 Excpt". */
VEL_API void VEL_IPLFreeDstBuffer32(void);
/** Allocates the RGB24 source buffer filled with R, G, B of the current layer. A fault
 *  records "IPLAllocSrcBuffer24 Excpt". */
VEL_API void VEL_IPLAllocSrcBuffer24(void);
/** Frees the RGB24 source buffer. A fault records "IPLFreeSrcBuffer24 Excpt". */
VEL_API void VEL_IPLFreeSrcBuffer24(void);
/** Allocates the RGB24 destination buffer (zeroed). A fault records
 *  "IPLAllocDstBuffer24 Excpt". */
VEL_API void VEL_IPLAllocDstBuffer24(void);
/** Frees the RGB24 destination buffer. A fault records "IPLFreeDstBuffer24 Excpt". */
VEL_API void VEL_IPLFreeDstBuffer24(void);

/* ---- Page geometry ---------------------------------------------------------------------
 * Resize, canvas resize, crop and the quarter turns rebuild every layer from 1 up at a new
 * size through 8 bits per channel (the low byte of each channel becomes 0); layer 0 is not
 * touched, and each layer keeps its options. They do not change the page's recorded size:
 * the host follows them with VEL_NewSize giving the new size and then makes the
 * processing buffers again. A new side outside 1..10000, a crop rectangle not inside the
 * page, or an unknown filter name is refused with nothing changed (VEL_GetLastErrorDetail
 * says why). A layer whose size is not the page's, or whose new pixels cannot be
 * allocated, keeps its old size and pixels while the others are rebuilt. */

/** Resamples every layer to width x height with the named resize, compared exactly:
 *  "Area Average", "Nearest Neighbor", "Bilinear", "Bicubic", "Box", "Triangle",
 *  "Hamming", "Gaussian", "Bell", "B-Spline", "Cubic 1", "Cubic 2", "Lanczos3", "Mitchell",
 *  "Sinc", "Hermite", "Hanning" or "Catrom". A fault records "IPLResize Excpt". */
VEL_API void VEL_IPLResize(int32_t width, int32_t height, const char* filterName);
/** Changes the canvas to width x height, placing the old picture by the anchor "TL", "TC",
 *  "TR", "ML", "MC", "MR", "BL", "BC" or "BR" (row then column; centred offsets are half
 *  the difference truncated toward zero; any other anchor places at the top left). The
 *  new area is opaque white in layer 1 and transparent in the others. A fault records
 *  "IPLResizePage Excpt". */
VEL_API void VEL_IPLResizePage(int32_t width, int32_t height, const char* anchorName);
/** Cuts every layer to left <= x < right, top <= y < bottom (inside the page). A fault
 *  records "IPLCrop Excpt". */
VEL_API void VEL_IPLCrop(int32_t left, int32_t top, int32_t right, int32_t bottom);
/** Turns every layer a quarter counter-clockwise; the new width is the old height. A fault
 *  records "IPLRotateLeft Excpt". */
VEL_API void VEL_IPLRotateLeft(void);
/** Turns every layer a quarter clockwise; the new width is the old height. A fault
 *  records "IPLRotateRight Excpt". */
VEL_API void VEL_IPLRotateRight(void);
/** Mirrors every layer from 1 up left to right in place (through 8 bits per channel); an
 *  alpha-locked layer gets its colours mirrored and keeps its alpha. A fault records
 *  "IPLFlipHorizontal Excpt". */
VEL_API void VEL_IPLFlipHorizontal(void);
/** Mirrors every layer from 1 up top to bottom in place, as VEL_IPLFlipHorizontal. A fault
 *  records "IPLVlipVertical Excpt" (spelt so). */
VEL_API void VEL_IPLFlipVertical(void);
/** Moves the RGBA32 source buffer by (dx, dy) into the RGBA32 destination buffer and
 *  merges that (Normal, opacity 255 of 256, the layer's alpha lock) into the page-sized
 *  current layer over its present pixels. Edge mode 0 leaves the uncovered part transparent;
 *  2 wraps the picture around, 3 repeats its edge pixels, any other mode fills the
 *  uncovered part with the colour (red, green, blue, alpha: low bytes). A nonzero low byte
 *  of throughMask first multiplies the moved alpha by the mask and texture. Nothing
 *  without both RGBA32 buffers. A fault records "IPLPan Excpt". */
VEL_API void VEL_IPLPan(int32_t dx, int32_t dy, int32_t edgeMode, int32_t red, int32_t green,
                        int32_t blue, int32_t alpha, int32_t throughMask);
/* ---- Picture files -------------------------------------------------------------------
 * Reading picture files into the new RGBA buffer or a host buffer, writing host buffers and
 * the composed page, thumbnails and web pictures. Files are recognised by their content
 * (BMP, GIF, JPEG, PNG, PCX, TIFF, TGA, PSD, WebP; WMF and EMF metafiles are drawn at the
 * page size onto the paint colour, alpha 255). Writes choose the format by `extension`,
 * compared without regard to case and including the dot (".jpg"; ".jpeg" is not one); the
 * path is never examined for one. A write goes to a temporary file beside the target and
 * is renamed over it only when complete: a failed write leaves no file and the old one, if
 * any, as it was.
 * The new RGBA buffer holds one picture (packed RGBA32 rows, top row first) from its read
 * until the next read replaces it or VEL_DeleteNewRGBA; creating or deleting the page
 * leaves it alone. A read that fails leaves it as it was. */

/** The file's resolution in dots per inch, snapped: 95..97 give 96, 149..151 150, 199..201
 *  200, 299..301 300, 449..451 450, 599..601 600, anything else 72 (also an unreadable file
 *  or one without a resolution record). */
VEL_API int32_t VEL_GetDPIFromFile(const char* fileName);
/** Reads a picture file into the new RGBA buffer. Result: 1 when the picture is there,
 *  else 0 (the buffer as it was). A fault records "ReadFromFile Excpt". */
VEL_API uint8_t VEL_ReadFromFile(const char* fileName);
/** Reads a picture file into dst, packed RGB24 rows of width pixels. Result: 1 when the
 *  picture is exactly width x height and was copied, else 0 (dst untouched). */
VEL_API int32_t VEL_ReadFromFileRGB24(uint8_t* dst, int32_t width, int32_t height,
                                      const char* fileName);
/** VEL_ReadFromFileRGB24 for packed RGBA32 rows (alpha 255 where the file has none). */
VEL_API int32_t VEL_ReadFromFileRGBA32(uint8_t* dst, int32_t width, int32_t height,
                                       const char* fileName);
/** Writes packed RGB24 pixels (width x height) by extension: ".bmp" and ".png" (with the
 *  resolution dpi in pixels per metre), ".jpg" (quality 97, dpi), ".gif" (256 colours),
 *  ".pcx", ".psd", ".emf" and ".wmf" (both an enhanced metafile), ".webp" (lossy, quality
 *  90). Result: 1 when written, else 0 (also for any other extension: nothing written). A
 *  fault records "WriteToFileRGB24 Excpt". */
VEL_API int32_t VEL_WriteToFileRGB24(const uint8_t* src, int32_t width, int32_t height,
                                     const char* fileName, const char* extension, int32_t dpi);
/** Writes packed RGBA32 pixels by extension: ".png" (dpi), ".tga", ".tif" (dpi), ".webp"
 *  (lossless). Result: 1 when written, else 0 (any other extension: nothing written). */
VEL_API int32_t VEL_WriteToFileRGBA32(const uint8_t* src, int32_t width, int32_t height,
                                      const char* fileName, const char* extension, int32_t dpi);
/** Saves the composed page (the visible layers merged as VEL_MergeRect does) as RGB24 by
 *  extension: ".bmp", ".png" or ".jpg" (quality 97, no chroma subsampling), at dpi, one row
 *  at a time. Always returns 0; VEL_GetLastErrorDetail says why nothing was written. A
 *  fault records "VEL_SavePageToFileRGB24 Excpt". */
VEL_API int32_t VEL_SavePageToFileRGB24(const char* fileName, const char* extension, int32_t dpi);
/** VEL_SavePageToFileRGB24 as RGBA32: ".png", ".tga" or ".tif". A fault records
 *  "VEL_SavePageToFileRGB32 Excpt". */
VEL_API int32_t VEL_SavePageToFileRGB32(const char* fileName, const char* extension, int32_t dpi);
/** Writes a thumbnail of a picture file as a 24-bit BMP: the longer side 100 pixels, the
 *  other in proportion (smaller pictures are enlarged). Always returns 0. A fault records
 *  "MakeThumbnails Excpt". */
VEL_API uint8_t VEL_MakeThumbnail(const char* fileName, const char* thumbFileName);
/** Writes a copy of a picture file that fits into maxWidth x maxHeight keeping its aspect
 *  ratio (a picture already inside keeps its size) as a JPEG of quality 75. Always returns
 *  0. A fault records "MakeWebPic Excpt". */
VEL_API uint8_t VEL_MakeWebPic(const char* fileName, const char* destFileName, int32_t maxWidth,
                               int32_t maxHeight);
/** The new RGBA buffer's width (kept after VEL_DeleteNewRGBA). */
VEL_API int32_t VEL_GetNewRGBAWidth(void);
/** The new RGBA buffer's height (kept after VEL_DeleteNewRGBA). */
VEL_API int32_t VEL_GetNewRGBAHeight(void);
/** Copies the new RGBA buffer to dst (width x height x 4 bytes); nothing without one. */
VEL_API void VEL_GetNewRGBA32(uint8_t* dst);
/** Writes the new RGBA buffer's R, G, B to dst as packed RGB24 rows; nothing without one. */
VEL_API void VEL_GetNewRGBA24(uint8_t* dst);
/** Writes the new RGBA buffer scaled to width x height (area averaging when both sides
 *  shrink, bilinear otherwise) to dst as packed RGB24 rows; nothing without a buffer or for
 *  a size outside 1..10000. A fault records "GetResizedNewRGB24 Excpt". */
VEL_API void VEL_GetResizedNewRGBA24(uint8_t* dst, int32_t width, int32_t height);
/** Loads the new RGBA buffer into the current layer at (0, 0) through the mask, as
 *  VEL_LoadRGBA32Layer(buffer, width x 4, current layer, 0, 0, width, height, 1). Result: 1
 *  when loaded, 0 without a buffer or a current layer. */
VEL_API int32_t VEL_SetInNewRGBA(void);
/** 1 when any pixel of the new RGBA buffer has alpha below 255; 0 when all are 255 or
 *  there is no buffer. */
VEL_API int32_t VEL_IsNewRGBA32Transparent(void);
/** Releases the new RGBA buffer's pixels; its width and height keep their values. A fault
 *  records "DeleteNewRGBA Excpt". */
VEL_API void VEL_DeleteNewRGBA(void);
/** Saves the composed page with 16 bits per channel, RGBA, straight from the 16-bit merge
 *  (never through 8 bits) by extension: ".png" or ".tif", at dpi. Result: 1 when written,
 *  else 0 (no page, another extension, the file cannot be written). */
VEL_API int32_t VEL_SavePageToFile16(const char* fileName, const char* extension, int32_t dpi);
/** Saves the page's layers 1..63 as an OpenRaster file (a zip of one 16-bit PNG per layer,
 *  stack.xml with each layer's visibility, opacity and composite operation, the composed
 *  picture and a thumbnail). Blend modes with an OpenRaster equivalent are written as its
 *  "svg:" operation; every layer also keeps our mode name, slot and alpha lock in attributes
 *  of our own, so a file read back gives the same layers exactly. The trace layer (slot 0)
 *  is not saved. Result: 1 when written, else 0 (no page or layer, file not writable). A
 *  fault records "SavePageToOpenRaster Excpt". */
VEL_API int32_t VEL_SavePageToOpenRaster(const char* fileName);
/** Replaces the page by the layers of an OpenRaster file: a new page of the file's canvas
 *  size (as VEL_CreateImage with the current maximum brush size; mask, undo and layers of the
 *  old page are gone), each layer page-sized with its visibility, opacity and blend mode
 *  (our mode name when the file records one, else the mode of its "svg:" operation, else
 *  "Normal"), the topmost layer current. Layers go to their recorded slots, or from slot 1
 *  (the background) upwards for files of other programs; 8-bit layer pictures load as
 *  VEL_LoadRGBA32Layer would (v x 256). Nested stacks are flattened. The whole file is read
 *  and checked first: for an unreadable or damaged file, a canvas beyond 10000 pixels per
 *  side or more than 63 layers the result is 0 and the page is unchanged. Result: 1 when
 *  loaded. A fault records "LoadPageFromOpenRaster Excpt". */
VEL_API int32_t VEL_LoadPageFromOpenRaster(const char* fileName);
/* ---- Clipboard and screen capture ------------------------------------------------------
 * The clipboard carries 32-bit device-independent bitmaps. On an X display this is the
 * CLIPBOARD selection: a copy starts a small owner process that offers the picture as
 * image/png and image/bmp until another client takes the selection; a paste reads
 * image/png, image/bmp or image/jpeg from the owner, waiting at most 2 s for each answer.
 * Without a reachable display copies do nothing and pastes find no picture. Pastes and
 * captures arrive in the new RGBA buffer (pictures up to 10000 pixels a side); when the
 * clipboard holds no picture a paste places whatever that buffer already held. The "Into"
 * variants release the buffer and remake, then release, the processing buffers they use. */

/** The current layer on the clipboard at page size; with the mask enabled its alpha is
 *  multiplied by the mask first. */
VEL_API void VEL_ToClipboard(void);
/** The rectangle between corners (x0, y0) and (x1, y1), in any order, at |x0 - x1| x
 *  |y0 - y1| (the mask applied as above; parts beyond the page are transparent black;
 *  nothing for an empty rectangle or one beyond 10000 pixels a side). A fault records
 *  "ToClipBoardRect Excpt". */
VEL_API void VEL_ToClipboardRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
/** A packed RGBA32 picture of width x height on the clipboard. With the mask enabled a
 *  page-sized picture has its alpha multiplied by the mask first, in place. */
VEL_API void VEL_RGBA32ToClipboard(uint8_t* pixels, int32_t width, int32_t height);
/** Reads the clipboard's picture into the new RGBA buffer (alpha 255 for bitmaps without
 *  alpha). Result: 1 when it arrived, else 0 (the buffer as it was). A fault records
 *  "FromClipBoard Excpt". */
VEL_API int32_t VEL_FromClipboard(void);
/** Pastes the picture over the current layer with its top-left corner at (x, y), or its
 *  centre when centre is 1 (x - width / 2, y - height / 2), written through the mask and
 *  texture as VEL_LoadRGBA32Layer does. Result: 1 when pasted. A fault records
 *  "FromClipBoardInto Excpt". */
VEL_API int32_t VEL_FromClipboardInto(int32_t x, int32_t y, int32_t centre);
/** Pastes the picture scaled by `scale` (when not exactly 1: trunc(scale x side), at least
 *  1; nothing beyond 10000) and turned by `angle` degrees counter-clockwise into its
 *  bounding box (when not 0), then placed as VEL_FromClipboardInto places it but merged
 *  into the current layer (normal mode, the mask and texture as weights, the layer's alpha
 *  lock). smooth: bicubic resampling, else nearest neighbour. Result: always 0. A fault
 *  records "FromClipBoardIntoEX Excpt". */
VEL_API uint8_t VEL_FromClipboardIntoEX(int32_t x, int32_t y, float scale, int32_t angle,
                                        int32_t centre, int32_t smooth);
/** As VEL_FromClipboardIntoEX, scaled so that the longer side becomes `size` pixels, not
 *  turned for angles 0 and 360, resampled with premultiplied alpha when smooth, and clipped
 *  to the page before the merge. Result: always 0. A fault records
 *  "FromClipBoardIntoEX Excpt". */
VEL_API uint8_t VEL_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle,
                                         int32_t centre, int32_t smooth);
/** Captures the primary screen into the new RGBA buffer (alpha 255). Result: 1 when it
 *  arrived. A fault records "ScreenCapture Excpt". */
VEL_API int32_t VEL_ScreenCapture(void);
/** Captures the screen and pastes it at (0, 0) as VEL_FromClipboardInto does. Result: 1
 *  when pasted. A fault records "ScreenCaptureInto Excpt". */
VEL_API int32_t VEL_ScreenCaptureInto(void);
/* ---- Drawing and text ------------------------------------------------------------------
 * Shapes and gradients are drawn into a fresh RGBA32 destination buffer, weighted by the
 * mask and texture and merged over the current layer (Normal); the destination buffer is
 * freed afterwards, so the host makes it again before the next effect. Text is drawn into
 * the RGBA32 source buffer (refreshed from the current layer) and loaded back through the
 * mask and texture. Opacities are percentages 0..100 (outside values are limited), merged
 * with weight trunc(percent x 2.55): 100 gives 254, 50 gives 127.
 *
 * The text font is one 60-byte logical-font record (little-endian): int32 height, width,
 * escapement, orientation, weight; bytes italic, underline, strike-out, character set,
 * output precision, clip precision, quality, pitch and family; a face name of 32
 * characters (NUL-terminated unless all 32 are used). The installed font is matched by face
 * name, weight and slant (an unknown name gives the system's default font). Height is in
 * pixels: negative the character height, positive the cell height, 0 a default (16).
 * Escapement and orientation are ignored. The record starts all zero. */

/** Shows the platform's font dialog, started from the font record, and stores the choice
 *  in the record. Result: nonzero when a font was chosen, 0 when cancelled. When the
 *  dialog fails, a "Font Err: ..." message is recorded, the record cleared and the plain
 *  dialog shown once more. Linux offers no font dialog: the call returns 0 like a cancelled
 *  dialog and records nothing; hosts set the font with VEL_SetFont or VEL_SetFontRecord. */
VEL_API int32_t VEL_ChooseFont(void);
/** Sets the font record: face name (at most 31 bytes kept; null or "" for the default
 *  font), height in pixels as in the record, weight 0..1000 (0 normal, 700 bold), and the
 *  italic, underline and strike-out flags (nonzero: on). Other fields become 0. */
VEL_API void VEL_SetFont(const char* face, int32_t height, int32_t weight, int32_t italic,
                         int32_t underline, int32_t strikeOut);
/** Copies the 60-byte font record into dst60. Result: 1, or 0 for a null buffer. */
VEL_API int32_t VEL_GetFontRecord(uint8_t* dst60);
/** Replaces the font record with 60 bytes from src60. Result: 1, or 0 for a null buffer. */
VEL_API int32_t VEL_SetFontRecord(const uint8_t* src60);
/** Draws UTF-8 text in (red, green, blue) with its top-left corner at (x, y), in the font
 *  of the record, anti-aliased. Lines break at newlines and wrap at spaces before the
 *  page's right edge; the text is clipped to the page from (x, y) on. Alpha mode 0 (low
 *  byte) blends over the layer's colours with straight alpha; any other mode blends over
 *  premultiplied pixels (transparent pixels are taken as black). The four integers after
 *  y are ignored. The whole source buffer is then loaded into the current layer through the
 *  mask and texture. Result: 1; 0 without an RGBA32 source buffer, without a page-sized
 *  current layer, or for a null text. */
VEL_API int32_t VEL_IPLText(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y,
                            int32_t ignored1, int32_t ignored2, int32_t ignored3,
                            int32_t ignored4, const char* text, int32_t alphaMode);
/** Fills the rectangle with corners (x1, y1) and (x2, y2), in any order (right and bottom
 *  edges exclusive), with (red, green, blue), merged at opacityPercent. A fault records
 *  "IPLRectangle Excpt". */
VEL_API void VEL_IPLRectangle(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1,
                              int32_t x2, int32_t y2, int32_t opacityPercent);
/** Fills an anti-aliased ellipse in the box of corners (x1, y1), (x2, y2): radii are half
 *  the box's width and height in integers, at least 2; the centre is (left + rx, top + ry).
 *  Merged at opacityPercent. A fault records "IPLEllipse Excpt". */
VEL_API void VEL_IPLEllipse(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1,
                            int32_t x2, int32_t y2, int32_t opacityPercent);
/** Fills the page with a gradient of `count` of the four colours and merges it (opacity
 *  255). Count 2..4 places the colours evenly at 0, t, 2t, 3t percent with t = 100 /
 *  (count - 1) in integers (four colours: 0, 33, 66, 99), opaque; counts above 4 use four.
 *  Count 0 fades colour 1 in from transparent at the start to opaque at the end; count 1
 *  fades it out. A negative count draws nothing. Kind "Linear" runs from (x1, y1) to (x2,
 *  y2); any other kind is radial around (x1, y1) out to the distance of (x2, y2). A fault
 *  records "IPLGradient Excpt". */
VEL_API void VEL_IPLGradient(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                             int32_t b2, int32_t r3, int32_t g3, int32_t b3, int32_t r4,
                             int32_t g4, int32_t b4, int32_t count, int32_t x1, int32_t y1,
                             int32_t x2, int32_t y2, const char* kind);
/* ---- Built-in filters and colour adjusters ---------------------------------------------
 * Premultiplying and unpremultiplying host buffers, hue/saturation/lightness adjusters, the
 * twelve built-in filters on the RGBA32 processing buffers, and four small operations on
 * the current layer or a host buffer. Buffers are packed (rows of width pixels). */

/** Premultiplies a packed RGBA32 buffer of width x height pixels in place: for alpha a other
 *  than 0 and 255 each of R, G, B becomes trunc(a / 255 x (c + 1)), so (255, 255, 255, 128)
 *  becomes (128, 128, 128, 128). Nothing for a null buffer or an empty size. */
VEL_API void VEL_AdjustRGBA32PreFilter(uint8_t* pixels, int32_t width, int32_t height);
/** Unpremultiplies a packed RGBA32 buffer in place: for alpha a other than 0 and 255 each
 *  of R, G, B becomes min(255, trunc(c x 255 / a)). */
VEL_API void VEL_AdjustRGBA32PostFilter(uint8_t* pixels, int32_t width, int32_t height);
/** Premultiplies a packed RGBA64 buffer (four 16-bit channels) in place: for alpha a other
 *  than 0 each of R, G, B becomes trunc(a / 65535 x c). A buffer that is not 2-byte aligned
 *  is refused. */
VEL_API void VEL_AdjustRGBA64PreFilter(uint16_t* pixels, int32_t width, int32_t height);
/** Unpremultiplies a packed RGBA64 buffer in place: for alpha a other than 0 each of R, G, B
 *  becomes min(65535, trunc(c x 65535 / a)). */
VEL_API void VEL_AdjustRGBA64PostFilter(uint16_t* pixels, int32_t width, int32_t height);
/** When flag is nonzero, unpremultiplies a page-sized packed RGBA32 buffer in place (as
 *  VEL_AdjustRGBA32PostFilter over page width x height pixels). Nothing without a page. */
VEL_API void VEL_AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* pixels);
/** Adjusts a packed RGBA32 buffer in place through HSL: hue + hueShift degrees (wrapped),
 *  saturation + saturation / 100 and lightness + lightness / 100 (each clamped to 0..1);
 *  alpha kept. Grey pixels have hue 0, so raising their saturation tints them red-ward. */
VEL_API void VEL_ProcessBuffer_HSLAdjust(uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t hueShift, int32_t saturation,
                                         int32_t lightness);
/** The same for RGBA32 through HSV with value + value / 100; grey pixels stay grey. */
VEL_API void VEL_ProcessBuffer_HSVAdjust(uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t hueShift, int32_t saturation, int32_t value);
/** Runs a built-in filter on the RGBA32 processing buffers: "Anti Alias", "Adaptive Blur",
 *  "Line Art Cleaner", "Basic Threshold", "Adjust Lab", "Detail Blur", "Value Blur",
 *  "Hyper Contrast", "Bas Relief", "Grayscale", "Invert" or "Vignette" (exact names).
 *  Values 1..6 are strengths in thousandths (1000 = 1.0), options 1..8 the filters'
 *  switches (options 3..8 by their low byte). chain 0 first copies the source buffer into
 *  the destination and filters from the source; nonzero filters the destination as it
 *  stands. The result is in the destination buffer. Result: 1 when a filter ran; 0 without
 *  both buffers, for another name (the copy stays) or when memory ran out. */
VEL_API int32_t VEL_IPLRunFilter(const char* filterName, int32_t chain, int32_t value1,
                                 int32_t value2, int32_t value3, int32_t value4, int32_t value5,
                                 int32_t value6, int32_t option1, int32_t option2,
                                 int32_t option3, int32_t option4, int32_t option5,
                                 int32_t option6, int32_t option7, int32_t option8);
/** Photo pop on the current layer: sharpens its colour, applies "Hyper Contrast" (first at
 *  value 1 when the low byte of flag is 1, then at contrast) and scales its saturation
 *  (saturation 50: unchanged, 100: three times, 33 and below: grey), each step written back
 *  through mask and texture. Needs the RGBA32 source buffer (and the destination for the
 *  contrast). Result: 1 when the last write-back ran, else 0. */
VEL_API int32_t VEL_IPLPhotoPop(int32_t contrast, double saturation, int32_t flag);
/** Displaces the RGBA32 source buffer (premultiplied by the caller) by the grey of the
 *  effect script file's picture tiled over the page: up to amount pixels across a black-to-
 *  white step, colour (R | G << 8 | B << 16 | A << 24) where the picture runs out; the
 *  result is unpremultiplied and written into the current layer through mask and texture.
 *  Nothing without both RGBA32 buffers or a loadable script. A fault records
 *  "IPLDisplacementBump Excpt". */
VEL_API void VEL_IPLDisplacementBummp(const char* effectFile, double amount, int32_t colour);
/** Blurs a packed RGB24 buffer in place: a box of radius radius / 5 (at least 1) blended by
 *  strength percent. Nothing for a null buffer or an empty size. A blur that cannot get its
 *  memory records "BlurMoreBuffer Excpt". */
VEL_API void VEL_BlurMoreBufferRGB24(uint8_t* pixels, int32_t width, int32_t height,
                                     int32_t radius, int32_t strength);
/** Pushes the picture from (x1, y1) toward (x2, y2): premultiplies the RGBA32 source buffer
 *  in place (it stays premultiplied), warps it into the destination, unpremultiplies that and
 *  writes it into the current layer through mask and texture. Nothing without both RGBA32
 *  buffers; the host refreshes the source before each push. */
VEL_API void VEL_WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
/** Applies one effect of the catalogue (effect: its exact name) to the current layer
 *  through the processing buffers and the mask and texture. seed drives the random and
 *  generating effects; s1..s6 are sliders (most effects read them as 0..1000, i.e. f = s x
 *  0.1 from 0 to 100), o1..o8 options, red/green/blue a colour and path a script file for
 *  the effects that use one. Call VEL_IPLAllocSrcBuffer32 and VEL_IPLAllocDstBuffer32 first.
 *  Result: 0 when either RGBA32 processing buffer is missing (nothing done), 1 otherwise;
 *  a name that is not in the catalogue changes nothing. A fault records
 *  "IPLImageProc Excpt". */
VEL_API int32_t VEL_IPLImageProcess(int32_t reserved, const char* effect, int32_t seed,
                                    int32_t s1, int32_t s2, int32_t s3, int32_t s4, int32_t s5,
                                    int32_t s6, int32_t o1, int32_t o2, int32_t o3, int32_t o4,
                                    int32_t o5, int32_t o6, int32_t o7, int32_t o8, int32_t red,
                                    int32_t green, int32_t blue, const char* path);

/* Filter scripts. A script is a Lua program that reads the RGBA32 processing buffers
 * pixel by pixel and writes its result, which goes into the current layer through the mask
 * and texture (docs/filter-scripts.md). Scripts may show message boxes, read the Escape
 * key and write to the debugger output; a host can take each of these over. */

/** Runs the filter script file scriptFile once on the RGBA32 processing buffers (call
 *  VEL_IPLAllocSrcBuffer32 and VEL_IPLAllocDstBuffer32 first; nothing happens without
 *  them). The script sees sliderVal1..6 = slider x 0.001, styleVal1..2 = style + 1 and
 *  flagVal1..6 = (low byte of flag != 0). When the script ends without error its result is
 *  written into the current layer through the mask and texture; a script that cannot be
 *  loaded or raises an error shows one message box captioned "Lua Script Error" and the
 *  final write-back is skipped. */
VEL_API void VEL_LuaFilterRun(const char* scriptFile, int32_t slider1, int32_t slider2,
                              int32_t slider3, int32_t slider4, int32_t slider5,
                              int32_t slider6, int32_t style1, int32_t style2, int32_t flag1,
                              int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5,
                              int32_t flag6);

/* A host's message box: shows text under caption with an OK button and returns when the
 * user has dismissed it. user is the pointer given when the handler was registered. */
typedef void (*VEL_MessageBoxHandler)(const char* text, const char* caption, void* user);
/* A host's Escape key query: non-zero when Escape was pressed since the previous query. */
typedef int (*VEL_EscapeKeyHandler)(void* user);
/* A host's debugger output: receives each text a script sends there. */
typedef void (*VEL_DebugOutputHandler)(const char* text, void* user);

/** Registers the host's message box for script errors and for message_box in scripts;
 *  null restores the default (caption and text written to standard error). */
VEL_API void VEL_SetMessageBoxHandler(VEL_MessageBoxHandler handler, void* user);
/** Registers the host's Escape key query for is_escape in scripts (a host stops a script
 *  that polls it this way); null restores the default (the X11 key state when a display
 *  can be opened, otherwise never pressed). */
VEL_API void VEL_SetEscapeKeyHandler(VEL_EscapeKeyHandler handler, void* user);
/** Registers the host's debugger output for output_debug_string in scripts; null restores
 *  the default (standard error). */
VEL_API void VEL_SetDebugOutputHandler(VEL_DebugOutputHandler handler, void* user);

/* ---- Scanner, movie and PDF export ------------------------------------------------------ */
/** 1 when the scanner library starts and lists at least one device, else 0. */
VEL_API uint8_t VEL_IsTwain(void);
/** Selects the scanner device named with VEL_SetScanDevice, or the first one listed (there is
 *  no selection dialog). 1 when that device is present, 0 (nothing shown) when not. */
VEL_API uint8_t VEL_TwainSelectSource(void);
/** Names the scanner device that VEL_TwainSelectSource and VEL_TwainAcquire use (a device
 *  name as the scanner library lists it, e.g. "test:0"); null or "" means the first one. */
VEL_API void VEL_SetScanDevice(const char* deviceName);
/** Scans one picture from the selected device into the new RGBA buffer with alpha 255.
 *  1 when the picture is there; 0 (buffer as it was) without a device or when the scan is
 *  cancelled or fails. A fault records "TwainAcquire Excpt". */
VEL_API uint8_t VEL_TwainAcquire(void);
/** Creates an AVI movie file for frames of period milliseconds each (frame rate 1000 /
 *  period). Any open movie is finished and closed first. Result: the movie writer's number
 *  (never 0), or 0 when the file cannot be created or period is not positive. */
VEL_API int32_t VEL_CreateAVI(const char* fileName, int32_t period);
/** Appends the BMP file fileName as one key frame. The first frame fixes the movie's size
 *  and codec; a bitmap of another size is skipped. Result: 1 when the bitmap loaded (whether
 *  or not a frame was written), 0 without a movie or for a file that is not a readable BMP. */
VEL_API int32_t VEL_WriteAVI(const char* fileName);
/** Finishes the movie (index, sizes) and closes it; frames written before any failure
 *  stay playable. Does nothing without a movie. Result: 0. */
VEL_API int32_t VEL_CloseAVI(void);
/** Chooses the codec of movies whose first frame is still to come: 0 uncompressed 24-bit
 *  bitmaps (the default), 1 Motion-JPEG at quality 1..100. Result: 1, or 0 (nothing changed)
 *  for another codec or quality. */
VEL_API int32_t VEL_SetMovieCodec(int32_t codec, int32_t quality);
/** Empties the list of pictures for the next PDF. Result: 1. */
VEL_API int32_t VEL_I2PDF_Reset(void);
/** Adds a picture file to the next PDF. Result: 1 when it is a readable picture, else 0. */
VEL_API int32_t VEL_I2PDF_AddImage(const char* fileName);
/** Makes the PDF fileName: one page per listed picture, the picture at 96 dots per inch
 *  inside a border of 20 pixels in grey (196, 196, 196); deletes the pictures that went into
 *  it and empties the list. Result: 1 when the document was written; 0 when there was no
 *  readable picture or the file cannot be written (no file left, no picture deleted). */
VEL_API int32_t VEL_I2PDF_MakePDF(const char* fileName);
/** The same as a full-screen slide show: box-in transitions of 1 second, 4 seconds a page. */
VEL_API int32_t VEL_I2PDF_MakePDFSlideshow(const char* fileName);

#ifdef __cplusplus
}
#endif

#endif /* VELCORE_H */
