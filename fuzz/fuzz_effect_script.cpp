// Effect scripts from untrusted bytes: the loader, and the runner on whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/effect_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::imaging;
    // Small pictures keep the runner's time per input short; the limits are the same code.
    constexpr int kMaxSide = 96;
    EffectScript script;
    if (!script.load_memory(data, size, kMaxSide)) {
        if (script.loaded()) __builtin_trap();
        return 0;
    }
    EffectScriptHeader header;
    if (!script.read_header(&header) || header.width < 1 || header.height < 1 ||
        header.width > kMaxSide || header.height > kMaxSide)
        __builtin_trap();
    Picture out;
    script.execute(out);
    // What was loaded saves to bytes that load again.
    const std::vector<uint8_t> saved = script.serialize();
    EffectScript again;
    if (!again.load_memory(saved.data(), saved.size(), kMaxSide)) __builtin_trap();
    return 0;
}
