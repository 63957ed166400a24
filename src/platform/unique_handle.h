// Move-only owners for Win32 handles. Each kind is a traits policy naming its invalid value and how
// it is closed; closing never disturbs the thread's last-error value.
#pragma once

#include <windows.h>

#include <utility>

namespace pimbel::platform {

template <typename Traits> class unique_any {
public:
    using pointer = typename Traits::pointer;

    unique_any() noexcept = default;
    explicit unique_any(pointer value) noexcept : value_(value) {}
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    unique_any(unique_any&& other) noexcept : value_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ~unique_any() { reset(); }

    pointer get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return !Traits::is_invalid(value_); }

    pointer release() noexcept { return std::exchange(value_, Traits::invalid()); }

    void reset(pointer value = Traits::invalid()) noexcept {
        pointer old = std::exchange(value_, value);
        if (!Traits::is_invalid(old)) {
            const DWORD saved = GetLastError();
            Traits::close(old);
            SetLastError(saved);
        }
    }

    // For APIs that return a handle through an out parameter.
    pointer* put() noexcept {
        reset();
        return &value_;
    }

private:
    pointer value_ = Traits::invalid();
};

// Handles whose failure value is NULL and that one function closes.
template <typename T, auto Close> struct null_handle_traits {
    using pointer = T;
    static T invalid() noexcept { return nullptr; }
    static bool is_invalid(T h) noexcept { return h == nullptr; }
    static void close(T h) noexcept { Close(h); }
};

using hkey_traits = null_handle_traits<HKEY, &RegCloseKey>;

// Kernel handles where failure is NULL (processes, threads, events, snapshots use the other one).
struct handle_null_traits {
    using pointer = HANDLE;
    static HANDLE invalid() noexcept { return nullptr; }
    static bool is_invalid(HANDLE h) noexcept { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};

// Handles where failure is INVALID_HANDLE_VALUE (CreateFileW, CreateToolhelp32Snapshot with
// CloseHandle; FindFirstFileExW with FindClose).
template <auto Close> struct invalid_handle_traits {
    using pointer = HANDLE;
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool is_invalid(HANDLE h) noexcept { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { Close(h); }
};

using handle_invalid_traits = invalid_handle_traits<&CloseHandle>;
using find_handle_traits = invalid_handle_traits<&FindClose>;

using hmodule_traits = null_handle_traits<HMODULE, &FreeLibrary>;
using hicon_traits = null_handle_traits<HICON, &DestroyIcon>;
using hmenu_traits = null_handle_traits<HMENU, &DestroyMenu>;

// Windows are destroyed by the thread that created them.
using hwnd_traits = null_handle_traits<HWND, &DestroyWindow>;

using unique_hkey = unique_any<hkey_traits>;
using unique_handle = unique_any<handle_null_traits>;
using unique_file = unique_any<handle_invalid_traits>;
using unique_find_handle = unique_any<find_handle_traits>;
using unique_hmodule = unique_any<hmodule_traits>;
using unique_hicon = unique_any<hicon_traits>;
using unique_hmenu = unique_any<hmenu_traits>;
using unique_hwnd = unique_any<hwnd_traits>;

} // namespace pimbel::platform
