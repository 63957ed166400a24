// The fake runtime's record of what the host did: one UTF-8 line per event, appended to the file
// named by PIMBEL_FAKE_WEBVIEW_LOG, so the test reads the whole conversation afterwards.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace fake_webview {

void log_line(std::string_view line);

std::string narrow(const wchar_t* text);
std::wstring widen(std::string_view text);

// A value of the test's environment for this run ("" when unset).
std::string setting(const wchar_t* name);

} // namespace fake_webview
