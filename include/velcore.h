/*
 * velcore: a painting and imaging engine behind a flat C interface.
 *
 * The engine holds one document (the page) in process-wide state. Every function is
 * safe to call in any state: bad layer numbers, empty slots, null buffers and missing
 * pages make a call do nothing and return 0. No call ever raises anything to the host;
 * faults that carry a message leave it in VEL_GetLastError().
 *
 * Pixel formats: layers are RGBA64 (four 16-bit channels, an 8-bit value v is v x 256).
 * Host buffers are RGBA32 (R, G, B, A bytes), RGB24 (R, G, B) or BGR24 (B, G, R), row 0
 * first, described by a pointer and a row pitch in bytes (rowBytes) or packed.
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

/* ---- Frame and system queries ------------------------------------------------------ */

/** The library's version as "MAJOR.MINOR.PATCH" (a static string; never null, never freed). */
VEL_API const char* VEL_GetVersion(void);
/** Stores the start directory (ignored when 1024 characters or longer). */
VEL_API void VEL_SetStartDir(const char* dir);
/** Stores at most 511 characters of text as the last error. */
VEL_API void VEL_SetLastError(const char* text);
/** The last error text; it persists until the next failure. */
VEL_API const char* VEL_GetLastError(void);
/** Why the last refused call was refused, in a short sentence ("layer 70 is outside
 * 0..63"); "" when there is nothing to tell. A call that completes clears the message left
 * by an earlier call of its own family (the groups of this header). Static storage: valid
 * until the next call; never null. */
VEL_API const char* VEL_GetLastErrorDetail(void);
/** 1 if the display changed (or the machine resumed) since the last call, then clears it. */
VEL_API int32_t VEL_IsDisplayChanged(void);
/** System colour of button faces, 0x00BBGGRR. */
VEL_API int32_t VEL_GetWindowBackgroundColor(void);
/** System colour of button text, 0x00BBGGRR. */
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
/** The undo budget in MiB (recomputed first when automatic). */
VEL_API int32_t VEL_GetTotalUndoMemory(void);
/** What the undo history holds, in MiB. */
VEL_API int32_t VEL_GetCurrentUndoMemory(void);
/** A new uninitialised block of `bytes` bytes, or null. */
VEL_API void* VEL_Alloc(int32_t bytes);
/** Releases a block from VEL_Alloc; null is ignored. */
VEL_API void VEL_Free(void* block);
/** Copies bytes from src to dst (overlap allowed); nothing if either is null. */
VEL_API void VEL_Memcpy(void* dst, const void* src, uint32_t bytes);
/** Returns its argument: lets a host without pointers learn a buffer's address. */
VEL_API void* BankAdrs(void* block);
/** Renames or moves a file (across file systems too); fails if `to` exists. 1 or 0. */
VEL_API int32_t VEL_RenameFile(const char* from, const char* to);
/** The system directory of shared resources ("/usr/share" on Linux). */
VEL_API const char* VEL_GetDirInfo(void);
/** Accepted and ignored. */
VEL_API void VEL_SetGridSpacing(int32_t spacing);
/** Accepted and ignored (same function as VEL_SetGridSpacing). */
VEL_API void VEL_SetGrid(int32_t spacing);
/** Writes the high bytes of 16-bit red, green, blue at (x, y) of an RGB24 buffer, inside the page only. */
VEL_API void VEL_SetPixelRGB24(uint8_t* buffer, int32_t rowBytes, int32_t x, int32_t y,
                               int32_t red, int32_t green, int32_t blue);

/* ---- Page and layers --------------------------------------------------------------- */

/** Creates the page (sides outside 0..10000 become 100) with all of its planes. */
VEL_API void VEL_CreateImage(void* hostWindow, int32_t width, int32_t height,
                             int32_t maxBrushSize, int32_t reserved);
/** Re-creates every page- and brush-sized plane for a new size; layers keep theirs. */
VEL_API void VEL_NewSize(void* hostWindow, int32_t width, int32_t height,
                         int32_t maxBrushSize, int32_t reserved);
