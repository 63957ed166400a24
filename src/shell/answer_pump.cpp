/*
 * Delivers answers to the UI thread in the order they were posted, from any thread, through a
 * hidden message-only window. The pump and every poster closure share one Shared block. A poster
 * called after the pump is destroyed finds the window cleared and drops its answer. Other threads
 * queue an answer and post a wake-up message; the UI thread drains the queue inline instead.
 */
#include "shell/answer_pump.h"

#include <windows.h>

#include <deque>
#include <mutex>
#include <utility>

namespace pimbel::shell {

namespace {

constexpr UINT answers_waiting = WM_APP + 1;
constexpr wchar_t class_name[] = L"PimbelClean.Answers";

} // namespace

struct AnswerPump::Shared {
    Deliver deliver;
    // Captured when Shared is built inside create, so create must run on the UI thread.
    DWORD ui_thread = GetCurrentThreadId();
    std::mutex mutex;
    std::deque<std::pair<std::string, std::uint64_t>> queue;
    HWND window = nullptr; // guarded by mutex; null once the pump is gone

    void post(std::string answer, std::uint64_t tag) {
        {
            std::lock_guard lock(mutex);
            if (window == nullptr) {
                return;
            }
            queue.emplace_back(std::move(answer), tag);
            if (GetCurrentThreadId() != ui_thread) {
                // One message is posted per answer, but one drain empties everything queued. Later
                // messages may then find the queue empty and return at once.
                PostMessageW(window, answers_waiting, 0, 0);
                return;
            }
        }
        // On the UI thread already: deliver now, after anything queued before.
        drain();
    }

    void drain() {
        while (true) {
            std::pair<std::string, std::uint64_t> answer;
            {
                std::lock_guard lock(mutex);
                if (queue.empty()) {
                    return;
                }
                // Each answer is popped under the lock and delivered after it is released, so
                // other threads can keep queueing during a delivery.
                answer = std::move(queue.front());
                queue.pop_front();
            }
            try {
                deliver(std::move(answer.first), answer.second);
            } catch (...) {
                // The page never hears of this answer; the rest still go out.
            }
        }
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == answers_waiting) {
            // The pointer is zero once the pump is destroyed, so a wake-up still in the message
            // queue then does nothing.
            if (auto* shared = reinterpret_cast<Shared*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
                shared->drain();
            }
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
};

std::unique_ptr<AnswerPump> AnswerPump::create(Deliver deliver) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &Shared::procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = class_name;
    // The class is registered once per process; a second create reuses it.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    // HWND_MESSAGE makes a message-only window: it is never shown and only receives posted
    // messages.
    platform::unique_hwnd window(CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                 GetModuleHandleW(nullptr), nullptr));
    if (!window) {
        return nullptr;
    }
    auto shared = std::make_shared<Shared>();
    shared->deliver = std::move(deliver);
    shared->window = window.get();
    // This raw pointer stays valid because the pump holds the shared_ptr until its destructor
    // clears the pointer.
    SetWindowLongPtrW(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shared.get()));
    return std::unique_ptr<AnswerPump>(new AnswerPump(std::move(shared), std::move(window)));
}

AnswerPump::AnswerPump(std::shared_ptr<Shared> shared, platform::unique_hwnd window)
    : shared_(std::move(shared)), window_(std::move(window)) {}

AnswerPump::~AnswerPump() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->window = nullptr;
        shared_->queue.clear();
    }
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

std::function<void(std::string)> AnswerPump::poster(std::uint64_t tag) const {
    // The closure holds its own shared_ptr, so Shared outlives the pump for as long as any poster
    // exists.
    return [shared = shared_, tag](std::string answer) { shared->post(std::move(answer), tag); };
}

} // namespace pimbel::shell
