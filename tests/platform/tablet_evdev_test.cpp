/*
 * Checks how Linux evdev events become tablet packets and how devices are probed.
 * EvdevPacketTranslator folds events into a pen state and, at each SYN_REPORT whose frame changed
 * position, pressure or tool, queues a TabletPacket with the position scaled to screen pixels.
 * Status 0x10 marks the rubber, 0x01 leaving proximity and 0x02 a loss before the packet.
 * SYN_DROPPED discards events up to the next report and raises wants_resync() until resync()
 * supplies the device's state. In-memory libevdev devices test tablet detection and the reading of
 * layout and state, and a folder without a device tests that the backend and the engine report no
 * tablet.
 */
#include "platform/tablet_evdev.h"

#include <gtest/gtest.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "brush/tablet.h"
#include "velcore.h"

namespace {

using vel::platform::EvdevPacketTranslator;
using vel::platform::EvdevPenState;
using vel::platform::EvdevTabletLayout;
using vel::platform::TabletPacket;

// One evdev event as type, code and value, the same triple that feed() takes.
struct Event {
    uint16_t type, code;
    int32_t value;
};
constexpr Event kReport{EV_SYN, SYN_REPORT, 0};
constexpr Event kDropped{EV_SYN, SYN_DROPPED, 0};

Event abs(uint16_t code, int32_t value) {
    return {EV_ABS, code, value};
}
Event key(uint16_t code, int32_t value) {
    return {EV_KEY, code, value};
}

// A 10000 x 6250 unit tablet on a 1000 x 625 screen: ten units a pixel.
const EvdevTabletLayout kLayout{{0, 9999}, {0, 6249}, 1000, 625};

void feed(EvdevPacketTranslator& t, const std::vector<Event>& events) {
    for (const Event& e : events) t.feed(e.type, e.code, e.value);
}

std::vector<TabletPacket> take_all(EvdevPacketTranslator& t) {
    // take() may hand back fewer packets than asked for, so the vector is cut to the count it
    // returns.
    std::vector<TabletPacket> out(static_cast<size_t>(t.queued()));
    out.resize(static_cast<size_t>(t.take(t.queued(), out.data())));
    return out;
}

void expect_packet(const TabletPacket& p, uint32_t status, int32_t x, int32_t y,
                   uint32_t pressure) {
    EXPECT_EQ(p.status, status);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.pressure, pressure);
}

TEST(EvdevTranslation, OneFramePerReport) {
    EvdevPacketTranslator t(kLayout);
    feed(t, {key(BTN_TOOL_PEN, 1), abs(ABS_X, 5000), abs(ABS_Y, 3125), abs(ABS_PRESSURE, 0)});
    EXPECT_EQ(t.queued(), 0);  // nothing before the frame is complete
    feed(t,
         {kReport, key(BTN_TOUCH, 1), abs(ABS_PRESSURE, 700), kReport, abs(ABS_X, 5010), kReport});
    const auto packets = take_all(t);
    ASSERT_EQ(packets.size(), 3u);
    // At ten device units a pixel, 5000 gives 500 and 3125 gives 312, with the half pixel dropped.
    expect_packet(packets[0], 0, 500, 312, 0);
    expect_packet(packets[1], 0, 500, 312, 700);  // position carried over
    expect_packet(packets[2], 0, 501, 312, 700);
}

TEST(EvdevTranslation, FramesWithoutPacketFieldsMakeNoPacket) {
    EvdevPacketTranslator t(kLayout);
    feed(t, {key(BTN_TOOL_PEN, 1), abs(ABS_X, 10), kReport});
    // The pen entering and X changing make this frame's one packet.
    ASSERT_EQ(t.queued(), 1);
    feed(t, {abs(ABS_TILT_X, 20),
             abs(ABS_DISTANCE, 3),
             {EV_MSC, MSC_SERIAL, 99},
             key(BTN_TOUCH, 1),
             key(BTN_STYLUS, 1),
             kReport,
             kReport});
    // Tilt, distance, serial number, touch and side-button events and an empty report leave
    // position, pressure and tool as they were, so the queue stays at one.
    EXPECT_EQ(t.queued(), 1);
}