/** Frees everything the page owns. */
VEL_API void VEL_DeleteImage(void);
/** Makes slot n hold a cleared layer (slot 1 opaque white, others transparent). 1 or 0. */
VEL_API int32_t VEL_CreateLayer(int32_t n, int32_t width, int32_t height);
/** Frees the slot's pixels; its options stay. */
VEL_API void VEL_DeleteLayer(int32_t n);
/** Makes layer n current and refreshes the under layer. */
VEL_API void VEL_SetLayer(int32_t n);
/** The current layer number. */
VEL_API int32_t VEL_GetLayerNum(void);
/** How many slots hold pixels. */
VEL_API int32_t VEL_GetLayerCount(void);
/** Sets visibility, alpha lock, opacity (percent, limited to 0..100) and blend mode (by display name). */
VEL_API void VEL_SetLayerOptions(int32_t n, int32_t visible, int32_t alphaLock,
                                 int32_t opacityPercent, const char* blendModeName);
/** Exchanges two complete layer records. */
VEL_API void VEL_SwapLayers(int32_t a, int32_t b);
/** Every alpha a of layer n becomes 65535 - a. */
VEL_API void VEL_InvertAlpha(int32_t n);
/** Every alpha byte a of a page-sized RGBA32 buffer becomes 255 - a. */
VEL_API void VEL_InvertAlpha_RGBA32(uint8_t* buffer);
/** Every alpha of layer n becomes the low 16 bits of alpha. */
VEL_API void VEL_SetLayerAlpha(int32_t n, int32_t alpha);
/** Bakes the layer's opacity into its alpha, then sets the opacity to full. */
VEL_API void VEL_NormalizeLayerAlpha(int32_t n);
/** Builds the texture plane from layer n; returns the plane or null. */
VEL_API void* VEL_CreateTexture(int32_t n);
/** Frees the texture plane. */
VEL_API void VEL_DeleteTexture(void);

/* ---- Pixel transfer: loads ----------------------------------------------------------- */

/** Loads an RGBA32 picture into layer n at (x, y), clipped to the layer, through mask and texture if useMask. */
VEL_API void VEL_LoadRGBA32Layer(const uint8_t* src, int32_t rowBytes, int32_t n, int32_t x,
                                 int32_t y, int32_t width, int32_t height, int32_t useMask);
/** VEL_LoadRGBA32Layer into the current layer at (0, 0), the layer's size. */
VEL_API void VEL_LoadRGBA32(const uint8_t* src, int32_t rowBytes, int32_t useMask);
/** VEL_LoadRGBA32Layer with useMask set. */
VEL_API void VEL_LoadRGBA32Into(const uint8_t* src, int32_t rowBytes, int32_t n, int32_t x,
                                int32_t y, int32_t width, int32_t height);
/** Older load at (0, 0): strength blend everywhere; unmasked copies every pixel as is. */
VEL_API void VEL_LoadRGBA32Layer_GOOD(const uint8_t* src, int32_t rowBytes, int32_t n,
                                      int32_t width, int32_t height, int32_t useMask);
/** As _GOOD, plus the transparent-destination case. */
VEL_API void VEL_LoadRGBA32Layer_GOOD2(const uint8_t* src, int32_t rowBytes, int32_t n,
                                       int32_t width, int32_t height, int32_t useMask);
/** Sets R, G, B of the current layer from a page-sized RGB24 buffer. */
VEL_API void VEL_LoadRGB24(const uint8_t* src, int32_t rowBytes, int32_t useMask);
/** Sets the alpha of non-transparent pixels of the current layer from the R bytes of a page-sized RGB24 buffer. */
VEL_API void VEL_LoadRGB24ToAlpha(const uint8_t* src, int32_t rowBytes, int32_t useMask);
/** Copies a BGR24 picture into the current layer at (0, 0), opaque. */
VEL_API void VEL_Load(const uint8_t* src, int32_t rowBytes, int32_t width, int32_t height);
/** Copies a page-sized RGBA64 buffer into layer n. Result: page height, or 0. */
VEL_API int32_t VEL_SetRGBA64Layer(const uint16_t* src, int32_t rowBytes, int32_t n);
/** Copies a packed page-sized RGBA64 block into layer n. */
VEL_API void VEL_SetLayerData(const uint16_t* src, int32_t n);
/** Copies layer `from` into layer `to` (both page-sized). */
VEL_API void VEL_CopyLayerData(int32_t from, int32_t to);

/* ---- Pixel transfer: reads ----------------------------------------------------------- */

