// The engine's tablet service: one tablet context, a buffer of up to 256 pen packets
// fetched per read, and per-packet readers for position (relative to the host window)
// and pressure as a percentage, with a ramp towards full pressure when no packet is
// there. Works on whatever tablet backend the platform layer has selected.
#pragma once

#include <array>
#include <cstdint>

#include "platform/tablet.h"

namespace vel::brush {

constexpr int32_t kTabletBufferPackets = 256;
// Packets discarded at most when a new stroke starts.
constexpr int32_t kTabletResetDiscard = 1000;
// Pressure percentage after a reset, and the step of the ramp without packets.
constexpr int32_t kTabletResetPressure = 10;
constexpr int32_t kTabletRampStep = 25;

struct TabletState {
    void* window = nullptr;
    platform::TabletContext context = 0;
    int32_t pressure_min = 0;
    int32_t pressure_max = 0;
    int32_t pressure_range = 0;
    float pressure_scale = 0.0f;  // 100 / range: device units to percent
    int32_t origin_x = 0;
    int32_t origin_y = 0;
    std::array<platform::TabletPacket, kTabletBufferPackets> packets{};
    int32_t count = 0;
    int32_t last_pressure = 100;
};

TabletState& tablet_state();

// Returns the tablet service to its state at load (closing no context).
void forget_tablet();

int32_t init_tablet(void* window);
int32_t set_tablet_origin();
int32_t close_tablet();
void reset_tablet_pressure();
int32_t read_tablet_packets();
int32_t read_tablet_pressure(int32_t index);
int32_t read_raw_tablet_pressure(int32_t index);
int32_t is_packet_invert(int32_t index);
int32_t packet_status(int32_t index);
int32_t read_tablet_x(int32_t index);
int32_t read_tablet_y(int32_t index);

// The device-unit to percent factor for a pressure axis: 100 / (maximum - minimum), the
// difference taken as an unsigned 32-bit number; 0 for an axis without extent.
float pressure_scale_for(int32_t minimum, int32_t maximum);

// trunc(scale x pressure) in single precision, saturated to the 32-bit range.
int32_t scaled_pressure(float scale, uint32_t pressure);

}  // namespace vel::brush
