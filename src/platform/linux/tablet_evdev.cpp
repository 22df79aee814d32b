// The device half of the evdev tablet backend: finding a pen tablet, reading its events
// through libevdev and handing them to the translator.
#include "platform/tablet_evdev.h"

#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace vel::platform {

struct EvdevTablet::Device {
    int fd = -1;
    libevdev* evdev = nullptr;
    EvdevPacketTranslator translator;
    bool gone = false;  // the device reported an error (unplugged): no more events

    ~Device() {
        if (evdev) libevdev_free(evdev);
        if (fd >= 0) close(fd);
    }
};

namespace {

// Events read at most per fetch, so that a device flooding events cannot hold the caller.
constexpr int kMaxEventsPerFetch = 16384;

constexpr uint32_t kToolKeys[][2] = {
    {BTN_TOOL_PEN, kToolPen},       {BTN_TOOL_BRUSH, kToolBrush},
    {BTN_TOOL_PENCIL, kToolPencil}, {BTN_TOOL_AIRBRUSH, kToolAirbrush},
    {BTN_TOOL_RUBBER, kToolRubber},
};

// Event device paths of `dir` (eventN) in the order of N.
std::vector<std::string> event_devices(const std::string& dir) {
    std::vector<std::pair<int, std::string>> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            int number = 0;
            char tail = 0;
            if (std::sscanf(entry->d_name, "event%d%c", &number, &tail) == 1)
                found.emplace_back(number, dir + "/" + entry->d_name);
        }
        closedir(d);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& f : found) paths.push_back(std::move(f.second));
    return paths;
}

// Opens `path` as an evdev device; the caller owns both on success.
bool open_device(const std::string& path, int& fd, libevdev*& evdev) {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (libevdev_new_from_fd(fd, &evdev) < 0) {
        evdev = nullptr;
        close(fd);
        fd = -1;
        return false;
    }
    return true;
}

// The first readable pen tablet of `dir`, opened; false when there is none.
bool open_first_tablet(const std::string& dir, int& fd, libevdev*& evdev) {
    for (const std::string& path : event_devices(dir)) {
        if (!open_device(path, fd, evdev)) continue;
        if (is_pen_tablet(evdev)) return true;
        libevdev_free(evdev);
        close(fd);
    }
    evdev = nullptr;
    fd = -1;
    return false;
}

// Reads "W<sep>H" from the first line of a file.
bool read_size(const char* path, const char* format, int32_t& width, int32_t& height) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    int w = 0, h = 0;
    if (std::sscanf(line.c_str(), format, &w, &h) != 2 || w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

// The screen size: the frame buffer's, else the first mode of the first connected
// display; 0 x 0 when neither can be read.
void system_screen_size(int32_t& width, int32_t& height) {
    width = height = 0;
    if (read_size("/sys/class/graphics/fb0/virtual_size", "%d,%d", width, height)) return;
    const std::string drm = "/sys/class/drm";
    DIR* d = opendir(drm.c_str());
    if (!d) return;
    std::vector<std::string> connectors;
    while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name.rfind("card", 0) == 0 && name.find('-') != std::string::npos)
            connectors.push_back(drm + "/" + name);
    }
    closedir(d);
    std::sort(connectors.begin(), connectors.end());
    for (const std::string& c : connectors) {
        std::ifstream status(c + "/status");
        std::string state;
        if (!status || !std::getline(status, state) || state != "connected") continue;
        if (read_size((c + "/modes").c_str(), "%dx%d", width, height)) return;
    }
    width = height = 0;
}

// Reads what the device has queued into the translator. libevdev reports a kernel
// SYN_DROPPED as a SYNC status; the events of its sync mode are then read too (the
// translator skips them up to their closing report) and the state libevdev has brought
// up to date becomes the resync point.
void pump(EvdevTablet::Device& device) {
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (int n = 0; n < kMaxEventsPerFetch && !device.gone; ++n) {
        input_event ev{};
        const int rc = libevdev_next_event(device.evdev, flags, &ev);
        if (rc == -EAGAIN) {
            if (flags == LIBEVDEV_READ_FLAG_SYNC) {
                // The sync is complete (libevdev drained the kernel's buffer). When there
                // was no difference to report it sent no closing report: close it here.
                flags = LIBEVDEV_READ_FLAG_NORMAL;
                if (device.translator.skipping()) {
                    device.translator.feed(EV_SYN, SYN_REPORT, 0);
                    device.translator.resync(pen_state_of(device.evdev));
                }
                continue;
            }
            break;
        }
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            flags = LIBEVDEV_READ_FLAG_SYNC;
        } else if (rc != LIBEVDEV_READ_STATUS_SUCCESS) {
            device.gone = true;
            break;
        }
        device.translator.feed(ev.type, ev.code, ev.value);
        if (device.translator.wants_resync()) device.translator.resync(pen_state_of(device.evdev));
    }
}

}  // namespace

