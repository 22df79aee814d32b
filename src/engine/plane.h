// Owning pixel planes. Allocation never throws and never kills the process: a request
// the system cannot back yields an empty plane that the caller tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vel {

// Allocates `bytes` of uninitialised memory, or returns nullptr. Large requests are
// first checked against what the system can actually back, because Linux overcommits
// and would otherwise hand out memory that the out-of-memory killer collects later.
// Large blocks come from the plane pool (engine/plane_pool.h).
void* allocate_bytes(size_t bytes) noexcept;
// The same, every byte zero. Fresh memory from the system is zero already and is not
// touched, so a large transparent plane costs nothing until it is written.
void* allocate_zeroed_bytes(size_t bytes) noexcept;
// Releases a block of `bytes` bytes (the size it was allocated with); nullptr is ignored.
void release_bytes(void* block, size_t bytes) noexcept;

// Multiplies sizes for an allocation; false when the product does not fit.
bool checked_size(size_t a, size_t b, size_t* out) noexcept;

template <class T>
class Plane {
public:
    constexpr Plane() noexcept = default;
    Plane(const Plane&) = delete;
    Plane& operator=(const Plane&) = delete;
    Plane(Plane&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
    Plane& operator=(Plane&& other) noexcept {
        if (this != &other) {
            reset();
            data_ = std::exchange(other.data_, nullptr);
            count_ = std::exchange(other.count_, 0);
        }
        return *this;
    }
    ~Plane() { reset(); }

    // Replaces the contents with `count` uninitialised elements; false (and an empty
    // plane) when the memory cannot be had.
    bool allocate(size_t count) noexcept { return obtain(count, false); }
    // The same with every element's bytes zero.
    bool allocate_zeroed(size_t count) noexcept { return obtain(count, true); }
    void reset() noexcept {
        release_bytes(data_, count_ * sizeof(T));
        data_ = nullptr;
        count_ = 0;
    }
    void swap(Plane& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
    }

    T* data() const noexcept { return data_; }
    size_t size() const noexcept { return count_; }
    size_t bytes() const noexcept { return count_ * sizeof(T); }
    explicit operator bool() const noexcept { return data_ != nullptr; }

private:
    bool obtain(size_t count, bool zeroed) noexcept {
        reset();
        size_t bytes = 0;
        if (count == 0 || !checked_size(count, sizeof(T), &bytes)) return false;
        data_ = static_cast<T*>(zeroed ? allocate_zeroed_bytes(bytes) : allocate_bytes(bytes));
        if (!data_) return false;
        count_ = count;
        return true;
    }

    T* data_ = nullptr;
    size_t count_ = 0;
};

}  // namespace vel
