// Staying in the notification area, through a notification area that records every call: the icon
// and its menu, the window's × hiding or closing by the setting, the icon bringing the window back,
// work that ends while hidden, the end of the session, and a second start showing the first.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/wide.h"
#include "shell/main_window.h"
#include "shell/resident.h"
#include "shell/single_instance.h"
#include "shell/tray_icon.h"
#include "store/store_files.h"
#include "support/message_pump.h"
#include "support/recording_notify_area.h"
#include "support/sandbox.h"

namespace pimbel::shell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingNotifyArea;

// click() sends this message straight to the tray window, so the tests assume TrayIcon registered
// WM_APP + 1 as its callback message.
constexpr UINT tray_callback = WM_APP + 1;

// Pumps this thread's messages so that work posted from other threads is delivered. It answers
// whether `done` became true within the limit, 20 seconds by default.
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return pimbel::testing::pump_messages_until(done, limit);
}

void click(HWND tray, WORD event) {
    // With NOTIFYICON_VERSION_4, the low word of lParam carries the event and the high word the
    // icon id, here 1.
    SendMessageW(tray, tray_callback, 0, MAKELPARAM(event, 1));
}

std::string menu_text(HMENU menu, UINT position) {
    // The zero-filled buffer yields empty text for a position with no string.
    wchar_t text[64] = {};
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    return platform::from_wide(text);
}

