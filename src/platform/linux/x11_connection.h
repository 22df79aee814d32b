// One short-lived connection to the X display, shared by the clipboard and the screen
// backends. Protocol errors are ignored while the connection is open (Xlib's default
// handler would end the host process) and a lost server makes later requests fail instead
// of exiting.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace vel::platform::x11 {

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }
    // A 1 x 1 input-only window of our own, listening to property changes; 0 on failure.
    Window window();
    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
    XErrorHandler previous_ = nullptr;
};

// Milliseconds on a monotonic clock.
int64_t now_ms();

// Waits until an event of `type` for `window` arrives (a PropertyNotify must also name
// `property` with `state`), or until `deadline_ms` passes or the connection breaks.
bool wait_for_event(Display* display, Window window, int type, int64_t deadline_ms, XEvent* event,
                    Atom property = 0, int state = -1);

// Whether a display can be opened right now.
bool display_reachable();

}  // namespace vel::platform::x11
