// run_blocking: runs command bodies off the receiving thread, one thread per task, so a body that
// waits for hours never delays another. Every task reports exactly one Outcome, even when its
// thread cannot be started.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bridge/outcome.h"
#include "core/json.h"

namespace pimbel::bridge {

class BlockingPool {
public:
    using Body = std::function<core::Json()>;
    // Called on the task's thread (or on the caller's when no thread could be started).
    using Done = std::function<void(Outcome)>;

    BlockingPool() = default;
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;
    // Waits for every task: a task must not outlive what its body and done refer to.
    ~BlockingPool();

    void run_blocking(std::string_view command, Body body, Done done);

    // True when no task is left within the timeout.
    bool wait_idle(std::chrono::milliseconds timeout);

private:
    void join_finished();

    std::mutex mutex_;
    std::condition_variable idle_;
    std::uint64_t next_task_ = 0;
    std::map<std::uint64_t, std::thread> running_; // guarded by mutex_
    std::vector<std::uint64_t> finished_;          // guarded by mutex_; threads to join
};

} // namespace pimbel::bridge