TEST(TrayIcon, AddsOneIconWithTheTooltipAndTakesItAwayAgain) {
    RecordingNotifyArea area;
    {
        auto tray = TrayIcon::create(area, {});
        ASSERT_TRUE(tray);
        ASSERT_TRUE(tray->add());
        ASSERT_TRUE(tray->add()); // already there: no second icon
        // The second add() makes no call, so the only calls are NIM_ADD and NIM_SETVERSION.
        ASSERT_EQ(area.calls.size(), 2u);
        const auto& added = area.calls[0];
        EXPECT_EQ(added.message, static_cast<DWORD>(NIM_ADD));
        EXPECT_EQ(added.data.hWnd, tray->handle());
        EXPECT_EQ(added.data.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP),
                  static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
        EXPECT_EQ(added.tip, "澄岚 PimbelClean");
        EXPECT_EQ(area.calls[1].message, static_cast<DWORD>(NIM_SETVERSION));
        EXPECT_EQ(area.calls[1].data.uVersion, static_cast<UINT>(NOTIFYICON_VERSION_4));

        // A restarted taskbar has forgotten the icon: it is added again.
        SendMessageW(tray->handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        EXPECT_EQ(area.with(NIM_ADD).size(), 2u);

        tray->remove();
        EXPECT_EQ(area.with(NIM_DELETE).size(), 1u);
        EXPECT_FALSE(tray->shown());
        // A notification brings the icon back first.
        ASSERT_TRUE(tray->notify("发现 2 项残留，共 3 MB", TrayIcon::Notice::leftovers));
        EXPECT_EQ(area.with(NIM_ADD).size(), 3u);
        EXPECT_EQ(area.notifications(), std::vector<std::string>{"发现 2 项残留，共 3 MB"});
        EXPECT_EQ(area.calls.back().title, "澄岚 PimbelClean");
    }
    // Gone with the program.
    EXPECT_EQ(area.with(NIM_DELETE).size(), 2u);

    RecordingNotifyArea refusing;
    // An area that refuses every call: add() fails, and the icon does not count as shown.
    refusing.answer = false;
    auto tray = TrayIcon::create(refusing, {});
    ASSERT_TRUE(tray);
    EXPECT_FALSE(tray->add());
    EXPECT_FALSE(tray->shown());
}

TEST(TrayIcon, MenuCommandsClicksAndNotificationClicksReachTheirHooks) {
    const platform::unique_hmenu menu = TrayIcon::build_menu();
    ASSERT_TRUE(menu);
    // The menu has four entries, with the separator at position 2.
    ASSERT_EQ(GetMenuItemCount(menu.get()), 4);
    EXPECT_EQ(menu_text(menu.get(), 0), "打开澄岚");
    EXPECT_EQ(menu_text(menu.get(), 1), "扫描残留");
    EXPECT_EQ(GetMenuState(menu.get(), 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(menu_text(menu.get(), 3), "退出");

    RecordingNotifyArea area;
    std::vector<std::string> heard;
    auto tray = TrayIcon::create(area, {
                                           .on_open = [&] { heard.push_back("open"); },
                                           .on_scan = [&] { heard.push_back("scan"); },
                                           .on_quit = [&] { heard.push_back("quit"); },
                                           .on_notice_clicked =
                                               [&](TrayIcon::Notice about) {
                                                   heard.push_back(about == TrayIcon::Notice::leftovers
                                                                       ? "notice:leftovers"
                                                                       : "notice:other");
                                               },
                                           .on_schedule_check = [&] { heard.push_back("check"); },
                                       });
    ASSERT_TRUE(tray);
    // Position 2 is the separator and is skipped; the WM_COMMANDs carry each item's own id and
    // must fire open, scan and quit in that order.
    for (int position : {0, 1, 3}) {
        SendMessageW(tray->handle(), WM_COMMAND, GetMenuItemID(menu.get(), position), 0);
    }
    // From here on, a click on the icon, a click on the balloon, the resident show message and a
    // time change must reach open, notice with the kind given to notify, open again, and the
    // schedule check.
    click(tray->handle(), NIN_SELECT);
    ASSERT_TRUE(tray->notify("发现 1 项残留，共 1 MB", TrayIcon::Notice::leftovers));
    click(tray->handle(), NIN_BALLOONUSERCLICK);
    SendMessageW(tray->handle(), resident_show_message(), 0, 0);
    SendMessageW(tray->handle(), WM_TIMECHANGE, 0, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"open", "scan", "quit", "open", "notice:leftovers", "open",
                                               "check"}));
}

class ResidentWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::require_wine();
        root_ = fs::temp_directory_path() / ("tray-test-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        // APPDATA points at a fresh per-process folder, so each test starts without a settings
        // file and set_tray writes only there.
        SetEnvironmentVariableW(L"APPDATA", root_.wstring().c_str());
        open_window();
    }
    void TearDown() override {
        // The Resident's hooks call into window_, so the Resident is released first, while window_
        // still exists.
        resident_.reset();
        window_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void open_window() {
        // open_window also runs a second time inside a test, so the destroyed flag is cleared for
        // the new window.
        destroyed_ = false;
        window_ = MainWindow::create(
            main_window_config, {.on_layout = {},
                                 .on_moved = {},
                                 .on_focus = {},
                                 .on_destroyed = [this] { destroyed_ = true; },
                                 .on_system_theme = {},
                                 .set_frame_attribute = {},
                                 .on_close = [this] { return resident_ && resident_->close_requested(); }});
        ASSERT_TRUE(window_);
        resident_ = Resident::create({
            .area = &area_,
            .window_visible = [this] { return window_->visible(); },
            .show_window = [this] { window_->restore(); },
            .hide_window = [this] { window_->hide(); },
            .quit = [this] { window_->destroy(); },
            .post_to_page = [this](std::string message) { page_.push_back(std::move(message)); },
            .start_scan = [this](std::function<void(std::string)>) { ++scans_; },
            .clock = {},
        });
        ASSERT_TRUE(resident_);
        window_->show();
    }

    void set_tray(bool on) {
        store::Settings settings;
        settings.minimizeToTray = on;
        ASSERT_TRUE(store::save_settings_file(settings));
    }

    HWND window() const { return window_->handle(); }
    HWND tray() { return resident_->tray().handle(); }

    fs::path root_;
    RecordingNotifyArea area_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<Resident> resident_;
    std::vector<std::string> page_;
    int scans_ = 0;
    bool destroyed_ = false;
};

TEST_F(ResidentWindowTest, CloseHidesWhenTheSettingIsOnAndTheIconBringsTheWindowBack) {
    set_tray(true);
    ASSERT_TRUE(window_->visible());
    // With the setting on, × leaves the window alive and hidden and adds exactly one icon with the
    // program's tooltip.
    SendMessageW(window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window()));
    EXPECT_FALSE(destroyed_);
    EXPECT_FALSE(window_->visible());
    ASSERT_EQ(area_.with(NIM_ADD).size(), 1u);
    EXPECT_EQ(area_.with(NIM_ADD)[0].tip, "澄岚 PimbelClean");

    // Clicking the icon restores the window and deletes the icon.
    click(tray(), NIN_SELECT);
    EXPECT_TRUE(window_->visible());
    EXPECT_EQ(area_.with(NIM_DELETE).size(), 1u);

    // "扫描残留" shows the window and asks the page to scan.
    SendMessageW(window(), WM_CLOSE, 0, 0);
    // The scan command shows the window and posts the scan notice to the page, without calling
    // start_scan.
    SendMessageW(tray(), WM_COMMAND, static_cast<WPARAM>(TrayIcon::Command::scan), 0);
    EXPECT_TRUE(window_->visible());
    EXPECT_EQ(page_, std::vector<std::string>{R"({"notice":"scanLeftovers"})"});

    // "退出" ends the program as the × does without the setting.
    SendMessageW(window(), WM_CLOSE, 0, 0);
    ASSERT_FALSE(window_->visible());
    // Quit ends the window even though the setting is on.
    SendMessageW(tray(), WM_COMMAND, static_cast<WPARAM>(TrayIcon::Command::quit), 0);
    EXPECT_TRUE(destroyed_);
    EXPECT_EQ(scans_, 0) << "no scan while the scheduled scans are off";
}

