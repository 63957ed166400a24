// Owners for GDI objects. The screen DC is released with ReleaseDC, memory DCs deleted;
// a selection is undone before its bitmap is deleted.
#pragma once

#include <windows.h>

#include "platform/unique_handle.h"

namespace pimbel::platform {

inline void release_screen_dc(HDC dc) noexcept {
    ReleaseDC(nullptr, dc);
}

using unique_screen_dc = unique_any<null_handle_traits<HDC, &release_screen_dc>>;
using unique_memory_dc = unique_any<null_handle_traits<HDC, &DeleteDC>>;
using unique_gdi_object = unique_any<null_handle_traits<HGDIOBJ, &DeleteObject>>;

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