/** Page-sized RGBA32 copy of layer n (high bytes). Result: page height, or 0. */
VEL_API int32_t VEL_GetRGBA32Layer(uint8_t* dst, int32_t rowBytes, int32_t n);
/** VEL_GetRGBA32Layer of the current layer. */
VEL_API int32_t VEL_GetRGBA32(uint8_t* dst, int32_t rowBytes);
/** RGB24 copy of the current layer. */
VEL_API void VEL_GetRGB24(uint8_t* dst, int32_t rowBytes);
/** Grey RGB24 picture of the current layer's alpha. */
VEL_API void VEL_GetRGB24FromAlpha(uint8_t* dst, int32_t rowBytes);
/** Page-sized verbatim RGBA64 copy of layer n. */
VEL_API void VEL_GetRGBA64Layer(uint16_t* dst, int32_t rowBytes, int32_t n);
/** Verbatim copy of a rectangle of layer n into dst from its first row (clipped to the page). */
VEL_API void VEL_GetRGBA64LayerRect(uint16_t* dst, int32_t rowBytes, int32_t n, int32_t x,
                                    int32_t y, int32_t width, int32_t height);
/** Packed verbatim copy of layer n. */
VEL_API void VEL_GetLayerData(uint16_t* dst, int32_t n);

/* ---- Converters between host buffers ------------------------------------------------- */

/** RGBA64 rectangle (src points at its first pixel) to RGBA32; x, y do not offset src. */
VEL_API void VEL_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dstRowBytes, const uint16_t* src,
                                         int32_t srcRowBytes, int32_t x, int32_t y,
                                         int32_t width, int32_t height);
/** RGBA64 rectangle to RGB24. */
VEL_API void VEL_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dstRowBytes, const uint16_t* src,
                                        int32_t srcRowBytes, int32_t x, int32_t y,
                                        int32_t width, int32_t height);
/** RGBA64 to RGBA32 for width x height pixels. */
VEL_API void VEL_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dstRowBytes, int32_t width,
                                     int32_t height, const uint16_t* src, int32_t srcRowBytes);
/** Page-sized RGBA64 to RGB24. */
VEL_API void VEL_GetRGB24FromRGBA64(uint8_t* dst, int32_t dstRowBytes, const uint16_t* src,
                                    int32_t srcRowBytes);
/** Cuts a rectangle out of an RGBA64 image (rows of srcWidth pixels) into packed RGBA32. */
VEL_API void VEL_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t srcWidth, int32_t ignored,
                                    uint8_t* dst);
/** Same into packed RGB24. */
VEL_API void VEL_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t srcWidth, int32_t ignored,
                                    uint8_t* dst);
/** Packed RGB24 colours into packed RGBA32; dst alpha untouched. */
VEL_API void VEL_RGBToRGBA(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src);
/** Packed RGBA32 colours into packed RGB24. */
VEL_API void VEL_RGBAToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src);
/** Packed RGBA32 alpha into all three bytes of packed RGB24. */
VEL_API void VEL_RGBAlphaToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src);
/** dst alpha := (R + G + B) / 3 of packed RGB24; dst colours untouched. */
VEL_API void VEL_RGBToRGBAlpha(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src);

/* ---- Fills ---------------------------------------------------------------------------- */

/** Fills the current layer with (r, g, b, a) x 256. */
VEL_API void VEL_Clear(int32_t r, int32_t g, int32_t b, int32_t a);
/** Fills the current layer through the mask (colours blended, alpha opaque where partly masked). */
VEL_API void VEL_ClearMasked(int32_t r, int32_t g, int32_t b, int32_t a);
/** Fills the current layer through mask and texture, alpha blended too. 1, or 0 without memory. */
VEL_API int32_t VEL_ClearMaskedAlpha(int32_t r, int32_t g, int32_t b, int32_t a);
/** Fills a page-sized RGBA64 buffer with 16-bit values. */
VEL_API void VEL_ClearRGBA64(uint16_t* dst, int32_t rowBytes, int32_t r, int32_t g, int32_t b,
                             int32_t a);
/** Fills a page-sized RGBA32 buffer. */
VEL_API void VEL_ClearRGBA32(uint8_t* dst, int32_t rowBytes, int32_t r, int32_t g, int32_t b,
                             int32_t a);
/** Fills a packed RGBA32 buffer of width x height. */
VEL_API void VEL_ClearRGBA32Buf(uint8_t* dst, int32_t width, int32_t height, int32_t r,
                                int32_t g, int32_t b, int32_t a);

/* ---- Colour queries -------------------------------------------------------------------- */

