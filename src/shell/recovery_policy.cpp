#include "shell/recovery_policy.h"

namespace pimbel::shell {

Recovery RecoveryPolicy::on_failure(PageFailure failure, std::uint64_t now_ms, bool work_running) {
    switch (failure) {
    case PageFailure::page_unresponsive:
        if (!unresponsive_ || now_ms - last_unresponsive_ms_ > unresponsive_gap_ms) {
            unresponsive_ = true;
            unresponsive_since_ms_ = now_ms;
        }
        last_unresponsive_ms_ = now_ms;
        if (now_ms - unresponsive_since_ms_ < unresponsive_reload_ms) {
            return Recovery::none;
        }
        // The reloaded page starts a spell of its own; a stuck page is never a reason to give up.
        unresponsive_ = false;
        return Recovery::reload;
    case PageFailure::page_exited:
    case PageFailure::browser_exited: {
        unresponsive_ = false;
        if (crashes_in_row_ > 0 && now_ms - last_crash_ms_ > crash_window_ms) {
            crashes_in_row_ = 0;
        }
        last_crash_ms_ = now_ms;
        ++crashes_in_row_;
        const Recovery recovery = failure == PageFailure::page_exited ? Recovery::reload : Recovery::recreate;
        // Ending the program would end the uninstall or the cleaning with it.
        return crashes_in_row_ <= crash_limit || work_running ? recovery : Recovery::give_up;
    }
    case PageFailure::other:
        break;
    }
    // Helper processes (GPU, utilities, plugins) are restarted by the browser itself.
    return Recovery::none;
}

void RecoveryPolicy::on_page_alive() {
    unresponsive_ = false;
}

} // namespace pimbel::shell
