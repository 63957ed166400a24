// Carries answers from any thread to the UI thread, where they are delivered in the order they were
// posted, each with the tag of the poster that sent it. Answers posted after the pump is gone are
// dropped.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/unique_handle.h"

namespace pimbel::shell {

class AnswerPump {
public:
    using Deliver = std::function<void(std::string answer, std::uint64_t tag)>;

    // Call on the UI thread. None when its message window cannot be created (GetLastError says why).
    static std::unique_ptr<AnswerPump> create(Deliver deliver);
    ~AnswerPump();
    AnswerPump(const AnswerPump&) = delete;
    AnswerPump& operator=(const AnswerPump&) = delete;

    // A function for other threads: safe to call from any thread, also after the pump is gone. Its
    // answers are delivered with `tag`.
    std::function<void(std::string answer)> poster(std::uint64_t tag = 0) const;

    struct Shared;

private:
    AnswerPump(std::shared_ptr<Shared> shared, platform::unique_hwnd window);

    std::shared_ptr<Shared> shared_;
    platform::unique_hwnd window_;
};

} // namespace pimbel::shell