bool is_pen_tablet(const libevdev* device) {
    return device && libevdev_has_event_code(device, EV_ABS, ABS_X) &&
           libevdev_has_event_code(device, EV_ABS, ABS_Y) &&
           libevdev_has_event_code(device, EV_ABS, ABS_PRESSURE) &&
           libevdev_has_event_code(device, EV_KEY, BTN_TOOL_PEN);
}

EvdevTabletLayout layout_of(const libevdev* device, int32_t screen_width, int32_t screen_height) {
    EvdevTabletLayout layout;
    layout.x = {libevdev_get_abs_minimum(device, ABS_X), libevdev_get_abs_maximum(device, ABS_X)};
    layout.y = {libevdev_get_abs_minimum(device, ABS_Y), libevdev_get_abs_maximum(device, ABS_Y)};
    layout.screen_width = std::max(screen_width, 0);
    layout.screen_height = std::max(screen_height, 0);
    return layout;
}

EvdevPenState pen_state_of(const libevdev* device) {
    EvdevPenState state;
    state.x = libevdev_get_event_value(device, EV_ABS, ABS_X);
    state.y = libevdev_get_event_value(device, EV_ABS, ABS_Y);
    state.pressure = libevdev_get_event_value(device, EV_ABS, ABS_PRESSURE);
    for (const auto& [code, bit] : kToolKeys)
        if (libevdev_get_event_value(device, EV_KEY, code) != 0) state.tools |= bit;
    return state;
}

EvdevTablet::EvdevTablet(std::string device_dir, int32_t screen_width, int32_t screen_height)
    : device_dir_(std::move(device_dir)),
      screen_width_(screen_width),
      screen_height_(screen_height) {}

EvdevTablet::~EvdevTablet() = default;

int32_t EvdevTablet::pressure_axis(PressureAxis& axis) {
    int fd = -1;
    libevdev* evdev = nullptr;
    if (!open_first_tablet(device_dir_, fd, evdev)) return 0;
    axis.minimum = libevdev_get_abs_minimum(evdev, ABS_PRESSURE);
    axis.maximum = libevdev_get_abs_maximum(evdev, ABS_PRESSURE);
    axis.units = 0;
    axis.resolution = libevdev_get_abs_resolution(evdev, ABS_PRESSURE);
    libevdev_free(evdev);
    close(fd);
    return static_cast<int32_t>(sizeof(PressureAxis));
}

TabletContext EvdevTablet::open_context(void*) {
    auto device = std::make_unique<Device>();
    if (!open_first_tablet(device_dir_, device->fd, device->evdev)) return 0;
    int32_t width = screen_width_, height = screen_height_;
    if (width < 0 || height < 0) system_screen_size(width, height);
    device->translator = EvdevPacketTranslator(layout_of(device->evdev, width, height));
    device->translator.start(pen_state_of(device->evdev));
    const TabletContext handle = ++next_handle_;
    contexts_.emplace(handle, std::move(device));
    return handle;
}

EvdevTablet::Device* EvdevTablet::find(TabletContext context) {
    const auto it = contexts_.find(context);
    return it == contexts_.end() ? nullptr : it->second.get();
}

int32_t EvdevTablet::set_queue_size(TabletContext context, int32_t packets) {
    Device* device = find(context);
    return device && device->translator.set_capacity(packets) ? 1 : 0;
}

int32_t EvdevTablet::close_context(TabletContext context) {
    return contexts_.erase(context) != 0 ? 1 : 0;
}

int32_t EvdevTablet::take_packets(TabletContext context, int32_t max, TabletPacket* out) {
    Device* device = find(context);
    if (!device || max <= 0) return 0;
    pump(*device);
    return device->translator.take(max, out);
}

bool EvdevTablet::window_origin(void*, int32_t&, int32_t&) {
    return false;
}

TabletBackend& system_tablet_backend() {
    static EvdevTablet backend;
    return backend;
}

}  // namespace vel::platform
