// The font chooser: a dialog in which the user picks a font for the text tool. The engine
// hands it its 60-byte font record; a backend shows its dialog (initialised from the record
// when asked), writes the choice back into the record and says whether a font was chosen.
//
// Linux has no system font dialog the engine could show, so the default backend behaves
// like a dialog the user cancelled: result 0, error None, record untouched. A host that has
// a font dialog of its own sets the record through the engine's font exports instead; a
// backend can be installed (tests install fakes) with set_font_chooser.
#pragma once

#include <cstdint>

namespace vel::platform {

constexpr int kFontRecordSize = 60;

// Why a dialog ended without a choice. None is a plain cancel.
enum class FontDialogError : int32_t {
    None = 0,
    DialogFailure,
    FindResourceFailure,
    Initialization,
    LoadResourceFailure,
    LoadStringFailure,
    LockResourceFailure,
    MemoryAllocationFailure,
    MemoryLockFailure,
    NoFonts,
    MaxLessThanMin,
    Other,
};

struct FontChooserRequest {
    void* owner = nullptr;            // the host window given to the page, or null
    uint8_t* record = nullptr;        // kFontRecordSize bytes, read and written
    uint32_t colour = 0;              // initial text colour, 0x00BBGGRR
    bool init_from_record = false;    // start the dialog from the record's font
};

// Shows the dialog. Nonzero when a font was chosen (the record then holds it); 0 otherwise
// with *error telling why (None: cancelled).
using FontChooser = int32_t (*)(const FontChooserRequest& request, FontDialogError* error);

int32_t choose_font(const FontChooserRequest& request, FontDialogError* error);

// Installs a backend; nullptr restores the default one.
void set_font_chooser(FontChooser chooser);

}  // namespace vel::platform
