// Undo history, run-length lines and compressed layers.
#include <cstddef>

#include "document/document.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/host_buffer.h"
#include "history/history_ops.h"
#include "history/history_state.h"
#include "history/layer_storage.h"
#include "history/rle_codec.h"
#include "velcore.h"

using namespace vel;

namespace {
size_t count_of(int32_t n) {
    // Negative counts become 0, so -5 gives an empty run instead of a huge size_t after the cast.
    return n > 0 ? static_cast<size_t>(n) : 0;
}
int32_t flag(bool b) {
    // Maps a bool to the 1 or 0 the host expects.
    return b ? 1 : 0;
}
}  // namespace

extern "C" {

void VEL_SaveUndoBuffer(int32_t savePixels, int32_t saveMask) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // Any nonzero value selects the part; 2 and 1 both mean save.
    frame::guard("SaveUndoBuf Excpt", [&] { history::save(savePixels != 0, saveMask != 0); });
}
void VEL_SaveUndoBackBuffer(int32_t layer) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // The back buffer save runs under shield, so unlike SaveUndoBuffer it is given no fault text.
    frame::shield([&] { history::save_back_buffer(layer); });
}
void VEL_Undo(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // Undo and redo go through document, while the queries below read the history state directly.
    frame::shield([] { document::undo(); });
}
void VEL_Redo(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    frame::shield([] { document::redo(); });
}
int32_t VEL_CanUndo(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // The answers come back as 1 or 0 through flag.
    return frame::shield(0, [] { return flag(history::can_undo()); });
}
int32_t VEL_CanRedo(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(0, [] { return flag(history::can_redo()); });
}
int32_t VEL_GetRedoCount(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(0, [] { return history::redo_count(); });
}
int32_t VEL_GetUndoCount(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(0, [] { return history::undo_count(); });
}
void VEL_ClearUndo(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    frame::guard("ClearUndo Excpt", [] { history::clear(); });
}
// The levels are set after the history is emptied; a fault can only come from the clear.
void VEL_SetUndoLevels(int32_t levels) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    frame::guard("ClearUndo Excpt", [&] { history::set_levels(levels); });
}
void VEL_SetUndoMB(int32_t megabytes) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // The budget is set in megabytes here, while ReduceUndo below takes kilobytes.
    frame::shield([&] { history::set_budget_mb(megabytes); });
}
void VEL_ReduceUndo(int32_t kilobytes) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // The kilobyte figure is passed on without a sign check.
    frame::shield([&] { history::reduce(kilobytes); });
}
void VEL_PauseUndo(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    frame::shield([] { history::pause(); });
}
void VEL_ResumeUndo(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    frame::shield([] { history::resume(); });
}
int32_t VEL_GetColorAtHistory(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(0, [&] { return history::color_at_history(x, y); });
}

