// How one command call ended: its JSON answer or its one failure text. Running a body through
// run_outcome never throws: a CommandError keeps its text, any other exception becomes our own
// text naming the command.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace pimbel::bridge {

struct Outcome {
    bool ok = false;
    core::Json result;
    std::string error;

    static Outcome success(core::Json result) { return {true, std::move(result), {}}; }
    static Outcome failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

// what names the failed work in the text for an abnormal end: "命令 compute_size 的后台任务" or
// "命令 get_settings " (the space separates the name from the words that follow).
Outcome run_outcome(std::string_view what, const std::function<core::Json()>& body);

// "命令 X 的后台任务异常结束：message"; without a message the text ends at "异常结束".
std::string abnormal_end_text(std::string_view what, std::string_view message);

} // namespace pimbel::bridge
