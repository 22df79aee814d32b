// Owning the CLIPBOARD selection. A selection is served by answering other clients'
// requests for as long as we own it, while the engine has long returned to its host, and
// the engine keeps no thread or loop. So a copy forks a small owner process (detached, so
// that nobody has to wait for it) that takes the selection, tells the engine through a
// pipe that it owns it, and answers requests for image/bmp and image/png (both made before
// the selection is taken) until another client takes the selection or the display goes
// away.
#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "imaging/dib.h"
#include "platform/clipboard.h"
#include "platform/clipboard_data.h"
#include "platform/linux/x11_backend.h"
#include "platform/linux/x11_connection.h"

namespace vel::platform::x11 {

namespace {

// The longest the engine waits for its owner process to take the selection.
constexpr int64_t kOwnerStartMs = 60000;

// A pending incremental transfer to one requestor.
struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    const std::vector<uint8_t>* data;
    size_t sent;
};

class Owner {
public:
    Owner(Display* d, const uint8_t* dib, size_t n) : d_(d), dib_(dib), n_(n) {
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        timestamp_ = atom("TIMESTAMP");
        incr_ = atom("INCR");
        png_ = atom(clipboard_format_type(ClipboardFormat::Png));
        bmp_ = atom(clipboard_format_type(ClipboardFormat::Bmp));
        // Pieces well below the largest request the server takes.
        const long max_request = std::max(XExtendedMaxRequestSize(d), XMaxRequestSize(d));
        chunk_ = std::clamp<size_t>(static_cast<size_t>(max_request) * 4 / 2, 4096, 1 << 22);
    }

    // Makes both formats before the selection is taken: a request is then answered at
    // once, however large the picture, and the reader's bounded wait never runs out while
    // we encode. False when there is nothing to offer.
    bool prepare() {
        bmp_file_from_dib(dib_, n_, bmp_data_);
        png_from_dib(dib_, n_, png_data_);
        return !bmp_data_.empty() || !png_data_.empty();
    }

    // Creates the window and takes the selection. True when we own it.
    bool take() {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window_ = XCreateWindow(d_, DefaultRootWindow(d_), -10, -10, 1, 1, 0, 0, InputOnly,
                                CopyFromParent, CWEventMask, &attributes);
        if (!window_) return false;
        // A real timestamp for the ownership: the server's time of a property change.
        const Atom stamp = atom("VELCORE_TIMESTAMP");
        XChangeProperty(d_, window_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        if (!wait_for_event(d_, window_, PropertyNotify, now_ms() + 5000, &event, stamp))
            return false;
        time_ = event.xproperty.time;
        XSetSelectionOwner(d_, clipboard_, window_, time_);
        return XGetSelectionOwner(d_, clipboard_) == window_;
    }

    // Answers requests until the selection is lost or the connection breaks.
    void serve() {
        const int fd = ConnectionNumber(d_);
        for (;;) {
            while (XPending(d_)) {
                XEvent event;
                XNextEvent(d_, &event);
                if (event.type == SelectionClear && event.xselectionclear.window == window_)
                    return;
                if (event.type == SelectionRequest) answer(event.xselectionrequest);
                if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
                    continue_transfer(event.xproperty.window, event.xproperty.atom);
            }
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, -1) < 0) continue;
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
        }
    }

private:
    Atom atom(const char* name) { return XInternAtom(d_, name, False); }

    const std::vector<uint8_t>* data_for(Atom target) const {
        if (target == bmp_) return bmp_data_.empty() ? nullptr : &bmp_data_;
        if (target == png_) return png_data_.empty() ? nullptr : &png_data_;
        return nullptr;
    }

