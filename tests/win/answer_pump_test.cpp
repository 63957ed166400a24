// Answers handed over from pool threads reach the UI thread in order, and none arrive after the
// pump is gone.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/answer_pump.h"
#include "support/message_pump.h"

namespace pimbel::shell {
namespace {

struct Delivery {
    std::string answer;
    DWORD thread;
    std::uint64_t tag;
};

// Runs this thread's message loop until `done` or the time is up.
bool pump_messages_until(const std::function<bool()>& done) {
    return pimbel::testing::pump_messages_until(done, std::chrono::seconds(10));
}

// Dispatches what is already in this thread's queue (what joined threads posted is there) and
// answers how many messages that was.
int dispatch_queued() {
    int count = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
        ++count;
    }
    return count;
}

TEST(AnswerPump, CarriesAnswersFromOtherThreadsToTheUiThreadInOrder) {
    std::vector<Delivery> delivered;
    auto pump = AnswerPump::create([&](std::string answer, std::uint64_t tag) {
        delivered.push_back({answer, GetCurrentThreadId(), tag});
    });
    ASSERT_TRUE(pump);
    const auto post = pump->poster(7);
    const auto post_other = pump->poster(8);
    std::thread worker([post, post_other] {
        for (int i = 0; i < 200; ++i) {
            (i % 2 == 0 ? post : post_other)("answer " + std::to_string(i));
        }
    });
    worker.join();
    EXPECT_TRUE(delivered.empty()) << "delivered on the worker thread";

    ASSERT_TRUE(pump_messages_until([&] { return delivered.size() >= 200; }));
    ASSERT_EQ(delivered.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(delivered[i].answer, "answer " + std::to_string(i));
        EXPECT_EQ(delivered[i].thread, GetCurrentThreadId());
        EXPECT_EQ(delivered[i].tag, i % 2 == 0 ? 7u : 8u);
    }
}

TEST(AnswerPump, OnTheUiThreadDeliversAtOnceAfterWhatWasQueuedBefore) {
    std::vector<std::string> delivered;
    auto pump = AnswerPump::create([&](std::string answer, std::uint64_t) { delivered.push_back(answer); });
    ASSERT_TRUE(pump);
    const auto post = pump->poster();
    std::thread([post] { post("from the pool"); }).join();
    post("inline");
    EXPECT_EQ(delivered, (std::vector<std::string>{"from the pool", "inline"}));
    // The message the pool thread posted finds nothing left to deliver.
    EXPECT_GE(dispatch_queued(), 1);
    EXPECT_EQ(delivered.size(), 2u);
}

TEST(AnswerPump, DropsAnswersPostedAfterItIsGone) {
    std::vector<std::string> delivered;
    auto pump = AnswerPump::create([&](std::string answer, std::uint64_t) { delivered.push_back(answer); });
    ASSERT_TRUE(pump);
    const auto post = pump->poster();
    std::thread([post] { post("queued, never delivered"); }).join();
    pump.reset();
    std::thread([post] { post("late"); }).join();
    post("late on the UI thread");
    dispatch_queued();
    EXPECT_TRUE(delivered.empty());
}

} // namespace
} // namespace pimbel::shell
