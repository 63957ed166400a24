// The message protocol as the devhost speaks it: one request line in, one answer line out, for
// good and bad messages alike.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/command_row.h"
#include "bridge/protocol.h"
#include "bridge_answers.h"
#include "devhost/line_reader.h"
#include "devhost/line_server.h"

namespace pimbel::devhost {
namespace {

using core::Json;
using namespace bridge;
using testing::error_answer;
using testing::ok_answer;

class LineServerTest : public ::testing::Test {
protected:
    std::mutex mutex;
    std::vector<std::string> lines;
    // std::less<> lets find take a string_view without building a string. icon.png is built with
    // an explicit length of 10 so its embedded NUL and 0xFF bytes are kept, and STYLE.CSS is upper
    // case.
    std::map<std::string, std::string, std::less<>> assets = {
        {"icon.png", std::string("\x89PNG\r\n\x1A\n\0\xFF", 10)},
        {"views/list.js", "export {};"},
        {"STYLE.CSS", "a{}"},
        {"font.bin", "\x01\x02\x03"},
    };
    // The server is built from the command table, the asset look-up and a line writer; the writer
    // can be called from a pool thread, so it takes the mutex.
    LineServer server{
        {command("echo", Runs::inline_, args(opt<std::string>("text")),
                 [](CommandContext&, std::optional<std::string> text) { return text.value_or("nothing"); }),
         command("later", Runs::pool, no_args, [](CommandContext&) { return 1; })},
        [this](std::string_view name) -> std::optional<std::string_view> {
            // An exact key look-up, so "../secret.txt" is simply not found.
            const auto found = assets.find(name);
            if (found == assets.end()) {
                return std::nullopt;
            }
            return found->second;
        },
        [this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        }};

    // Every answer is one whole line of compact JSON.
    std::vector<Json> answers() {
        // Waits for pool commands first, so their lines are collected too.
        EXPECT_TRUE(server.wait_idle(std::chrono::seconds(30)));
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Json> parsed;
        for (const std::string& line : lines) {
            // The only newline must be the last character, so one answer never spans lines.
            EXPECT_TRUE(line.ends_with('\n') && line.find('\n') == line.size() - 1) << line;
            parsed.push_back(Json::parse(line));
            // Re-dumping must reproduce the line exactly, which rules out spaces or any other
            // layout.
            EXPECT_EQ(parsed.back().dump() + "\n", line);
        }
        // Cleared, so the next call sees only its own answers.
        lines.clear();
        return parsed;
    }

