/*
 * Answers each request line by routing it through the dispatcher. Both this thread and the
 * dispatcher's pool threads write through send, whose mutex keeps each answer line whole. Page
 * file requests are answered from the embedded files as base64 with a content type, and an
 * overlong line gets the protocol's too-long answer.
 */
#include "devhost/line_server.h"

#include <utility>

#include "bridge/protocol.h"
#include "bridge/request_router.h"
#include "core/base64.h"
#include "page/content_type.h"

namespace pimbel::devhost {

using bridge::Outcome;

// The dispatcher gets state_ and a callback into send; it is declared last so that those members
// exist before it does.
LineServer::LineServer(bridge::CommandTable table, FindAsset find_asset, WriteLine write_line)
    : find_asset_(std::move(find_asset)), write_line_(std::move(write_line)),
      dispatcher_(std::move(table), bridge::CommandContext{state_},
                  [this](std::string answer) { send(answer); }) {}

void LineServer::send(const std::string& answer) {
    std::lock_guard<std::mutex> lock(write_mutex_);
    // The line feed is added here, so write_line_ gets each answer as one call that holds one
    // whole line.
    write_line_(answer + "\n");
}

void LineServer::on_line(std::string_view line) {
    // There is no window here; the page's window buttons simply succeed.
    bridge::route_request(
        line, dispatcher_,
        {[](bridge::WindowOp) {}, [this](const std::string& name) { return asset_answer(name); }},
        [this](std::string answer) { send(answer); });
}

Outcome LineServer::asset_answer(const std::string& name) const {
    const auto bytes = find_asset_(name);
    if (!bytes) {
        return Outcome::failure("未找到页面文件 " + name);
    }
    core::Json result = core::Json::object();
    result["contentType"] = page::content_type_for(name);
    result["base64"] = core::base64_encode(*bytes);
    return Outcome::success(std::move(result));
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
