// Routes one message of the page: commands to the dispatcher, window operations to the window,
// anything unusable answered with its error. Every request gets exactly one answer.
#pragma once

#include <functional>
#include <string_view>

#include "bridge/dispatcher.h"
#include "bridge/protocol.h"

namespace pimbel::shell {

using WindowOperation = std::function<void(bridge::WindowOp)>;

void route_page_message(std::string_view message, bridge::Dispatcher& dispatcher,
                        const WindowOperation& window, const bridge::Respond& respond);

// The answer to a page-file request, which only the development host serves.
inline constexpr std::string_view asset_request_refused_text = "窗口程序不按消息提供页面文件";

} // namespace pimbel::shell
