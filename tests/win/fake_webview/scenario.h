// What the fake runtime does on its own, like a browser would: completions arrive later on the UI
// thread's message loop, and once the host navigates, the scenario chosen by PIMBEL_FAKE_WEBVIEW
// plays page events against it. "drive" (the default) ends by asking the window to close; "idle"
// waits for the test; "close" asks to close at once; "fail-entry", "fail-environment" and
// "fail-controller" fail that step, "fail-environment-once" only the first time. "render-crash" and
// "browser-crash" crash that process once after the page spoke, then talk again and close;
// "render-crash-dead" is a page crash whose browser went with it, so that the reload fails;
// "slow-crash" crashes the page while an uninstall runs, and "slow-crash-resume" has the reloaded
// page follow that uninstall to its end;
// "render-loop" and "browser-loop" crash it after every load. "theme" serves the page, chooses the
// system's theme from the page and waits for the test.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace fake_webview {

class FakeController;

std::string scenario_name();

// The thread that called the creation entry: the host's UI thread.
DWORD ui_thread();
void set_ui_thread(DWORD thread);

// Runs the task later on the UI thread's message loop, after the tasks posted before it.
void post_task(std::function<void()> task, UINT delay_ms = 30);

void set_current_controller(FakeController* controller);

// The host navigated or reloaded: plays the scenario's page events.
void on_navigate();
void on_reload();

// Environment creations asked for so far.
int next_environment_creation();

// This copy of the runtime was replaced by an update and can create nothing any more.
bool uninstalled();
// The path of this copy of the library.
std::string module_path();

// Starts the new environment's browser process (after noting whether the previous one still runs).
void start_browser_process();
UINT32 browser_process_id();
void end_browser_process_later();
void end_browser_process();

// What the host posted to the page so far, oldest first.
void note_post(const std::wstring& message);
bool posted_prefix(const std::wstring& prefix);

// The fake clock, advanced by the scenario, for hosts that read it.
ULONGLONG clock_ms();
void reset_scenario();

} // namespace fake_webview
