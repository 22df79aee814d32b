// A small page for filter-script tests: white background in slot 1, a painting layer in
// slot 2 (current), both RGBA32 processing buffers, and the message boxes and debugger
// output of a run collected instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "page_fixture.h"
#include "platform/script_services.h"
#include "process/ipl_buffers.h"
#include "script/script_run.h"

struct Box {
    std::string text, caption;
};

class ScriptPage : public ::testing::Test {
public:
    static constexpr int kW = 8;
    static constexpr int kH = 6;

protected:

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("velcore_script_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        VEL_CreateImage(nullptr, kW, kH, 32, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayer(2);
        vel::platform::set_message_box_handler(
            [](const char* text, const char* caption, void* user) {
                static_cast<ScriptPage*>(user)->boxes_.push_back({text, caption});
            },
            this);
        vel::platform::set_debug_output_handler(
            [](const char* text, void* user) { static_cast<ScriptPage*>(user)->debug_ += text; },
            this);
    }
    void TearDown() override {
        vel::platform::set_message_box_handler(nullptr, nullptr);
        vel::platform::set_debug_output_handler(nullptr, nullptr);
        vel::platform::set_escape_key_handler(nullptr, nullptr);
        VEL_DeleteImage();
        vel::script::reset();
        reset_subsystems();
        std::filesystem::remove_all(dir_);
    }

    // Loads a packed RGBA32 page picture into the current layer and makes both buffers
    // (the source then holds the picture).
    void load(const std::vector<uint8_t>& rgba32) {
        VEL_LoadRGBA32(rgba32.data(), kW * 4, 0);
        buffers();
    }
    void buffers() {
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
    }

    std::string write_script(const std::string& body, const char* name = "s.lua") {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << body;
        return path;
    }

    // Runs `body` as a script with default arguments.
    void run(const std::string& body) {
        vel::script::RunArguments args;
        const std::string path = write_script(body);
        args.path = path.c_str();
        vel::script::run_filter(args);
    }

    // Runs `body`, which reports through message_box; returns the texts it showed.
    std::vector<std::string> texts(const std::string& body) {
        boxes_.clear();
        run(body);
        std::vector<std::string> out;
        for (const Box& b : boxes_) out.push_back(b.text);
        return out;
    }

    std::vector<uint16_t> layer(int n = 2) const {
        std::vector<uint16_t> px(size_t(kW) * kH * 4);
        VEL_GetRGBA64Layer(px.data(), kW * 8, n);
        return px;
    }
    static const uint16_t* at(const std::vector<uint16_t>& px, int x, int y) {
        return &px[(size_t(y) * kW + x) * 4];
    }
    static const uint8_t* at8(const uint8_t* buf, int x, int y) {
        return buf + (size_t(y) * kW + x) * 4;
    }

    std::filesystem::path dir_;
    std::vector<Box> boxes_;
    std::string debug_;
};

// Numbers of a message-box text of space-separated values.
inline std::vector<double> numbers(const std::string& text) {
    std::vector<double> out;
    const char* p = text.c_str();
    char* end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
        out.push_back(v);
        p = end;
    }
    return out;
}
