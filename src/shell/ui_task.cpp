#include "shell/ui_task.h"

#include <windows.h>

#include <map>
#include <utility>

namespace pimbel::shell {

namespace {

// Thread timers carry no data of their own: each timer's task is found by its id.
thread_local std::map<UINT_PTR, std::function<void()>> waiting;

void CALLBACK run_task(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const auto found = waiting.find(timer);
    if (found == waiting.end()) {
        return;
    }
    std::function<void()> task = std::move(found->second);
    waiting.erase(found);
    try {
        task();
    } catch (...) {
        // Nothing above a timer callback could handle it.
    }
}

} // namespace

void post_ui_task(std::function<void()> task, unsigned delay_ms) {
    const UINT_PTR timer = SetTimer(nullptr, 0, delay_ms, run_task);
    if (timer != 0) {
        waiting[timer] = std::move(task);
    }
}

} // namespace pimbel::shell
