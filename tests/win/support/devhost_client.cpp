/*
 * Runs the devhost as a child behind pipes and trades one JSON line per request. call() numbers
 * requests from a per-client counter, result() keeps only the result of an ok answer, and
 * decode_base64 turns Base64 text back into bytes.
 */
#include "support/devhost_client.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/sandbox.h"

namespace pimbel::testing {

DevhostClient::DevhostClient() : DevhostClient(exe_folder() + L"\\PimbelClean-devhost.exe") {}

DevhostClient::DevhostClient(const std::wstring& executable) : process_(L"\"" + executable + L"\"") {}

core::Json DevhostClient::ask(std::string_view line) {
    process_.write(std::string(line) + "\n");
    const auto answer = process_.read_line();
    EXPECT_TRUE(answer) << "no answer to " << line.substr(0, 200);
    return answer ? core::Json::parse(*answer) : core::Json();
}

core::Json DevhostClient::call(const std::string& command, const core::Json& arguments) {
    // The counter is incremented first, so the first request carries id 1.
    return ask(core::Json({{"id", ++id_}, {"cmd", command}, {"args", arguments}}).dump());
}

core::Json DevhostClient::result(const std::string& command, const core::Json& arguments) {
    const core::Json answer = call(command, arguments);
    const bool ok = answer.is_object() && answer.value("ok", false);
    EXPECT_TRUE(ok) << command << ": " << answer.dump();
    return ok ? answer.value("result", core::Json()) : core::Json();
}

std::string decode_base64(std::string_view text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0;
    // Each character adds 6 bits, and a byte is emitted once 8 are pending; bits shifted past 32
    // are never read. For "TWE=": T (19) and W (22) give 77, then E (4) gives 97, and = stops,
    // dropping the last 2 bits.
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

} // namespace pimbel::testing
