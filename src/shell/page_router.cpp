#include "shell/page_router.h"

#include <type_traits>
#include <variant>

namespace pimbel::shell {

void route_page_message(std::string_view message, bridge::Dispatcher& dispatcher,
                        const WindowOperation& window, const bridge::Respond& respond) {
    if (message.size() > bridge::max_message_bytes) {
        respond(bridge::too_long_answer());
        return;
    }
    bridge::Request request = bridge::parse_request(message);
    std::visit(
        [&](auto& parsed) {
            using T = std::decay_t<decltype(parsed)>;
            if constexpr (std::is_same_v<T, bridge::CommandRequest>) {
                dispatcher.dispatch(parsed.id, parsed.command, parsed.args);
            } else if constexpr (std::is_same_v<T, bridge::WindowRequest>) {
                // Answered before a close or drag takes effect: both are queued behind the answer.
                respond(bridge::answer_message(parsed.id, bridge::Outcome::success(nullptr)));
                window(parsed.op);
            } else if constexpr (std::is_same_v<T, bridge::AssetRequest>) {
                respond(bridge::answer_message(
                    parsed.id, bridge::Outcome::failure(std::string(asset_request_refused_text))));
            } else {
                respond(bridge::answer_message(parsed.id, bridge::Outcome::failure(parsed.error)));
            }
        },
        request);
}

} // namespace pimbel::shell
