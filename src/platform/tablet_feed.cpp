/*
 * Answers the tablet backend calls from the public fields and queue in its header, and records
 * what the engine asked for. Only one context can be open at a time. open_context hands out a
 * fresh handle from a rising counter. set_queue_size, take_packets and close_context accept only
 * that handle and return 0 for any other. Packets leave the queue in the order they were pushed.
 */
#include "platform/tablet_feed.h"

namespace vel::platform {

int32_t TabletFeed::pressure_axis(PressureAxis& out) {
    if (!device_present) return 0;
    out = axis;
    return static_cast<int32_t>(sizeof(PressureAxis));
}

TabletContext TabletFeed::open_context(void* window) {
    // A second open is refused until the open handle is closed.
    if (!device_present || !can_open || open_ != 0) return 0;
    open_ = ++next_handle_;
    window_ = window;
    ++opens_;
    return open_;
}

int32_t TabletFeed::set_queue_size(TabletContext context, int32_t packets) {
    // Handle 0 is rejected outright, so a call made while nothing is open (open_ is 0) never
    // matches.
    if (context == 0 || context != open_) return 0;
    requested_queue_ = packets;
    return queue_size_result;
}

int32_t TabletFeed::close_context(TabletContext context) {
    if (context == 0 || context != open_) return 0;
    open_ = 0;
    ++closes_;
    return 1;
}

int32_t TabletFeed::take_packets(TabletContext context, int32_t max, TabletPacket* out) {
    // Recorded before the checks, so a refused call still shows in last_take_max().
    last_take_max_ = max;
    if (context == 0 || context != open_ || max <= 0) return 0;
    int32_t taken = 0;
    while (taken < max && !queue_.empty()) {
        // A null out drops the packets but still counts them. With 3 queued and max 2, the call
        // returns 2 and 1 packet stays queued.
        if (out) out[taken] = queue_.front();
        queue_.pop_front();
        ++taken;
    }
    return taken;
}

bool TabletFeed::window_origin(void*, int32_t& x, int32_t& y) {
    // The window argument is ignored: every window gets the same origin.
    if (!origin_known) return false;
    x = origin_x;
    y = origin_y;
    return true;
}

}  // namespace vel::platform
