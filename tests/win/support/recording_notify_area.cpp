/*
 * A test double for the notification area: call stores every message with a copy of its data and
 * its three texts as UTF-8, then answers with answer. with and notifications filter that record.
 */
#include "support/recording_notify_area.h"

#include "platform/wide.h"

namespace pimbel::testing {

bool RecordingNotifyArea::call(DWORD message, const NOTIFYICONDATAW& data) {
    calls.push_back({message, data, platform::from_wide(data.szTip), platform::from_wide(data.szInfo),
                     platform::from_wide(data.szInfoTitle)});
    return answer;
}

std::vector<NotifyCall> RecordingNotifyArea::with(DWORD message) const {
    std::vector<NotifyCall> found;
    for (const NotifyCall& call : calls) {
        if (call.message == message) {
            found.push_back(call);
        }
    }
    return found;
}

std::vector<std::string> RecordingNotifyArea::notifications() const {
    std::vector<std::string> texts;
    for (const NotifyCall& call : calls) {
        // Only a modify that carries NIF_INFO counts as a shown notification; an NIM_ADD with info
        // text is not listed.
        if (call.message == NIM_MODIFY && (call.data.uFlags & NIF_INFO) != 0) {
            texts.push_back(call.info);
        }
    }
    return texts;
}

} // namespace pimbel::testing
