// The application state: program and icon caches, copy-out look-ups, lock poisoning and the
// list_programs refill.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge/app_state.h"
#include "bridge/program_commands.h"
#include "core/command_error.h"
#include "core/json_array.h"

namespace pimbel::bridge {
namespace {

using inventory::InstalledProgram;

// The hive is the id's prefix before the first colon, so "hklm64:B" gives "hklm64". An id without
// a colon keeps the whole id, because `find` returns npos.
InstalledProgram named_program(const std::string& id, const std::string& name) {
    InstalledProgram p;
    p.id = id;
    p.name = name;
    p.hive = id.substr(0, id.find(':'));
    return p;
}

// Returns the CommandError message, or "(no failure)" if nothing throws. Any other exception type
// propagates to the caller.
std::string failure_text(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::CommandError& e) {
        return e.what();
    }
    return "(no failure)";
}

// Throws from inside the program-cache holder. EXPECT_THROW confirms the exception reaches the
// caller, leaving the lock poisoned.
void poison_program_cache(AppState& state) {
    EXPECT_THROW(
        state.copy_from_programs([](const ProgramCache&) -> int { throw std::runtime_error("inside"); }),
        std::runtime_error);
}

TEST(AppState, RefillReplacesTheCacheAndTheLaterDuplicateWins) {
    AppState state;
    EXPECT_EQ(failure_text([&] { find_program(state, "hkcu:A"); }), "未找到该程序，请刷新列表后重试");

    // hkcu:A appears twice. The cache holds two entries and answers "second", so the later
    // duplicate replaces the earlier one.
    state.refill_programs({named_program("hkcu:A", "first"), named_program("hklm64:B", "B"),
                           named_program("hkcu:A", "second")});
    EXPECT_EQ(find_program(state, "hkcu:A").name, "second");
    EXPECT_EQ(state.copy_from_programs([](const ProgramCache& cache) { return cache.size(); }), 2u);

    // A refill replaces the whole cache, so hkcu:A is gone afterwards.
    state.refill_programs({named_program("hklm64:B", "B again")});
    EXPECT_EQ(failure_text([&] { find_program(state, "hkcu:A"); }), "未找到该程序，请刷新列表后重试");
    EXPECT_EQ(find_program(state, "hklm64:B").name, "B again");
    EXPECT_EQ(state.copy_program("hklm64:b"), std::nullopt) << "ids compare exactly";
}

TEST(AppState, IconCacheKeysOnIdAndSizeAndOutlivesRefills) {
    AppState state;
    EXPECT_FALSE(state.find_icon({"hkcu:A", 64}));
    state.store_icon({"hkcu:A", 64}, {"data:image/png;base64,AAAA"});
    // A nullopt URL records the no-icon outcome as a cache entry of its own.
    state.store_icon({"hkcu:A", 32}, {std::nullopt});
    // Clearing the programs leaves the icon entries untouched.
    state.refill_programs({});

    const auto at64 = state.find_icon({"hkcu:A", 64});
    ASSERT_TRUE(at64);
    EXPECT_EQ(at64->data_url, "data:image/png;base64,AAAA");
    const auto at32 = state.find_icon({"hkcu:A", 32});
    ASSERT_TRUE(at32) << "the no-icon outcome is cached too";
    EXPECT_EQ(at32->data_url, std::nullopt);
    EXPECT_FALSE(state.find_icon({"hkcu:A", 16}));
}

// Each kind of throw from inside the program-cache holder poisons that lock. The icon cache keeps
// working throughout.
TEST(AppState, AHolderThatFailsPoisonsOnlyItsOwnLock) {
    struct Case {
        const char* what;
        std::function<void()> fail_inside;
    };
    const std::vector<Case> cases = {
        {"exception", [] { throw std::runtime_error("inside"); }},
        {"non-standard exception", [] { throw 42; }},
        // A CommandError is no exception to the rule: fail after the lock is released.
        {"command error", [] { throw core::CommandError("写入失败：磁盘已满"); }},
    };
    for (const Case& c : cases) {
        AppState state;
        state.refill_programs({named_program("hkcu:A", "A")});
        // The catch-all swallows whatever the holder threw, so that the state can be inspected
        // afterwards.
        try {
            state.copy_from_programs([&](const ProgramCache&) {
                c.fail_inside();
                return 0;
            });
        } catch (...) {
        }
        EXPECT_EQ(failure_text([&] { find_program(state, "hkcu:A"); }),
                  "poisoned lock: another task failed inside")
            << c.what;
        // Writers are refused too: a refill on a poisoned lock fails with the same message.
        EXPECT_EQ(failure_text([&] { state.refill_programs({}); }),
                  "poisoned lock: another task failed inside")
            << c.what;
        // Storing and finding icons still succeed, so poisoning stays with the program-cache lock.
        state.store_icon({"hkcu:A", 64}, {"url"});
        EXPECT_TRUE(state.find_icon({"hkcu:A", 64})) << c.what;
    }

    // A lock released normally, even while an earlier exception is being handled, stays healthy.
    AppState state;
    try {
        throw std::runtime_error("handled elsewhere");
    } catch (const std::exception&) {
        state.refill_programs({named_program("hkcu:A", "A")});
    }
    EXPECT_EQ(find_program(state, "hkcu:A").name, "A");
}

// `list_programs` returns the scan as list JSON and refills the cache. Once the lock is poisoned
// it still answers the scan but the cache stays unusable.
TEST(ListPrograms, AnswersTheScanAndRefillsTheCacheUnlessItsLockIsPoisoned) {
    AppState state;
    std::vector<InstalledProgram> scanned = {named_program("hklm64:A", "微信"), named_program("hkcu:B", "B")};
    const ScanPrograms scan = [&] { return scanned; };

    EXPECT_EQ(list_programs(state, scan), inventory::to_list_json(scanned));
    EXPECT_EQ(find_program(state, "hkcu:B").name, "B");

    scanned = {named_program("hkcu:C", "C")};
    poison_program_cache(state);
    // The answer equals the new scan, yet finding hkcu:C still fails with the poison message, so
    // no refill took place.
    EXPECT_EQ(list_programs(state, scan), inventory::to_list_json(scanned));
    EXPECT_EQ(failure_text([&] { find_program(state, "hkcu:C"); }),
              "poisoned lock: another task failed inside");

    AppState empty;
    // An empty scan answers an empty JSON array.
    EXPECT_EQ(list_programs(empty, [] { return std::vector<InstalledProgram>{}; }), core::Json::array());
}

// Two writers refill 200 times each, and both programs in a refill carry the same tag. A reader
// that saw two different names would have mixed two refills.
TEST(BridgeConcurrency, RefillsAndCopiesFromManyThreadsSeeWholeScans) {
    AppState state;
    constexpr int rounds = 200;
    std::vector<std::thread> threads;
    for (int writer = 0; writer < 2; ++writer) {
        threads.emplace_back([&state, writer] {
            for (int i = 0; i < rounds; ++i) {
                const std::string tag = std::to_string(writer) + "/" + std::to_string(i);
                state.refill_programs({named_program("hkcu:A", tag), named_program("hkcu:B", tag)});
            }
        });
    }
    std::atomic<int> torn{0};
    for (int reader = 0; reader < 2; ++reader) {
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                const auto names = state.copy_from_programs([](const ProgramCache& cache) {
                    std::vector<std::string> out;
                    for (const auto& [id, p] : cache) {
                        out.push_back(p.name);
                    }
                    return out;
                });
                // Before the first refill the cache can be empty, so only two-name copies are
                // compared.
                if (names.size() == 2 && names[0] != names[1]) {
                    ++torn;
                }
                // Each reader stores icons under sizes 0 to 199, so key 199 exists once all
                // threads are joined.
                state.store_icon({"hkcu:A", static_cast<std::uint32_t>(i)}, {"url"});
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(torn, 0);
    // A holder that fails on another thread poisons the lock for everyone.
    std::thread([&] { poison_program_cache(state); }).join();
    EXPECT_EQ(failure_text([&] { find_program(state, "hkcu:A"); }),
              "poisoned lock: another task failed inside");
    // Key 199 (`rounds - 1`) is still found after the program lock was poisoned on another thread.
    EXPECT_TRUE(state.find_icon({"hkcu:A", rounds - 1}));
}

} // namespace
} // namespace pimbel::bridge
