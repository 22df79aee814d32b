// Kernel input events to pen packets: the pure half of the evdev tablet backend.
#include <linux/input-event-codes.h>

#include <algorithm>
#include <limits>

#include "platform/tablet_evdev.h"

namespace vel::platform {
namespace {

// Maps a tool key code to its packet tool bit; any other key gives 0, which feed ignores.
uint32_t tool_bit(uint16_t code) {
    switch (code) {
        case BTN_TOOL_PEN:
            return kToolPen;
        case BTN_TOOL_BRUSH:
            return kToolBrush;
        case BTN_TOOL_PENCIL:
            return kToolPencil;
        case BTN_TOOL_AIRBRUSH:
            return kToolAirbrush;
        case BTN_TOOL_RUBBER:
            return kToolRubber;
        default:
            return 0;
    }
}

// Maps a device coordinate onto 0 .. extent - 1 linearly over the axis range; outside the
// range the line is extended. Without an extent or a range the value stays as it is.
int32_t to_screen(int32_t value, EvdevAxisRange axis, int32_t extent) {
    // The inclusive range is counted in 64 bits, so maximum - minimum + 1 cannot overflow; for
    // example, 0..9999 gives 10000.
    const int64_t span = int64_t{axis.maximum} - axis.minimum + 1;
    if (extent <= 0 || span <= 1) return value;
    // Example: value 5000 on 0..9999 with extent 1920 gives 5000 * 1920 / 10000 = 960; the maximum
    // 9999 gives 1919, because the division truncates.
    const int64_t mapped = (int64_t{value} - axis.minimum) * extent / span;
    // Values far outside the axis range can map beyond int32, so the result is clamped.
    return static_cast<int32_t>(std::clamp<int64_t>(mapped, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

EvdevPacketTranslator::EvdevPacketTranslator(const EvdevTabletLayout& layout) : layout_(layout) {}

void EvdevPacketTranslator::start(const EvdevPenState& now) {
    // Both states take the device's current state and nothing is queued, so the first packet comes
    // from the first change.
    committed_ = pending_ = now;
    frame_changed_ = discarding_ = resync_wanted_ = false;
}

void EvdevPacketTranslator::feed(uint16_t type, uint16_t code, int32_t value) {
    if (type == EV_SYN && code == SYN_DROPPED) {
        // The frame in progress is incomplete: forget it and skip to the next report.
        pending_ = committed_;
        frame_changed_ = false;
        discarding_ = true;
        return;
    }
    if (type == EV_SYN && code == SYN_REPORT) {
        // The report that closes a dropped span emits no packet; it raises wants_resync so the
        // caller supplies libevdev's refreshed state to resync.
        if (discarding_) {
            discarding_ = false;
            resync_wanted_ = true;
            return;
        }
        end_frame();
        return;
    }
    // Events between a drop and its report are ignored, so pending_ stays equal to committed_.
    if (discarding_) return;
    if (type == EV_ABS) {
        switch (code) {
            case ABS_X:
                pending_.x = value;
                break;
            case ABS_Y:
                pending_.y = value;
                break;
            case ABS_PRESSURE:
                pending_.pressure = value;
                break;
            default:
                return;  // tilt, distance, wheel: not part of a packet
        }
        // Only changes to x, y, pressure or a tool key mark the frame; a report without any of
        // them queues no packet.
        frame_changed_ = true;
    } else if (type == EV_KEY) {
        const uint32_t bit = tool_bit(code);
        if (bit == 0) return;
        // Value 0 releases the tool and clears its bit; any other value, including a key repeat of
        // 2, sets it.
        pending_.tools = value != 0 ? (pending_.tools | bit) : (pending_.tools & ~bit);
        frame_changed_ = true;
    }
}

void EvdevPacketTranslator::end_frame() {
    committed_ = pending_;
    if (frame_changed_) enqueue(packet_for(committed_));
    frame_changed_ = false;
}

void EvdevPacketTranslator::resync(const EvdevPenState& now) {
    committed_ = pending_ = now;
    frame_changed_ = discarding_ = resync_wanted_ = false;
    // Setting lost_ makes the resync packet carry the queue overflow flag, which marks the gap.
    lost_ = true;
    enqueue(packet_for(committed_));
}

TabletPacket EvdevPacketTranslator::packet_for(const EvdevPenState& s) const {
    TabletPacket packet;
    // No tool key held means out of proximity; the rubber tool reports as inverted.
    if (s.tools == 0) packet.status |= kTabletStatusOutOfProximity;
    if (s.tools & kToolRubber) packet.status |= kTabletStatusInverted;
    packet.x = to_screen(s.x, layout_.x, layout_.screen_width);
    packet.y = to_screen(s.y, layout_.y, layout_.screen_height);
    // Negative pressure values are reported as 0.
    packet.pressure = s.pressure > 0 ? static_cast<uint32_t>(s.pressure) : 0u;
    return packet;
}

void EvdevPacketTranslator::enqueue(TabletPacket packet) {
    // A full queue drops the new packet, not the oldest one; lost_ then flags the next packet that
    // gets in.
    if (static_cast<int32_t>(queue_.size()) >= capacity_) {
        lost_ = true;
        return;
    }
    if (lost_) packet.status |= kTabletStatusQueueOverflow;
    lost_ = false;
    queue_.push_back(packet);
}

bool EvdevPacketTranslator::set_capacity(int32_t packets) {
    // Shrinking the queue discards the newest packets from the back and records the loss.
    if (packets < 1 || packets > kMaxQueue) return false;
    capacity_ = packets;
    while (static_cast<int32_t>(queue_.size()) > capacity_) {
        queue_.pop_back();
        lost_ = true;
    }
    return true;
}

int32_t EvdevPacketTranslator::take(int32_t max, TabletPacket* out) {
    int32_t taken = 0;
    while (taken < max && !queue_.empty()) {
        // A null out discards packets but still counts them as taken.
        if (out) out[taken] = queue_.front();
        queue_.pop_front();
        ++taken;
    }
    return taken;
}

}  // namespace vel::platform