/** 16-bit red of the current layer at (x, y); 0 outside the page or without a layer. */
VEL_API int32_t VEL_GetRed64(int32_t x, int32_t y);
/** 16-bit green of the current layer at (x, y). */
VEL_API int32_t VEL_GetGreen64(int32_t x, int32_t y);
/** 16-bit blue of the current layer at (x, y). */
VEL_API int32_t VEL_GetBlue64(int32_t x, int32_t y);
/** 16-bit alpha of the current layer at (x, y). */
VEL_API int32_t VEL_GetAlpha64(int32_t x, int32_t y);
/** 65535 minus the mask value at (x, y) when the mask is enabled; otherwise 0. */
VEL_API int32_t VEL_GetMask64(int32_t x, int32_t y);
/** 0x00RRGGBB of a page-sized RGBA64 plane at (x, y) clamped into the page; -1 if transparent. */
VEL_API int32_t VEL_GetColorAt(int32_t x, int32_t y, const uint16_t* plane);
/** Colour query on the current layer. */
VEL_API int32_t VEL_GetColorAtSurface(int32_t x, int32_t y);
/** Colour query on layer n. */
VEL_API int32_t VEL_GetColorAtLayer(int32_t x, int32_t y, int32_t n);
/** Colour query on the under layer. */
VEL_API int32_t VEL_GetColorAtUnderLayer(int32_t x, int32_t y);
/** Colour query on the trace layer (slot 0). */
VEL_API int32_t VEL_GetColorAtTrace(int32_t x, int32_t y);

/* ---- Tablet and splines --------------------------------------------------------------- */

/** Opens the pen tablet for the host window; non-zero when a tablet is usable, else 0. */
VEL_API int32_t VEL_InitTablet(void* window);
/** Stores the window's client origin on the screen; non-zero on success, 0 without a tablet. */
VEL_API int32_t VEL_SetTabletOrigin(void);
/** Closes the tablet context; the close result, 0 without a context. */
VEL_API int32_t VEL_CloseTablet(void);
/** Last pressure := 10 and the tablet's packet queue is emptied (start of a stroke). */
VEL_API void VEL_ResetTabletPressure(void);
/** Fetches up to 256 queued pen packets; the number fetched. */
VEL_API int32_t VEL_ReadTabletPackets(void);
/** Pressure percentage (at least 1) of a packet; without one, a ramp of +25 towards 100. */
VEL_API int32_t VEL_ReadTabletPressure(int32_t index);
/** Pressure percentage of buffer slot index (0..255, not checked against the count), else 0. */
VEL_API int32_t VEL_ReadRawTabletPressure(int32_t index);
/** 1 when the packet comes from the pen's eraser end, else 0. */
VEL_API int32_t VEL_IsPacketInvert(int32_t index);
/** The packet's status word, or 0. */
VEL_API int32_t VEL_PacketStatus(int32_t index);
/** Packet x relative to the window origin, or 0. */
VEL_API int32_t VEL_ReadTabletX(int32_t index);
/** Packet y relative to the window origin, or 0. */
VEL_API int32_t VEL_ReadTabletY(int32_t index);
/** Computes 100 spline points through three signed points; the last argument is unused. */
VEL_API int32_t VEL_CalcSpline3(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                int32_t y3, int32_t unused);
/** Number of computed spline points (0 before the first calculation, then 100). */
VEL_API int32_t VEL_GetSplinePointCount(void);
/** trunc(x) of a spline point; indices past the count read the last point; 0 before any. */
VEL_API int32_t VEL_GetSplinePointX(int32_t index);
/** trunc(y) of a spline point; indices past the count read the last point; 0 before any. */
VEL_API int32_t VEL_GetSplinePointY(int32_t index);

/* ---- Undo history --------------------------------------------------------------------- */

