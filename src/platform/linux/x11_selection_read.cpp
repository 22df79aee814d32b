// Reading the CLIPBOARD selection: ask the owner for its targets, pick the first picture
// format we read, and fetch it whole or in increments, each step waiting a bounded time.
#include <X11/Xatom.h>

#include <algorithm>
#include <climits>

#include "platform/clipboard.h"
#include "platform/clipboard_data.h"
#include "platform/linux/x11_backend.h"
#include "platform/linux/x11_connection.h"

namespace vel::platform::x11 {

namespace {

// No picture the engine could take is larger than a 10000 x 10000 bitmap.
constexpr size_t kMaxTransfer = size_t{10000} * 10000 * 4 + 4096;

struct Reader {
    Connection& c;
    Window window;
    Atom clipboard, property, incr;
    int timeout_ms;

    // Reads and deletes our property. Returns false when it is missing.
    bool take_property(std::vector<uint8_t>& out, Atom* type, int* format) {
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(c.display(), window, property, 0, LONG_MAX / 4, True,
                               AnyPropertyType, type, format, &items, &after, &data) != Success)
            return false;
        if (*type == None) {
            if (data) XFree(data);
            return false;
        }
        // 32-bit items come back as longs.
        const size_t unit = *format == 32 ? sizeof(long) : *format == 16 ? sizeof(short) : 1;
        if (data) out.assign(data, data + items * unit);
        else out.clear();
        if (data) XFree(data);
        return true;
    }

    // Converts the selection to `target` and collects the answer.
    bool request(Atom target, std::vector<uint8_t>& out, Atom* type, int* format) {
        out.clear();
        XConvertSelection(c.display(), clipboard, target, property, window, CurrentTime);
        XEvent event;
        if (!wait_for_event(c.display(), window, SelectionNotify, now_ms() + timeout_ms, &event))
            return false;
        if (event.xselection.property == None) return false;
        if (!take_property(out, type, format)) return false;
        if (*type != incr) return true;
        // Incremental transfer: every deletion of the property asks for the next piece; an
        // empty piece ends it.
        out.clear();
        for (;;) {
            if (!wait_for_event(c.display(), window, PropertyNotify, now_ms() + timeout_ms,
                                &event, property, PropertyNewValue))
                return false;
            // The notice of the owner's first answer (the increment marker) may still be
            // queued: a notice with no property behind it is passed over.
            std::vector<uint8_t> piece;
            if (!take_property(piece, type, format)) continue;
            if (piece.empty()) return true;
            if (out.size() + piece.size() > kMaxTransfer) return false;
            out.insert(out.end(), piece.begin(), piece.end());
        }
    }
};

}  // namespace

bool get_dib(std::vector<uint8_t>& dib) {
    dib.clear();
    Connection c;
    if (!c) return false;
    Display* d = c.display();
    const Atom clipboard = c.atom("CLIPBOARD");
    if (XGetSelectionOwner(d, clipboard) == None) return false;
    const Window window = c.window();
    if (!window) return false;
    Reader reader{c, window, clipboard, c.atom("VELCORE_SELECTION"), c.atom("INCR"),
                  clipboard_timeout_ms()};

    std::vector<uint8_t> bytes;
    Atom type = None;
    int format = 0;
    if (!reader.request(c.atom("TARGETS"), bytes, &type, &format) || format != 32) return false;
    const auto* offered = reinterpret_cast<const long*>(bytes.data());
    const size_t count = bytes.size() / sizeof(long);

    for (ClipboardFormat f : {ClipboardFormat::Png, ClipboardFormat::Bmp, ClipboardFormat::Jpeg}) {
        const Atom target = c.atom(clipboard_format_type(f));
        if (std::find(offered, offered + count, static_cast<long>(target)) == offered + count)
            continue;
        std::vector<uint8_t> data;
        if (!reader.request(target, data, &type, &format) || format != 8) continue;
        if (dib_from_clipboard_data(f, data.data(), data.size(), dib)) return true;
    }
    return false;
}

}  // namespace vel::platform::x11
