// The effects catalogue's entry point.
#include "effects/catalogue.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "velcore.h"

using namespace vel;

extern "C" {

// reserved is ignored. The six sliders and eight options are packed into arrays in argument order,
// so sliders[0] is s1 and options[7] is o8. Both arrays go to effects::image_process along with
// the colour and path, and its int result is returned under frame::guard.
int32_t VEL_IPLImageProcess(int32_t reserved, const char* effect, int32_t seed, int32_t s1,
                            int32_t s2, int32_t s3, int32_t s4, int32_t s5, int32_t s6,
                            int32_t o1, int32_t o2, int32_t o3, int32_t o4, int32_t o5,
                            int32_t o6, int32_t o7, int32_t o8, int32_t red, int32_t green,
                            int32_t blue, const char* path) {
    (void)reserved;
    const frame::DetailScope detail_scope(frame::Family::Process);
    const int32_t sliders[6] = {s1, s2, s3, s4, s5, s6};
    const int32_t options[8] = {o1, o2, o3, o4, o5, o6, o7, o8};
    return frame::guard("IPLImageProc Excpt", 0, [&] {
        return effects::image_process(effect, seed, sliders, options, red, green, blue, path);
    });
}

}  // extern "C"
