// The devhost end to end: started as a process with piped standard input and output, it answers
// list_programs from a seeded registry, serves the embedded page files, and answers every bad line
// once while it keeps serving.
#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "page/asset_table.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

using core::Json;

// The bytes PimbelClean.exe carries for a page file, read from its resources.
std::string product_asset(const std::string& name) {
    // Loads the product exe only as data and image resources, so its resources can be read without
    // running its code.
    const HMODULE exe = LoadLibraryExW((exe_folder() + L"\\PimbelClean.exe").c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(exe, nullptr);
    // Looks up an RT_RCDATA resource by integer id and copies SizeofResource bytes of it. An id
    // that is not found gives an empty string.
    const auto bytes = [&](int id) -> std::string {
        HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(id), RT_RCDATA);
        if (found == nullptr) {
            return {};
        }
        return std::string(static_cast<const char*>(LockResource(LoadResource(exe, found))),
                           SizeofResource(exe, found));
    };
    // The asset table maps page file names to resource ids. A name absent from the table yields
    // "(missing)", so the comparison fails visibly.
    const auto table = page::parse_asset_table(bytes(page::asset_table_resource_id));
    const auto entry = table.find(name);
    std::string result = entry == table.end() ? std::string("(missing)") : bytes(entry->second);
    // The result was copied out of the module's resource memory before this, so freeing the module
    // here is fine.
    FreeLibrary(exe);
    return result;
}

class DevhostTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        clear_uninstall_keys();
    }
    void TearDown() override { clear_uninstall_keys(); }

    DevhostClient client;
    // Declared after client, so the client is already constructed when this reference binds to its
    // process.
    PipedProcess& devhost = client.process();

    Json ask(std::string_view line) { return client.ask(line); }

    // A fresh app_version request must get its exact answer. This proves the line before it did
    // not stop the devhost.
    void expect_still_serving(int id) {
        EXPECT_EQ(ask(R"({"id":)" + std::to_string(id) + R"(,"cmd":"app_version","args":{}})"),
                  Json({{"id", id}, {"ok", true}, {"result", "2.0.0"}}));
    }
};

TEST_F(DevhostTest, ListProgramsAnswersTheSeededRegistry) {
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Alpha", L"DisplayName", L"Alpha 编辑器");
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Alpha", L"Publisher", L"Alpha Soft");
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Alpha", L"DisplayVersion", L"1.2.3");
    // The install location is stored in quotes, and the answer below expects them stripped.
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Alpha", L"InstallLocation", L"\"C:\\Alpha\"");
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Alpha", L"UninstallString",
               L"\"C:\\Alpha\\u.exe\" /S");
    set_dword(HKEY_CURRENT_USER, uninstall_native + L"\\Alpha", L"EstimatedSize", 2048);
    set_string(HKEY_LOCAL_MACHINE, uninstall_wow + L"\\{B-2}", L"DisplayName", L"Beta");
    set_string(HKEY_LOCAL_MACHINE, uninstall_wow + L"\\{B-2}", L"UninstallString", L"MsiExec.exe /X{B-2}");

    devhost.write(R"({"id":1,"cmd":"list_programs","args":{}})"
                  "\n");
    const auto line = devhost.read_line();
    ASSERT_TRUE(line);
    // The whole line is compared byte for byte, including field order. Absent values are expected
    // as "" and 0, and each id combines the hive tag with the subkey name, as in "hkcu:Alpha".
    EXPECT_EQ(
        *line,
        R"({"id":1,"ok":true,"result":[)"
        R"({"id":"hklm32:{B-2}","name":"Beta","publisher":"","version":"","installDate":"",)"
        R"("installLocation":"","uninstallString":"MsiExec.exe /X{B-2}","quietUninstallString":"",)"
        R"("estimatedSizeKb":0,"hive":"hklm32","iconSource":"","iconIndex":0,"system":false,"installerKind":"unknown"},)"
        R"({"id":"hkcu:Alpha","name":"Alpha 编辑器","publisher":"Alpha Soft","version":"1.2.3",)"
        R"("installDate":"","installLocation":"C:\\Alpha","uninstallString":"\"C:\\Alpha\\u.exe\" /S",)"
        R"("quietUninstallString":"","estimatedSizeKb":2048,"hive":"hkcu","iconSource":"",)"
        R"("iconIndex":0,"system":false,"installerKind":"unknown"}]})");
}

TEST_F(DevhostTest, EveryBadLineGetsOneErrorAnswerAndServingGoesOn) {
    struct Case {
        std::string line;
        Json answer;
    };
    const auto error = [](const Json& id, const std::string& text) {
        return Json{{"id", id}, {"ok", false}, {"error", text}};
    };
    // A message that is not an object is answered with a null id. A window command is answered ok
    // with a null result.
    const std::vector<Case> cases = {
        {R"({"id":2,"cmd":"no_such_command","args":{}})", error(2, "未找到命令 no_such_command")},
        {R"({"id":3,"cmd":"App_Version","args":{}})", error(3, "未找到命令 App_Version")},
        {R"({"id":4,"cmd":"list_programs","args":"all"})",
         error(4, "命令 list_programs 的 args 应为 JSON 对象")},
        {R"(["id",5])", error(nullptr, "消息应为 JSON 对象")},
        {R"({"id":6,"window":"minimize"})", Json{{"id", 6}, {"ok", true}, {"result", nullptr}}},
        {R"({"id":7,"asset":"no-such-file.js"})", error(7, "未找到页面文件 no-such-file.js")},
        {"{\"id\":8,\"cmd\":\"app_version\"," + std::string(16 << 20, ' ') + "}",
         error(nullptr, "消息过长：超过 4194304 字节")},
    };
    int serving_id = 100;
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c.line), c.answer) << c.line.substr(0, 80);
        expect_still_serving(serving_id++);
    }

    // Truncated JSON is answered with a null id and an error starting with the invalid-JSON text,
    // and serving goes on.
    const Json malformed = ask(R"({"id":9,"cmd":)");
    EXPECT_EQ(malformed["id"], nullptr);
    EXPECT_TRUE(malformed["error"].get<std::string>().starts_with("消息不是有效的 JSON")) << malformed.dump();
    expect_still_serving(serving_id++);
}

TEST_F(DevhostTest, ServesTheEmbeddedPageFilesByteForByte) {
    const Json answer = ask(R"({"id":1,"asset":"icon.png"})");
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["result"]["contentType"], "image/png");
    const std::string bytes = decode_base64(answer["result"]["base64"].get<std::string>());
    EXPECT_EQ(bytes, read_file(source_path("ui/icon.png")));
    EXPECT_EQ(bytes, product_asset("icon.png")) << "PimbelClean.exe carries the same bytes";
}

TEST_F(DevhostTest, EndOfInputEndsItAfterTheAnswersAreWritten) {
    // The second line has no line feed, and input is closed right after it. Both lines must still
    // be answered, then end of output follows, then exit code 0.
    devhost.write(R"({"id":1,"cmd":"app_version","args":{}})"
                  "\n"
                  R"({"id":2,"window":"close"})");
    devhost.close_input();
    EXPECT_EQ(devhost.read_line(), R"({"id":1,"ok":true,"result":"2.0.0"})");
    EXPECT_EQ(devhost.read_line(), R"({"id":2,"ok":true,"result":null})") << "a last line without line feed";
    EXPECT_EQ(devhost.read_line(), std::nullopt);
    EXPECT_EQ(devhost.wait(), 0u);
}

} // namespace
} // namespace pimbel::testing
