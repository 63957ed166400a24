// Argument binding by JSON key and command look-up by exact name, through the dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/app_state.h"
#include "bridge/command_row.h"
#include "bridge/dispatcher.h"
#include "bridge_answers.h"

namespace pimbel::bridge {

// A record argument, bound through its own from-JSON function as Settings will be.
struct Extent {
    // Both default to zero, but extent_from_json only builds an Extent once both keys have bound.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Non-objects and objects missing either key give nullopt; each key binds through the uint32
// rules, so the same range checks apply as for plain size arguments, and extra keys such as
// "depth" are ignored.
std::optional<Extent> extent_from_json(const core::Json& value) {
    if (!value.is_object() || !value.contains("width") || !value.contains("height")) {
        return std::nullopt;
    }
    const auto width = ArgType<std::uint32_t>::from_json(value["width"]);
    const auto height = ArgType<std::uint32_t>::from_json(value["height"]);
    if (!width || !height) {
        return std::nullopt;
    }
    return Extent{*width, *height};
}

// The expected text is what follows "应为" in the invalid-argument error, as the extent cases below
// show.
template <> struct ArgType<Extent> : RecordArg<Extent, extent_from_json> {
    static constexpr std::string_view expected = "尺寸对象";
};

namespace {

using core::Json;
using testing::error_answer;
using testing::ok_answer;

// An absent optional becomes the text "not given", so the answer shows which optional arguments
// bound.
template <typename T> Json given(const std::optional<T>& value) {
    return value ? Json(*value) : Json("not given");
}

class BindingTest : public ::testing::Test {
protected:
    // Atomic because pool_probe's body would run on a pool thread; each test compares it with the
    // answers to prove a body ran only for accepted calls.
    std::atomic<int> bodies_run{0};
    AppState state;
    testing::Answers answers;
    // Row order fixes the order in which probe binds its arguments: id, enabled, size, ids,
    // extent.
    Dispatcher dispatcher{
        {
            command("probe", Runs::inline_,
                    args(req<std::string>("id"), req<bool>("enabled"), opt<std::uint32_t>("size"),
                         opt<std::vector<std::string>>("ids"), opt<Extent>("extent")),
                    [this](CommandContext&, std::string id, bool enabled, std::optional<std::uint32_t> size,
                           std::optional<std::vector<std::string>> ids, std::optional<Extent> extent) {
                        ++bodies_run;
                        return Json{{"id", id},
                                    {"enabled", enabled},
                                    {"size", given(size)},
                                    {"ids", given(ids)},
                                    {"extent", extent ? Json::array({extent->width, extent->height})
                                                      : Json("not given")}};
                    }),
            command("pool_probe", Runs::pool, args(req<bool>("enabled")),
                    [this](CommandContext&, bool) { ++bodies_run; }),
            command("no_answer", Runs::inline_, no_args, [](CommandContext&) {}),
        },
        CommandContext{state},
        answers.respond()};

