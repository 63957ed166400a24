// The board of work that must outlive its page: what a page loaded anew finds there, how it waits
// for an end, and that an end leaves the board only once an answer carrying it was delivered.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/app_state.h"
#include "bridge/command_row.h"
#include "bridge/dispatcher.h"
#include "bridge/protocol.h"
#include "bridge/work_board.h"
#include "core/command_error.h"

namespace pimbel::bridge {
namespace {

using core::Json;

// Answer messages as the transport would send them, in arrival order.
class RawAnswers {
public:
    Respond respond() {
        return [this](std::string answer) {
            std::lock_guard lock(mutex_);
            answers_.push_back(std::move(answer));
            arrived_.notify_all();
        };
    }
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return answers_.size() >= count; });
        return answers_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> answers_;
};

Json entry(std::uint64_t work, const char* command, const char* id, const char* name, bool running) {
    return Json{{"work", work}, {"command", command}, {"id", id}, {"name", name}, {"running", running}};
}

TEST(WorkBoard, KeepsAnEndUntilAnAnswerCarryingItIsDelivered) {
    WorkBoard board;
    const std::uint64_t uninstall = board.begin("run_uninstall", "hkcu:A", "Alpha");
    const std::uint64_t cleaning = board.begin("clean_leftovers", "", "Alpha");
    EXPECT_EQ(board.open(), Json::array({entry(uninstall, "run_uninstall", "hkcu:A", "Alpha", true),
                                         entry(cleaning, "clean_leftovers", "", "Alpha", true)}));

    const Outcome ended = Outcome::success(Json{{"exitCode", 3010}, {"elapsedMs", 12}});
    board.finish(uninstall, ended);
    EXPECT_EQ(board.open()[0], entry(uninstall, "run_uninstall", "hkcu:A", "Alpha", false));

    // Answers carrying another end, or none, settle nothing; nor does an end still running.
    for (const std::string& other :
         {answer_message(4, Outcome::success(Json{{"exitCode", 0}, {"elapsedMs", 12}})),
          answer_message(4, Outcome::failure("卸载失败")), std::string("not an answer")}) {
        board.delivered(other);
        EXPECT_EQ(board.open().size(), 2u) << other;
    }
    // The end reaches a page whatever the request's id: the one that started it, or one that waited.
    board.delivered(answer_message("7", ended));
    EXPECT_EQ(board.open(), Json::array({entry(cleaning, "clean_leftovers", "", "Alpha", true)}));

    board.finish(cleaning, Outcome::failure("无法删除"));
    board.delivered(answer_message(2, Outcome::failure("无法删除")));
    EXPECT_EQ(board.open(), Json::array());
}

TEST(WorkBoard, WaitingAnswersTheEndOnceItComesAndNothingForUnknownWork) {
    WorkBoard board;
    const std::uint64_t work = board.begin("force_uninstall", "hklm64:B", "Beta");
    auto waiting = std::async(std::launch::async, [&] { return board.wait_end(work); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    board.finish(work, Outcome::failure("文件夹被占用"));
    const std::optional<Outcome> end = waiting.get();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->ok);
    EXPECT_EQ(end->error, "文件夹被占用");
    // Waiting settles nothing: the waiter's answer may yet be lost with its page.
    EXPECT_EQ(board.open().size(), 1u);
    EXPECT_FALSE(board.wait_end(work + 1));
}

TEST(WorkBoard, TheDispatcherKeepsOnlyTheWorkThatMustOutliveItsPage) {
    std::promise<void> release;
    const std::shared_future<void> gate = release.get_future().share();
    AppState state;
    inventory::InstalledProgram alpha;
    alpha.id = "hkcu:A";
    alpha.name = "Alpha 编辑器";
    state.refill_programs({alpha});
    WorkBoard board;
    RawAnswers answers;
    Dispatcher dispatcher(
        {
            command("run_uninstall", Runs::pool, args(req<std::string>("id")),
                    [&](CommandContext&, std::string) {
                        gate.wait();
                        return Json{{"exitCode", 0}};
                    }),
            command("clean_leftovers", Runs::pool, args(opt<std::string>("program")),
                    [&](CommandContext&, std::optional<std::string>) -> Json {
                        gate.wait();
                        throw core::CommandError("无法清理");
                    }),
            command("compute_size", Runs::pool, args(req<std::string>("id")),
                    [&](CommandContext&, std::string) {
                        gate.wait();
                        return 1;
                    }),
        },
        CommandContext{state, &board}, answers.respond());
    dispatcher.dispatch(1, "run_uninstall", {{"id", "hkcu:A"}});
    dispatcher.dispatch(2, "clean_leftovers", {{"program", "Gamma"}});
    dispatcher.dispatch(3, "compute_size", {{"id", "hkcu:A"}});
    dispatcher.dispatch(4, "run_uninstall", Json::object()); // refused by its binding: nothing ran
    EXPECT_EQ(board.open(), Json::array({entry(1, "run_uninstall", "hkcu:A", "Alpha 编辑器", true),
                                         entry(2, "clean_leftovers", "", "Gamma", true)}));

    release.set_value();
    const std::vector<std::string> sent = answers.wait_for(4);
    ASSERT_EQ(sent.size(), 4u);
    ASSERT_TRUE(dispatcher.wait_idle(std::chrono::seconds(30)));
    // Every end is kept by the time its answer goes out.
    EXPECT_EQ(board.open(), Json::array({entry(1, "run_uninstall", "hkcu:A", "Alpha 编辑器", false),
                                         entry(2, "clean_leftovers", "", "Gamma", false)}));
    for (const std::string& answer : sent) {
        board.delivered(answer);
    }
    EXPECT_EQ(board.open(), Json::array());
}

} // namespace
} // namespace pimbel::bridge
