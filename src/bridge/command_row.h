// The vocabulary of the command table: one row per command with its name, typed arguments, where
// it runs and its body. Binding throws CommandError naming the argument and the command.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge/arg_types.h"
#include "bridge/command_context.h"
#include "core/json.h"
#include "core/json_array.h"

namespace pimbel::bridge {

// inline_: bound, run and answered on the thread that received the call, before dispatch returns.
// pool: bound on that thread, then run on a thread of its own through run_blocking.
enum class Runs { inline_, pool };

template <ArgumentType T> struct Required {
    using value_type = T;
    std::string_view name;
};

// Absent or null both mean "not given"; the body applies its own default.
template <ArgumentType T> struct Optional {
    using value_type = std::optional<T>;
    std::string_view name;
};

template <typename T> constexpr Required<T> req(std::string_view name) {
    return {name};
}
template <typename T> constexpr Optional<T> opt(std::string_view name) {
    return {name};
}

template <typename... Params> struct ArgList { std::tuple<Params...> params; };
template <typename... Params> constexpr ArgList<Params...> args(Params... params) {
    return {{params...}};
}
inline constexpr ArgList<> no_args{};

// A call whose arguments are bound; it runs the body once and answers its JSON.
using BoundCall = std::function<core::Json(CommandContext&)>;

struct CommandRow {
    std::string_view name;
    Runs runs;
    std::function<BoundCall(const core::Json& arguments)> bind;
};

using CommandTable = std::vector<CommandRow>;

namespace detail {

[[noreturn]] void throw_missing_argument(std::string_view command, std::string_view argument);
[[noreturn]] void throw_invalid_argument(std::string_view command, std::string_view argument,
                                         std::string_view expected);
// The value under the key, or none when the key is absent.
const core::Json* find_argument(const core::Json& arguments, std::string_view name);

template <typename T>
T bind_argument(std::string_view command, const core::Json& arguments, const Required<T>& param) {
    const core::Json* value = find_argument(arguments, param.name);
    if (value == nullptr) {
        throw_missing_argument(command, param.name);
    }
    if (auto bound = ArgType<T>::from_json(*value)) {
        return std::move(*bound);
    }
    throw_invalid_argument(command, param.name, ArgType<T>::expected);
}

template <typename T>
std::optional<T> bind_argument(std::string_view command, const core::Json& arguments,
                               const Optional<T>& param) {
    const core::Json* value = find_argument(arguments, param.name);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    if (auto bound = ArgType<T>::from_json(*value)) {
        return bound;
    }
    throw_invalid_argument(command, param.name, ArgType<T>::expected);
}

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T> struct IsVector : std::false_type {};
template <typename T> struct IsVector<std::vector<T>> : std::true_type {};

// Records answer through their own to_json (found next to the record), a list of records as the
// array of those, an empty optional answers null; everything else converts to JSON directly.
template <typename R> core::Json to_answer(R&& result) {
    if constexpr (IsOptional<std::remove_cvref_t<R>>::value) {
        return result ? to_answer(*std::forward<R>(result)) : core::Json(nullptr);
    } else if constexpr (IsVector<std::remove_cvref_t<R>>::value && requires {
                             { to_json(result.front()) } -> std::convertible_to<core::Json>;
                         }) {
        return core::json_array(result);
    } else if constexpr (requires {
                             { to_json(result) } -> std::convertible_to<core::Json>;
                         }) {
        return to_json(result);
    } else {
        return core::Json(std::forward<R>(result));
    }
}

template <typename Body, typename... Values>
core::Json call_body(Body& body, CommandContext& context, Values&... values) {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&, CommandContext&, Values&&...>>) {
        body(context, std::move(values)...);
        return nullptr;
    } else {
        return to_answer(body(context, std::move(values)...));
    }
}

} // namespace detail

// One row of the table. The body takes the context and the bound values in the order of the
// arguments (std::optional<T> for opt<T>) and answers a JSON value, a value with a to_json, or
// nothing (null). It fails by throwing CommandError.
template <typename... Params, typename Body>
CommandRow command(std::string_view name, Runs runs, ArgList<Params...> arguments, Body body) {
    static_assert(std::is_invocable_v<Body&, CommandContext&, typename Params::value_type&&...>,
                  "the body must take CommandContext& and one value per argument, in order");
    return {name, runs, [name, arguments, body](const core::Json& object) -> BoundCall {
                (void)name; // a command of no arguments names no argument
                // Braced initialisation binds left to right, so the first bad argument is reported.
                auto values = std::apply(
                    [&](const Params&... params) {
                        return std::tuple<typename Params::value_type...>{
                            detail::bind_argument(name, object, params)...};
                    },
                    arguments.params);
                return [body, values = std::move(values)](CommandContext& context) mutable {
                    return std::apply(
                        [&](auto&... bound) { return detail::call_body(body, context, bound...); }, values);
                };
            }};
}

} // namespace pimbel::bridge