TEST(EvdevTranslation, RubberToolIsTheInvertedPenAndLeavingIsReported) {
    EvdevPacketTranslator t(kLayout);
    feed(t, {key(BTN_TOOL_RUBBER, 1), abs(ABS_X, 100), abs(ABS_Y, 200), kReport,
             abs(ABS_PRESSURE, 50), kReport, key(BTN_TOOL_RUBBER, 0), abs(ABS_PRESSURE, 0), kReport,
             key(BTN_TOOL_PEN, 1), kReport, key(BTN_TOOL_PEN, 0), kReport});
    const auto packets = take_all(t);
    ASSERT_EQ(packets.size(), 5u);
    // The rubber sets status 0x10; when every tool leaves, status becomes 0x01 while the last
    // position is kept.
    expect_packet(packets[0], 0x10, 10, 20, 0);
    expect_packet(packets[1], 0x10, 10, 20, 50);
    expect_packet(packets[2], 0x01, 10, 20, 0);  // out of proximity
    // A tool change alone, the pen entering with nothing else, is enough for a packet.
    expect_packet(packets[3], 0x00, 10, 20, 0);
    expect_packet(packets[4], 0x01, 10, 20, 0);
}

TEST(EvdevTranslation, PositionMapping) {
    struct Case {
        EvdevTabletLayout layout;
        int32_t device_x, device_y, x, y;
    };
    // The cases fit (value - minimum) * screen / (maximum - minimum + 1), rounded down: 9999 gives
    // 9999000 / 10000 = 999, and 1500 in 1000..1999 on 100 pixels gives 50. The last case needs
    // arithmetic wider than 32 bits: a span of 2^32 on INT32_MAX pixels puts INT32_MAX at
    // INT32_MAX - 1.
    const Case cases[] = {
        {kLayout, 0, 0, 0, 0},
        {kLayout, 9999, 6249, 999, 624},
        {kLayout, -10, 6250, -1, 625},  // beyond the axis the line goes on
        {{{1000, 1999}, {-500, 499}, 100, 100}, 1500, 0, 50, 50},  // ranges with offsets
        {{{0, 9999}, {0, 6249}, 0, 0}, 1234, 567, 1234, 567},      // no screen: device units
        {{{0, 0}, {5, 5}, 100, 100}, 42, 43, 42, 43},              // empty ranges: device units
        {{{INT32_MIN, INT32_MAX}, {0, 1}, INT32_MAX, 2}, INT32_MAX, 1, INT32_MAX - 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device_x << "," << c.device_y);
        EvdevPacketTranslator t(c.layout);
        const TabletPacket p = t.packet_for({c.device_x, c.device_y, 0, vel::platform::kToolPen});
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    EvdevPacketTranslator t(kLayout);
    EXPECT_EQ(t.packet_for({0, 0, -5, 0}).pressure, 0u);  // negative pressure reads as none
}

TEST(EvdevTranslation, DroppedEventsAreSkippedAndTheStateResynchronised) {
    EvdevPacketTranslator t(kLayout);
    // start() seeds the state without queueing a packet, which is why only the report's frame
    // appears below.
    t.start({1000, 1000, 0, vel::platform::kToolPen});
    feed(t,
         {abs(ABS_X, 2000), kReport, abs(ABS_Y, 3000),
          abs(ABS_PRESSURE, 400),                               // incomplete frame, then the drop
          kDropped, abs(ABS_X, 7777), key(BTN_TOOL_RUBBER, 1),  // leftovers up to the next report
          kReport});
    EXPECT_TRUE(t.wants_resync());
    auto packets = take_all(t);
    ASSERT_EQ(packets.size(), 1u);
    // x 2000 and the seeded y 1000 scale to 200 and 100; the y and pressure changes still waiting
    // when the drop came are lost.
    expect_packet(packets[0], 0, 200, 100, 0);
    // Nothing of the dropped or skipped events reached the state.
    EXPECT_EQ(t.state().x, 2000);
    EXPECT_EQ(t.state().y, 1000);
    EXPECT_EQ(t.state().tools, vel::platform::kToolPen);

    // The device's current state becomes one packet marked as following a loss.
    t.resync({4000, 5000, 300, vel::platform::kToolRubber});
    EXPECT_FALSE(t.wants_resync());
    feed(t, {abs(ABS_PRESSURE, 310), kReport});
    packets = take_all(t);
    ASSERT_EQ(packets.size(), 2u);
    // The resync packet carries the rubber bit 0x10 and the loss bit 0x02; the next ordinary frame
    // has only 0x10.
    expect_packet(packets[0], 0x10 | 0x02, 400, 500, 300);
    expect_packet(packets[1], 0x10, 400, 500, 310);
}

TEST(EvdevTranslation, DropRightAfterAReportSkipsOnlyTheNextFrame) {
    EvdevPacketTranslator t(kLayout);
    // The drop discards the frame with x 20, so the packets hold x 10 and 30, which are 1 and 3 in
    // pixels.
    feed(t, {key(BTN_TOOL_PEN, 1), abs(ABS_X, 10), kReport, kDropped, abs(ABS_X, 20), kReport,
             abs(ABS_X, 30), kReport});
    EXPECT_TRUE(t.wants_resync());  // still asked for until the device side answers
    const auto packets = take_all(t);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].x, 1);
    EXPECT_EQ(packets[1].x, 3);
}

