/*
 * Sends one raw page message to whatever answers it: a size check first, then parsing, then a
 * visit over the Request variant with one branch per alternative.
 */
#include "bridge/request_router.h"

#include <type_traits>
#include <variant>

namespace pimbel::bridge {

void route_request(std::string_view message, Dispatcher& dispatcher, const TransportHandlers& handlers,
                   const Respond& respond) {
    // The length is checked before any parsing, so an oversized message is never read and its
    // answer carries a null id.
    if (message.size() > max_message_bytes) {
        respond(too_long_answer());
        return;
    }
    Request request = parse_request(message);
    std::visit(
        [&](auto& parsed) {
            using T = std::decay_t<decltype(parsed)>;
            if constexpr (std::is_same_v<T, CommandRequest>) {
                // A command's answer is left to the dispatcher, which receives respond itself.
                dispatcher.dispatch(parsed.id, parsed.command, parsed.args, respond);
            } else if constexpr (std::is_same_v<T, WindowRequest>) {
                // The success answer is sent before the window operation runs.
                respond(answer_message(parsed.id, Outcome::success(nullptr)));
                handlers.window(parsed.op);
            } else if constexpr (std::is_same_v<T, AssetRequest>) {
                respond(answer_message(parsed.id, handlers.asset(parsed.name)));
            } else {
                respond(answer_message(parsed.id, Outcome::failure(parsed.error)));
            }
        },
        request);
}

} // namespace pimbel::bridge
