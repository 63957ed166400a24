#include "devhost/line_server.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "bridge/protocol.h"
#include "core/base64.h"
#include "shell/content_type.h"

namespace pimbel::devhost {

using bridge::Outcome;

LineServer::LineServer(bridge::CommandTable table, FindAsset find_asset, WriteLine write_line)
    : find_asset_(std::move(find_asset)), write_line_(std::move(write_line)),
      dispatcher_(std::move(table), bridge::CommandContext{state_},
                  [this](std::string answer) { send(answer); }) {}

void LineServer::send(const std::string& answer) {
    std::lock_guard<std::mutex> lock(write_mutex_);
    write_line_(answer + "\n");
}

void LineServer::on_line(std::string_view line) {
    bridge::Request parsed = bridge::parse_request(line);
    std::visit(
        [&](auto& request) {
            using T = std::decay_t<decltype(request)>;
            if constexpr (std::is_same_v<T, bridge::CommandRequest>) {
                dispatcher_.dispatch(request.id, request.command, request.args);
            } else if constexpr (std::is_same_v<T, bridge::WindowRequest>) {
                // There is no window here; the page's window buttons simply succeed.
                send(bridge::answer_message(request.id, Outcome::success(nullptr)));
            } else if constexpr (std::is_same_v<T, bridge::AssetRequest>) {
                const auto bytes = find_asset_(request.name);
                if (!bytes) {
                    send(bridge::answer_message(request.id,
                                                Outcome::failure("未找到页面文件 " + request.name)));
                    return;
                }
                core::Json result = core::Json::object();
                result["contentType"] = shell::content_type_for(request.name);
                result["base64"] = core::base64_encode(*bytes);
                send(bridge::answer_message(request.id, Outcome::success(std::move(result))));
            } else {
                send(bridge::answer_message(request.id, Outcome::failure(request.error)));
            }
        },
        parsed);
}

void LineServer::on_overlong_line() {
    send(bridge::too_long_answer());
}

bool LineServer::wait_idle(std::chrono::milliseconds timeout) {
    return dispatcher_.wait_idle(timeout);
}

std::unique_lock<std::mutex> LineServer::hold_writes() {
    return std::unique_lock<std::mutex>(write_mutex_);
}

} // namespace pimbel::devhost
