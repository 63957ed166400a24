// The JSON types a command argument may have. Each ArgType<T> converts strictly (no coercion) and
// names what it expects for the rejection text; conversion answers none on a mismatch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace pimbel::bridge {

// Specialise for every type a command argument can bind to.
template <typename T> struct ArgType;

template <typename T>
concept ArgumentType = requires(const core::Json& value) {
    { ArgType<T>::expected } -> std::convertible_to<std::string_view>;
    { ArgType<T>::from_json(value) } -> std::same_as<std::optional<T>>;
};

template <> struct ArgType<std::string> {
    static constexpr std::string_view expected = "字符串";
    static std::optional<std::string> from_json(const core::Json& value);
};

template <> struct ArgType<bool> {
    static constexpr std::string_view expected = "布尔值";
    static std::optional<bool> from_json(const core::Json& value);
};

template <> struct ArgType<std::uint32_t> {
    static constexpr std::string_view expected = "0 到 4294967295 之间的整数";
    static std::optional<std::uint32_t> from_json(const core::Json& value);
};

template <> struct ArgType<std::vector<std::string>> {
    static constexpr std::string_view expected = "字符串数组";
    static std::optional<std::vector<std::string>> from_json(const core::Json& value);
};

// A record binds through its own from-JSON function; one specialisation per record type:
//   template <> struct ArgType<store::Settings> : RecordArg<store::Settings, store::settings_from_json> {
//       static constexpr std::string_view expected = "设置对象";
//   };
template <typename T, std::optional<T> (*FromJson)(const core::Json&)> struct RecordArg {
    static std::optional<T> from_json(const core::Json& value) { return FromJson(value); }
};

} // namespace pimbel::bridge
