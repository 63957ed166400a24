// compute_size, get_program_icon and run_uninstall through the devhost, on programs seeded in the
// registry with real install folders, icons and a fake uninstaller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "core/json.h"
#include "platform/wide.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/installers.h"
#include "support/sandbox.h"
#include "support/sleeper.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

using core::Json;

// Every test builds its folders under this one path, and SetUp and TearDown delete it whole, so
// nothing made here outlives a test.
const std::wstring root = L"C:\\pimbel-programs";

// Fields are given as red, green, blue, while solid_ico writes them to the file as blue, green,
// red, the byte order a bitmap inside an icon uses.
struct Rgb {
    std::uint8_t r, g, b;
};

// A 32×32 icon file of one colour with full alpha.
std::string solid_ico(Rgb colour) {
    // Sizes for one 32-bit image: pixels is 32 × 32 × 4 = 4096 colour bytes and mask is 32 rows of
    // 4 bytes (32 one-bit pixels each) = 128 bytes, so the image after its 40-byte header takes 40
    // + 4096 + 128 = 4264 bytes.
    constexpr unsigned side = 32, pixels = side * side * 4, mask = side * 4;
    std::string out;
    // Little-endian writers: u16(0x1234) appends 0x34 then 0x12, and u32 is two u16 calls with the
    // low half first.
    const auto u16 = [&](unsigned v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    const auto u32 = [&](unsigned v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(0), u16(1), u16(1); // icon file, one image
    // Directory entry: width and height of 32 each, then a colour count of zero and a reserved
    // zero byte.
    out += {static_cast<char>(side), static_cast<char>(side), 0, 0};
    // The offset 6 + 16 = 22 is the 6-byte file header plus the single 16-byte directory entry, so
    // the bitmap starts right after them.
    u16(1), u16(32), u32(40 + pixels + mask), u32(6 + 16); // planes, bits, bytes, offset
    // The bitmap header gives height side * 2 = 64 because an icon's height counts the colour rows
    // and the mask rows together; compression is 0 and the image size is 4096 + 128 = 4224.
    u32(40), u32(side), u32(side * 2), u16(1), u16(32), u32(0), u32(pixels + mask), u32(0), u32(0), u32(0),
        u32(0);
    // Every pixel gets the same four bytes with alpha 0xFF, so a reader that uses the alpha
    // channel sees the whole picture as opaque.
    for (unsigned i = 0; i < side * side; ++i) {
        out +=
            {static_cast<char>(colour.b), static_cast<char>(colour.g), static_cast<char>(colour.r), '\xFF'};
    }
    // An all-zero mask leaves every pixel shown.
    out.append(mask, '\0');
    return out;
}

// A 32×32 icon of 24-bit colour (no alpha channel) whose mask leaves the picture only in the
// square from (8, 8) to (23, 23): blue inside, red outside, where the mask makes it transparent.
std::string masked_24bit_ico() {
    // Each colour row is 32 × 3 = 96 bytes, already a multiple of four, so no row padding is
    // needed; pixels is 96 × 32 = 3072 bytes and mask is 4 bytes × 32 rows = 128 bytes.
    constexpr unsigned side = 32, row = side * 3, pixels = row * side, mask_row = 4, mask = mask_row * side;
    std::string out;
    const auto u16 = [&](unsigned v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    const auto u32 = [&](unsigned v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // The square covers x and y from 8 through 23, which is 16 × 16 pixels.
    const auto inside = [](unsigned x, unsigned y) { return x >= 8 && x < 24 && y >= 8 && y < 24; };
    u16(0), u16(1), u16(1);
    out += {static_cast<char>(side), static_cast<char>(side), 0, 0};
    // Here the bit count is 24, and the image takes 40 + 3072 + 128 = 3240 bytes after the same
    // 22-byte offset.
    u16(1), u16(24), u32(40 + pixels + mask), u32(6 + 16);
    u32(40), u32(side), u32(side * 2), u16(1), u16(24), u32(0), u32(pixels + mask), u32(0), u32(0), u32(0),
        u32(0);
    // A bitmap stores the bottom picture row first, so y runs from 31 down to 0; the mask loop
    // below keeps the same order so colour and mask rows line up.
    for (unsigned y = side; y-- > 0;) { // bottom-up rows
        for (unsigned x = 0; x < side; ++x) {
            // Three bytes per pixel in blue, green, red order: FF,0,0 is blue inside the square
            // and 0,0,FF is red outside it.
            out += inside(x, y) ? std::string{'\xFF', 0, 0} : std::string{0, 0, '\xFF'};
        }
    }
    for (unsigned y = side; y-- > 0;) {
        std::uint32_t bits = 0; // most significant bit first; a set bit is transparent
        for (unsigned x = 0; x < side; ++x) {
            if (!inside(x, y)) {
                // Column x sets bit 31 − x, so x = 0 is the top bit: a row outside the square gets
                // all 32 bits (0xFFFFFFFF), and a row through it gets x 0–7 and 24–31 set,
                // 0xFF0000FF.
                bits |= 1u << (31 - x);
            }
        }
        // The 32-bit word goes out high byte first, which keeps the first byte of the row for
        // columns 0–7.
        out += {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                static_cast<char>(bits)};
    }
    return out;
}

// A decoded image as width × height pixels of four RGBA bytes, rows top first; width and height
// stay 0 and rgba empty when decoding fails.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Pixel (x, y) from the top left, at byte (y × width + x) × 4; in a 32-wide picture (16, 16)
    // starts at (16 × 32 + 16) × 4 = 2112. Callers keep x and y within the picture.
    std::vector<std::uint8_t> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba.begin() + i, rgba.begin() + i + 4};
    }
    // Integer halves pick the centre: for 16 × 16 that is pixel (8, 8) at byte (8 × 16 + 8) × 4 =
    // 544.
    std::vector<std::uint8_t> centre() const {
        const std::size_t at = (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
        return {rgba.begin() + at, rgba.begin() + at + 4};
    }
};

// Decodes an answered data URL; an empty picture when it is not one.
Picture picture(const Json& answer) {
    // Only a PNG data URL counts: the base64 text after this prefix is decoded and handed to
    // stb_image.
    static const std::string prefix = "data:image/png;base64,";
    if (!answer.is_string() || !answer.get<std::string>().starts_with(prefix)) {
        // The failure is recorded but the test goes on with an empty picture, so its own size
        // checks fail as well.
        ADD_FAILURE() << "not a PNG data URL: " << answer.dump().substr(0, 80);
        return {};
    }
    const std::string png = decode_base64(answer.get<std::string>().substr(prefix.size()));
    Picture p;
    int channels = 0;
    // The final 4 makes stb_image return four channels whatever the file holds, while channels
    // still reports the file's own count, which is why that count is checked separately.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                          static_cast<int>(png.size()), &p.width, &p.height, &channels, 4);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(channels, 4); // written as RGBA
    if (data != nullptr) {
        // The pixels are copied out before stbi_image_free releases the decoder's buffer.
        p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
        stbi_image_free(data);
    }
    return p;
}

class ProgramCommandsTest : public ::testing::Test {
protected:
    // Registry entries and the tree are cleared and the environment is set before any devhost
    // exists, since list_programs starts it later and it only inherits what is set by then.
    void SetUp() override {
        require_wine();
        clear_uninstall_keys();
        remove_test_tree(root);
        make_dirs(root + L"\\appdata");
        // The devhost inherits the environment: its settings live in our tree.
        SetEnvironmentVariableW(L"APPDATA", (root + L"\\appdata").c_str());
        // The tests read the fake uninstaller's arguments back from this log, one per line, and
        // see its exit code taken from PIMBEL_FAKE_EXIT.
        SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", (root + L"\\fake.log").c_str());
        SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", L"0");
    }
    void TearDown() override {
        // The devhost is ended before the registry and tree it used are removed.
        devhost_.reset();
        clear_uninstall_keys();
        remove_test_tree(root);
    }

    // Seeds HKCU's Uninstall key `key` (id "hkcu:<key>") with the given values.
    static void seed(const std::wstring& key,
                     std::initializer_list<std::pair<std::wstring, std::wstring>> values) {
        // DisplayName is the key name unless the given values set their own, since they are
        // written after it.
        set_string(HKEY_CURRENT_USER, uninstall_native + L"\\" + key, L"DisplayName", key);
        for (const auto& [name, value] : values) {
            set_string(HKEY_CURRENT_USER, uninstall_native + L"\\" + key, name, value);
        }
    }

    // Starts the devhost once and (re)loads its program list from the registry.
    void list_programs() {
        // Only the first call starts the devhost, so environment changes made later never reach
        // it; every call asks for a fresh list, which entries seeded in between need.
        if (!devhost_) {
            devhost_.emplace();
        }
        // An ASSERT in a helper ends only the helper, not the calling test.
        ASSERT_EQ(call("list_programs")["ok"], true);
    }

    Json call(const std::string& command, const Json& arguments = Json::object()) {
        return devhost_->call(command, arguments);
    }
    Json result(const std::string& command, const Json& arguments) {
        return devhost_->result(command, arguments);
    }
    // Expects a failed answer and returns its error text, or an empty string when the answer
    // carries none.
    std::string error(const std::string& command, const Json& arguments) {
        const Json answer = call(command, arguments);
        EXPECT_EQ(answer["ok"], false) << answer.dump();
        return answer.value("error", "");
    }

    // Empty until list_programs runs; call, result and error use it without checking.
    std::optional<DevhostClient> devhost_;
};

// Thirty levels are made but only 24 are counted, giving 1 + … + 24 = 300 bytes; the link into big
// would add 100000 if it were followed.
TEST_F(ProgramCommandsTest, ComputeSizeCountsFilesDownTo24LevelsAndNotThroughLinks) {
    // Level k (the folder's own entries are level 1) holds a file of k bytes: 1 + … + 24 = 300.
    std::wstring folder = root + L"\\deep";
    // Each pass writes f.bin of `level` bytes in the current folder and then moves one folder
    // deeper, making it on the next pass.
    for (int level = 1; level <= 30; ++level) {
        make_dirs(folder);
        write_file(folder + L"\\f.bin", std::string(level, 'x'));
        folder += L"\\d";
    }
    make_dirs(root + L"\\big");
    write_file(root + L"\\big\\data.bin", std::string(100000, 'x'));
    // The link sits at level 1 of deep, so a walk that entered it would count big's 100000 bytes
    // into Deep.
    make_symlink(root + L"\\deep\\linked", root + L"\\big");

    seed(L"Deep", {{L"InstallLocation", root + L"\\deep"}});
    // Quoted's location is wrapped in quotes, and its expected size of 100000 shows the quotes are
    // stripped before the folder is read.
    seed(L"Quoted", {{L"InstallLocation", L"\"" + root + L"\\big\""}});
    // What a quarantine holds is nobody's install folder, whatever a record claims.
    make_dirs(root + L"\\PimbelQuarantine\\held");
    write_file(root + L"\\PimbelQuarantine\\held\\data.bin", std::string(500, 'x'));
    seed(L"Held", {{L"InstallLocation", root + L"\\PimbelQuarantine\\held"}});
    // The drive root itself must answer 0 rather than the size of the whole drive.
    seed(L"DriveRoot", {{L"InstallLocation", L"C:\\"}});
    seed(L"Gone", {{L"InstallLocation", root + L"\\gone"}});
    seed(L"NoFolder", {{L"UninstallString", L"C:\\x\\u.exe"}});
    list_programs();

    EXPECT_EQ(result("compute_size", {{"id", "hkcu:Deep"}}), 300);
    EXPECT_EQ(result("compute_size", {{"id", "hkcu:Quoted"}}), 100000);
    // Each of these answers 0 and not an error: a quarantine folder, the drive root, a folder that
    // does not exist, an entry without InstallLocation and an id not in the list.
    for (const char* id : {"hkcu:Held", "hkcu:DriveRoot", "hkcu:Gone", "hkcu:NoFolder", "hkcu:Unknown"}) {
        EXPECT_EQ(result("compute_size", {{"id", id}}), 0) << id;
    }
}

TEST_F(ProgramCommandsTest, IconFromAnIcoFileClampedAndCachedPerSize) {
    make_dirs(root + L"\\ico");
    const std::wstring ico = root + L"\\ico\\app.ico";
    write_file(ico, solid_ico({200, 40, 10}));
    // The ",0" after the path is an icon index, and the location is still read as the plain file.
    seed(L"Ico", {{L"DisplayIcon", ico + L",0"}, {L"InstallLocation", root + L"\\ico"}});
    list_programs();

    // A requested size of 8 comes back as 16 × 16, so sizes below 16 are raised to it.
    const Picture small = picture(result("get_program_icon", {{"id", "hkcu:Ico"}, {"size", 8}}));
    EXPECT_EQ(small.width, 16);
    EXPECT_EQ(small.height, 16);
    // The centre reads back in the red, green, blue order given to solid_ico, with alpha 255, so
    // the stored blue-first bytes were turned around.
    EXPECT_EQ(small.centre(), (std::vector<std::uint8_t>{200, 40, 10, 255}));

    // A new colour shows only for sizes not drawn yet: 8 and 16 share one entry.
    write_file(ico, solid_ico({10, 90, 220}));
    // Size 16 is answered from the entry already drawn for 8, so the old colour shows although the
    // file has changed.
    EXPECT_EQ(picture(result("get_program_icon", {{"id", "hkcu:Ico"}, {"size", 16}})).centre(),
              (std::vector<std::uint8_t>{200, 40, 10, 255}));
    // Size 1000 is lowered to 256, which was not drawn before, so it reads the new file.
    const Picture large = picture(result("get_program_icon", {{"id", "hkcu:Ico"}, {"size", 1000}}));
    EXPECT_EQ(large.width, 256);
    EXPECT_EQ(large.centre(), (std::vector<std::uint8_t>{10, 90, 220, 255}));
    // A null size gives 64 pixels, also drawn fresh from the new file.
    const Picture standard = picture(result("get_program_icon", {{"id", "hkcu:Ico"}, {"size", nullptr}}));
    EXPECT_EQ(standard.width, 64);
    EXPECT_EQ(standard.centre(), (std::vector<std::uint8_t>{10, 90, 220, 255}));
}

TEST_F(ProgramCommandsTest, IconWithoutAlphaTakesItsTransparencyFromTheMask) {
    make_dirs(root + L"\\masked");
    write_file(root + L"\\masked\\masked.ico", masked_24bit_ico());
    seed(L"Masked",
         {{L"DisplayIcon", root + L"\\masked\\masked.ico"}, {L"InstallLocation", root + L"\\masked"}});
    // An NSIS installer's own icon has no alpha channel either.
    seed(L"Nsis", {{L"DisplayIcon", installer_path("pause")}, {L"InstallLocation", root}});
    list_programs();

    // Size 32 matches the file, and this icon has no alpha bytes, so any transparency must come
    // from its mask.
    const Picture p = picture(result("get_program_icon", {{"id", "hkcu:Masked"}, {"size", 32}}));
    ASSERT_EQ(p.width, 32);
    // Points on the square's edges and centre are blue (0, 0, 255) and fully opaque.
    for (const auto& [x, y] : {std::pair{8, 8}, {16, 16}, {23, 23}, {8, 23}}) {
        EXPECT_EQ(p.at(x, y), (std::vector<std::uint8_t>{0, 0, 255, 255})) << x << "," << y;
    }
    // Points just outside the square and in the corners have alpha 0 although their stored colour
    // is red.
    for (const auto& [x, y] : {std::pair{0, 0}, {7, 16}, {24, 16}, {31, 31}, {16, 7}}) {
        EXPECT_EQ(p.at(x, y)[3], 0) << x << "," << y;
    }

    const Picture nsis = picture(result("get_program_icon", {{"id", "hkcu:Nsis"}, {"size", 32}}));
    ASSERT_EQ(nsis.width, 32);
    int opaque = 0;
    // Alpha is every fourth byte, starting at index 3.
    for (std::size_t i = 3; i < nsis.rgba.size(); i += 4) {
        opaque += nsis.rgba[i] == 255;
    }
    // More than a quarter of the 1024 pixels, 256, must be fully opaque.
    EXPECT_GT(opaque, 32 * 32 / 4) << "the installer's icon is mostly transparent";
}

// App.exe in the install folder supplies the icon, since the uninstaller named by UninstallString
// has none.
TEST_F(ProgramCommandsTest, IconFromTheProgramsOwnExecutable) {
    make_dirs(root + L"\\app");
    ASSERT_TRUE(
        CopyFileW((exe_folder() + L"\\icon_app.exe").c_str(), (root + L"\\app\\App.exe").c_str(), FALSE));
    // The uninstaller carries no icon and is passed over anyway.
    ASSERT_TRUE(CopyFileW((exe_folder() + L"\\fake_uninstaller.exe").c_str(),
                          (root + L"\\app\\unins000.exe").c_str(), FALSE));
    seed(L"App",
         {{L"InstallLocation", root + L"\\app"}, {L"UninstallString", root + L"\\app\\unins000.exe"}});
    list_programs();

    const Picture p = picture(result("get_program_icon", {{"id", "hkcu:App"}, {"size", 48}}));
    ASSERT_EQ(p.width, 48);
    ASSERT_EQ(p.height, 48);
    int opaque = 0;
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) {
        opaque += p.rgba[i] == 255;
    }
    // More than 48 × 48 / 4 = 576 of the 2304 pixels must be fully opaque.
    EXPECT_GT(opaque, 48 * 48 / 4) << "the drawn icon is mostly transparent";
}

TEST_F(ProgramCommandsTest, NoIconIsRememberedAndUnknownIdsAreNot) {
    make_dirs(root + L"\\broken");
    write_file(root + L"\\broken\\broken.ico", "not an icon");
    seed(L"Broken", {{L"DisplayIcon", root + L"\\broken\\broken.ico"},
                     {L"InstallLocation", root + L"\\broken"},
                     {L"UninstallString", L"MsiExec.exe /X{1234}"}});
    list_programs();
    // Without a size the default is used, and a file that does not decode answers null.
    EXPECT_EQ(result("get_program_icon", {{"id", "hkcu:Broken"}}), nullptr);
    // Once the file is a real icon, the remembered answer still holds for that size only.
    write_file(root + L"\\broken\\broken.ico", solid_ico({1, 2, 3}));
    // The null for the default size is remembered even after the file is fixed, while size 32 was
    // never tried and is drawn from the new file.
    EXPECT_EQ(result("get_program_icon", {{"id", "hkcu:Broken"}}), nullptr);
    EXPECT_EQ(picture(result("get_program_icon", {{"id", "hkcu:Broken"}, {"size", 32}})).width, 32);

    // An id the list does not hold answers null and leaves nothing behind.
    EXPECT_EQ(result("get_program_icon", {{"id", "hkcu:Later"}}), nullptr);
    make_dirs(root + L"\\later");
    write_file(root + L"\\later\\later.ico", solid_ico({1, 2, 3}));
    seed(L"Later", {{L"DisplayIcon", root + L"\\later\\later.ico"}, {L"InstallLocation", root + L"\\later"}});
    list_programs();
    EXPECT_EQ(picture(result("get_program_icon", {{"id", "hkcu:Later"}})).width, 64);
}

TEST_F(ProgramCommandsTest, RunUninstallAnswersTheExitCodeAndPassesArgumentsExactly) {
    const std::wstring fake = exe_folder() + L"\\fake_uninstaller.exe";
    // A quoted program path, an argument with blanks in quotes and a bare "/D=" test that
    // arguments reach the program unchanged.
    const std::wstring command = L"\"" + fake + L"\" /S \"C:\\Program Files\\App\" /D=";
    seed(L"Fake", {{L"UninstallString", command}, {L"QuietUninstallString", L"\"" + fake + L"\" /quiet"}});
    seed(L"QuietOnly", {{L"QuietUninstallString", L"\"" + fake + L"\" /quiet"}});
    // Set before list_programs, which starts the devhost, so the fake uninstaller it runs inherits
    // this exit code.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", L"3010"); // the devhost and its children inherit it
    list_programs();
    const Json answer = result("run_uninstall", {{"id", "hkcu:Fake"}});
    ASSERT_TRUE(answer.is_object()) << answer.dump();
    std::vector<std::string> keys;
    for (const auto& [key, value] : answer.items()) {
        keys.push_back(key);
    }
    // The comparison checks the order of the answer's keys as well as their names.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"exitCode", "elapsedMs", "command", "killed", "restartRequired"}));
    EXPECT_EQ(answer["exitCode"], 3010);
    EXPECT_EQ(answer["restartRequired"], true); // success, completed by a restart
    EXPECT_TRUE(answer["elapsedMs"].is_number_unsigned());
    EXPECT_EQ(answer["command"], platform::from_wide(command));
    EXPECT_EQ(answer["killed"], Json::array());
    // One argument per line with the quotes gone: the quoted folder path arrives as a single
    // argument.
    EXPECT_EQ(read_file(root + L"\\fake.log"), "/S\nC:\\Program Files\\App\n/D=\n");

    // preferQuiet true runs QuietUninstallString instead, and the log is rewritten with its single
    // argument.
    EXPECT_EQ(result("run_uninstall", {{"id", "hkcu:Fake"}, {"preferQuiet", true}})["exitCode"], 3010);
    EXPECT_EQ(read_file(root + L"\\fake.log"), "/quiet\n");
    // The log is emptied so the next check sees only what the next run writes.
    write_file(root + L"\\fake.log", "");
    // QuietOnly has only a quiet command, so it runs even with preferQuiet null.
    EXPECT_EQ(result("run_uninstall", {{"id", "hkcu:QuietOnly"}, {"preferQuiet", nullptr}})["exitCode"],
              3010);
    EXPECT_EQ(read_file(root + L"\\fake.log"), "/quiet\n");
}

TEST_F(ProgramCommandsTest, RunUninstallFailures) {
    // The code 0xC0000005 comes back as a signed 32-bit number: 3221225477 − 4294967296 =
    // −1073741819.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", L"0xC0000005");
    seed(L"Crash", {{L"UninstallString", exe_folder() + L"\\fake_uninstaller.exe"}});
    seed(L"Missing", {{L"UninstallString", L"\"C:\\Missing\\un.exe\" /S"}});
    seed(L"NoExe", {{L"UninstallString", root + L"\\remove"}});
    // A command of blanks only counts as no command at all.
    seed(L"NoCommand", {{L"InstallLocation", root}, {L"UninstallString", L"  "}});
    list_programs();
    // remove.exe is written after listing, and NoExe still reports "\remove" missing, so ".exe" is
    // not added to the registered command.
    write_file(root + L"\\remove.exe", "MZ");

    EXPECT_EQ(result("run_uninstall", {{"id", "hkcu:Crash"}})["exitCode"], -1073741819);
    EXPECT_EQ(error("run_uninstall", {{"id", "hkcu:Missing"}}), "卸载程序不存在：C:\\Missing\\un.exe");
    EXPECT_EQ(error("run_uninstall", {{"id", "hkcu:NoExe"}}),
              "卸载程序不存在：" + platform::from_wide(root) + "\\remove");
    EXPECT_EQ(error("run_uninstall", {{"id", "hkcu:NoCommand"}}),
              "该程序没有可用的卸载命令，可尝试「强制卸载」");
    EXPECT_EQ(error("run_uninstall", {{"id", "hkcu:Nope"}}), "未找到该程序，请刷新列表后重试");
}

TEST_F(ProgramCommandsTest, KillBeforeUninstallEndsTheProgramsProcessesOnlyInAllowedFolders) {
    make_dirs(root + L"\\appdata\\PimbelUninstaller");
    // APPDATA points into root, so this settings file, written before the devhost starts, turns
    // killBeforeUninstall on for it.
    write_file(root + L"\\appdata\\PimbelUninstaller\\settings.json", R"({"killBeforeUninstall":true})");
    make_dirs(root + L"\\running");
    // The runner is started from inside root\running, the folder the Running entry names.
    Started running = start(root + L"\\running\\runner.exe");
    ASSERT_TRUE(running.process);
    wait_until_listed(platform::from_wide(root), 1);
    const std::wstring fake = L"\"" + exe_folder() + L"\\fake_uninstaller.exe\"";
    // The runner also lies below C:\, yet the AtRoot run must end nothing.
    seed(L"AtRoot", {{L"InstallLocation", L"C:\\"}, {L"UninstallString", fake}});
    seed(L"Running", {{L"InstallLocation", L"\"" + root + L"\\running\""}, {L"UninstallString", fake}});
    list_programs();

    // The drive root is refused by the deletion policy: nothing is ended there.
    EXPECT_EQ(result("run_uninstall", {{"id", "hkcu:AtRoot"}})["killed"], Json::array());
    EXPECT_FALSE(has_exited(running));

    // Each ended process is reported as its file name and process id.
    EXPECT_EQ(result("run_uninstall", {{"id", "hkcu:Running"}})["killed"],
              Json::array({"runner.exe (PID " + std::to_string(running.pid) + ")"}));
    // The runner must actually exit within 5 seconds of the answer.
    EXPECT_EQ(WaitForSingleObject(running.process.get(), 5000), WAIT_OBJECT_0);
    stop(running);
}

// Unquoted commands with blanks, as real programs register them: the longest prefix that names a
// file runs, never a planted program named by a shorter one with ".exe" added.
TEST_F(ProgramCommandsTest, RunUninstallRunsUnquotedPathsWithBlanksAndNeverAPlantedPrefix) {
    const std::wstring tools = root + L"\\Tools";
    make_dirs(tools + L"\\My App");
    make_dirs(tools + L"\\My");
    ASSERT_TRUE(
        CopyFileW((exe_folder() + L"\\fake_uninstaller.exe").c_str(), (tools + L"\\My.exe").c_str(), FALSE));
    // The script writes "script" and its first argument to ran.txt in its own folder and exits
    // with 4.
    write_file(tools + L"\\My App\\uninst.cmd", "@echo script %1>\"%~dp0ran.txt\"\r\n@exit /b 4\r\n");
    // A folder with blanks in its name under Program Files, registered with no quotes and no
    // arguments.
    const std::wstring telegram = L"C:\\Program Files\\Pimbel Telegram Desktop";
    remove_test_tree(telegram);
    make_dirs(telegram);
    write_file(telegram + L"\\uninstall.bat", "@echo telegram>\"%~dp0ran.txt\"\r\n@exit /b 0\r\n");
    seed(L"Spaces", {{L"UninstallString", tools + L"\\My App\\uninst.cmd /x"}});
    seed(L"Telegram", {{L"UninstallString", telegram + L"\\uninstall.bat"}});
    // No prefix of this command names a file, and the error repeats the whole command.
    seed(L"Gone", {{L"UninstallString", tools + L"\\Gone App\\uninst.cmd /x"}});
    list_programs();

    EXPECT_EQ(result("run_uninstall", {{"id", "hkcu:Spaces"}})["exitCode"], 4);
    EXPECT_EQ(read_file(tools + L"\\My App\\ran.txt"), "script /x\r\n");
    EXPECT_EQ(result("run_uninstall", {{"id", "hkcu:Telegram"}})["exitCode"], 0);
    EXPECT_EQ(read_file(telegram + L"\\ran.txt"), "telegram\r\n");
    EXPECT_EQ(error("run_uninstall", {{"id", "hkcu:Gone"}}),
              "卸载程序不存在：" + platform::from_wide(tools) + "\\Gone App\\uninst.cmd /x");
    // The planted program never ran.
    EXPECT_FALSE(exists(root + L"\\fake.log"));
    // This folder lies outside root, so TearDown does not remove it.
    remove_test_tree(telegram);
}

// A system folder reached through a link is refused as given, so the kill step ends nothing there.
TEST_F(ProgramCommandsTest, KillBeforeUninstallEndsNothingInAFolderReachedThroughAProtectedName) {
    make_dirs(root + L"\\appdata\\PimbelUninstaller");
    write_file(root + L"\\appdata\\PimbelUninstaller\\settings.json", R"({"killBeforeUninstall":true})");
    // A link inside C:\windows that leads to root\moved.
    const std::wstring link = L"C:\\windows\\PimbelMovedTool";
    remove_test_tree(link);
    make_dirs(root + L"\\moved");
    make_symlink(link, root + L"\\moved");
    // The runner is started through the link's path, so that is the path the devhost sees.
    Started running = start(link + L"\\runner.exe");
    ASSERT_TRUE(running.process);
    wait_until_listed(platform::from_wide(link), 1);
    const std::wstring fake = L"\"" + exe_folder() + L"\\fake_uninstaller.exe\"";
    seed(L"Moved", {{L"InstallLocation", link}, {L"UninstallString", fake}});
    list_programs();

    // Nothing is ended because the location named under the Windows folder is refused, although
    // its target lies under root.
    EXPECT_EQ(result("run_uninstall", {{"id", "hkcu:Moved"}})["killed"], Json::array());
    EXPECT_FALSE(has_exited(running));
    stop(running);
    remove_test_tree(link);
}

} // namespace
} // namespace pimbel::testing
