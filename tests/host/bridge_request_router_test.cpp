// Routing of page messages: every request answered once, window operations applied after their
// answer, page-file requests answered by the transport, commands through the dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/app_state.h"
#include "bridge/command_row.h"
#include "bridge/dispatcher.h"
#include "bridge/protocol.h"
#include "bridge/request_router.h"
#include "bridge_answers.h"

namespace pimbel::bridge {
namespace {

using bridge::WindowOp;
using core::Json;

// Ten messages go through one router whose window and asset callbacks are recorded. The dispatcher
// and the router share `answers.respond()`, so every answer lands in one list in arrival order.
TEST(RequestRouter, AnswersEveryRequestOnceAndAppliesWindowOperations) {
    bridge::AppState state;
    testing::Answers answers;
    bridge::Dispatcher dispatcher(
        {bridge::command("echo", bridge::Runs::inline_, bridge::args(bridge::req<std::string>("text")),
                         [](bridge::CommandContext&, std::string text) { return text; })},
        bridge::CommandContext{state}, answers.respond());
    std::vector<WindowOp> operations;
    // Each operation must find its answer already given.
    std::vector<std::size_t> answered_before;
    std::vector<std::string> assets_asked;
    // The asset callback fails with this text, and answer 6 must carry it unchanged.
    const std::string refusal = "窗口程序不按消息提供页面文件";
    // Each call builds a fresh router from the dispatcher, the window-op callback, the asset
    // callback and the shared respond function.
    const auto route = [&](std::string_view message) {
        route_request(message, dispatcher,
                      {[&](WindowOp op) {
                           operations.push_back(op);
                           // The answer count is recorded at the moment the operation runs.
                           // Minimize (id 2) runs after answers 1 and 2 exist, so it records 2.
                           answered_before.push_back(answers.now().size());
                       },
                       [&](const std::string& name) {
                           assets_asked.push_back(name);
                           return Outcome::failure(refusal);
                       }},
                      answers.respond());
    };

    route(R"({"id":1,"cmd":"echo","args":{"text":"你好"}})");
    route(R"({"id":2,"window":"minimize"})");
    route(R"({"id":3,"window":"toggleMaximize"})");
    route(R"({"id":4,"window":"close"})");
    route(R"({"id":5,"window":"startDragging"})");
    route(R"({"id":6,"asset":"index.html"})");
    // "fullscreen" is not among the four accepted operations: it adds nothing to `operations` and
    // gets an error answer with id 7.
    route(R"({"id":7,"window":"fullscreen"})");
    route(R"({"id":8,"cmd":"nope","args":{}})");
    // Text that is not JSON carries no id, so its error answer has a null id.
    route("not json");
    // A message one byte over `max_message_bytes` is answered with the fixed `too_long_answer`
    // text.
    route(std::string(bridge::max_message_bytes + 1, ' '));

    const std::vector<Json> got = answers.now();
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[0], testing::ok_answer(1, "你好"));
    // Ids 2 to 5 are window operations, and each is answered ok with a null result.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(got[i], testing::ok_answer(i + 1, nullptr)) << i;
    }
    EXPECT_EQ(got[5], testing::error_answer(6, refusal));
    EXPECT_EQ(assets_asked, std::vector<std::string>{"index.html"});
    for (int i = 6; i <= 8; ++i) {
        EXPECT_EQ(got[i]["ok"], false) << got[i].dump();
        EXPECT_TRUE(got[i]["error"].is_string()) << got[i].dump();
    }
    EXPECT_EQ(got[6]["id"], 7);
    EXPECT_EQ(got[7]["id"], 8);
    EXPECT_EQ(got[8]["id"], nullptr);
    EXPECT_EQ(got[9], Json::parse(bridge::too_long_answer()));

    EXPECT_EQ(operations, (std::vector<WindowOp>{WindowOp::minimize, WindowOp::toggle_maximize,
                                                 WindowOp::close, WindowOp::start_dragging}));
    // {2,3,4,5} means that each operation saw its own answer already counted.
    EXPECT_EQ(answered_before, (std::vector<std::size_t>{2, 3, 4, 5}));
}

} // namespace
} // namespace pimbel::bridge
