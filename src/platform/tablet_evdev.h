// The Linux tablet backend: pen tablets read through the kernel's evdev interface.
//
// It is split in two. The translation step (EvdevPacketTranslator) is pure: it takes the
// kernel's input events one by one, as framed by SYN_REPORT, and turns each frame that
// moved the pen, changed its pressure or changed the tool into one queued packet in
// screen pixels; the rubber tool sets the inverted bit. After SYN_DROPPED (the kernel's
// buffer overflowed) it drops the incomplete frame and every event up to the next
// SYN_REPORT, as the kernel's protocol asks, and then takes the device's current state
// from the device side (resync) before going on. The device side (EvdevTablet) finds
// a readable pen tablet under /dev/input, reads its events through libevdev and feeds them
// to the translator.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/tablet.h"

struct libevdev;

namespace vel::platform {

// Tools in proximity, as bits.
enum EvdevTool : uint32_t {
    kToolPen = 1u << 0,
    kToolBrush = 1u << 1,
    kToolPencil = 1u << 2,
    kToolAirbrush = 1u << 3,
    kToolRubber = 1u << 4,
};

// The pen as the device reports it, in device units.
struct EvdevPenState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t pressure = 0;
    uint32_t tools = 0;  // EvdevTool bits of the tools in proximity
};

struct EvdevAxisRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
};

// How device positions become screen pixels: each axis range maps linearly onto the
// screen's width or height. Without a screen size (0) positions stay in device units.
struct EvdevTabletLayout {
    EvdevAxisRange x;
    EvdevAxisRange y;
    int32_t screen_width = 0;
    int32_t screen_height = 0;
};

class EvdevPacketTranslator {
public:
    static constexpr int32_t kDefaultQueue = 64;
    static constexpr int32_t kMaxQueue = 32768;

    explicit EvdevPacketTranslator(const EvdevTabletLayout& layout = {});

    // Takes the device's state as the starting point, without queuing a packet.
    void start(const EvdevPenState& now);

    // One kernel input event (type, code, value).
    void feed(uint16_t type, uint16_t code, int32_t value);

    // True after a SYN_DROPPED once its incomplete events are skipped: the device side
    // should now call resync() with the device's current state.
    bool wants_resync() const { return resync_wanted_; }
    // True while the events after a SYN_DROPPED are being skipped.
    bool skipping() const { return discarding_; }
    // Takes the device's current state and queues a packet for it, flagged as following
    // a loss.
    void resync(const EvdevPenState& now);

    // The state of the last complete frame.
    const EvdevPenState& state() const { return committed_; }

    // The packet a state makes: status bits, screen position, pressure.
    TabletPacket packet_for(const EvdevPenState& state) const;

    // Queue size in packets (1 .. kMaxQueue). When the queue is full, new packets are
    // lost and the next one that fits carries the overflow bit.
    bool set_capacity(int32_t packets);
    int32_t capacity() const { return capacity_; }
    int32_t queued() const { return static_cast<int32_t>(queue_.size()); }
    // Removes up to `max` of the oldest packets into `out` (or discards them when `out`
    // is null). Returns how many were removed.
    int32_t take(int32_t max, TabletPacket* out);

private:
    void end_frame();
    void enqueue(TabletPacket packet);

    EvdevTabletLayout layout_;
    EvdevPenState committed_;
    EvdevPenState pending_;
    bool frame_changed_ = false;
    bool discarding_ = false;
    bool resync_wanted_ = false;
    bool lost_ = false;
    int32_t capacity_ = kDefaultQueue;
    std::deque<TabletPacket> queue_;
};

// True when the device has absolute X, Y and pressure axes and a pen tool.
bool is_pen_tablet(const libevdev* device);
// The device's X and Y ranges with the given screen size.
EvdevTabletLayout layout_of(const libevdev* device, int32_t screen_width, int32_t screen_height);
// The pen state libevdev holds for the device.
EvdevPenState pen_state_of(const libevdev* device);

// The pen-tablet backend on Linux. Looks for the first readable pen tablet among the
// event devices of `device_dir`; reports no tablet when there is none. A screen size of
// -1 is read from the system (frame buffer or connected display), falling back to device
// units. Window positions cannot be learned from an opaque host handle here, so
// window_origin() fails and the engine keeps the origin it has.
class EvdevTablet final : public TabletBackend {
public:
    explicit EvdevTablet(std::string device_dir = "/dev/input", int32_t screen_width = -1,
                         int32_t screen_height = -1);
    ~EvdevTablet() override;
    EvdevTablet(const EvdevTablet&) = delete;
    EvdevTablet& operator=(const EvdevTablet&) = delete;

    int32_t pressure_axis(PressureAxis& axis) override;
    TabletContext open_context(void* window) override;
    int32_t set_queue_size(TabletContext context, int32_t packets) override;
    int32_t close_context(TabletContext context) override;
    int32_t take_packets(TabletContext context, int32_t max, TabletPacket* out) override;
    bool window_origin(void* window, int32_t& x, int32_t& y) override;

    struct Device;

private:
    Device* find(TabletContext context);

    std::string device_dir_;
    int32_t screen_width_;
    int32_t screen_height_;
    TabletContext next_handle_ = 0;
    std::map<TabletContext, std::unique_ptr<Device>> contexts_;
};

}  // namespace vel::platform
