// The window's pixel arithmetic: DPI scaling, start placement on a monitor, resize zones.
#include <gtest/gtest.h>

#include "shell/window_geometry.h"

namespace pimbel::shell {
namespace {

// scale_to_dpi multiplies by dpi/96 and rounds halves upward. 1260 at 120 is exactly 1575. 2 at
// 120 is 2.5 and becomes 3, and 3 at 144 is 4.5 and becomes 5, while 1 at 120 is 1.25 and drops to
// 1.
TEST(WindowGeometry, ScalesLogicalPixelsToTheDpiRoundingToNearest) {
    struct Case {
        int logical;
        unsigned dpi;
        int physical;
    };
    const Case cases[] = {
        {1260, 96, 1260},  {1260, 120, 1575}, {1260, 144, 1890}, {800, 192, 1600}, {620, 120, 775},
        {1000, 168, 1750}, {1, 120, 1},       {2, 120, 3},       {3, 144, 5},      {0, 144, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_to_dpi(c.logical, c.dpi), c.physical) << c.logical << " at " << c.dpi;
    }
    // The size form scales width and height alike, so 1500 by 930 at 144 dpi follows from a 1000
    // by 620 minimum.
    EXPECT_EQ(scale_to_dpi(main_window_config.minimum_size, 144), (PixelSize{1500, 930}));
}

// Rects read left, top, right, bottom. A 1920 by 1040 work area leaves 660 by 240 spare, so a 1260
// by 800 window starts at 330,120. A size taller than the work area is cut to it, but never below
// the minimum, which stays anchored at the work area's top-left.
TEST(WindowGeometry, PlacesTheWindowCentredInTheWorkArea) {
    struct Case {
        const char* what;
        PixelRect work;
        PixelSize size;
        PixelRect expected;
    };
    const PixelSize minimum{1000, 620};
    const Case cases[] = {
        {"fits", {0, 0, 1920, 1040}, {1260, 800}, {330, 120, 1590, 920}},
        {"monitor left of the primary", {-1920, 0, 0, 1080}, {1260, 800}, {-1590, 140, -330, 940}},
        {"taskbar on top", {0, 40, 1600, 1000}, {1260, 800}, {170, 120, 1430, 920}},
        {"too tall shrinks to the work area", {0, 0, 1366, 728}, {1260, 800}, {53, 0, 1313, 728}},
        {"never below the minimum, corner kept inside",
         {100, 50, 900, 650},
         {1260, 800},
         {100, 50, 1100, 670}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(initial_window_rect(c.work, c.size, minimum), c.expected) << c.what;
    }
}

// A point is in a side zone within border pixels of that edge, here x below 4 or from 996 up. It
// is a corner when it also lies within corner pixels of the adjacent edge. So 15,2 is top_left but
// 16,2 is only top, and 985,1 is top_right because 999 minus 985 is under 16.
TEST(WindowGeometry, FindsResizeZonesAlongTheEdges) {
    const PixelSize window{1000, 600};
    const int border = 4;
    const int corner = 16;
    struct Case {
        int x;
        int y;
        ResizeZone zone;
    };
    const Case cases[] = {
        {500, 300, ResizeZone::none},
        {0, 300, ResizeZone::left},
        {3, 300, ResizeZone::left},
        {4, 300, ResizeZone::none},
        {999, 300, ResizeZone::right},
        {996, 300, ResizeZone::right},
        {995, 300, ResizeZone::none},
        {500, 0, ResizeZone::top},
        {500, 599, ResizeZone::bottom},
        {0, 0, ResizeZone::top_left},
        {15, 2, ResizeZone::top_left},
        {2, 15, ResizeZone::top_left},
        {16, 2, ResizeZone::top},
        {2, 16, ResizeZone::left},
        {999, 0, ResizeZone::top_right},
        {985, 1, ResizeZone::top_right},
        {0, 599, ResizeZone::bottom_left},
        {999, 599, ResizeZone::bottom_right},
        {997, 590, ResizeZone::bottom_right},
        {10, 10, ResizeZone::none},
        {-1, 300, ResizeZone::none},
        {1000, 300, ResizeZone::none},
        {500, 600, ResizeZone::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resize_zone(c.x, c.y, window, border, corner), c.zone) << c.x << "," << c.y;
    }
}

} // namespace
} // namespace pimbel::shell
