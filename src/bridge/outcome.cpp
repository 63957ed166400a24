/*
 * Turns a command body's result or exception into an Outcome, so callers always receive one answer
 * value and never an exception.
 */
#include "bridge/outcome.h"

#include <exception>

#include "core/command_error.h"

namespace pimbel::bridge {

std::string abnormal_end_text(std::string_view what, std::string_view message) {
    std::string text(what);
    text += "异常结束";
    if (!message.empty()) {
        text += "：";
        text += message;
    }
    return text;
}

Outcome run_outcome(std::string_view what, const std::function<core::Json()>& body) {
    try {
        return Outcome::success(body());
    } catch (const core::CommandError& e) {
        return Outcome::failure(e.what());
    } catch (const std::exception& e) {
        return Outcome::failure(abnormal_end_text(what, e.what()));
    } catch (...) {
        return Outcome::failure(abnormal_end_text(what, {}));
    }
}

} // namespace pimbel::bridge