/** Stores the dirty rectangle (or the whole page) as an undo entry; refreshes the under planes. */
VEL_API void VEL_SaveUndoBuffer(int32_t savePixels, int32_t saveMask);
/** Copies layer n into the under layer and the mask into the under mask; nothing while paused. */
VEL_API void VEL_SaveUndoBackBuffer(int32_t layer);
/** Swaps the entry at the redo position back into its layer (switching layer if needed). */
VEL_API void VEL_Undo(void);
/** Steps the redo position back by one and swaps that entry back into its layer. */
VEL_API void VEL_Redo(void);
/** 1 when an entry is there to undo, else 0. */
VEL_API int32_t VEL_CanUndo(void);
/** 1 when a redo state exists, else 0. */
VEL_API int32_t VEL_CanRedo(void);
/** The number of redo states. */
VEL_API int32_t VEL_GetRedoCount(void);
/** The number of non-empty entries, undo and redo states together. */
VEL_API int32_t VEL_GetUndoCount(void);
/** Empties the history and refreshes the under planes from the current layer and the mask. */
VEL_API void VEL_ClearUndo(void);
/** Empties the history, then keeps at most `levels` entries (0..500). */
VEL_API void VEL_SetUndoLevels(int32_t levels);
/** Fixed undo budget in MiB; 0 sizes the budget from the system's free memory. */
VEL_API void VEL_SetUndoMB(int32_t megabytes);
/** Releases the oldest entries holding pixels until at least `kilobytes` are freed. */
VEL_API void VEL_ReduceUndo(int32_t kilobytes);
/** Suspends saving, undo and redo; the dirty rectangle keeps growing. */
VEL_API void VEL_PauseUndo(void);
/** Ends a pause. */
VEL_API void VEL_ResumeUndo(void);
/** Colour query on the under layer while an entry stands at the redo position; else 0. */
VEL_API int32_t VEL_GetColorAtHistory(int32_t x, int32_t y);

/* ---- Run-length lines and compressed layers ------------------------------------------- */

/** Encodes `count` RGBA64 pixels as 5-byte runs of 8-bit RGBA; bytes written (<= 5 x count). */
VEL_API int32_t VEL_RLECompressRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t count);
/** Decodes runs into `count` RGBA64 pixels (src: a complete line); dst past the last pixel. */
VEL_API uint16_t* VEL_RLEUncompressRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst,
                                                  int32_t count);
/** Decodes at most `count` pixels from the whole runs within srcBytes; the pixels written. */
VEL_API int32_t VEL_RLEUncompressRGBA32ToRGBA64Bounded(const uint8_t* src, int32_t srcBytes,
                                                       uint16_t* dst, int32_t count);
/** Encodes `count` 16-bit values as 2-byte runs of 8-bit values; bytes written (<= 2 x count). */
VEL_API int32_t VEL_RLECompressG16ToG8(const uint16_t* src, uint8_t* dst, int32_t count);
/** Decodes runs into `count` 16-bit values; src must hold a complete line. */
VEL_API void VEL_RLEUncompressG8ToG16(const uint8_t* src, uint16_t* dst, int32_t count);
/** Decodes at most `count` values from the whole runs within srcBytes; the values written. */
VEL_API int32_t VEL_RLEUncompressG8ToG16Bounded(const uint8_t* src, int32_t srcBytes,
                                                uint16_t* dst, int32_t count);
/** Encodes page row `row` of a page-sized layer into dst (5 x page width bytes); 0 if unusable. */
VEL_API int32_t VEL_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t layer, int32_t row);
/** Decodes a complete run-length line into page row `row` of the layer. */
VEL_API void VEL_PutRGBA32LayerLineRLE(const uint8_t* src, int32_t layer, int32_t row);
/** Same, reading at most srcBytes; an incomplete line writes nothing. 1 if written, else 0. */
VEL_API int32_t VEL_PutRGBA32LayerLineRLEBounded(const uint8_t* src, int32_t srcBytes,
                                                 int32_t layer, int32_t row);
/** Encodes page row `row` of the mask plane into dst (2 x page width bytes); 0 if unusable. */
VEL_API int32_t VEL_GetMaskLineRLE(uint8_t* dst, int32_t row);
/** Decodes a complete run-length line into page row `row` of the mask plane. */
VEL_API void VEL_PutMaskLineRLE(const uint8_t* src, int32_t row);
/** Same, reading at most srcBytes; an incomplete line writes nothing. 1 if written, else 0. */
VEL_API int32_t VEL_PutMaskLineRLEBounded(const uint8_t* src, int32_t srcBytes, int32_t row);
/** Deflates the layer as page-sized RGBA32 (level 0..9); compressed bytes, 0 on failure. */
VEL_API int32_t VEL_GetRGBA32LayerCompressed(uint8_t* dst, int32_t ignored, int32_t dstSize,
                                             int32_t layer, int32_t level);
/** Inflates a layer-sized RGBA32 image into the layer; a bad or short stream changes nothing. */
VEL_API void VEL_LoadRGBA32LayerCompressed(const uint8_t* src, int32_t ignored,
                                           int32_t srcBytes, int32_t layer);

