// What the fake runtime does on its own, like a browser would: completions arrive later on the UI
// thread's message loop, and once the host navigates, the scenario chosen by PIMBEL_FAKE_WEBVIEW
// plays page events against it. "drive" (the default) ends by asking the window to close; "idle"
// waits for the test; "fail-entry", "fail-environment" and "fail-controller" fail that step.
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

// The host navigated: plays the scenario's page events.
void on_navigate();

} // namespace fake_webview
