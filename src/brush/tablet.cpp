#include "brush/tablet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vel::brush {
namespace {

constinit TabletState g_tablet;

platform::TabletBackend& backend() {
    return platform::tablet_backend();
}

// The packet at `index` when the last read delivered it, else nullptr.
const platform::TabletPacket* delivered_packet(int32_t index) {
    const TabletState& t = g_tablet;
    if (t.context == 0 || index < 0 || index >= t.count) return nullptr;
    return &t.packets[static_cast<size_t>(index)];
}

// a - b with two's-complement wrap-around instead of overflow.
int32_t wrapping_difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

TabletState& tablet_state() {
    return g_tablet;
}

void forget_tablet() {
    g_tablet = TabletState{};
}

float pressure_scale_for(int32_t minimum, int32_t maximum) {
    const uint32_t range = static_cast<uint32_t>(maximum) - static_cast<uint32_t>(minimum);
    // An axis without extent carries no pressure; a scale of 0 keeps every reading at
    // its floor instead of dividing by zero.
    if (range == 0) return 0.0f;
    return static_cast<float>(100.0 / static_cast<double>(range));
}

int32_t scaled_pressure(float scale, uint32_t pressure) {
    const float p = std::trunc(scale * static_cast<float>(pressure));
    // The float range check keeps the conversion defined: 2^31 is exact in float.
    if (!(p >= 0.0f)) return 0;
    if (p >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(p);
}

int32_t init_tablet(void* window) {
    TabletState& t = g_tablet;
    t.window = window;
    platform::PressureAxis axis;
    const int32_t answer = backend().pressure_axis(axis);
    if (answer == 0) return 0;
    t.pressure_min = axis.minimum;
    t.pressure_max = axis.maximum;
    t.pressure_range = wrapping_difference(axis.maximum, axis.minimum);
    t.pressure_scale = pressure_scale_for(axis.minimum, axis.maximum);
    // A second start-up replaces the context instead of leaving the first one open.
    if (t.context != 0) backend().close_context(t.context);
    t.context = backend().open_context(window);
    if (t.context == 0) return answer;  // present, but no packets will arrive
    return backend().set_queue_size(t.context, kTabletBufferPackets);
}

int32_t set_tablet_origin() {
    TabletState& t = g_tablet;
    if (t.context == 0) return 0;
    int32_t x = t.origin_x, y = t.origin_y;
    if (!backend().window_origin(t.window, x, y)) return 0;
    t.origin_x = x;
    t.origin_y = y;
    return 1;
}

int32_t close_tablet() {
    TabletState& t = g_tablet;
    if (t.context == 0) return 0;
    const int32_t result = backend().close_context(t.context);
    t.context = 0;
    return result;
}

void reset_tablet_pressure() {
    TabletState& t = g_tablet;
    t.last_pressure = kTabletResetPressure;
    if (t.context != 0) backend().take_packets(t.context, kTabletResetDiscard, nullptr);
}

int32_t read_tablet_packets() {
    TabletState& t = g_tablet;
    t.count = 0;
    if (t.context == 0) return 0;
    const int32_t got = backend().take_packets(t.context, kTabletBufferPackets, t.packets.data());
    t.count = std::clamp(got, 0, kTabletBufferPackets);
    return t.count;
}

int32_t read_tablet_pressure(int32_t index) {
    TabletState& t = g_tablet;
    if (t.context == 0) return t.last_pressure;
    if (const platform::TabletPacket* packet = delivered_packet(index)) {
        const int32_t p = scaled_pressure(t.pressure_scale, packet->pressure);
        t.last_pressure = p == 0 ? 1 : p;
        return t.last_pressure;
    }
    // No packet: hand out the pressure as it was and climb towards full pressure.
    const int32_t before = t.last_pressure;
    t.last_pressure = static_cast<int32_t>(std::min<int64_t>(int64_t{before} + kTabletRampStep, 100));
    return before;
}

int32_t read_raw_tablet_pressure(int32_t index) {
    const TabletState& t = g_tablet;
    // Any slot of the buffer is read, delivered by the last read or not; indices outside
    // the buffer read 0.
    if (t.context == 0 || index < 0 || index >= kTabletBufferPackets) return 0;
    return scaled_pressure(t.pressure_scale, t.packets[static_cast<size_t>(index)].pressure);
}

int32_t is_packet_invert(int32_t index) {
    const platform::TabletPacket* packet = delivered_packet(index);
    return packet && (packet->status & platform::kTabletStatusInverted) ? 1 : 0;
}

int32_t packet_status(int32_t index) {
    const platform::TabletPacket* packet = delivered_packet(index);
    return packet ? static_cast<int32_t>(packet->status) : 0;
}

int32_t read_tablet_x(int32_t index) {
    const platform::TabletPacket* packet = delivered_packet(index);
    return packet ? wrapping_difference(packet->x, g_tablet.origin_x) : 0;
}

int32_t read_tablet_y(int32_t index) {
    const platform::TabletPacket* packet = delivered_packet(index);
    return packet ? wrapping_difference(packet->y, g_tablet.origin_y) : 0;
}

}  // namespace vel::brush
