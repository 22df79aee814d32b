// Pen input: kernel input events through the evdev translation into packets, then
// packets through the engine's tablet service and exports.
#include <linux/input-event-codes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "platform/tablet_evdev.h"
#include "platform/tablet_feed.h"
#include "velcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::platform;
    FuzzInput in(data, size);
    EvdevTabletLayout layout;
    layout.x = {in.i32(), in.i32()};
    layout.y = {in.i32(), in.i32()};
    // range(-1, 4) times 480 gives -480 to 1920, zero and negative included; a byte of 3 gives -1
    // + 3 % 6 = 2, so 960.
    layout.screen_width = in.range(-1, 4) * 480;
    layout.screen_height = in.range(-1, 4) * 270;
    EvdevPacketTranslator tr(layout);
    tr.start(EvdevPenState{in.i32(), in.i32(), in.i32(), in.u8()});
    // One odd byte then a byte b sets capacity -1 + b % 72, so 65 gives 64; an even byte sets
    // kMaxQueue + 1.
    tr.set_capacity(in.range(0, 1) ? in.range(-1, 70) : EvdevPacketTranslator::kMaxQueue + 1);

    TabletFeed feed;
    feed.axis = {in.i32(), in.i32(), 0, 0};
    use_tablet_backend(&feed);
    VEL_InitTablet(nullptr);
    VEL_ResetTabletPressure();

    static const uint16_t kTypes[] = {EV_SYN, EV_KEY, EV_ABS, EV_MSC, EV_REL};
    static const uint16_t kCodes[] = {SYN_REPORT, SYN_DROPPED, ABS_X, ABS_Y, ABS_PRESSURE,
                                      ABS_TILT_X, BTN_TOOL_PEN, BTN_TOOL_RUBBER, BTN_TOOL_BRUSH,
                                      BTN_TOOL_PENCIL, BTN_TOOL_AIRBRUSH, BTN_TOUCH};
    TabletPacket packets[300];
    while (!in.empty()) {
        // Ops 0–199 are events, 200–214 resync, 215–229 take, 230–239 capacity and 240–255 engine
        // reads.
        const uint8_t op = in.u8();
        if (op < 200) {
            const uint16_t type = kTypes[op % 5];
            // Ops from 128 read a raw code; below that, op % 5 picks the type and (op >> 3) % 12
            // the code, so op 8 is EV_MSC with SYN_DROPPED.
            const uint16_t code = (op & 0x80) ? in.u16() : kCodes[(op >> 3) % 12];
            tr.feed(type, code, in.i32());
        } else if (op < 215) {
            // State bytes are read only when a resync is wanted; otherwise they become the next
            // ops.
            if (tr.wants_resync()) tr.resync(EvdevPenState{in.i32(), in.i32(), in.i32(), in.u8()});
        } else if (op < 230) {
            const int32_t max = in.range(-2, 255);
            const int32_t taken = tr.take(max, in.u8() & 1 ? packets : nullptr);
            // Taken must stay within 0..max and never pass the 300 entries of packets.
            if (taken < 0 || taken > (max > 0 ? max : 0) || taken > 300) __builtin_trap();
            for (int32_t i = 0; i < taken; ++i) feed.push(packets[i]);
        } else if (op < 240) {
            tr.set_capacity(in.i32() % 100);
        } else {
            // The engine reads the packets the translation made.
            const int32_t count = VEL_ReadTabletPackets();
            const int32_t index = in.range(-3, 260);
            VEL_ReadTabletPressure(index);
            VEL_ReadRawTabletPressure(index);
            VEL_IsPacketInvert(index);
            VEL_PacketStatus(index);
            VEL_ReadTabletX(index);
            VEL_ReadTabletY(index);
            if (count < 0 || count > 256) __builtin_trap();
        }
    }
    // The backend is cleared before the local feed it points to goes out of scope.
    VEL_CloseTablet();
    use_tablet_backend(nullptr);
    return 0;
}
