// A tablet backend whose device, window and packet queue are set by the caller. Tests
// use it to drive the engine's tablet service with exact packets; a host could use it to
// replay recorded pen input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/tablet.h"

namespace vel::platform {

class TabletFeed final : public TabletBackend {
public:
    // What the feed answers; change these before or between calls.
    bool device_present = true;
    PressureAxis axis{0, 1023, 0, 0};
    bool can_open = true;
    int32_t queue_size_result = 1;
    bool origin_known = true;
    int32_t origin_x = 0;
    int32_t origin_y = 0;

    // Queues a packet as the device would.
    void push(const TabletPacket& packet) { queue_.push_back(packet); }
    void push(uint32_t status, int32_t x, int32_t y, uint32_t pressure) {
        push(TabletPacket{status, x, y, pressure});
    }
    size_t queued() const { return queue_.size(); }

    // What the engine asked for.
    TabletContext open_handle() const { return open_; }
    void* opened_for() const { return window_; }
    int32_t requested_queue_size() const { return requested_queue_; }
    int32_t last_take_max() const { return last_take_max_; }
    int32_t opens() const { return opens_; }
    int32_t closes() const { return closes_; }

    int32_t pressure_axis(PressureAxis& out) override;
    TabletContext open_context(void* window) override;
    int32_t set_queue_size(TabletContext context, int32_t packets) override;
    int32_t close_context(TabletContext context) override;
    int32_t take_packets(TabletContext context, int32_t max, TabletPacket* out) override;
    bool window_origin(void* window, int32_t& x, int32_t& y) override;

private:
    std::deque<TabletPacket> queue_;
    TabletContext open_ = 0;
    TabletContext next_handle_ = 0x7AB0;
    void* window_ = nullptr;
    int32_t requested_queue_ = 0;
    int32_t last_take_max_ = 0;
    int32_t opens_ = 0;
    int32_t closes_ = 0;
};

}  // namespace vel::platform
