/*
 * Parses one page message into the Request variant and serialises answers. parse_request checks in
 * order: valid JSON, an object, an integer id, no duplicated key, then the first of cmd, window or
 * asset that is present. Each failed check becomes a BadRequest. answer_message builds the reply
 * object, and too_long_answer reuses it with a null id.
 */
#include "bridge/protocol.h"

#include <optional>

#include "core/strict_json.h"

namespace pimbel::bridge {

namespace {

// Maps the page's window operation names onto WindowOp; any other name gives none, which
// parse_request answers as an unknown operation.
std::optional<WindowOp> window_op(std::string_view name) {
    if (name == "minimize") {
        return WindowOp::minimize;
    }
    if (name == "toggleMaximize") {
        return WindowOp::toggle_maximize;
    }
    if (name == "close") {
        return WindowOp::close;
    }
    if (name == "startDragging") {
        return WindowOp::start_dragging;
    }
    if (name == "themeLight") {
        return WindowOp::theme_light;
    }
    if (name == "themeDark") {
        return WindowOp::theme_dark;
    }
    if (name == "themeSystem") {
        return WindowOp::theme_system;
    }
    return std::nullopt;
}

} // namespace

Request parse_request(std::string_view message) {
    std::optional<core::DuplicateKey> duplicate;
    core::Json object;
    try {
        object = core::parse_json_noting_duplicates(message, duplicate);
    } catch (const core::Json::parse_error& e) {
        // The error text carries the byte offset that the parse error reports.
        return BadRequest{nullptr, "消息不是有效的 JSON：第 " + std::to_string(e.byte) + " 个字节处有误"};
    }
    if (!object.is_object()) {
        return BadRequest{nullptr, "消息应为 JSON 对象"};
    }
    const auto id_field = object.find("id");
    // A duplicated top-level id makes the id itself unusable, so it is answered with a null id
    // like a missing one; any other duplicate is answered with the read id.
    if (id_field == object.end() || !id_field->is_number_integer() ||
        (duplicate && duplicate->top_level && duplicate->key == "id")) {
        return BadRequest{nullptr, "消息缺少有效的 id：应为整数"};
    }
    core::Json id = *id_field;
    if (duplicate) {
        return BadRequest{id, "消息中的键 " + duplicate->key + " 重复出现"};
    }

    // When several of cmd, window and asset are present, cmd wins, then window, then asset.
    if (const auto cmd = object.find("cmd"); cmd != object.end()) {
        if (!cmd->is_string()) {
            return BadRequest{id, "消息的 cmd 应为字符串"};
        }
        std::string command = cmd->get<std::string>();
        const auto args = object.find("args");
        // A missing args becomes an empty object, so a CommandRequest's args is always an object.
        if (args == object.end()) {
            return CommandRequest{id, std::move(command), core::Json::object()};
        }
        if (!args->is_object()) {
            return BadRequest{id, "命令 " + command + " 的 args 应为 JSON 对象"};
        }
        return CommandRequest{id, std::move(command), std::move(*args)};
    }
    if (const auto window = object.find("window"); window != object.end()) {
        if (!window->is_string()) {
            return BadRequest{id, "消息的 window 应为字符串"};
        }
        if (const auto op = window_op(window->get<std::string>())) {
            return WindowRequest{id, *op};
        }
        return BadRequest{id, "未知的窗口操作：" + window->get<std::string>()};
    }
    if (const auto asset = object.find("asset"); asset != object.end()) {
        if (!asset->is_string()) {
            return BadRequest{id, "消息的 asset 应为字符串"};
        }
        return AssetRequest{id, asset->get<std::string>()};
    }
    return BadRequest{id, "消息缺少 cmd、window 或 asset"};
}

// ok decides whether result or error is written; the other key is left out.
std::string answer_message(const core::Json& id, const Outcome& outcome) {
    core::Json answer = core::Json::object();
    answer["id"] = id;
    answer["ok"] = outcome.ok;
    if (outcome.ok) {
        answer["result"] = outcome.result;
    } else {
        answer["error"] = outcome.error;
    }
    return core::dump_compact(answer);
}

std::string too_long_answer() {
    return answer_message(nullptr,
                          Outcome::failure("消息过长：超过 " + std::to_string(max_message_bytes) + " 字节"));
}

} // namespace pimbel::bridge
