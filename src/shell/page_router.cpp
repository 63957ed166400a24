/*
 * Hands one page message to the bridge's request router, passing window operations through and
 * answering every page-file request with a failure carrying the refusal text.
 */
#include "shell/page_router.h"

#include <string>

#include "bridge/request_router.h"

namespace pimbel::shell {

void route_page_message(std::string_view message, bridge::Dispatcher& dispatcher,
                        const WindowOperation& window, const bridge::Respond& respond) {
    bridge::route_request(message, dispatcher,
                          {window,
                           [](const std::string&) {
                               return bridge::Outcome::failure(std::string(asset_request_refused_text));
                           }},
                          respond);
}

} // namespace pimbel::shell
