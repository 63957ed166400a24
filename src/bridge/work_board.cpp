/*
 * Keeps tracked work in a list from begin until an answer that carries its end is delivered. begin
 * numbers entries from next_ under the mutex. finish stores the outcome together with its answer
 * end text and wakes wait_end. delivered removes ended entries whose end text matches that of the
 * delivered answer. Matching goes by answer_end_text because finish renders with a null id while
 * the delivered answer carries the page's id.
 */
#include "bridge/work_board.h"

#include <algorithm>
#include <array>
#include <utility>

#include "bridge/protocol.h"

namespace pimbel::bridge {

namespace {

constexpr std::array<std::string_view, 3> tracked_commands{"run_uninstall", "force_uninstall",
                                                           "clean_leftovers"};

} // namespace

std::string answer_end_text(std::string_view answer) {
    // Answers are written by answer_message: the id first, then "ok". A page's id is a number or a
    // text; ",\"ok\":" cannot occur inside either.
    const std::size_t at = answer.find(",\"ok\":");
    // Without the marker the result is empty, and delivered ignores empty texts, so a message not
    // shaped like an answer settles nothing.
    return at == std::string_view::npos ? std::string() : std::string(answer.substr(at));
}

bool WorkBoard::tracked(std::string_view command) {
    return std::find(tracked_commands.begin(), tracked_commands.end(), command) != tracked_commands.end();
}

std::uint64_t WorkBoard::begin(std::string command, std::string program_id, std::string name) {
    std::lock_guard lock(mutex_);
    const std::uint64_t work = next_++;
    entries_.push_back(Entry{work, std::move(command), std::move(program_id), std::move(name), {}, {}});
    return work;
}

void WorkBoard::finish(std::uint64_t work, Outcome outcome) {
    {
        std::lock_guard lock(mutex_);
        const auto found =
            std::find_if(entries_.begin(), entries_.end(), [work](const Entry& e) { return e.work == work; });
        // An unknown or already removed work number is ignored.
        if (found == entries_.end()) {
            return;
        }
        // The end text comes from a rendering with a null id; only the part after the id is kept,
        // so a failure with error "x" gives ,"ok":false,"error":"x"} whatever id the real answer
        // has.
        found->end_text = answer_end_text(answer_message(nullptr, outcome));
        found->end = std::move(outcome);
    }
    ended_.notify_all();
}

void WorkBoard::delivered(std::string_view answer) {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) {
        return;
    }
    const std::string text = answer_end_text(answer);
    if (text.empty()) {
        return;
    }
    // Every ended entry with that end text is removed, so works that ended with identical outcomes
    // are all settled by one delivery.
    entries_.remove_if([&text](const Entry& e) { return e.end && e.end_text == text; });
}

core::Json WorkBoard::open() const {
    std::lock_guard lock(mutex_);
    core::Json list = core::Json::array();
    for (const Entry& e : entries_) {
        core::Json item = core::Json::object();
        item["work"] = e.work;
        item["command"] = e.command;
        item["id"] = e.program_id;
        item["name"] = e.name;
        item["running"] = !e.end.has_value();
        list.push_back(std::move(item));
    }
    return list;
}

std::optional<Outcome> WorkBoard::wait_end(std::uint64_t work) const {
    std::unique_lock lock(mutex_);
    const auto find = [&] {
        return std::find_if(entries_.begin(), entries_.end(),
                            [work](const Entry& e) { return e.work == work; });
    };
    // The wait also ends when delivered removes the entry, and the entry is looked up again
    // afterwards to tell the two cases apart.
    ended_.wait(lock, [&] {
        const auto found = find();
        return found == entries_.end() || found->end.has_value();
    });
    const auto found = find();
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->end;
}

} // namespace pimbel::bridge
