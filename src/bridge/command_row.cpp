/*
 * Out-of-line helpers for argument binding: the two throwers build a CommandError message from the
 * command and argument names, and find_argument looks up one key so the binders can tell a missing
 * argument from a present one.
 */
#include "bridge/command_row.h"

#include "core/command_error.h"

namespace pimbel::bridge::detail {

void throw_missing_argument(std::string_view command, std::string_view argument) {
    throw core::CommandError("命令 " + std::string(command) + " 缺少参数 " + std::string(argument));
}

void throw_invalid_argument(std::string_view command, std::string_view argument, std::string_view expected) {
    throw core::CommandError("命令 " + std::string(command) + " 的参数 " + std::string(argument) +
                             " 无效：应为" + std::string(expected));
}

const core::Json* find_argument(const core::Json& arguments, std::string_view name) {
    if (!arguments.is_object()) {
        return nullptr;
    }
    const auto found = arguments.find(name);
    return found == arguments.end() ? nullptr : &*found;
}

} // namespace pimbel::bridge::detail
