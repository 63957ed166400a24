/*
 * Runs parse_manifest over accepted and rejected manifest texts. Accepted ones must yield the
 * given version, url and notes. Rejected ones must leave no manifest and an error that starts with
 * the given words, without the parser's exception tag.
 */
#include "maintenance/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::maintenance {
namespace {

TEST(Manifest, ObjectOrArrayWithOptionalFields) {
    struct Case {
        std::string text;
        Manifest expected;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // An object may carry any other keys, and an array is read by position as version, url and
    // notes. A null url or notes reads as empty, and the version keeps its spaces. Leading BOMs
    // and blanks on both ends, including U+3000, are skipped.
    const std::vector<Case> cases = {
        {R"({"version":"2.1.0","url":"https://h/x.exe","notes":"新版"})",
         {"2.1.0", "https://h/x.exe", "新版"}},
        {R"({"notes":"n","version":"3","size":12,"extra":{"a":[1,2]},"url":null})", {"3", "", "n"}},
        {R"({"version":"  2.1 "})", {"  2.1 ", "", ""}}, // the version as it came
        {R"(["2.1.0","setup.exe","notes"])", {"2.1.0", "setup.exe", "notes"}},
        {R"(["2.1.0"])", {"2.1.0", "", ""}},
        {R"(["2.1.0",null,"n"])", {"2.1.0", "", "n"}},
        {bom + R"({"version":"1"})", {"1", "", ""}},
        {" \r\n\t" + bom + bom + " \n{\"version\":\"1\"}\r\n\u3000", {"1", "", ""}},
        // Only the three fields may not repeat.
        {R"({"version":"1","size":1,"size":2})", {"1", "", ""}},
    };
    for (const Case& c : cases) {
        const ManifestReading reading = parse_manifest(c.text);
        // ASSERT stops the test before an empty manifest is dereferenced.
        ASSERT_TRUE(reading.manifest) << c.text << ": " << reading.error;
        EXPECT_EQ(reading.manifest->version, c.expected.version) << c.text;
        EXPECT_EQ(reading.manifest->url, c.expected.url) << c.text;
        EXPECT_EQ(reading.manifest->notes, c.expected.notes) << c.text;
    }
}

TEST(Manifest, FaultsAnswerTheParserText) {
    struct Case {
        std::string text;
        std::string error_start;
    };
    // Column 17 is the stray x after "} ". A null version counts as missing, a wrong type is
    // named, and more than three array items is a length error. Only repeats at the top level
    // count as duplicates. More than 64 levels is refused even when the brackets never close.
    const std::vector<Case> cases = {
        {"", "parse error at line 1, column 1"},
        {"<html>404</html>", "parse error at line 1, column 1"},
        {R"({"version":"1"} x)", "parse error at line 1, column 17"},
        {"\xEF\xBB\xBF", "parse error"},
        {R"({"version":"1",})", "parse error"},
        {R"({"url":"x","notes":"y"})", "missing field `version`"},
        {R"({"version":null})", "missing field `version`"},
        {R"([])", "missing field `version`"},
        {R"([null,"u"])", "missing field `version`"},
        {R"({"version":2.1})", "invalid type: `version` must be a string, not number"},
        {R"({"version":"1","notes":["a"]})", "invalid type: `notes` must be a string, not array"},
        {R"(["1","u","n","x"])", "invalid length 4"},
        {R"("2.1.0")", "invalid type: expected an object or an array, not string"},
        {R"({"version":"1","version":"2"})", "duplicate field `version`"},
        {R"({"a":{"version":1,"version":2},"url":"u","url":"v","version":"1"})", "duplicate field `url`"},
        {std::string(200000, '[') + std::string(200000, ']'), "nested deeper than 64 levels"},
        {R"({"version":"1","x":)" + std::string(100000, '['), "nested deeper than 64 levels"},
        // The parser quotes the bytes it read, which here end inside a UTF-8 sequence.
        {"t\xE4\xB8\xAD", "parse error"},
    };
    for (const Case& c : cases) {
        const ManifestReading reading = parse_manifest(c.text);
        EXPECT_FALSE(reading.manifest) << c.text.substr(0, 80);
        // rfind with position 0 can only match at the start, so this is a starts-with check.
        EXPECT_EQ(reading.error.rfind(c.error_start, 0), 0u)
            << c.text.substr(0, 80) << " -> " << reading.error;
        EXPECT_EQ(reading.error.find("[json.exception"), std::string::npos) << reading.error;
    }
    // Every error text is valid UTF-8, whatever bytes the input held.
    const std::string error = parse_manifest("t\xE4\xB8").error;
    EXPECT_EQ(error.find("\xE4\xB8'"), std::string::npos) << error;
}

} // namespace
} // namespace pimbel::maintenance
