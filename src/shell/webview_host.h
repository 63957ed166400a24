// The page's web view inside the main window: created step by step (environment, controller,
// view) from a runtime searched afresh for each creation, fed the embedded page files, passing the
// page's messages in and the answers out. Every load of the page is numbered, and an answer reaches
// only the load that asked. A failed environment creation is tried once more; a crashed page process
// is reloaded, a page unresponsive for long reloaded, a crashed browser recreated, all outside the
// runtime's event handlers. Crashes past a few in a row report their reason once and the host stops
// there, unless work runs that must outlive the page: then it keeps recovering.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "page/web_resource.h"
#include "platform/result.h"
#include "shell/runtime_locator.h"
#include "shell/theme_rules.h"
#include "shell/window_geometry.h"

namespace pimbel::shell {

class WebViewHost {
public:
    struct Hooks {
        page::PageFileSource files;
        // The JSON text of each message posted by a page of our origin and the load of the page
        // that posted it; runs on the UI thread.
        std::function<void(std::string message, std::uint64_t page_load)> on_message;
        // A Chinese sentence part naming the step that failed and why.
        std::function<void(std::string reason)> on_failure;
        // Searches for the runtime and loads it; asked before every environment creation.
        std::function<platform::Result<LoadedRuntime, std::string>()> find_runtime;
        // True while an uninstall or a cleaning runs: no failure of the page may end the program.
        std::function<bool()> work_running;
        // Milliseconds of a steady clock (GetTickCount64 when not set).
        std::function<std::uint64_t()> clock;
    };

    WebViewHost(HWND parent, Hooks hooks);
    WebViewHost(const WebViewHost&) = delete;
    WebViewHost& operator=(const WebViewHost&) = delete;
    ~WebViewHost();

    // Begins creation; `start_file` is the page file navigated to once the view exists.
    void start(const std::wstring& user_data_folder, std::string start_file);

    // Applied now, or as soon as the controller exists.
    void set_bounds(PixelRect bounds);
    void notify_parent_moved();
    void focus();

    // The colour the view shows before the page paints; applied now, or as soon as the controller
    // exists (before the page is navigated to).
    void set_background(Rgb color);

    // Posts a notice that answers no request to whichever load of the page is shown; false when
    // there is no view.
    bool post_notice(const std::string& json);

    // Posts one answer to the page if it is still the load that asked (`page_load`); false when it
    // is not, or when there is no view (yet or any more).
    bool post_json(const std::string& json, std::uint64_t page_load);

    // Unsubscribes, closes the controller and drops every runtime object. Later events and
    // completions are ignored.
    void shut_down();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace pimbel::shell
