// Tablet and spline exports.
#include "brush/spline.h"
#include "brush/tablet.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "velcore.h"

using namespace vel;

extern "C" {

// Each shielded export here passes 0 as shield's fallback, and shield's return value becomes the
// export's result.
int32_t VEL_InitTablet(void* window) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::init_tablet(window); });
}
int32_t VEL_SetTabletOrigin(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [] { return brush::set_tablet_origin(); });
}
int32_t VEL_CloseTablet(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [] { return brush::close_tablet(); });
}
void VEL_ResetTabletPressure(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    frame::shield([] { brush::reset_tablet_pressure(); });
}
// The packet count comes from read_tablet_packets, and the per-index readers below take an index
// into those packets.
int32_t VEL_ReadTabletPackets(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [] { return brush::read_tablet_packets(); });
}
int32_t VEL_ReadTabletPressure(int32_t index) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::read_tablet_pressure(index); });
}
// The raw reader is shielded the same way as read_tablet_pressure but calls
// brush::read_raw_tablet_pressure.
int32_t VEL_ReadRawTabletPressure(int32_t index) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::read_raw_tablet_pressure(index); });
}
int32_t VEL_IsPacketInvert(int32_t index) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::is_packet_invert(index); });
}
int32_t VEL_PacketStatus(int32_t index) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::packet_status(index); });
}
int32_t VEL_ReadTabletX(int32_t index) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::read_tablet_x(index); });
}
int32_t VEL_ReadTabletY(int32_t index) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::read_tablet_y(index); });
}

// The seventh parameter is unnamed and ignored, so only the three points reach calc_spline3; the
// points it produces are read with the three exports below.
int32_t VEL_CalcSpline3(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                        int32_t /*unused*/) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::calc_spline3(x1, y1, x2, y2, x3, y3); });
}
// The count is returned without a shield, unlike the X and Y readers that follow.
int32_t VEL_GetSplinePointCount(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return brush::spline_point_count();
}
int32_t VEL_GetSplinePointX(int32_t index) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::spline_point_x(index); });
}
int32_t VEL_GetSplinePointY(int32_t index) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Tablet);
    return frame::shield(0, [&] { return brush::spline_point_y(index); });
}

}  // extern "C"
