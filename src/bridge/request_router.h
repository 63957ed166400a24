// Routes one message of the page, whatever carries it: commands to the dispatcher, window operations
// and page-file requests to the transport's own handlers, anything unusable answered with its error.
// Every request gets exactly one answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bridge/dispatcher.h"
#include "bridge/outcome.h"
#include "bridge/protocol.h"

namespace pimbel::bridge {

struct TransportHandlers {
    // Carried out after its answer has been sent, so a close or drag cannot swallow the answer.
    std::function<void(WindowOp)> window;
    // The answer to a page-file request.
    std::function<Outcome(const std::string& name)> asset;
};

void route_request(std::string_view message, Dispatcher& dispatcher, const TransportHandlers& handlers,
                   const Respond& respond);

} // namespace pimbel::bridge