// The 16-bit source must be 2-byte aligned; a null pointer or misaligned source returns 0 without
// encoding, and otherwise the encoder's size_t result is cut to int32_t.
int32_t VEL_RLECompressRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t count) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(0, [&] {
        if (!src || !dst || !engine::aligned16(src)) return 0;
        return static_cast<int32_t>(history::encode_rgba(src, dst, count_of(count)));
    });
}
uint16_t* VEL_RLEUncompressRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst, int32_t count) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // A failed check returns dst itself; otherwise dst moves by four uint16_t for each unit
    // decode_rgba reports, so 10 gives dst + 40, just past the decoded channels.
    return frame::shield(dst, [&] {
        if (!src || !dst || !engine::aligned16(dst)) return dst;
        // This variant passes kUnboundedSource where the bounded one below passes srcBytes.
        return dst + 4 * history::decode_rgba(src, history::kUnboundedSource, dst, count_of(count));
    });
}
int32_t VEL_RLEUncompressRGBA32ToRGBA64Bounded(const uint8_t* src, int32_t srcBytes, uint16_t* dst,
                                               int32_t count) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(0, [&] {
        // Here the alignment check is on dst, the 16-bit side; srcBytes below 0 becomes 0 through
        // count_of, and the decoder's result is returned as int32_t.
        if (!src || !dst || !engine::aligned16(dst)) return 0;
        return static_cast<int32_t>(
            history::decode_rgba(src, count_of(srcBytes), dst, count_of(count)));
    });
}
int32_t VEL_RLECompressG16ToG8(const uint16_t* src, uint8_t* dst, int32_t count) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(0, [&] {
        if (!src || !dst || !engine::aligned16(src)) return 0;
        // The mask encoder makes the same checks as the RGBA one: non-null pointers and an aligned
        // 16-bit source, else 0.
        return static_cast<int32_t>(history::encode_mask(src, dst, count_of(count)));
    });
}
void VEL_RLEUncompressG8ToG16(const uint8_t* src, uint16_t* dst, int32_t count) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    frame::shield([&] {
        // Nothing is reported back; a failed check skips the decode.
        if (src && dst && engine::aligned16(dst))
            history::decode_mask(src, history::kUnboundedSource, dst, count_of(count));
    });
}
int32_t VEL_RLEUncompressG8ToG16Bounded(const uint8_t* src, int32_t srcBytes, uint16_t* dst,
                                        int32_t count) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(0, [&] {
        if (!src || !dst || !engine::aligned16(dst)) return 0;
        // The bounded mask decoder mirrors the RGBA one, with dst aligned and srcBytes and count
        // clamped at 0.
        return static_cast<int32_t>(
            history::decode_mask(src, count_of(srcBytes), dst, count_of(count)));
    });
}

int32_t VEL_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t layer, int32_t row) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // The result of get_layer_line is returned as is.
    return frame::shield(0, [&] { return history::get_layer_line(dst, layer, row); });
}
void VEL_PutRGBA32LayerLineRLE(const uint8_t* src, int32_t layer, int32_t row) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // The unbounded put returns nothing; the bounded one below reports success as 1 or 0.
    frame::shield([&] { history::put_layer_line(src, history::kUnboundedSource, layer, row); });
}
int32_t VEL_PutRGBA32LayerLineRLEBounded(const uint8_t* src, int32_t srcBytes, int32_t layer,
                                         int32_t row) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // put_layer_line's bool is mapped through flag.
    return frame::shield(
        0, [&] { return flag(history::put_layer_line(src, count_of(srcBytes), layer, row)); });
}
int32_t VEL_GetMaskLineRLE(uint8_t* dst, int32_t row) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(0, [&] { return history::get_mask_line(dst, row); });
}
void VEL_PutMaskLineRLE(const uint8_t* src, int32_t row) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // Mask lines have no layer index, unlike the RGBA32 layer lines above.
    frame::shield([&] { history::put_mask_line(src, history::kUnboundedSource, row); });
}
int32_t VEL_PutMaskLineRLEBounded(const uint8_t* src, int32_t srcBytes, int32_t row) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::shield(
        0, [&] { return flag(history::put_mask_line(src, count_of(srcBytes), row)); });
}

// The second argument is ignored; dstSize, layer and level are passed on.
int32_t VEL_GetRGBA32LayerCompressed(uint8_t* dst, int32_t /*ignored*/, int32_t dstSize,
                                     int32_t layer, int32_t level) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    return frame::guard("GetRGBA32Layer Excpt", 0,
                        [&] { return history::get_layer_compressed(dst, dstSize, layer, level); });
}
void VEL_LoadRGBA32LayerCompressed(const uint8_t* src, int32_t /*ignored*/, int32_t srcBytes,
                                   int32_t layer) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::History);
    // As with the getter, the second argument is ignored and srcBytes is passed as the size.
    frame::guard("LoadRGBA32LayerCompressed Excpt",
                 [&] { history::load_layer_compressed(src, srcBytes, layer); });
}

}  // extern "C"
