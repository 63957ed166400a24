/*
 * Implements the header's pure pixel arithmetic: rounding logical sizes to a monitor's DPI,
 * placing the first window rectangle inside a work area, and classifying a point against the
 * resize borders. The functions share no state and can be called in any order.
 */
#include "shell/window_geometry.h"

#include <algorithm>

namespace pimbel::shell {

// Rounds half away from zero by adding or subtracting half of default_dpi before the truncating
// division. The product is formed in long long so a large value times the DPI cannot overflow int.
// Example: 1260 at 144 dpi is 181440, plus 48 is 181488, over 96 is 1890; -1 at 144 is -144 - 48 =
// -192, over 96 is -2.
int scale_to_dpi(int logical, unsigned dpi) {
    const long long scaled = static_cast<long long>(logical) * dpi;
    const long long half = default_dpi / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / default_dpi : (scaled - half) / default_dpi);
}

PixelSize scale_to_dpi(LogicalSize logical, unsigned dpi) {
    return {scale_to_dpi(logical.width, dpi), scale_to_dpi(logical.height, dpi)};
}

// Each dimension is clamped to the work area first and then raised to the minimum, so the minimum
// wins. Example: a work area 800 wide with a minimum of 1000 gives width 1000; the centred left
// would be 100 pixels left of the work area, and the max pulls it back to work_area.left.
PixelRect initial_window_rect(PixelRect work_area, PixelSize size, PixelSize minimum) {
    const int width = std::max(std::min(size.width, work_area.width()), minimum.width);
    const int height = std::max(std::min(size.height, work_area.height()), minimum.height);
    const int left = std::max(work_area.left + (work_area.width() - width) / 2, work_area.left);
    const int top = std::max(work_area.top + (work_area.height() - height) / 2, work_area.top);
    return {left, top, left + width, top + height};
}

PixelRect inset(PixelRect rect, int by) {
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// Points outside the window are none. Corner tests run before edge tests, so a point near one edge
// and within `corner` of the adjacent edge is a corner. Example: with border 6 and corner 16 on a
// 1000-wide window, (10, 3) is top_left, while (20, 3) is top.
ResizeZone resize_zone(int x, int y, PixelSize window, int border, int corner) {
    if (x < 0 || y < 0 || x >= window.width || y >= window.height) {
        return ResizeZone::none;
    }
    const bool near_left = x < border;
    const bool near_right = x >= window.width - border;
    const bool near_top = y < border;
    const bool near_bottom = y >= window.height - border;
    const bool corner_left = x < corner;
    const bool corner_right = x >= window.width - corner;
    const bool corner_top = y < corner;
    const bool corner_bottom = y >= window.height - corner;

    if ((near_top && corner_left) || (near_left && corner_top)) {
        return ResizeZone::top_left;
    }
    if ((near_top && corner_right) || (near_right && corner_top)) {
        return ResizeZone::top_right;
    }
    if ((near_bottom && corner_left) || (near_left && corner_bottom)) {
        return ResizeZone::bottom_left;
    }
    if ((near_bottom && corner_right) || (near_right && corner_bottom)) {
        return ResizeZone::bottom_right;
    }
    if (near_left) {
        return ResizeZone::left;
    }
    if (near_right) {
        return ResizeZone::right;
    }
    if (near_top) {
        return ResizeZone::top;
    }
    if (near_bottom) {
        return ResizeZone::bottom;
    }
    return ResizeZone::none;
}

} // namespace pimbel::shell
