// Pen-tablet input behind a small interface. A backend answers the device's pressure
// axis, opens contexts that queue pen packets in screen coordinates, hands queued packets
// out, and tells where the host window's client area lies on the screen. The engine's
// tablet service (brush/tablet.h) reads the tablet only through this interface.
//
// Backends: the Linux one (evdev, platform/linux/) is the default; a backend fed by the
// caller (platform/tablet_feed.h) drives the service in tests and replays. Nothing here
// knows about pages or layers.
#pragma once

#include <cstdint>

namespace vel::platform {

// Status word bits of a packet.
constexpr uint32_t kTabletStatusOutOfProximity = 0x01;  // no tool near the surface
constexpr uint32_t kTabletStatusQueueOverflow = 0x02;   // packets were lost before this one
constexpr uint32_t kTabletStatusInverted = 0x10;        // the pen's eraser end is in use

// One pen packet: status, position in screen pixels (y grows downwards) and normal
// pressure in device units. Four 32-bit fields, 16 bytes, in this order.
struct TabletPacket {
    uint32_t status = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t pressure = 0;
};
static_assert(sizeof(TabletPacket) == 16);

// The device's normal-pressure axis.
struct PressureAxis {
    int32_t minimum = 0;
    int32_t maximum = 0;
    uint32_t units = 0;
    int32_t resolution = 0;
};
static_assert(sizeof(PressureAxis) == 16);

// An open context; 0 means none.
using TabletContext = uintptr_t;

class TabletBackend {
public:
    virtual ~TabletBackend() = default;

    // Fills `axis` with the pressure axis of the tablet. Returns the size of the answer
    // (non-zero) when a tablet is present, 0 when there is none.
    virtual int32_t pressure_axis(PressureAxis& axis) = 0;

    // Opens an enabled context for `window` that queues packets of status, x, y and
    // pressure in screen pixels. Returns its handle, or 0 when it cannot be opened.
    virtual TabletContext open_context(void* window) = 0;

    // Sets how many packets the context's queue holds. Non-zero on success.
    virtual int32_t set_queue_size(TabletContext context, int32_t packets) = 0;

    // Closes the context. Non-zero on success.
    virtual int32_t close_context(TabletContext context) = 0;

    // Removes up to `max` of the oldest queued packets and copies them to `out` in order;
    // with a null `out` they are discarded. Returns how many were removed.
    virtual int32_t take_packets(TabletContext context, int32_t max, TabletPacket* out) = 0;

    // The screen position of the window's client-area origin. False when it cannot be
    // told; x and y are then left as they are.
    virtual bool window_origin(void* window, int32_t& x, int32_t& y) = 0;
};

// The backend the engine uses now.
TabletBackend& tablet_backend();

// Makes `backend` the one the engine uses (the caller keeps it alive while it is in use);
// nullptr returns to the system backend.
void use_tablet_backend(TabletBackend* backend);

// The system backend of this platform.
TabletBackend& system_tablet_backend();

}  // namespace vel::platform
