// The scanner backend on the SANE library. Each operation runs between sane_init and
// sane_exit: devices come and go, and a library left open would keep backends loaded and
// devices claimed between the host's calls.
#include <sane/sane.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/scan_frames.h"
#include "platform/scanner.h"

namespace vel::platform {

namespace {

std::string g_wanted;    // the name set by the host; "" = first device
std::string g_selected;  // the device the last successful selection found

// sane_init ... sane_exit for the lifetime of one call.
class SaneSession {
public:
    SaneSession() { ok_ = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~SaneSession() {
        if (ok_) sane_exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;
    bool ok() const { return ok_; }

    // The wanted device's name when listed, or the first one's; "" when none fits.
    std::string find(const std::string& wanted) const {
        if (!ok_) return {};
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return {};
        for (int i = 0; list[i]; ++i) {
            const char* name = list[i]->name;
            if (!name) continue;
            if (wanted.empty() || wanted == name) return name;
        }
        return {};
    }

private:
    bool ok_ = false;
};

class SaneDevice {
public:
    explicit SaneDevice(const std::string& name) {
        if (sane_open(name.c_str(), &handle_) != SANE_STATUS_GOOD) handle_ = nullptr;
    }
    ~SaneDevice() {
        if (handle_) {
            sane_cancel(handle_);
            sane_close(handle_);
        }
    }
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;
    SANE_Handle get() const { return handle_; }

private:
    SANE_Handle handle_ = nullptr;
};

// Reads every frame of one scan into the assembler.
bool read_scan(SANE_Handle h, ScanAssembler& assembler) {
    std::vector<uint8_t> chunk(64 * 1024);
    for (;;) {
        if (sane_start(h) != SANE_STATUS_GOOD) return false;
        SANE_Parameters p{};
        if (sane_get_parameters(h, &p) != SANE_STATUS_GOOD) return false;
        ScanFrameParameters fp;
        fp.kind = static_cast<int32_t>(p.format);
        fp.last_frame = p.last_frame != SANE_FALSE;
        fp.bytes_per_line = p.bytes_per_line;
        fp.pixels_per_line = p.pixels_per_line;
        fp.lines = p.lines;
        fp.depth = p.depth;
        if (!assembler.begin_frame(fp)) return false;
        for (;;) {
            SANE_Int got = 0;
            const SANE_Status s =
                sane_read(h, chunk.data(), static_cast<SANE_Int>(chunk.size()), &got);
            if (s == SANE_STATUS_EOF) break;
            if (s != SANE_STATUS_GOOD) return false;  // cancelled, jammed, I/O error, ...
            if (got < 0 || size_t(got) > chunk.size()) return false;
            if (!assembler.feed(chunk.data(), size_t(got))) return false;
        }
        if (!assembler.end_frame()) return false;
        if (fp.last_frame) return assembler.complete();
    }
}

}  // namespace

void set_scan_device(const char* name) {
    g_wanted = name ? name : "";
    g_selected.clear();
}

bool scanner_available() {
    SaneSession session;
    return !session.find({}).empty();
}

bool scanner_select() {
    SaneSession session;
    g_selected = session.find(g_wanted);
    return !g_selected.empty();
}

bool scanner_acquire(std::vector<uint8_t>& rgba, int* width, int* height) {
    SaneSession session;
    if (!session.ok()) return false;
    const std::string name = session.find(g_selected.empty() ? g_wanted : g_selected);
    if (name.empty()) return false;
    SaneDevice device(name);
    if (!device.get()) return false;
    ScanAssembler assembler;
    if (!read_scan(device.get(), assembler)) return false;
    const int w = assembler.width(), h = assembler.height();
    rgba = assembler.take();
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

void reset_scanner() {
    g_wanted.clear();
    g_selected.clear();
}

}  // namespace vel::platform