TEST(EvdevTranslation, FullQueueLosesNewPacketsAndFlagsTheNextOne) {
    EvdevPacketTranslator t(kLayout);
    // The capacity must lie between 1 and kMaxQueue; both bounds are refused one step outside.
    EXPECT_FALSE(t.set_capacity(0));
    EXPECT_FALSE(t.set_capacity(EvdevPacketTranslator::kMaxQueue + 1));
    ASSERT_TRUE(t.set_capacity(2));
    // With room for two, x 10 and 20 are queued and 30 and 40 are lost.
    for (int32_t x : {10, 20, 30, 40}) feed(t, {key(BTN_TOOL_PEN, 1), abs(ABS_X, x), kReport});
    EXPECT_EQ(t.queued(), 2);
    TabletPacket first;
    ASSERT_EQ(t.take(1, &first), 1);
    EXPECT_EQ(first.x, 1);
    // Taking one packet frees a slot: 50 is queued with the loss flag, and 60 finds the queue full
    // again.
    feed(t, {abs(ABS_X, 50), kReport, abs(ABS_X, 60), kReport});
    const auto packets = take_all(t);
    ASSERT_EQ(packets.size(), 2u);
    expect_packet(packets[0], 0, 2, 0, 0);
    expect_packet(packets[1], 0x02, 5, 0, 0);  // 30 and 40 were lost before it
}

TEST(EvdevTranslation, TakeInOrderOrDiscard) {
    EvdevPacketTranslator t(kLayout);
    for (int32_t x : {10, 20, 30, 40, 50}) feed(t, {abs(ABS_X, x), kReport});
    // A null destination discards the packets instead of copying them.
    EXPECT_EQ(t.take(2, nullptr), 2);
    TabletPacket out[8];
    EXPECT_EQ(t.take(8, out), 3);
    EXPECT_EQ(out[0].x, 3);
    EXPECT_EQ(out[2].x, 5);
    EXPECT_EQ(t.take(8, out), 0);
    // A negative count takes nothing.
    EXPECT_EQ(t.take(-1, out), 0);
}

// libevdev devices made in memory, without a kernel device behind them.
class EvdevDevice : public ::testing::Test {
protected:
    // The device has no file behind it; codes are enabled on it directly.
    void SetUp() override { device = libevdev_new(); }
    void TearDown() override { libevdev_free(device); }
    void enable_abs(unsigned code, int min, int max) {
        input_absinfo info{};
        info.minimum = min;
        info.maximum = max;
        ASSERT_EQ(libevdev_enable_event_code(device, EV_ABS, code, &info), 0);
    }
    void enable_key(unsigned code) {
        ASSERT_EQ(libevdev_enable_event_code(device, EV_KEY, code, nullptr), 0);
    }
    libevdev* device = nullptr;
};

