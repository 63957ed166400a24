// The scheduled leftover scan with the real scan command, on a prefix that reaches nothing of the
// host: it runs when due and only while the window is hidden, announces what it found through the
// notification area, stores when it ran, opens its result on a click, and deletes nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/app_state.h"
#include "bridge/command_table.h"
#include "bridge/dispatcher.h"
#include "core/json.h"
#include "platform/environment.h"
#include "platform/file_status.h"
#include "platform/remove_tree.h"
#include "platform/wide.h"
#include "shell/resident.h"
#include "store/scan_record.h"
#include "store/store_files.h"
#include "support/file_tree.h"
#include "support/message_pump.h"
#include "support/recording_notify_area.h"
#include "support/sandbox.h"

namespace pimbel::shell {
namespace {

using core::Json;

// Seconds in one day; the injected clock counts whole seconds, so one week is 7 * day.
constexpr std::int64_t day = 86400;

// These paths are built once at static initialization, before any SetUp runs; config is the folder
// where the store files go, and clean_up removes it whole so history, settings and the last scan
// time do not carry from one test to the next.
const std::string program_files = platform::get_environment_variable("ProgramFiles").value_or("");
const std::string config = platform::get_environment_variable("APPDATA").value_or("") + "\\PimbelUninstaller";
const std::string leftover_folder = program_files + "\\Zeta Quill";
const std::string leftover_file = leftover_folder + "\\data.bin";
// Two MiB, so the single leftover folder adds up to exactly the 2 MB that the notification
// reports.
constexpr std::size_t leftover_bytes = 2 * 1024 * 1024;

// The 120-second cap turns a stuck scan into a failed assertion instead of a hung test run; it
// returns whether done became true in time.
bool pump_until(const std::function<bool()>& done) {
    return pimbel::testing::pump_messages_until(done, std::chrono::seconds(120));
}

std::uint64_t file_size(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(platform::to_wide(path).c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    // Joins the two 32-bit halves of the size; for example, high 0 and low 2097152 give 2097152. A
    // file that is gone gives 0, so any deletion fails the size checks.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

class ScheduledScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::require_sealed_prefix();
        // Clears anything a run that was cut short left behind, before the leftover and the store
        // files are seeded.
        clean_up();
        testing::make_dirs(platform::to_wide(leftover_folder));
        testing::write_file(platform::to_wide(leftover_file), std::string(leftover_bytes, 'x'));
        // Uninstalled earlier, its folder left behind.
        ASSERT_TRUE(store::save_history_file(
            {{"Zeta Quill", "Nordwind", leftover_folder, "", "", "2026-05-01T08:00:00Z", false}}));
        store::Settings settings;
        // With no last scan stored, the first check under this setting is already due.
        settings.autoScan = "weekly";
        ASSERT_TRUE(store::save_settings_file(settings));

        // Resident gets only injected callbacks: visibility is the visible_ flag, page messages
        // are recorded into page_, and time is now_. This lets each test move through the schedule
        // step by step.
        resident_ = Resident::create({
            .area = &area_,
            .window_visible = [this] { return visible_; },
            .show_window = [this] { visible_ = true; },
            .hide_window = [this] { visible_ = false; },
            .quit = [] {},
            .post_to_page = [this](std::string message) { page_.push_back(std::move(message)); },
            .start_scan =
                [this](std::function<void(std::string)> done) {
                    ++scans_;
                    // The scan goes through the real command table, and done receives its reply,
                    // from which Resident builds the notification and the click view.
                    dispatcher_.dispatch(Json(0), "scan_all_leftovers", Json::object(), std::move(done));
                },
            .clock = [this] { return now_; },
        });
        ASSERT_TRUE(resident_);
    }
    void TearDown() override {
        // The Resident is destroyed first, so its tray and any scan still pending end before
        // clean_up deletes the files it reads.
        resident_.reset();
        clean_up();
    }

    static void clean_up() {
        (void)platform::RemovalTarget::open(leftover_folder).remove();
        (void)platform::RemovalTarget::open(config).remove();
    }

    // One check of the schedule, waited out.
    void check() {
        resident_->check_schedule();
        ASSERT_TRUE(pump_until([this] { return !resident_->scanning(); }));
    }

    testing::RecordingNotifyArea area_;
    bridge::AppState state_;
    // Members are built in the order they are declared, so state_ already exists when the
    // dispatcher takes a reference to it; the sink lambda discards outgoing messages.
    bridge::Dispatcher dispatcher_{bridge::command_table(), bridge::CommandContext{state_},
                                   [](std::string) {}};
    std::unique_ptr<Resident> resident_;
    std::vector<std::string> page_;
    bool visible_ = false;
    int scans_ = 0;
    // Starting time in epoch seconds; tests add to it to cross the schedule boundaries.
    std::int64_t now_ = 1780300800; // 2026-06-01T08:00:00Z
};

TEST_F(ScheduledScanTest, ADueScanRunsAnnouncesItsFindingAndDeletesNothing) {
    check();
    EXPECT_EQ(scans_, 1);
    EXPECT_EQ(area_.notifications(), std::vector<std::string>{"发现 1 项残留，共 2 MB"});
    EXPECT_EQ(file_size(leftover_file), leftover_bytes) << "a scheduled scan never deletes";
    EXPECT_EQ(store::load_last_auto_scan(), now_);

    // Clicking the notification opens the leftover view with that scan's groups.
    SendMessageW(resident_->tray().handle(), WM_APP + 1, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
    EXPECT_TRUE(visible_);
    ASSERT_EQ(page_.size(), 1u);
    const Json notice = Json::parse(page_[0]);
    EXPECT_EQ(notice["notice"], "leftovers");
    ASSERT_EQ(notice["groups"].size(), 1u);
    EXPECT_EQ(notice["groups"][0]["id"], "hist:Zeta Quill");
    EXPECT_EQ(notice["groups"][0]["items"][0]["path"], leftover_folder);
    // Hidden again, because the later checks only scan while the window is hidden.
    visible_ = false;

    // Not again before a week has passed; then once.
    now_ += 7 * day - 1;
    // The week counts from the stored last scan, so 7 * day - 1 seconds later nothing runs, and
    // one more second makes the scan due.
    check();
    EXPECT_EQ(scans_, 1);
    now_ += 1;
    check();
    EXPECT_EQ(scans_, 2);
    EXPECT_EQ(area_.notifications().size(), 2u);
    EXPECT_EQ(file_size(leftover_file), leftover_bytes);
}

TEST_F(ScheduledScanTest, NoScanWhileTheWindowIsShownOrWhenOff) {
    visible_ = true;
    check();
    EXPECT_EQ(scans_, 0);
    // A start by autostart scans even with the window shown.
    resident_->start_up(false);
    EXPECT_EQ(scans_, 0);
    // true marks a start by autostart, which scans even while the window is shown; false did not.
    resident_->start_up(true);
    ASSERT_TRUE(pump_until([this] { return !resident_->scanning(); }));
    EXPECT_EQ(scans_, 1);

    store::Settings off;
    // A default-built Settings turns the schedule off, so even 400 days later no scan starts.
    ASSERT_TRUE(store::save_settings_file(off));
    visible_ = false;
    now_ += 400 * day;
    check();
    EXPECT_EQ(scans_, 1);
}

TEST_F(ScheduledScanTest, NothingFoundShowsNoNotification) {
    (void)platform::RemovalTarget::open(leftover_folder).remove();
    // The scan still runs with nothing to find, and it still stores its time.
    check();
    EXPECT_EQ(scans_, 1);
    EXPECT_TRUE(area_.notifications().empty());
    EXPECT_EQ(store::load_last_auto_scan(), now_);
}

} // namespace
} // namespace pimbel::shell
