#pragma once

#include <windows.h>

#include <utility>

namespace zemora::win32 {

// Owns one kernel handle and closes it once. Both null and INVALID_HANDLE_VALUE mean "none",
// since the Win32 calls disagree on which one they return for a failure.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : _handle(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : _handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return _handle; }
    bool valid() const { return _handle != nullptr && _handle != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return valid(); }

    HANDLE release() { return std::exchange(_handle, nullptr); }
    void reset(HANDLE handle = nullptr) {
        if (valid()) {
            CloseHandle(_handle);
        }
        _handle = handle;
    }

private:
    HANDLE _handle = nullptr;
};

}  // namespace zemora::win32
