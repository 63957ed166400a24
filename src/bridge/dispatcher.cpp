/*
 * Looks up each call's row by exact name, binds its arguments on the calling thread, then runs the
 * bound call at once or hands it to the blocking pool. Binding and running both pass through
 * run_outcome, so a failure at either step becomes one error answer. Pool calls are counted per
 * command under running_mutex_, and tracked ones are noted on the work board before they start and
 * finished there before they are answered.
 */
#include "bridge/dispatcher.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include "bridge/protocol.h"

namespace pimbel::bridge {

std::string command_not_found_text(std::string_view command) {
    return "未找到命令 " + std::string(command);
}

Dispatcher::Dispatcher(CommandTable table, CommandContext context, Respond respond)
    : table_(std::move(table)), context_(context), respond_(std::move(respond)) {
    for (const CommandRow& row : table_) {
        // Keys and row pointers point into table_; a second row with the same name makes emplace
        // fail, and construction throws.
        if (!rows_.emplace(row.name, &row).second) {
            throw std::logic_error("command listed twice: " + std::string(row.name));
        }
    }
}

void Dispatcher::dispatch(const core::Json& id, std::string_view command, const core::Json& arguments) {
    dispatch(id, command, arguments, respond_);
}

void Dispatcher::dispatch(const core::Json& id, std::string_view command, const core::Json& arguments,
                          Respond respond) {
    const auto found = rows_.find(command);
    if (found == rows_.end()) {
        respond(answer_message(id, Outcome::failure(command_not_found_text(command))));
        return;
    }
    const CommandRow& row = *found->second;
    const std::string what = "命令 " + std::string(row.name) + " "; // "命令 x 异常结束"

    BoundCall call;
    // Binding fails before any body runs; a missing or invalid argument answers as an error and
    // the empty Json returned is discarded.
    const Outcome bound = run_outcome(what, [&] {
        call = row.bind(arguments);
        return core::Json();
    });
    if (!bound.ok) {
        respond(answer_message(id, bound));
        return;
    }

    if (row.runs == Runs::inline_) {
        respond(answer_message(id, run_outcome(what, [&] { return call(context_); })));
        return;
    }
    {
        std::lock_guard lock(running_mutex_);
        // Counted before run_blocking, so running() includes the call from the moment it is handed
        // to the pool.
        ++running_[std::string(row.name)];
    }
    const std::optional<std::uint64_t> work = begin_work(row.name, arguments);
    pool_.run_blocking(
        row.name, [this, call = std::move(call)]() mutable { return call(context_); },
        [this, id, work, name = std::string(row.name), respond = std::move(respond)](Outcome outcome) {
            {
                std::lock_guard lock(running_mutex_);
                // The entry is erased at zero: two compute_size calls count 2, then 1, then none,
                // and running() answers 0.
                if (auto left = running_.find(name); left != running_.end() && --left->second == 0) {
                    running_.erase(left);
                }
            }
            if (work) {
                // Kept before it is answered, so a page loaded anew meanwhile still finds its end.
                context_.work->finish(*work, outcome);
            }
            respond(answer_message(id, outcome));
        });
}

std::optional<std::uint64_t> Dispatcher::begin_work(std::string_view command, const core::Json& arguments) {
    // Only a context with a board and a command the board tracks get a work number.
    if (context_.work == nullptr || !WorkBoard::tracked(command)) {
        return std::nullopt;
    }
    const auto text = [&](std::string_view key) {
        const auto found = arguments.find(std::string(key));
        return found != arguments.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    // The program's name as listed, so the page can name it without its list; a cleaning names
    // its program itself.
    const std::string program_id = text("id");
    std::string name = text("program");
    // A cached program's listed name replaces the program argument; an unknown id keeps it.
    if (!program_id.empty()) {
        try {
            if (const auto record = context_.state.copy_program(program_id)) {
                name = record->name;
            }
        } catch (...) {
            // A poisoned cache: the command itself reports it.
        }
    }
    return context_.work->begin(std::string(command), program_id, std::move(name));
}

int Dispatcher::running(std::string_view command) const {
    std::lock_guard lock(running_mutex_);
    const auto found = running_.find(command);
    return found == running_.end() ? 0 : found->second;
}

bool Dispatcher::wait_idle(std::chrono::milliseconds timeout) {
    return pool_.wait_idle(timeout);
}

} // namespace pimbel::bridge