    // Feeds one request line and expects exactly one answer back.
    Json answer_to(std::string_view line) {
        server.on_line(line);
        const auto all = answers();
        EXPECT_EQ(all.size(), 1u) << line;
        return all.empty() ? Json() : all.front();
    }
};

TEST_F(LineServerTest, EveryMessageGetsExactlyOneAnswer) {
    struct Case {
        std::string line;
        Json answer;
    };
    // The id may be negative or as large as 18446744073709551615; args may be left out but not be
    // an array or null; duplicate keys are refused, and a duplicated id cannot be read at all. A
    // 10-byte asset becomes three full base64 groups plus one byte, 16 characters ending "==",
    // while 3 bytes become 4.
    const std::vector<Case> cases = {
        {R"({"id":1,"cmd":"echo","args":{"text":"澄岚"}})", ok_answer(1, "澄岚")},
        {R"({"id":2,"cmd":"echo"})", ok_answer(2, "nothing")},
        {R"({"cmd":"echo","args":{},"id":-3})", ok_answer(-3, "nothing")},
        {R"({"id":18446744073709551615,"cmd":"later","args":{}})", ok_answer(18446744073709551615u, 1)},
        {R"({"id":4,"cmd":"Echo","args":{}})", error_answer(4, "未找到命令 Echo")},
        {R"({"id":5,"cmd":"echo","args":[]})", error_answer(5, "命令 echo 的 args 应为 JSON 对象")},
        {R"({"id":5,"cmd":"echo","args":null})", error_answer(5, "命令 echo 的 args 应为 JSON 对象")},
        {R"({"id":6,"cmd":7})", error_answer(6, "消息的 cmd 应为字符串")},
        {R"({"id":7,"cmd":"echo","args":{"text":"a","text":"b"}})",
         error_answer(7, "消息中的键 text 重复出现")},
        {R"({"id":8})", error_answer(8, "消息缺少 cmd、window 或 asset")},
        {R"({"id":9,"window":"minimize"})", ok_answer(9, nullptr)},
        {R"({"id":10,"window":"toggleMaximize"})", ok_answer(10, nullptr)},
        {R"({"id":11,"window":"close"})", ok_answer(11, nullptr)},
        {R"({"id":12,"window":"startDragging"})", ok_answer(12, nullptr)},
        {R"({"id":13,"window":"maximize"})", error_answer(13, "未知的窗口操作：maximize")},
        {R"({"id":14,"window":true})", error_answer(14, "消息的 window 应为字符串")},
        {R"({"id":15,"asset":"icon.png"})",
         ok_answer(15, {{"contentType", "image/png"}, {"base64", "iVBORw0KGgoA/w=="}})},
        {R"({"id":16,"asset":"views/list.js"})",
         ok_answer(16, {{"contentType", "text/javascript; charset=utf-8"}, {"base64", "ZXhwb3J0IHt9Ow=="}})},
        {R"({"id":17,"asset":"STYLE.CSS"})",
         ok_answer(17, {{"contentType", "text/css; charset=utf-8"}, {"base64", "YXt9"}})},
        {R"({"id":18,"asset":"font.bin"})",
         ok_answer(18, {{"contentType", "application/octet-stream"}, {"base64", "AQID"}})},
        {R"({"id":19,"asset":"../secret.txt"})", error_answer(19, "未找到页面文件 ../secret.txt")},
        {R"({"id":20,"asset":["icon.png"]})", error_answer(20, "消息的 asset 应为字符串")},
        // The id cannot be read: the answer carries null.
        {R"([1,2,3])", error_answer(nullptr, "消息应为 JSON 对象")},
        {R"("text")", error_answer(nullptr, "消息应为 JSON 对象")},
        {R"({"cmd":"echo","args":{}})", error_answer(nullptr, "消息缺少有效的 id：应为整数")},
        {R"({"id":"1","cmd":"echo"})", error_answer(nullptr, "消息缺少有效的 id：应为整数")},
        {R"({"id":1.5,"cmd":"echo"})", error_answer(nullptr, "消息缺少有效的 id：应为整数")},
        {R"({"id":null,"cmd":"echo"})", error_answer(nullptr, "消息缺少有效的 id：应为整数")},
        {R"({"id":1,"id":2,"cmd":"echo"})", error_answer(nullptr, "消息缺少有效的 id：应为整数")},
    };
    // Each line goes through its own answer_to, so a case that produced no answer or two is
    // reported against its own line.
    for (const Case& c : cases) {
        EXPECT_EQ(answer_to(c.line), c.answer) << c.line;
    }
}

TEST_F(LineServerTest, MalformedJsonIsAnsweredWithNullId) {
    // These cover empty text, non-JSON text, an unclosed object, trailing text after a value, and
    // a 0xFF byte that is not valid UTF-8 inside a string.
    for (const std::string line : {"", "not json", R"({"id":1,"cmd":"echo")", R"({"id":1} trailing)",
                                   "{\"id\":1,\"cmd\":\"e\xFF\"}"}) {
        const Json answer = answer_to(line);
        EXPECT_EQ(answer["id"], nullptr) << line;
        EXPECT_EQ(answer["ok"], false) << line;
        // Only the start is checked; the rest of the error names the position of the failure.
        EXPECT_TRUE(answer["error"].get<std::string>().starts_with("消息不是有效的 JSON：第 "))
            << answer.dump();
    }
}

// Records each line it is given, and a placeholder for each line dropped as too long.
class Sink : public LineSink {
public:
    std::vector<std::string> events;
    void on_line(std::string_view line) override { events.emplace_back(line); }
    void on_overlong_line() override { events.emplace_back("(too long)"); }
};

// With a limit of 8 bytes, chunk boundaries do not matter, a CR before the LF is dropped, empty
// lines are still reported, and 8 bytes fit while 9 do not. An overlong line spanning chunks is
// reported once and reading resumes after its newline. finish delivers an unterminated last line,
// and no input gives no events.
TEST(LineReader, SplitsChunksIntoLinesAndDropsOverlongOnes) {
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> events;
    };
    const std::string eight(8, 'x');
    const std::vector<Case> cases = {
        {{"a\nb\n"}, {"a", "b"}},
        {{"a", "b\r", "\nc"}, {"ab", "c"}},
        {{"\n\n"}, {"", ""}},
        {{eight + "\n"}, {eight}},
        {{eight + "x\nok\n"}, {"(too long)", "ok"}},
        {{eight, "x", "yyyyyyyyyyyy", "z\nok"}, {"(too long)", "ok"}},
        {{eight + "x"}, {"(too long)"}},
        {{"last"}, {"last"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        LineReader reader(8);
        Sink sink;
        for (const std::string& chunk : c.chunks) {
            reader.feed(chunk, sink);
        }
        reader.finish(sink);
        EXPECT_EQ(sink.events, c.events) << ::testing::PrintToString(c.chunks);
    }
}

TEST_F(LineServerTest, AnOverlongLineGetsOneAnswerAndServingGoesOn) {
    // The server itself is the sink, so every whole line read becomes a request.
    LineReader reader(max_message_bytes);
    const std::string fits(max_message_bytes, 'x');
    // Sixteen 1 MiB chunks without a newline make a 16 MiB line, far over the 4194304-byte limit
    // the answer names.
    const std::string chunk(1 << 20, 'x');
    reader.feed(R"({"id":1,"cmd":"echo"})"
                "\n",
                server);
    // Exactly at the limit: read and answered as what it is (not JSON).
    reader.feed(fits + "\n", server);
    for (int i = 0; i < 16; ++i) {
        reader.feed(chunk, server);
    }
    reader.feed("\n"
                R"({"id":2,"cmd":"echo"})"
                "\n",
                server);
    reader.finish(server);

    // Expected answers: the first echo, the limit-sized line refused as bad JSON with a null id,
    // one answer for the whole overlong line, and then the second echo, which shows serving
    // carried on.
    const auto all = answers();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], ok_answer(1, "nothing"));
    EXPECT_EQ(all[1]["id"], nullptr);
    EXPECT_TRUE(all[1]["error"].get<std::string>().starts_with("消息不是有效的 JSON")) << all[1].dump();
    EXPECT_EQ(all[2], error_answer(nullptr, "消息过长：超过 4194304 字节"));
    EXPECT_EQ(all[3], ok_answer(2, "nothing"));
}

} // namespace
} // namespace pimbel::devhost
