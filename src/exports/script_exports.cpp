// Filter scripts and the host handlers of the services scripts use.
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "platform/script_services.h"
#include "script/script_run.h"
#include "velcore.h"

using namespace vel;

extern "C" {

// The fourteen integers are packed into RunArguments in their order: six sliders, then two styles,
// then six flags, with scriptFile passed through as given.
void VEL_LuaFilterRun(const char* scriptFile, int32_t slider1, int32_t slider2, int32_t slider3,
                      int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1,
                      int32_t style2, int32_t flag1, int32_t flag2, int32_t flag3,
                      int32_t flag4, int32_t flag5, int32_t flag6) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    const script::RunArguments args{scriptFile,
                                    {slider1, slider2, slider3, slider4, slider5, slider6},
                                    {style1, style2},
                                    {flag1, flag2, flag3, flag4, flag5, flag6}};
    // args is a const local captured by reference, so it lives until shield and run_filter have
    // returned.
    frame::shield([&] { script::run_filter(args); });
}

// This setter and the two below open no DetailScope and use no shield; they only forward the
// handler and user pointer to platform.
void VEL_SetMessageBoxHandler(VEL_MessageBoxHandler handler, void* user) {
    platform::set_message_box_handler(handler, user);
}

void VEL_SetEscapeKeyHandler(VEL_EscapeKeyHandler handler, void* user) {
    platform::set_escape_key_handler(handler, user);
}

void VEL_SetDebugOutputHandler(VEL_DebugOutputHandler handler, void* user) {
    platform::set_debug_output_handler(handler, user);
}

}  // extern "C"
