// The message protocol between page and back end: one JSON object per message. Parsing never
// throws; a message that cannot be used becomes a BadRequest carrying the text to answer with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/outcome.h"
#include "core/json.h"

namespace pimbel::bridge {

// Longer messages are refused unread; the largest real request is a few kilobytes.
inline constexpr std::size_t max_message_bytes = 4u << 20;

// The theme operations pass the user's theme choice to the window (title bar and background).
enum class WindowOp {
    minimize,
    toggle_maximize,
    close,
    start_dragging,
    theme_light,
    theme_dark,
    theme_system
};

struct CommandRequest {
    core::Json id;
    std::string command;
    core::Json args; // always an object
};

struct WindowRequest {
    core::Json id;
    WindowOp op;
};

// Asks for an embedded page file by name (the devhost serves these).
struct AssetRequest {
    core::Json id;
    std::string name;
};

struct BadRequest {
    core::Json id; // null when the message's id could not be read
    std::string error;
};

using Request = std::variant<CommandRequest, WindowRequest, AssetRequest, BadRequest>;

Request parse_request(std::string_view message);

// {"id":…,"ok":true,"result":…} or {"id":…,"ok":false,"error":"…"}, compact.
std::string answer_message(const core::Json& id, const Outcome& outcome);

// The answer to a message longer than max_message_bytes, whose id is never read.
std::string too_long_answer();

} // namespace pimbel::bridge
