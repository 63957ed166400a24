// Shared by the bridge tests: collects answer messages from any thread and waits for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/dispatcher.h"
#include "core/json.h"

namespace pimbel::testing {

class Answers {
public:
    bridge::Respond respond() {
        return [this](std::string answer) {
            std::lock_guard<std::mutex> lock(mutex_);
            answers_.push_back(core::Json::parse(answer));
            threads_.push_back(std::this_thread::get_id());
            arrived_.notify_all();
        };
    }

    // The answers so far once there are at least count of them (or after a generous timeout, so a
    // broken bridge fails the test instead of hanging it).
    std::vector<core::Json> wait_for(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return answers_.size() >= count; });
        return answers_;
    }

    std::vector<core::Json> now() {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_;
    }

    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<core::Json> answers_;
    std::vector<std::thread::id> threads_;
};

inline core::Json ok_answer(const core::Json& id, const core::Json& result) {
    return core::Json{{"id", id}, {"ok", true}, {"result", result}};
}

inline core::Json error_answer(const core::Json& id, const std::string& error) {
    return core::Json{{"id", id}, {"ok", false}, {"error", error}};
}

} // namespace pimbel::testing
