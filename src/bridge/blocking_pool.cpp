#include "bridge/blocking_pool.h"

#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace pimbel::bridge {

namespace {

std::string task_name(std::string_view command) {
    return "命令 " + std::string(command) + " 的后台任务";
}

} // namespace

BlockingPool::~BlockingPool() {
    std::map<std::uint64_t, std::thread> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        all.swap(running_);
        finished_.clear();
    }
    for (auto& [id, thread] : all) {
        thread.join();
    }
}

void BlockingPool::join_finished() {
    std::vector<std::thread> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::uint64_t id : finished_) {
            const auto found = running_.find(id);
            done.push_back(std::move(found->second));
            running_.erase(found);
        }
        finished_.clear();
    }
    // These threads have left their task and only have their own exit left to do.
    for (auto& thread : done) {
        thread.join();
    }
}

void BlockingPool::run_blocking(std::string_view command, Body body, Done done) {
    join_finished();
    // Shared so that done is still at hand when the thread cannot be started.
    struct Task {
        std::string name;
        Body body;
        Done done;
    };
    auto task = std::make_shared<Task>(Task{task_name(command), std::move(body), std::move(done)});
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::uint64_t id = next_task_++;
        try {
            // The thread reports itself finished under mutex_, which is held here until the thread
            // is recorded in running_.
            std::thread thread([this, id, task] {
                try {
                    task->done(run_outcome(task->name, task->body));
                } catch (...) {
                    // done belongs to the transport; nothing may leave a thread's entry point.
                }
                std::lock_guard<std::mutex> finish(mutex_);
                finished_.push_back(id);
                if (finished_.size() == running_.size()) {
                    idle_.notify_all();
                }
            });
            running_.emplace(id, std::move(thread));
            return;
        } catch (const std::system_error&) {
        }
    }
    task->done(Outcome::failure(task->name + "无法启动"));
}

bool BlockingPool::wait_idle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return finished_.size() == running_.size(); });
}

} // namespace pimbel::bridge
