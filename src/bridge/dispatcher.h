// Routes each command call to its row by exact name and answers it exactly once through the
// transport's respond function: inline rows before dispatch returns, pool rows from their own
// thread when their body ends. Failures of any kind become error answers; nothing throws out.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/blocking_pool.h"
#include "bridge/command_context.h"
#include "bridge/command_row.h"
#include "core/json.h"

namespace pimbel::bridge {

// Receives one whole answer message. Called from the dispatching thread and from pool threads,
// possibly at the same time: the transport decides which thread writes.
using Respond = std::function<void(std::string answer)>;

class Dispatcher {
public:
    // Throws std::logic_error when two rows share a name.
    Dispatcher(CommandTable table, CommandContext context, Respond respond);

    void dispatch(const core::Json& id, std::string_view command, const core::Json& arguments);
    // The same, answered through `respond` instead of the dispatcher's own: a transport that tells
    // its callers apart (one page load from the next) binds each request's answer to its caller.
    void dispatch(const core::Json& id, std::string_view command, const core::Json& arguments,
                  Respond respond);

    // How many calls of `command` are running on the pool now.
    int running(std::string_view command) const;

    // True when no pool command is left in flight within the timeout.
    bool wait_idle(std::chrono::milliseconds timeout);

private:
    // Notes a call that must outlive its page on the context's board; its number, or none.
    std::optional<std::uint64_t> begin_work(std::string_view command, const core::Json& arguments);

    CommandTable table_;
    std::map<std::string_view, const CommandRow*, std::less<>> rows_;
    CommandContext context_;
    Respond respond_;
    mutable std::mutex running_mutex_;
    std::map<std::string, int, std::less<>> running_; // guarded by running_mutex_
    BlockingPool pool_; // last: its threads are joined before what they use goes away
};

std::string command_not_found_text(std::string_view command);

} // namespace pimbel::bridge
