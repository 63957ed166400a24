// Argument types for the records the page sends whole; they bind with the record's own strict rules.
#pragma once

#include <string_view>

#include "bridge/arg_types.h"
#include "store/settings.h"

namespace pimbel::bridge {

template <> struct ArgType<store::Settings> : RecordArg<store::Settings, store::settings_from_json> {
    static constexpr std::string_view expected = "设置对象";
};

} // namespace pimbel::bridge