/* ---- Compositing ---------------------------------------------------------------------- */

/** Merges the whole page of layer n into layer m with n's mode, opacity and layer mask. */
VEL_API void VEL_MergeLayer(int32_t n, int32_t m);
/** Merges rectangle (x, y, width, height) of layer n into dst (RGBA64, rows of width pixels). */
VEL_API void VEL_MergeLayerIntoRect(int32_t n, uint16_t* dst, int32_t x, int32_t y,
                                    int32_t width, int32_t height);
/** VEL_MergeLayerIntoRect for the whole page into a page-sized RGBA64 buffer. */
VEL_API void VEL_MergeLayerInto(int32_t n, uint16_t* dst);
/** The flattened picture of a page rectangle into dst (RGBA64, rows of width pixels). */
VEL_API void VEL_MergeRect(uint16_t* dst, int32_t x, int32_t y, int32_t width, int32_t height);
/** The flattened page into a page-sized RGBA64 buffer. */
VEL_API void VEL_Merge(uint16_t* dst);
/** Merges the paint layer's paint rectangle into layer n, then clears the paint layer. */
VEL_API void VEL_MergePaintLayer(int32_t n);
/** Colour of the flattened picture at (x, y): 0x00RRGGBB, or -1 where transparent. */
VEL_API int32_t VEL_GetColorAtMerged(int32_t x, int32_t y);
/** Clears layer n through the mask and merges a page-sized RGBA32 picture into it. */
VEL_API void VEL_LoadRGBA32Layer_BAD(uint8_t* src, int32_t ignored, int32_t n, int32_t width,
                                     int32_t height, int32_t useMask);
/** Weights the alpha of an RGBA32 buffer laid over the page at (0, 0) by mask and texture. */
VEL_API void VEL_AdjustRGBA32ByMaskAndTexture(uint8_t* pixels, int32_t width, int32_t height);
/** The same for a buffer covering page rectangle (x, y, width, height); 0 if nothing weights. */
VEL_API int32_t VEL_AdjustRGBA32RectByMaskAndTexture(uint8_t* pixels, int32_t x, int32_t y,
                                                     int32_t width, int32_t height);
/** Renders a page rectangle as BGR24 into dst; 0 when there is no current layer. */
VEL_API int32_t VEL_Render(uint8_t* dst, int32_t rowBytes, int32_t x, int32_t y,
                           int32_t width, int32_t height);
/** View scale: a = b 1:1, a > b magnified a times, a < b every b-th pixel. */
VEL_API void VEL_SetScale(int32_t a, int32_t b);
/** Stores the view offset (rendering does not use it). */
VEL_API void VEL_SetOffset(int32_t x, int32_t y);
/** The most output pixels one render call writes across and down. */
VEL_API void VEL_SetViewSize(int32_t width, int32_t height);
/** Blends the trace layer (slot 0) into the display when the low byte is nonzero. */
VEL_API void VEL_SetTracingMode(int32_t flag);
/** Enables the mask (low byte). */
VEL_API void VEL_EnableMask(int32_t flag);
/** Tints masked pixels in the display (low byte). */
VEL_API void VEL_DisplayMask(int32_t flag);
/** Mask tint colours 1 and 2 (8-bit components) and the full-strength flag. */
VEL_API void VEL_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                                int32_t b2, int32_t full);

/* ---- Brush ---- */
/** Stores the random seed and re-seeds the engine's generator with it. */
VEL_API void VEL_SetRandomSeed(int32_t seed);
/** Paint colour from 8-bit r, g, b (low byte of each); alpha 0xffff. */
VEL_API void VEL_SetColor(int32_t r, int32_t g, int32_t b);
/** Paint colour from 16-bit r, g, b (low 16 bits of each); alpha 0xffff. */
VEL_API void VEL_SetColor16(int32_t r, int32_t g, int32_t b);
/** The four bank colours from twelve 8-bit values r0, g0, b0 ... r3, g3, b3. */
VEL_API void VEL_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1,
                               int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t r3,
                               int32_t g3, int32_t b3);
