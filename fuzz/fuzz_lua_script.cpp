// Filter scripts from untrusted bytes: loaded and run on a small page with every script
// function, under an instruction budget and a memory ceiling, without the libraries that
// reach files or other programs. Message boxes and debugger output are swallowed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/script_services.h"
#include "process/ipl_buffers.h"
#include "script/paint_recording.h"
#include "script/script_run.h"
#include "velcore.h"

namespace {
constexpr int kW = 16, kH = 12;

struct Setup {
    std::string dir;
    std::string script;
    Setup() {
        char tmpl[] = "/tmp/fuzz_lua_XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        std::string scripts = dir + "/scripts";
        mkdir(scripts.c_str(), 0700);
        script = dir + "/input.lua";
        const std::string start = dir + "/";
        VEL_SetStartDir(start.c_str());
        VEL_CreateImage(nullptr, kW, kH, 32, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayer(2);
        vel::platform::set_message_box_handler([](const char*, const char*, void*) {}, nullptr);
        vel::platform::set_debug_output_handler([](const char*, void*) {}, nullptr);
        vel::platform::set_escape_key_handler([](void*) { return 0; }, nullptr);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    FILE* f = std::fopen(setup.script.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    vel::script::RunArguments args;
    args.path = setup.script.c_str();
    args.sliders[0] = 500;
    args.flags[0] = 1;
    vel::script::RunLimits limits;
    limits.instruction_budget = 200000;
    limits.memory_limit = size_t(64) << 20;
    limits.system_libraries = false;
    vel::script::run_filter(args, limits);
    if (vel::script::paint_file_open()) __builtin_trap();  // a run always closes the file
    if (!vel::process::src32() || !vel::process::dst32()) __builtin_trap();
    return 0;
}