    void answer(const XSelectionRequestEvent& request) {
        // Clients of the oldest convention name no property: use the target's name.
        Atom property = request.property != None ? request.property : request.target;
        if (request.selection != clipboard_) {
            property = None;
        } else if (request.target == targets_) {
            long offered[4] = {static_cast<long>(targets_), static_cast<long>(timestamp_)};
            int count = 2;
            if (!png_data_.empty()) offered[count++] = static_cast<long>(png_);
            if (!bmp_data_.empty()) offered[count++] = static_cast<long>(bmp_);
            XChangeProperty(d_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), count);
        } else if (request.target == timestamp_) {
            const long t = static_cast<long>(time_);
            XChangeProperty(d_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&t), 1);
        } else if (const std::vector<uint8_t>* data = data_for(request.target)) {
            if (data->size() <= chunk_) {
                XChangeProperty(d_, request.requestor, property, request.target, 8,
                                PropModeReplace, data->data(), static_cast<int>(data->size()));
            } else {
                start_transfer(request.requestor, property, request.target, data);
            }
        } else {
            property = None;
        }
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = d_;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = property;
        reply.xselection.time = request.time;
        XSendEvent(d_, request.requestor, False, 0, &reply);
        XFlush(d_);
    }

    // Announces an incremental transfer; the requestor's deletion of the property asks
    // for each piece.
    void start_transfer(Window requestor, Atom property, Atom type,
                        const std::vector<uint8_t>* data) {
        std::erase_if(transfers_, [&](const Transfer& t) {
            return t.requestor == requestor && t.property == property;
        });
        XSelectInput(d_, requestor, PropertyChangeMask);
        const long size = static_cast<long>(data->size());
        XChangeProperty(d_, requestor, property, incr_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers_.push_back({requestor, property, type, data, 0});
    }

    void continue_transfer(Window requestor, Atom property) {
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
            if (it->requestor != requestor || it->property != property) continue;
            const size_t piece = std::min(chunk_, it->data->size() - it->sent);
            XChangeProperty(d_, requestor, property, it->type, 8, PropModeReplace,
                            it->data->data() + it->sent, static_cast<int>(piece));
            it->sent += piece;
            // The empty piece that ends the transfer has been written.
            if (piece == 0) {
                XSelectInput(d_, requestor, NoEventMask);
                transfers_.erase(it);
            }
            XFlush(d_);
            return;
        }
    }

    Display* d_;
    const uint8_t* dib_;
    size_t n_;
    Window window_ = 0;
    Time time_ = CurrentTime;
    Atom clipboard_, targets_, timestamp_, incr_, png_, bmp_;
    size_t chunk_ = 4096;
    std::vector<uint8_t> bmp_data_, png_data_;
    std::vector<Transfer> transfers_;
};

// Runs in the owner process: never returns.
[[noreturn]] void run_owner(const uint8_t* dib, size_t n, int ready_fd) {
    // Nothing of the host's: no inherited descriptors but the pipe, no terminal signals.
    setsid();
    signal(SIGPIPE, SIG_IGN);
    // The standard streams too: a host whose output is a pipe must see it end when the
    // host ends, not when the selection is taken over.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd)
            if (fd != null) dup2(null, fd);
        if (null > 2 && null != ready_fd) close(null);
    }
    const int keep = ready_fd;
    if (keep > 3) close_range(3, static_cast<unsigned>(keep - 1), 0);
    close_range(static_cast<unsigned>(keep + 1), ~0u, 0);
    Connection c;
    if (!c) _exit(1);
    Owner owner(c.display(), dib, n);
    if (!owner.prepare() || !owner.take()) _exit(1);
    const char ok = 1;
    if (write(ready_fd, &ok, 1) != 1) _exit(1);
    close(ready_fd);
    owner.serve();
    _exit(0);
}

}  // namespace

bool put_dib(const uint8_t* dib, size_t n) {
    if (!dib || n == 0) return false;
    // Only a readable bitmap is offered, and only when a display is there to take it.
    if (!imaging::dib_dimensions(dib, n, nullptr, nullptr) ||
        imaging::dib_pixel_offset(dib, n) == 0 || !display_reachable())
        return false;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        // The owner runs in a grandchild, so that it is nobody's child to reap.
        close(fds[0]);
        const pid_t owner = fork();
        if (owner == 0) run_owner(dib, n, fds[1]);
        _exit(owner < 0 ? 1 : 0);
    }
    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The owner writes one byte once it holds the selection, or closes the pipe when it
    // fails. It encodes the picture first, which takes a while for a large one.
    char ok = 0;
    pollfd p{fds[0], POLLIN, 0};
    const int64_t deadline = now_ms() + kOwnerStartMs;
    bool owned = false;
    for (;;) {
        const int64_t left = deadline - now_ms();
        if (left <= 0) break;
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0) owned = read(fds[0], &ok, 1) == 1 && ok == 1;
        break;
    }
    close(fds[0]);
    return owned;
}

}  // namespace vel::platform::x11
