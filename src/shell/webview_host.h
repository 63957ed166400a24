// The page's web view inside the main window: created step by step (environment, controller,
// view) from a loaded runtime, fed the embedded page files, passing the page's messages in and the
// answers out. A failed environment creation is tried once more; a crashed page process is
// reloaded and a crashed browser recreated, a few times in a row at most. The first failure past
// that reports its reason once and the host stops there.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "page/web_resource.h"
#include "shell/runtime_library.h"
#include "shell/window_geometry.h"

namespace pimbel::shell {

class WebViewHost {
public:
    struct Hooks {
        page::PageFileSource files;
        // The JSON text of each message posted by a page of our origin; runs on the UI thread.
        std::function<void(std::string message)> on_message;
        // A Chinese sentence part naming the step that failed and why.
        std::function<void(std::string reason)> on_failure;
    };

    WebViewHost(HWND parent, Hooks hooks);
    WebViewHost(const WebViewHost&) = delete;
    WebViewHost& operator=(const WebViewHost&) = delete;
    ~WebViewHost();

    // Begins creation; `start_file` is the page file navigated to once the view exists.
    void start(const RuntimeLibrary& runtime, const std::wstring& user_data_folder,
               const std::wstring& browser_version, std::string start_file);

    // Applied now, or as soon as the controller exists.
    void set_bounds(PixelRect bounds);
    void notify_parent_moved();
    void focus();

    // Posts one answer to the page; false when there is no view (yet or any more).
    bool post_json(const std::string& json);

    // Unsubscribes, closes the controller and drops every runtime object. Later events and
    // completions are ignored.
    void shut_down();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace pimbel::shell
