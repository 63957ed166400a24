/*
 * Keeps the program running in the notification area while its window is closed to it, and runs
 * scheduled leftover scans from there. The tray's hooks and the answer pump's callback capture a
 * raw pointer to the Resident, which owns both. Answers to scans, uninstalls and cleanings come
 * back through the pump, tagged so they can be told apart. A successful scan's groups are kept
 * until the user clicks the leftovers notice, which opens the window and posts them to the page.
 */
#include "shell/resident.h"

#include "core/strict_json.h"
#include "core/utc_time.h"
#include "leftover/scan_schedule.h"
#include "store/scan_record.h"
#include "store/store_files.h"

namespace pimbel::shell {

namespace {

// Any tag other than scan or uninstall is handled as a cleaning.
enum Tag : std::uint64_t { scan_tag = 0, uninstall_tag = 1, cleaning_tag = 2 };

// A reply that is not strict JSON becomes a default-constructed Json instead of failing.
core::Json parse_answer(const std::string& answer) {
    return core::parse_json_strict(answer).value_or(core::Json());
}

} // namespace

Resident::Resident(Parts parts) : parts_(std::move(parts)) {}

std::unique_ptr<Resident> Resident::create(Parts parts) {
    std::unique_ptr<Resident> self(new Resident(std::move(parts)));
    Resident* me = self.get();
    self->tray_ = TrayIcon::create(
        *self->parts_.area,
        TrayIcon::Hooks{
            .on_open = [me] { me->open_window(); },
            .on_scan =
                [me] {
                    me->open_window();
                    core::Json notice{{"notice", scan_notice}};
                    me->parts_.post_to_page(notice.dump());
                },
            .on_quit = [me] { me->parts_.quit(); },
            .on_notice_clicked =
                [me](TrayIcon::Notice about) {
                    me->open_window();
                    // Only a leftovers notice carries groups, and only after a scan has stored an
                    // array; otherwise the window just opens.
                    if (about == TrayIcon::Notice::leftovers && me->found_.is_array()) {
                        core::Json notice{{"notice", leftovers_notice}, {"groups", me->found_}};
                        me->parts_.post_to_page(notice.dump());
                    }
                },
            .on_schedule_check = [me] { me->check_schedule(); },
        });
    // If either part cannot be made, the whole Resident is refused.
    if (!self->tray_) {
        return nullptr;
    }
    self->pump_ = AnswerPump::create([me](std::string answer, std::uint64_t tag) {
        switch (tag) {
        case scan_tag:
            me->scan_finished(answer);
            break;
        case uninstall_tag:
            me->work_finished(WorkKind::uninstall, answer);
            break;
        default:
            me->work_finished(WorkKind::cleaning, answer);
            break;
        }
    });
    if (!self->pump_) {
        return nullptr;
    }
    // Started last, because a timer check may start a scan, and a scan needs the pump.
    self->tray_->start_schedule_timer(self->parts_.check_period_ms);
    return self;
}

std::int64_t Resident::now() const {
    return parts_.clock ? parts_.clock() : core::utc_seconds_now();
}

// Answers true only when the settings ask for the tray and the icon could be added; false lets the
// window close for good.
bool Resident::close_requested() {
    if (!store::load_saved_settings().minimizeToTray) {
        return false;
    }
    // Without an icon a hidden window could only come back by starting the program again.
    if (!tray_->add()) {
        return false;
    }
    parts_.hide_window();
    // A scan that is already due starts now instead of waiting for the next timer tick.
    check_schedule();
    return true;
}

void Resident::start_up(bool autostart) {
    if (autostart) {
        run_due_scan();
    }
}

void Resident::check_schedule() {
    // Scheduled scans run only while the window is hidden.
    if (parts_.window_visible()) {
        return;
    }
    run_due_scan();
}

void Resident::run_due_scan() {
    // At most one scan at a time; only scan_finished clears the flag.
    if (scanning_) {
        return;
    }
    const leftover::ScanPeriod period =
        leftover::scan_period_from_text(store::load_saved_settings().autoScan);
    const std::int64_t time = now();
    const leftover::ScheduleCheck check =
        leftover::check_scan_schedule(period, store::load_last_auto_scan(), time);
    // The schedule can ask for the last-scan time to be reset, which is saved even when no scan is
    // due; a failed save is ignored.
    if (check.restart_from) {
        (void)store::save_last_auto_scan(*check.restart_from);
    }
    if (!check.due) {
        return;
    }
    scanning_ = true;
    scan_started_ = time;
    parts_.start_scan(pump_->poster(scan_tag));
}

void Resident::scan_finished(const std::string& answer) {
    scanning_ = false;
    const core::Json message = parse_answer(answer);
    if (!message.is_object() || !message.value("ok", false)) {
        return; // tried again at the next check
    }
    // The period counts from when the scan began, so a long scan does not push the next one out.
    (void)store::save_last_auto_scan(scan_started_);
    // A missing result counts as no groups, which gives zero items and no notice.
    const core::Json groups = message.value("result", core::Json::array());
    const LeftoverSummary summary = summarize_leftovers(groups);
    if (summary.items == 0) {
        return;
    }
    found_ = groups;
    tray_->notify(leftovers_found_text(summary), TrayIcon::Notice::leftovers);
}

void Resident::work_finished(WorkKind kind, const std::string& answer) {
    // No tray notice is shown while the window is visible.
    if (parts_.window_visible()) {
        return;
    }
    tray_->notify(work_ended_text(kind, parse_answer(answer)), TrayIcon::Notice::work);
}

void Resident::open_window() {
    parts_.show_window();
    // The icon goes away while the window is shown; close_requested adds it again on the next
    // close.
    tray_->remove();
}

std::function<void(std::string answer)> Resident::work_poster(WorkKind kind) const {
    return pump_->poster(kind == WorkKind::uninstall ? uninstall_tag : cleaning_tag);
}

} // namespace pimbel::shell
