// The rules of check_update around the fetch: which endpoints are accepted, what each way
// PowerShell ended answers, and where a relative download address points. Failures throw
// CommandError with the user's text.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/json_fwd.h"
#include "maintenance/manifest.h"
#include "maintenance/powershell_run.h"

namespace pimbel::maintenance {

inline constexpr std::chrono::seconds update_check_limit{30};

// The trimmed endpoint, or throws when it is empty or not a lower-case http/https link.
std::string checked_endpoint(std::string_view endpoint);

// The error line that names the cause best: the first holding a network word, else the first line,
// else "未知错误".
std::string update_failure_reason(std::string_view standard_error);

// An absolute http/https address as it is; anything else relative to the endpoint's folder.
std::string resolve_download_url(std::string_view endpoint, std::string_view url);

// The answer object {current, latest, hasUpdate, url, notes} for a checked endpoint, or throws.
core::Json update_answer(std::string_view endpoint, const PowerShellRun& run);

} // namespace pimbel::maintenance
