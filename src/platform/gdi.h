// Owners for GDI objects. The screen DC is released with ReleaseDC, memory DCs deleted;
// a selection is undone before its bitmap is deleted.
#pragma once

#include <windows.h>

#include "platform/unique_handle.h"

namespace pimbel::platform {

struct screen_dc_traits {
    using pointer = HDC;
    static HDC invalid() noexcept { return nullptr; }
    static bool is_invalid(HDC h) noexcept { return h == nullptr; }
    static void close(HDC h) noexcept { ReleaseDC(nullptr, h); }
};

struct memory_dc_traits {
    using pointer = HDC;
    static HDC invalid() noexcept { return nullptr; }
    static bool is_invalid(HDC h) noexcept { return h == nullptr; }
    static void close(HDC h) noexcept { DeleteDC(h); }
};

struct gdi_object_traits {
    using pointer = HGDIOBJ;
    static HGDIOBJ invalid() noexcept { return nullptr; }
    static bool is_invalid(HGDIOBJ h) noexcept { return h == nullptr; }
    static void close(HGDIOBJ h) noexcept { DeleteObject(h); }
};

using unique_screen_dc = unique_any<screen_dc_traits>;
using unique_memory_dc = unique_any<memory_dc_traits>;
using unique_gdi_object = unique_any<gdi_object_traits>;

// Selects an object into a DC for the owner's lifetime and puts the previous one back.
class scoped_select {
public:
    scoped_select(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    scoped_select(const scoped_select&) = delete;
    scoped_select& operator=(const scoped_select&) = delete;
    ~scoped_select() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) {
            SelectObject(dc_, previous_);
        }
    }
    bool ok() const noexcept { return previous_ != nullptr && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace pimbel::platform