TEST_F(ResidentWindowTest, CloseEndsTheWindowWhenTheSettingIsOffOrMissing) {
    // No settings file at all: the default is off.
    SendMessageW(window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(destroyed_);
    // With the setting off, closing never touches the notification area.
    EXPECT_TRUE(area_.calls.empty());

    set_tray(false);
    // A new window and Resident replace the destroyed pair, this time with the settings file
    // saying off.
    open_window();
    SendMessageW(window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(destroyed_);
    EXPECT_TRUE(area_.calls.empty());
}

TEST_F(ResidentWindowTest, WithoutANotificationAreaTheWindowCloses) {
    set_tray(true);
    // When the area refuses the icon, hiding would leave no way back, so closing destroys the
    // window.
    area_.answer = false;
    SendMessageW(window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(destroyed_);
}

TEST_F(ResidentWindowTest, TheEndOfTheSessionEndsAHiddenProgram) {
    set_tray(true);
    SendMessageW(window(), WM_CLOSE, 0, 0);
    ASSERT_FALSE(destroyed_);
    // The end of the session ends the program even while it is hidden.
    SendMessageW(window(), WM_QUERYENDSESSION, 0, 0);
    SendMessageW(window(), WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(destroyed_);
}

TEST_F(ResidentWindowTest, WorkEndingWhileHiddenIsAnnouncedAndNotWhileShown) {
    set_tray(true);
    // Answers arrive from the pool's threads.
    const auto finish = [](const std::function<void(std::string)>& post, std::string answer) {
        // The thread is joined before returning, so the lambda's references to `post` and `answer`
        // stay valid.
        std::thread([&] { post(answer); }).join();
    };
    finish(resident_->work_poster(WorkKind::uninstall), R"({"id":4,"ok":true,"result":{"exitCode":0}})");
    // Pumping for the full 300 ms delivers anything posted across threads before the test checks
    // that no notice appeared.
    pump_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(area_.notifications().empty()) << "the window is shown";

    SendMessageW(window(), WM_CLOSE, 0, 0);
    finish(resident_->work_poster(WorkKind::uninstall), R"({"id":5,"ok":true,"result":{"exitCode":0}})");
    finish(resident_->work_poster(WorkKind::cleaning), R"({"id":6,"ok":false,"error":"拒绝访问。"})");
    // Once hidden, both results must become notices, in the order they were posted; the failure
    // notice carries the error text.
    ASSERT_TRUE(pump_until([&] { return area_.notifications().size() == 2; }));
    EXPECT_EQ(area_.notifications(),
              (std::vector<std::string>{"卸载已结束，打开澄岚查看结果", "残留清理失败：拒绝访问。"}));
    // Clicking it shows the window.
    click(tray(), NIN_BALLOONUSERCLICK);
    EXPECT_TRUE(window_->visible());
}

TEST(SingleInstance, ASecondStartShowsTheResidentWindowAndEnds) {
    testing::require_wine();
    // The first guard stays held until the test ends, so a second acquire, in this process or
    // another, is not first.
    const InstanceGuard first = InstanceGuard::acquire();
    ASSERT_TRUE(first.first());
    EXPECT_FALSE(InstanceGuard::acquire().first());

    RecordingNotifyArea area;
    int opened = 0;
    TrayIcon::Hooks hooks;
    hooks.on_open = [&] { ++opened; };
    auto tray = TrayIcon::create(area, std::move(hooks));
    ASSERT_TRUE(tray);
    // The second copy must exit 0 after reaching this process's tray window, whose on_open hook
    // counts the request once messages are pumped.
    const auto second = testing::run_process(L"\"" + testing::exe_folder() + L"\\PimbelClean.exe\"");
    EXPECT_EQ(second.exit_code, 0u);
    EXPECT_TRUE(pump_until([&] { return opened == 1; })) << "the resident copy was asked to show its window";
}

} // namespace
} // namespace pimbel::shell