/** Blend strength 0..256 (0: paint colour; else the carried colour); complement if s > 0. */
VEL_API void VEL_SetBlendStrength(int32_t s);
/** How much paint colour mixes into the carried colour (0..256); complement if s > 0. */
VEL_API void VEL_SetBlendPrimaryColorStrength(int32_t s);
/** Blend remix: the carried colour picks up the canvas at every painted pixel. */
VEL_API void VEL_SetBlendRemix(int32_t flag);
/** Grit density: a pixel paints when its grit value is below d. */
VEL_API void VEL_SetDensity(int32_t d);
/** Dab opacity in percent (100 or more: full). */
VEL_API void VEL_SetAlpha(int32_t percent);
/** Per-dab jitter of the paint colour. */
VEL_API void VEL_SetColorVary(int32_t v);
/** Painting directly into a layer leaves its alpha unchanged. */
VEL_API void VEL_SetAlphaLocked(int32_t flag);
/** Painting never writes colour. */
VEL_API void VEL_SetColorLocked(int32_t flag);
/** Alpha only changes where paint already stands. */
VEL_API void VEL_SetBlobLocked(int32_t flag);
/** Painted pixels get exactly this alpha when above 0. */
VEL_API void VEL_SetAlphaLevel(int32_t level);
/** The carried colour's alpha scales coverage. */
VEL_API void VEL_SetImageBrushMode(int32_t flag);
/** Every painted pixel gets full coverage. */
VEL_API void VEL_SetSolidBrushMode(int32_t flag);
/** Mode 1: dabs sample the brush rotated by `degrees`. */
VEL_API void VEL_SetRotateBrushMode(int32_t mode, int32_t degrees);
/** How the colour meets the canvas (32 normal, 33 multiply, 34..48, 249..262, 295, 340). */
VEL_API void VEL_SetMixMode(int32_t mode, int32_t amount);
/** Counts the grit placement down; below 1 the next dab moves the grit. */
VEL_API void VEL_DecDrawingLength(void);
/** The next dab paints with the paint colour, ignoring the blend buffer. */
VEL_API void VEL_TempDisableBlend(void);
/** Dabs paint into the mask plane until the next tool change or normal dab. */
VEL_API void VEL_SetMaskMakerOn(void);
/** The next dab lowers alpha instead of painting colour. */
VEL_API void VEL_SetEraseModeOn(void);
/** Brush size S = N = size, at most the maximum brush size and 999. */
VEL_API void VEL_SetSize(int32_t size);
/** Draws dabs of `count` pixels across, sampling the S x S shape. */
VEL_API void VEL_SetScaleSize(int32_t count);
/** Per-pixel colour jitter; a positive value makes its random array. */
VEL_API void VEL_SetPixColorVary(int32_t v);
/** Per-pixel lighten/darken jitter; a positive value makes its random array. */
VEL_API void VEL_SetPixLumVary(int32_t v);
/** Sets the tool (strength, grit, softness, jitter, blend, files, rotation); rebuilds grit, shape. */
VEL_API void VEL_SetTool(float shapeStrength, int32_t gritSize, int32_t gritCellThreshold,
                         int32_t gritPixelThreshold, int32_t softness, int32_t colorVary,
                         int32_t drawingLength, int32_t blendStrength, int32_t primaryStrength,
                         int32_t blendRemix, int32_t reservedA, int32_t invert,
                         int32_t reservedB, const char* gritFile, const char* shapeFile,
                         int32_t rotation);
/** Rebuilds the brush shape: a picture or effect script file, else the round shape. */
VEL_API void VEL_SetBrushShape(const char* file, int32_t rotation);
/** As VEL_SetBrushShape, reading the file only as a picture. */
VEL_API void VEL_SetBrushShape_ORIGINAL(const char* file, int32_t rotation);
/** Paints one dab centred at (x, y) with 16-bit r, g, b (high bytes count). */
VEL_API void VEL_DrawDabGrit(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
/** Paints one dab into the mask plane. */
VEL_API void VEL_DrawDabGritMask(int32_t x, int32_t y);
/** Makes the paint layer when missing; sets its blend mode name and opacity percent. */
VEL_API void VEL_CreatePaintLayer(int32_t percent, const char* name);
/** Makes the paint layer transparent and its paint rectangle empty. */
VEL_API void VEL_ClearPaintLayer(void);
/** Fills the paint layer white, clears its paint rectangle, empties the rectangle. */
VEL_API void VEL_ClearPaintLayer_old(void);
/** Frees the paint layer; dabs go to the current layer again. */
VEL_API void VEL_DeletePaintLayer(void);
/** Softens the paint layer's alpha edges. */
VEL_API void VEL_BlurPaintLayerAlpha(void);
/** Loads the blend buffer around (x, y) from the current layer with paint share c. */
VEL_API void VEL_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t c, int32_t flag);
/** Loads the blend buffer around (x, y) from layer `layer`. */
VEL_API void VEL_CopyBlendBufferLayer(int32_t layer, int32_t x, int32_t y, int32_t c);
/** Loads the blend buffer around (x, y) from the under layer. */
VEL_API void VEL_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t c);
/** Loads the blend buffer around (x, y) from the under layer (second name). */
VEL_API void VEL_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t c);
/** Loads the blend buffer around (x, y) from the trace layer when it exists. */
VEL_API void VEL_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t c);
/** Loads the blend buffer around (x, y) from a page-sized RGBA64 plane. */
VEL_API void VEL_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t c,
                                   int32_t flag);
