// The devhost's side of the stdio transport: each input line is one request, each answer one
// output line. Answers are written whole and one at a time, whichever thread produced them.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/app_state.h"
#include "bridge/command_row.h"
#include "bridge/dispatcher.h"
#include "devhost/line_reader.h"

namespace pimbel::devhost {

class LineServer final : public LineSink {
public:
    using FindAsset = std::function<std::optional<std::string_view>(std::string_view name)>;
    // Writes one answer line including its line feed; called with the server's write lock held.
    using WriteLine = std::function<void(std::string_view line)>;

    LineServer(bridge::CommandTable table, FindAsset find_asset, WriteLine write_line);

    void on_line(std::string_view line) override;
    void on_overlong_line() override;

    // True when every pool answer has been written within the timeout.
    bool wait_idle(std::chrono::milliseconds timeout);
    // Holding this, no answer can start or be half written: for ending with tasks still running.
    std::unique_lock<std::mutex> hold_writes();

private:
    void send(const std::string& answer);
    // The embedded page file as base64 with its content type.
    bridge::Outcome asset_answer(const std::string& name) const;

    FindAsset find_asset_;
    WriteLine write_line_;
    std::mutex write_mutex_;
    bridge::AppState state_;
    bridge::Dispatcher dispatcher_; // last: its pool threads use everything above
};

} // namespace pimbel::devhost
