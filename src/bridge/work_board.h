// The work that must outlive the page that started it (an uninstall, a forced removal, a cleaning):
// kept from its start until its end has reached a page, so a page loaded anew after a crash can
// show what still runs and how it ended. Thread-safe; nothing here fails.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/outcome.h"
#include "core/json.h"

namespace pimbel::bridge {

inline constexpr std::string_view work_not_found_text = "未找到该操作，它可能已经结束";

class WorkBoard {
public:
    // The commands whose work is kept here.
    static bool tracked(std::string_view command);

    // Notes a call of `command` for the program `program_id` (empty when it names none), shown to the
    // page as `name`; answers the work's number.
    std::uint64_t begin(std::string command, std::string program_id, std::string name);

    // The work ended with `outcome`; `answer` is the message that carries it to the page that asked.
    void finish(std::uint64_t work, Outcome outcome);

    // `answer` reached a page: an ended work whose end it carries is settled and forgotten.
    void delivered(std::string_view answer);

    // Every work not yet settled, oldest first: [{work, command, id, name, running}].
    core::Json open() const;

    // Waits until the work ends and answers its end; none when the work is unknown or settled. Its
    // end stays kept until an answer carrying it is delivered.
    std::optional<Outcome> wait_end(std::uint64_t work) const;

private:
    struct Entry {
        std::uint64_t work = 0;
        std::string command;
        std::string program_id;
        std::string name;
        std::optional<Outcome> end;
        std::string end_text; // the answer's text after its id, for recognising a delivered end
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    std::list<Entry> entries_; // guarded by mutex_
    std::uint64_t next_ = 1;   // guarded by mutex_
};

// The part of an answer message after its id: `,"ok":…}`. Two answers carry the same end exactly
// when these are equal.
std::string answer_end_text(std::string_view answer);

} // namespace pimbel::bridge
