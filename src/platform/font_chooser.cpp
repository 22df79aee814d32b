#include "platform/font_chooser.h"

namespace vel::platform {
namespace {

// No dialog is available: the same answer as a dialog the user cancelled.
int32_t no_dialog(const FontChooserRequest&, FontDialogError* error) {
    if (error) *error = FontDialogError::None;
    return 0;
}

constinit FontChooser g_chooser = no_dialog;

}  // namespace

int32_t choose_font(const FontChooserRequest& request, FontDialogError* error) {
    FontDialogError local = FontDialogError::None;
    return g_chooser(request, error ? error : &local);
}

void set_font_chooser(FontChooser chooser) { g_chooser = chooser ? chooser : no_dialog; }

}  // namespace vel::platform