    // Every call uses id 7; when no new answer arrived, the EXPECT_EQ above fails and a null Json
    // is returned instead of reading an empty vector.
    Json call(const std::string& name, const Json& arguments) {
        const std::size_t before = answers.now().size();
        dispatcher.dispatch(7, name, arguments);
        // Inline calls and rejected calls are answered before dispatch returns.
        const auto all = answers.now();
        EXPECT_EQ(all.size(), before + 1) << name << " " << arguments.dump();
        return all.empty() ? Json() : all.back();
    }
};

TEST_F(BindingTest, BindsByKeyStrictlyAndRejectsBeforeTheBodyRuns) {
    const Json base = {{"id", "hklm64:App"}, {"enabled", true}};
    const auto with = [&](const Json& extra) {
        Json arguments = base;
        arguments.update(extra);
        return arguments;
    };
    const auto bound = [](const Json& size, const Json& ids, const Json& extent) {
        return ok_answer(
            7, {{"id", "hklm64:App"}, {"enabled", true}, {"size", size}, {"ids", ids}, {"extent", extent}});
    };
    // Optional arguments that are missing or null are both answered with this marker.
    const Json absent = "not given";
    const auto invalid = [](const std::string& argument, const std::string& expected) {
        return error_answer(7, "命令 probe 的参数 " + argument + " 无效：应为" + expected);
    };
    // Expected-type text shared by every size case, since size binds as uint32.
    const std::string size32 = "0 到 4294967295 之间的整数";

    struct Case {
        Json arguments;
        Json answer;
    };
    // Null optionals count as absent, unknown and differently cased keys are ignored, "-0" binds
    // as 0, while 64.0, "64", true and values outside 0 to 4294967295 are refused.
    const std::vector<Case> cases = {
        {base, bound(absent, absent, absent)},
        {with({{"size", nullptr}, {"ids", nullptr}, {"extent", nullptr}}), bound(absent, absent, absent)},
        {with({{"unknown", "ignored"}, {"Size", "ignored too"}}), bound(absent, absent, absent)},
        {with({{"size", 0}, {"ids", Json::array()}, {"extent", {{"width", 3}, {"height", 4}, {"depth", 5}}}}),
         bound(0, Json::array(), Json::array({3, 4}))},
        {with({{"size", 4294967295u}, {"ids", Json::array({"fs|a", "reg|b"})}}),
         bound(4294967295u, Json::array({"fs|a", "reg|b"}), absent)},
        {with({{"size", Json::parse("-0")}}), bound(0, absent, absent)},
        {with({{"size", -1}}), invalid("size", size32)},
        {with({{"size", 4294967296u}}), invalid("size", size32)},
        {with({{"size", 64.0}}), invalid("size", size32)},
        {with({{"size", "64"}}), invalid("size", size32)},
        {with({{"size", true}}), invalid("size", size32)},
        {with({{"enabled", "true"}}), invalid("enabled", "布尔值")},
        {with({{"enabled", 1}}), invalid("enabled", "布尔值")},
        {with({{"enabled", nullptr}}), invalid("enabled", "布尔值")},
        {with({{"id", 5}}), invalid("id", "字符串")},
        {with({{"id", Json::array({"a"})}}), invalid("id", "字符串")},
        {with({{"ids", "fs|a"}}), invalid("ids", "字符串数组")},
        {with({{"ids", Json::array({"fs|a", 1})}}), invalid("ids", "字符串数组")},
        {with({{"extent", {{"width", 3}}}}), invalid("extent", "尺寸对象")},
        {with({{"extent", "3x4"}}), invalid("extent", "尺寸对象")},
        {{{"enabled", true}}, error_answer(7, "命令 probe 缺少参数 id")},
        {Json::object(), error_answer(7, "命令 probe 缺少参数 id")},
        // Arguments bind in table order, so the first bad one is reported.
        {{{"enabled", "yes"}, {"size", -1}}, error_answer(7, "命令 probe 缺少参数 id")},
        {{{"id", "x"}, {"enabled", "yes"}, {"size", -1}}, invalid("enabled", "布尔值")},
    };
    // For each case the answer must match, and the body must have run once for an ok answer and
    // not at all for an error.
    for (const Case& c : cases) {
        const int before = bodies_run;
        EXPECT_EQ(call("probe", c.arguments), c.answer) << c.arguments.dump();
        EXPECT_EQ(bodies_run - before, c.answer["ok"].get<bool>() ? 1 : 0) << c.arguments.dump();
    }
}

// Rejected arguments are answered before dispatch returns even for a pool row, and wait_idle
// finding nothing pending confirms no background body was started.
TEST_F(BindingTest, PoolCommandIsRejectedOnTheCallingThreadWithoutStartingItsBody) {
    EXPECT_EQ(call("pool_probe", {{"enabled", "true"}}),
              error_answer(7, "命令 pool_probe 的参数 enabled 无效：应为布尔值"));
    EXPECT_EQ(call("pool_probe", Json::object()), error_answer(7, "命令 pool_probe 缺少参数 enabled"));
    EXPECT_TRUE(dispatcher.wait_idle(std::chrono::seconds(30)));
    EXPECT_EQ(bodies_run, 0);
}

TEST_F(BindingTest, NamesMatchExactlyAndUnknownNamesAreNotFound) {
    const Json arguments = {{"id", "x"}, {"enabled", true}};
    // Compared exactly: case, surrounding spaces, prefixes, suffixes and the empty name all miss.
    for (const std::string name : {"Probe", "PROBE", "probe ", " probe", "prob", "probe2", ""}) {
        EXPECT_EQ(call(name, arguments), error_answer(7, "未找到命令 " + name)) << name;
    }
    EXPECT_EQ(bodies_run, 0);
    // The same arguments succeed under the exact name, so the misses above come from the name
    // alone.
    EXPECT_TRUE(call("probe", arguments)["ok"].get<bool>());
}

// A body that returns nothing is answered ok with a null result.
TEST_F(BindingTest, BodyWithoutResultAnswersNull) {
    EXPECT_EQ(call("no_answer", Json::object()), ok_answer(7, nullptr));
}

TEST(BridgeTable, TwoRowsWithOneNameAreRefused) {
    AppState state;
    const auto row = command("twice", Runs::inline_, no_args, [](CommandContext&) {});
    // Two rows with the same name make the constructor throw std::logic_error instead of keeping
    // either row.
    EXPECT_THROW(Dispatcher({row, row}, CommandContext{state}, [](std::string) {}), std::logic_error);
}

} // namespace
} // namespace pimbel::bridge
