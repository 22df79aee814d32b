/*
 * Opens one X display per Connection object, with Xlib's protocol errors ignored for as long as
 * that object lives. The helper window is created on first request and destroyed together with the
 * display. wait_for_event checks Xlib's queue without blocking, then polls the connection's socket
 * until a deadline measured by now_ms on the monotonic clock. display_reachable opens a connection
 * only to test it and closes it again at once.
 */
#include "platform/linux/x11_connection.h"

#include <poll.h>

#include <ctime>

namespace vel::platform::x11 {

namespace {

// Returning 0 swallows each protocol error, so a failed request only leaves its result empty or
// zero.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// Replaces Xlib's exit on a lost connection: requests on the broken display then fail.
void keep_running(Display*, void*) {}

// Whether an event matches the wait, for XCheckIfEvent.
struct Wanted {
    Window window;
    int type;
    Atom property;
    int state;
};

Bool matches(Display*, XEvent* event, XPointer arg) {
    const Wanted& w = *reinterpret_cast<const Wanted*>(arg);
    // Events are matched on type and window first; for PropertyNotify the atom must match too, and
    // a state of -1 accepts both a new value and a deletion.
    if (event->type != w.type || event->xany.window != w.window) return False;
    if (w.type == PropertyNotify) {
        if (event->xproperty.atom != w.property) return False;
        if (w.state >= 0 && event->xproperty.state != w.state) return False;
    }
    return True;
}

}  // namespace

Connection::Connection() {
    // XSetErrorHandler is process-wide, so the handler it replaces is kept and restored by the
    // destructor.
    previous_ = XSetErrorHandler(ignore_error);
    display_ = XOpenDisplay(nullptr);
    if (display_) XSetIOErrorExitHandler(display_, keep_running, nullptr);
}

Connection::~Connection() {
    if (display_) {
        if (window_) XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    XSetErrorHandler(previous_);
}

Window Connection::window() {
    if (!window_ && display_) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0,
                                InputOnly, CopyFromParent, CWEventMask, &attributes);
    }
    return window_;
}

int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Example: 3 s and 250000000 ns give 3000 + 250 = 3250 ms.
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool wait_for_event(Display* display, Window window, int type, int64_t deadline_ms, XEvent* event,
                    Atom property, int state) {
    Wanted wanted{window, type, property, state};
    for (;;) {
        if (XCheckIfEvent(display, event, matches, reinterpret_cast<XPointer>(&wanted)))
            return true;
        const int64_t left = deadline_ms - now_ms();
        // Xlib's queue is checked before the deadline, so an event that is already queued is still
        // returned at the last moment.
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        // A failed poll, such as one interrupted by a signal, loops back; the deadline check above
        // ends the wait if time has run out.
        if (ready < 0) continue;
        // On a timeout (ready == 0) the loop scans the queue once more before giving up; an error
        // or hangup on the socket ends the wait at once.
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    }
}

bool display_reachable() {
    Connection c;
    return static_cast<bool>(c);
}

}  // namespace vel::platform::x11
