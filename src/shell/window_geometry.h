// Pixel arithmetic of the undecorated window: DPI scaling, the start position on a monitor and the
// resize zones along its edges. Pure functions; nothing fails.
#pragma once

#include "shell/window_config.h"

namespace pimbel::shell {

struct PixelSize {
    int width;
    int height;

    bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

inline constexpr unsigned default_dpi = 96;

// Logical pixels to physical ones at `dpi`, rounded to the nearest pixel.
int scale_to_dpi(int logical, unsigned dpi);
PixelSize scale_to_dpi(LogicalSize logical, unsigned dpi);

// Centred in the work area. A size larger than the work area first shrinks to fit it, but never
// below the minimum; a window still larger than the work area keeps its top-left corner inside it,
// so the page's title bar stays reachable.
PixelRect initial_window_rect(PixelRect work_area, PixelSize size, PixelSize minimum);

PixelRect inset(PixelRect rect, int by);

// Where a point (relative to the window's top-left corner) lies: on one of the resize borders of
// width `border`, or in the client area. Corners reach `corner` pixels along both edges, so they
// are easier to grab than the thin borders.
enum class ResizeZone { none, left, right, top, bottom, top_left, top_right, bottom_left, bottom_right };

ResizeZone resize_zone(int x, int y, PixelSize window, int border, int corner);

} // namespace pimbel::shell