/** Loads the mask-making cells around (x, y) from the mask plane. */
VEL_API void VEL_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t c);
/** Zeroes the first B x B sixteen-bit values of the blend buffer. */
VEL_API void VEL_ClearBlendBuffer(void);
/** Recolours the blend buffer: 289 grey, 290 invert, 291/292 threshold at percent. */
VEL_API void VEL_FilterBlendBuffer(int32_t kind, int32_t percent);
/** Current layer pixels with alpha below 256 become (r, g, b) x 257 with alpha 0. */
VEL_API void VEL_SetColorAlpha(int32_t r, int32_t g, int32_t b);
/** In a width x height RGBA32 buffer, pixels with alpha 0 take colour r, g, b. */
VEL_API void VEL_SetColorAlphaRGBABuf(uint8_t* buffer, int32_t width, int32_t height,
                                      int32_t r, int32_t g, int32_t b);
/** In a page-sized RGBA32 buffer, pixels of colour (r, g, b) get alpha 0. */
VEL_API void VEL_SetAlphaFromRGBAImageColor(uint8_t* buffer, int32_t r, int32_t g, int32_t b);

/* ---- Image brushes and blobs ---- */
/** Loads the image brush from a picture file; pictures larger than the maximum brush size leave the old one. 1 on success. */
VEL_API int32_t VEL_LoadImageBrush(const char* fileName);
/** Loads the image brush from packed RGBA32 rows; null or oversized buffers change nothing. 1 on success. */
VEL_API int32_t VEL_LoadImageBrushFromRGBA32(const uint8_t* rgba, int32_t width, int32_t height);
/** Loads a strip of square frames (frame count = width / height); the image brush becomes a cleared frame. */
VEL_API int32_t VEL_LoadImageBrushArray(const char* fileName);
/** Copies frame trunc(frames x position) of the strip into the image brush (positions >= 1 give the last frame). Returns 0. */
VEL_API int32_t VEL_CopyFromImageBrushArray(float position);
/** The image brush becomes S x S of one opaque colour (0..255 channels). */
VEL_API int32_t VEL_FillImageBrush(int32_t r, int32_t g, int32_t b);
/** Recolours the image brush keeping its alpha (an opaque white S x S one is made when missing). */
VEL_API int32_t VEL_ColorImageBrush(int32_t r, int32_t g, int32_t b);
/** The image brush becomes a copy of the blend buffer's S x S part. */
VEL_API int32_t VEL_CopyToImageBrush(void);
/** Builds the S x S sized image brush (copy, decimation or resize). */
VEL_API int32_t VEL_SizeImageBrush(void);
/** Builds the rotated picture of the sized brush, its alpha rotated separately. */
VEL_API int32_t VEL_RotateImageBrush(int32_t degrees);
/** Sizes the brush and blends it into the blend buffer keeping `percent` of the old content; returns S or 0. */
VEL_API int32_t VEL_CopyFromImageBrush(int32_t percent);
/** Blends the rotated picture into the blend buffer keeping `percent` of the old content. */
VEL_API int32_t VEL_CopyFromImageBrushRotate(int32_t percent);
/** Writes the image brush as an 8-bit RGBA PNG at 72 dpi. 1 on success. */
VEL_API int32_t VEL_SaveImageBrush(const char* fileName);
/** Prepares layer n for relief painting: mode 1 moves tones towards grey, other modes make it grey; alpha above 8191 becomes relief height. */
VEL_API int32_t VEL_CreateBlobFromImage(int32_t n, int32_t mode);

#ifdef __cplusplus
}
#endif

#endif /* VELCORE_H */
