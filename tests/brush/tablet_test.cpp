#include "brush/tablet.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/tablet_feed.h"
#include "velcore.h"

namespace {

using vel::platform::kTabletStatusInverted;
using vel::platform::TabletFeed;

// Each test starts with the tablet service as at load, driven by a fresh feed.
class TabletTest : public ::testing::Test {
protected:
    void SetUp() override {
        vel::brush::forget_tablet();
        vel::platform::use_tablet_backend(&feed);
    }
    void TearDown() override {
        VEL_CloseTablet();
        vel::brush::forget_tablet();
        vel::platform::use_tablet_backend(nullptr);
    }
    // Opens the tablet, queues `packets` and reads them into the engine's buffer.
    void open_and_read(const std::vector<vel::platform::TabletPacket>& packets) {
        ASSERT_NE(VEL_InitTablet(&window), 0);
        for (const auto& p : packets) feed.push(p);
        ASSERT_EQ(VEL_ReadTabletPackets(), static_cast<int32_t>(packets.size()));
    }

    TabletFeed feed;
    int window = 0;
};

TEST_F(TabletTest, StartUpOutcomes) {
    // No device: 0, and nothing opened.
    feed.device_present = false;
    EXPECT_EQ(VEL_InitTablet(&window), 0);
    EXPECT_EQ(feed.opens(), 0);

    // A device whose context will not open counts as present: the axis answer (16).
    feed.device_present = true;
    feed.can_open = false;
    EXPECT_EQ(VEL_InitTablet(&window), 16);
    EXPECT_EQ(vel::brush::tablet_state().context, 0u);
    EXPECT_EQ(VEL_ReadTabletPackets(), 0);

    // An open context: the result of sizing its queue to the buffer's 256 packets.
    feed.can_open = true;
    feed.queue_size_result = 0;
    EXPECT_EQ(VEL_InitTablet(&window), 0);
    EXPECT_EQ(feed.requested_queue_size(), 256);
    EXPECT_EQ(feed.opened_for(), &window);
    EXPECT_NE(vel::brush::tablet_state().context, 0u);
}

TEST_F(TabletTest, StartUpStoresAxisAndScale) {
    feed.axis = {0, 1023, 0, 0};
    ASSERT_EQ(VEL_InitTablet(&window), 1);
    const auto& t = vel::brush::tablet_state();
    EXPECT_EQ(t.pressure_min, 0);
    EXPECT_EQ(t.pressure_max, 1023);
    EXPECT_EQ(t.pressure_range, 1023);
    EXPECT_FLOAT_EQ(t.pressure_scale, 100.0f / 1023.0f);
}

TEST_F(TabletTest, SecondStartUpReplacesTheContext) {
    ASSERT_EQ(VEL_InitTablet(&window), 1);
    ASSERT_EQ(VEL_InitTablet(&window), 1);
    EXPECT_EQ(feed.opens(), 2);
    EXPECT_EQ(feed.closes(), 1);
    EXPECT_EQ(vel::brush::tablet_state().context, feed.open_handle());
}

TEST_F(TabletTest, PressureAsPercentage) {
    struct Case {
        int32_t min, max;
        uint32_t pressure;
        int32_t percent, raw;
    };
    const Case cases[] = {
        {0, 1023, 512, 50, 50},  // trunc(512 x 100/1023)
        {0, 1023, 0, 1, 0},      // never below 1; the raw reading has no floor
        {0, 1023, 1023, 100, 100},
        {0, 1023, 10, 1, 0},  // trunc gives 0, lifted to 1
        {0, 255, 128, 50, 50},
        {100, 1123, 512, 50, 50},  // the scale uses the range; the minimum is not subtracted
        {0, 0, 500, 1, 0},         // an axis without extent carries no pressure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " p=" << c.pressure);
        VEL_CloseTablet();
        vel::brush::forget_tablet();
        feed.axis = {c.min, c.max, 0, 0};
        open_and_read({{0, 0, 0, c.pressure}});
        EXPECT_EQ(VEL_ReadRawTabletPressure(0), c.raw);
        EXPECT_EQ(VEL_ReadTabletPressure(0), c.percent);
    }
}

TEST_F(TabletTest, RampWithoutPacketsAfterReset) {
    open_and_read({});
    VEL_ResetTabletPressure();
    std::vector<int32_t> got;
    for (int i = 0; i < 6; ++i) got.push_back(VEL_ReadTabletPressure(0));
    EXPECT_EQ(got, (std::vector<int32_t>{10, 35, 60, 85, 100, 100}));
}

TEST_F(TabletTest, RampClimbsFromTheLastRealPressure) {
    open_and_read({{0, 0, 0, 512}, {0, 0, 0, 300}});
    EXPECT_EQ(VEL_ReadTabletPressure(0), 50);
    // Indices at or beyond the count, and negative ones, have no packet.
    std::vector<int32_t> got;
    for (int32_t index : {2, 3, -1, INT_MAX}) got.push_back(VEL_ReadTabletPressure(index));
    EXPECT_EQ(got, (std::vector<int32_t>{50, 75, 100, 100}));
    EXPECT_EQ(VEL_ReadTabletPressure(1), 29);  // a real packet ends the ramp
    EXPECT_EQ(VEL_ReadTabletPressure(5), 29);
}

TEST_F(TabletTest, WithoutContextPressureIsTheLastOneAndDoesNotClimb) {
    EXPECT_EQ(VEL_ReadTabletPressure(0), 100);  // 100 at load
    VEL_ResetTabletPressure();
    EXPECT_EQ(VEL_ReadTabletPressure(0), 10);
    EXPECT_EQ(VEL_ReadTabletPressure(0), 10);
    EXPECT_EQ(VEL_ReadRawTabletPressure(0), 0);
}

TEST_F(TabletTest, PositionsAreRelativeToTheWindowOrigin) {
    open_and_read({{0, 500, 400, 0}});
    EXPECT_EQ(VEL_ReadTabletX(0), 500);  // origin (0, 0) until it is set
    EXPECT_EQ(VEL_ReadTabletY(0), 400);
    feed.origin_x = 100;
    feed.origin_y = 50;
    EXPECT_NE(VEL_SetTabletOrigin(), 0);
    EXPECT_EQ(VEL_ReadTabletX(0), 400);
    EXPECT_EQ(VEL_ReadTabletY(0), 350);

    // An origin the backend cannot tell leaves the stored one.
    feed.origin_known = false;
    feed.origin_x = 7;
    EXPECT_EQ(VEL_SetTabletOrigin(), 0);
    EXPECT_EQ(VEL_ReadTabletX(0), 400);
}

TEST_F(TabletTest, OriginNeedsAContext) {
    feed.origin_x = 100;
    EXPECT_EQ(VEL_SetTabletOrigin(), 0);
    EXPECT_EQ(vel::brush::tablet_state().origin_x, 0);
}

TEST_F(TabletTest, PositionDifferenceWrapsInsteadOfOverflowing) {
    feed.origin_x = 1;
    feed.origin_y = -1;
    open_and_read({{0, INT_MIN, INT_MAX, 0}});
    ASSERT_NE(VEL_SetTabletOrigin(), 0);
    EXPECT_EQ(VEL_ReadTabletX(0), INT_MAX);
    EXPECT_EQ(VEL_ReadTabletY(0), INT_MIN);
}

TEST_F(TabletTest, StatusAndInvertedPen) {
    open_and_read({{kTabletStatusInverted, 1, 2, 3}, {0x01, 4, 5, 6}, {0x11, 7, 8, 9}});
    EXPECT_EQ(VEL_IsPacketInvert(0), 1);
    EXPECT_EQ(VEL_IsPacketInvert(1), 0);
    EXPECT_EQ(VEL_IsPacketInvert(2), 1);
    EXPECT_EQ(VEL_PacketStatus(0), 0x10);
    EXPECT_EQ(VEL_PacketStatus(1), 0x01);
    EXPECT_EQ(VEL_PacketStatus(2), 0x11);
}

TEST_F(TabletTest, ReadersOutsideTheDeliveredPacketsGiveZero) {
    open_and_read({{0x11, 500, 400, 512}});
    for (int32_t index : {1, 255, 256, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(VEL_IsPacketInvert(index), 0);
        EXPECT_EQ(VEL_PacketStatus(index), 0);
        EXPECT_EQ(VEL_ReadTabletX(index), 0);
        EXPECT_EQ(VEL_ReadTabletY(index), 0);
    }
    VEL_CloseTablet();
    EXPECT_EQ(VEL_PacketStatus(0), 0);
    EXPECT_EQ(VEL_ReadTabletX(0), 0);
    EXPECT_EQ(VEL_IsPacketInvert(0), 0);
}

TEST_F(TabletTest, RawReaderReadsAnyBufferSlotAndNothingBeyond) {
    open_and_read({{0, 0, 0, 1023}, {0, 0, 0, 512}});
    ASSERT_EQ(VEL_ReadTabletPackets(), 0);
    // Slots keep what the earlier read put there; the raw reader does not look at the count.
    EXPECT_EQ(VEL_ReadRawTabletPressure(0), 100);
    EXPECT_EQ(VEL_ReadRawTabletPressure(1), 50);
    EXPECT_EQ(VEL_ReadRawTabletPressure(255), 0);
    for (int32_t index : {256, 1000, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(VEL_ReadRawTabletPressure(index), 0);
}

TEST_F(TabletTest, ReadTakesAtMostTheBuffer) {
    ASSERT_EQ(VEL_InitTablet(&window), 1);
    for (int i = 0; i < 300; ++i) feed.push(0, i, 0, 0);
    EXPECT_EQ(VEL_ReadTabletPackets(), 256);
    EXPECT_EQ(VEL_ReadTabletX(255), 255);
    EXPECT_EQ(VEL_ReadTabletPackets(), 44);
    EXPECT_EQ(VEL_ReadTabletX(0), 256);  // in queue order
    EXPECT_EQ(VEL_ReadTabletX(43), 299);
    EXPECT_EQ(VEL_ReadTabletPackets(), 0);
}

TEST_F(TabletTest, ResetDiscardsUpTo1000QueuedPackets) {
    ASSERT_EQ(VEL_InitTablet(&window), 1);
    for (int i = 0; i < 1200; ++i) feed.push(0, i, 0, 0);
    VEL_ResetTabletPressure();
    EXPECT_EQ(feed.last_take_max(), 1000);
    EXPECT_EQ(feed.queued(), 200u);
    ASSERT_EQ(VEL_ReadTabletPackets(), 200);
    EXPECT_EQ(VEL_ReadTabletX(0), 1000);
}

TEST_F(TabletTest, CloseEndsTheContext) {
    EXPECT_EQ(VEL_CloseTablet(), 0);
    open_and_read({{0, 5, 5, 512}});
    EXPECT_EQ(VEL_ReadTabletPressure(0), 50);
    EXPECT_EQ(VEL_CloseTablet(), 1);
    EXPECT_EQ(feed.closes(), 1);
    EXPECT_EQ(VEL_CloseTablet(), 0);
    EXPECT_EQ(VEL_ReadTabletPackets(), 0);
    EXPECT_EQ(VEL_ReadTabletPressure(0), 50);  // last pressure, as without a context
}

TEST(TabletPressureScale, SaturatesInsteadOfOverflowing) {
    using vel::brush::pressure_scale_for;
    using vel::brush::scaled_pressure;
    EXPECT_EQ(scaled_pressure(pressure_scale_for(0, 1), 0xFFFFFFFFu), INT_MAX);
    EXPECT_EQ(scaled_pressure(pressure_scale_for(5, 5), 0xFFFFFFFFu), 0);
    // A reversed axis wraps to a huge unsigned range: a tiny but defined scale.
    EXPECT_EQ(scaled_pressure(pressure_scale_for(1023, 0), 1023), 0);
}

}  // namespace
