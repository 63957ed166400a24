// Inline and pool commands: where they run, the order their answers arrive in, and what a body
// that fails or ends abnormally answers. The BridgeConcurrency tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge/app_state.h"
#include "bridge/command_row.h"
#include "bridge/dispatcher.h"
#include "bridge_answers.h"
#include "core/command_error.h"

namespace pimbel::bridge {
namespace {

using core::Json;
using testing::error_answer;
using testing::ok_answer;

TEST(BridgeConcurrency, PoolAnswersArriveInCompletionOrderAndBlockedBodiesDelayNothing) {
    // Every slow body waits on this gate until set_value; the shared_future lets all pool threads
    // wait on one promise.
    std::promise<void> release;
    const std::shared_future<void> gate = release.get_future().share();
    AppState state;
    testing::Answers answers;
    // Filled from pool threads, so every push goes through pool_threads_mutex.
    std::vector<std::thread::id> pool_threads;
    std::mutex pool_threads_mutex;
    const auto body_thread = [&] {
        std::lock_guard<std::mutex> lock(pool_threads_mutex);
        pool_threads.push_back(std::this_thread::get_id());
    };
    {
        // The inner scope ends the dispatcher's life before the collected thread ids are checked.
        Dispatcher dispatcher(
            {
                command("slow", Runs::pool, args(req<std::string>("id")),
                        [&](CommandContext&, std::string id) {
                            body_thread();
                            gate.wait();
                            return id;
                        }),
                command("fast", Runs::pool, no_args,
                        [&](CommandContext&) {
                            body_thread();
                            return "fast";
                        }),
                command("here", Runs::inline_, no_args, [](CommandContext&) { return "here"; }),
            },
            CommandContext{state}, answers.respond());

        // More bodies wait than any fixed pool would have threads.
        constexpr int blocked = 24;
        for (int i = 0; i < blocked; ++i) {
            dispatcher.dispatch(i, "slow", {{"id", "slow " + std::to_string(i)}});
        }
        // Dispatched after all 24 blocked bodies, yet its answer must be the first to arrive, so
        // it did not queue behind them.
        dispatcher.dispatch(100, "fast", Json::object());
        EXPECT_EQ(answers.wait_for(1).front(), ok_answer(100, "fast"));

        // Inline answers are given on the calling thread before dispatch returns.
        dispatcher.dispatch(101, "here", Json::object());
        // Exactly two answers, fast and here, because every slow body is still held at the gate.
        const auto inline_answers = answers.now();
        ASSERT_EQ(inline_answers.size(), 2u);
        EXPECT_EQ(inline_answers[1], ok_answer(101, "here"));
        EXPECT_EQ(answers.threads()[1], std::this_thread::get_id());

        // A zero timeout gives false while slow bodies are still blocked.
        EXPECT_FALSE(dispatcher.wait_idle(std::chrono::milliseconds(0)));
        release.set_value();
        // 24 slow answers plus fast and here make 26; indices 2 to 25 are the slow ones, in any
        // order.
        const auto all = answers.wait_for(blocked + 2);
        ASSERT_EQ(all.size(), static_cast<std::size_t>(blocked + 2));
        std::vector<bool> seen(blocked, false);
        for (std::size_t i = 2; i < all.size(); ++i) {
            const int id = all[i]["id"].get<int>();
            ASSERT_TRUE(id >= 0 && id < blocked) << all[i].dump();
            EXPECT_EQ(all[i], ok_answer(id, "slow " + std::to_string(id)));
            // seen catches an id answered twice, and the range check catches an id that was never
            // sent.
            EXPECT_FALSE(seen[id]) << "answered twice: " << id;
            seen[id] = true;
        }
        EXPECT_TRUE(dispatcher.wait_idle(std::chrono::seconds(30)));
    }
    // Every pool body ran on a thread of its own, none on the caller's.
    std::sort(pool_threads.begin(), pool_threads.end());
    // After sorting, unique returns end only when no thread id repeats; the count then shows the
    // test thread ran none of the pool bodies.
    EXPECT_EQ(std::unique(pool_threads.begin(), pool_threads.end()), pool_threads.end());
    EXPECT_EQ(std::count(pool_threads.begin(), pool_threads.end(), std::this_thread::get_id()), 0);
}

// A type not derived from std::exception, so the body throws something with no text to report.
struct Thrown {};

TEST(BridgeConcurrency, FailuresKeepTheirTextAndAbnormalEndsNameTheCommand) {
    AppState state;
    testing::Answers answers;
    // Builds a body that throws by how: 0 a CommandError, 1 a std::runtime_error, 2 a Thrown,
    // anything else a CommandError carrying poisoned_lock_text.
    const auto failing = [](int how) {
        return [how](CommandContext&) -> Json {
            switch (how) {
            case 0:
                throw core::CommandError("未找到该程序，请刷新列表后重试");
            case 1:
                throw std::runtime_error("vector too long");
            case 2:
                throw Thrown{};
            default:
                throw core::CommandError(std::string(poisoned_lock_text));
            }
        };
    };
    Dispatcher dispatcher(
        {
            command("pool_error", Runs::pool, no_args, failing(0)),
            command("pool_crash", Runs::pool, no_args, failing(1)),
            command("pool_throw", Runs::pool, no_args, failing(2)),
            command("inline_error", Runs::inline_, no_args, failing(0)),
            command("inline_crash", Runs::inline_, no_args, failing(1)),
            command("inline_throw", Runs::inline_, no_args, failing(2)),
            command("inline_poisoned", Runs::inline_, no_args, failing(3)),
        },
        CommandContext{state}, answers.respond());

    // CommandError text is answered unchanged, the poisoned-lock text included; a std exception is
    // wrapped with the command name and its what() text; a Thrown gets the name alone. Pool and
    // inline bodies use different wording.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pool_error", "未找到该程序，请刷新列表后重试"},
        {"pool_crash", "命令 pool_crash 的后台任务异常结束：vector too long"},
        {"pool_throw", "命令 pool_throw 的后台任务异常结束"},
        {"inline_error", "未找到该程序，请刷新列表后重试"},
        {"inline_crash", "命令 inline_crash 异常结束：vector too long"},
        {"inline_throw", "命令 inline_throw 异常结束"},
        {"inline_poisoned", "poisoned lock: another task failed inside"},
    };
    // Each request id is the index of its case, which lets the sorted answers be matched back to
    // cases.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        dispatcher.dispatch(static_cast<int>(i), cases[i].first, Json::object());
    }
    auto all = answers.wait_for(cases.size());
    ASSERT_EQ(all.size(), cases.size());
    // Pool answers arrive in completion order after the inline ones, so they are sorted by id
    // before comparing.
    std::sort(all.begin(), all.end(), [](const Json& a, const Json& b) { return a["id"] < b["id"]; });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(all[i], error_answer(static_cast<int>(i), cases[i].second)) << cases[i].first;
    }
}

} // namespace
} // namespace pimbel::bridge
