// The configuration of the application's one window. Constants only.
#pragma once

#include <string_view>

namespace pimbel::shell {

// In logical pixels (96 per inch); the window scales them to its monitor's DPI.
struct LogicalSize {
    int width;
    int height;
};

// The one window of the application, "main".
struct WindowConfig {
    std::string_view title;
    std::string_view page; // the embedded page file loaded at start
    LogicalSize initial_size;
    LogicalSize minimum_size;
};

inline constexpr WindowConfig main_window_config{
    "澄岚 PimbelClean",
    "index.html",
    {1260, 800},
    {1000, 620},
};

} // namespace pimbel::shell
