// The undo history's operations: save, undo and redo, the queries, the settings, and the
// dirty rectangle that painting widens.
#pragma once

#include <cstdint>

namespace vel::history {

// Stores the dirty rectangle of the under layer (and under mask) as a new entry, then
// refreshes the under planes from the live ones.
void save(bool save_pixels, bool save_mask);

// Undo and redo make each entry's layer current through `select_layer` first.
using SelectLayer = void (*)(int layer_number);
void undo(SelectLayer select_layer);
void redo(SelectLayer select_layer);
bool can_undo();
bool can_redo();
int32_t redo_count();
int32_t undo_count();

// levels := value, kept within 0..500; empties the history first.
void set_levels(int32_t levels);
// Non-zero: a fixed budget of that many MiB. 0: automatic budget from free memory.
void set_budget_mb(int32_t megabytes);
void pause();
void resume();

// Colour query on the under layer while the entry at the redo position holds a block;
// 0 otherwise.
int32_t color_at_history(int32_t x, int32_t y);
// Colour query on the under layer; 0 when it is missing or smaller than the page.
int32_t color_at_under_layer(int32_t x, int32_t y);

}  // namespace vel::history