TEST_F(EvdevDevice, PenTabletNeedsPositionPressureAndPen) {
    // A null device is never a pen tablet.
    EXPECT_FALSE(vel::platform::is_pen_tablet(nullptr));
    enable_abs(ABS_X, 0, 100);
    enable_abs(ABS_Y, 0, 100);
    enable_key(BTN_TOOL_PEN);
    EXPECT_FALSE(vel::platform::is_pen_tablet(device));  // no pressure: a plain pointer
    enable_abs(ABS_PRESSURE, 0, 2047);
    EXPECT_TRUE(vel::platform::is_pen_tablet(device));
    libevdev_disable_event_code(device, EV_KEY, BTN_TOOL_PEN);
    EXPECT_FALSE(vel::platform::is_pen_tablet(device));  // a touch screen with pressure
}

TEST_F(EvdevDevice, LayoutAndStateComeFromTheDevice) {
    enable_abs(ABS_X, 100, 20099);
    enable_abs(ABS_Y, 0, 15999);
    enable_abs(ABS_PRESSURE, 0, 8191);
    enable_key(BTN_TOOL_PEN);
    enable_key(BTN_TOOL_RUBBER);
    const EvdevTabletLayout layout = vel::platform::layout_of(device, 1920, -1);
    EXPECT_EQ(layout.x.minimum, 100);
    EXPECT_EQ(layout.x.maximum, 20099);
    EXPECT_EQ(layout.y.maximum, 15999);
    EXPECT_EQ(layout.screen_width, 1920);
    // A negative screen height is stored as 0.
    EXPECT_EQ(layout.screen_height, 0);

    libevdev_set_event_value(device, EV_ABS, ABS_X, 10100);
    libevdev_set_event_value(device, EV_ABS, ABS_Y, 8000);
    libevdev_set_event_value(device, EV_ABS, ABS_PRESSURE, 4096);
    libevdev_set_event_value(device, EV_KEY, BTN_TOOL_RUBBER, 1);
    const EvdevPenState s = vel::platform::pen_state_of(device);
    EXPECT_EQ(s.x, 10100);
    EXPECT_EQ(s.y, 8000);
    EXPECT_EQ(s.pressure, 4096);
    EXPECT_EQ(s.tools, vel::platform::kToolRubber);
    // (10100 - 100) * 1920 / 20000 = 960, the middle of the screen width.
    EXPECT_EQ(EvdevPacketTranslator(layout).packet_for(s).x, 960);
}

// A device folder with no tablet in it: an empty one, and one whose event file is not a
// device.
TEST(EvdevTablet, ReportsNoTabletWithoutADevice) {
    char dir_template[] = "/tmp/velcore_input_XXXXXX";
    // mkdtemp fills in the XXXXXX and creates the folder, or returns null.
    const char* dir = mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    const std::string fake = std::string(dir) + "/event0";
    for (bool with_file : {false, true}) {
        SCOPED_TRACE(with_file);
        // The second pass adds a plain file named like an event device.
        if (with_file) std::ofstream(fake) << "not a device";
        vel::platform::EvdevTablet backend(dir, 800, 600);
        vel::platform::PressureAxis axis;
        EXPECT_EQ(backend.pressure_axis(axis), 0);
        EXPECT_EQ(backend.open_context(nullptr), 0u);
        EXPECT_EQ(backend.take_packets(1, 10, nullptr), 0);
        EXPECT_EQ(backend.close_context(1), 0);
        int32_t x = 5, y = 6;
        // window_origin fails and leaves its outputs as they were.
        EXPECT_FALSE(backend.window_origin(nullptr, x, y));
        EXPECT_EQ(x, 5);

        // The engine then has no tablet and reads as without a context.
        vel::brush::forget_tablet();
        // The engine's tablet is forgotten before this and after it, so no tablet state carries
        // into other tests.
        vel::platform::use_tablet_backend(&backend);
        EXPECT_EQ(VEL_InitTablet(nullptr), 0);
        EXPECT_EQ(VEL_ReadTabletPackets(), 0);
        // Without a context, the pressure read gives 100.
        EXPECT_EQ(VEL_ReadTabletPressure(0), 100);
        vel::platform::use_tablet_backend(nullptr);
        vel::brush::forget_tablet();
    }
    // The file goes first, since rmdir removes only an empty folder.
    unlink(fake.c_str());
    rmdir(dir);
}

}  // namespace
