// The second error channel: a short, specific message for the last call the host made
// that was refused ("layer 70 is outside 0..63"), next to the fixed fault texts of the
// last-error channel. Exports run inside a DetailScope of their family; a refusal inside
// it records its message under that family, and a call that ends without a refusal clears
// a message left by an earlier call of the same family.
#pragma once

#include <cstdint>

namespace vel::frame {

enum class Family : uint8_t {
    None,
    Frame,
    Layers,
    Transfer,
    Compose,
    Brush,
    History,
    Tablet,
    Mask,
    Process,
    Files,
    Drawing,
    Devices,
};

constexpr int kErrorDetailSize = 512;

// Records why the current call is refused, printf style; cut to 511 characters.
void refuse(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
// The last recorded refusal, or "" when there is none (never null).
const char* error_detail() noexcept;

class DetailScope {
public:
    explicit DetailScope(Family family) noexcept;
    ~DetailScope();
    DetailScope(const DetailScope&) = delete;
    DetailScope& operator=(const DetailScope&) = delete;

private:
    Family family_;
    Family outer_;
    uint64_t serial_;
};

}  // namespace vel::frame
