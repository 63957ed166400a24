/*
 * Checks the configured update address, turns a finished PowerShell fetch of the update manifest
 * into the answer object, and builds the failure text and the download address. update_answer
 * handles the steps in order. First it passes the run to require_exited together with the failure
 * prefix and the timeout text. It then maps a nonzero exit to the most telling error line and a
 * manifest that cannot be parsed to its parse error. Otherwise it compares the manifest's version
 * with the app's own and resolves the download address against the endpoint. Every failure leaves
 * as CommandError.
 */
#include "maintenance/update_rules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/app_identity.h"
#include "core/command_error.h"
#include "core/json.h"
#include "core/text.h"
#include "maintenance/version_compare.h"

namespace pimbel::maintenance {

namespace {

bool is_absolute_web_address(std::string_view text) {
    return text.starts_with("http://") || text.starts_with("https://");
}

// Splits at '\n' and keeps only the lines that are non-empty after trimming. The loop runs while
// start <= size, so a last line without a newline is still read. "a\n\nb" gives "a" and "b", and
// an empty text gives no line.
std::vector<std::string_view> trimmed_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (const std::string_view line = core::trim(text.substr(start, end - start)); !line.empty()) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

} // namespace

std::string checked_endpoint(std::string_view endpoint) {
    const std::string_view trimmed = core::trim(endpoint);
    if (trimmed.empty()) {
        throw core::CommandError("尚未配置更新源地址（可在「设置 → 数据与日志 → 更新源地址」中填写）");
    }
    if (!is_absolute_web_address(trimmed)) {
        throw core::CommandError("更新源地址必须是 http/https 链接");
    }
    return std::string(trimmed);
}

// Line order comes before word order: the first line that holds any of the words wins, and the
// words are matched with case. For "Warn\nSSL failure" the result is "SSL failure"; for
// "Warn\nOther" no word matches and "Warn" is returned.
std::string update_failure_reason(std::string_view standard_error) {
    static constexpr std::array<std::string_view, 7> causes = {
        "404", "无法连接", "Unable to connect", "名称解析", "name resolution", "could not be resolved", "SSL",
    };
    const auto lines = trimmed_lines(standard_error);
    for (const std::string_view line : lines) {
        for (const std::string_view cause : causes) {
            if (line.find(cause) != std::string_view::npos) {
                return std::string(line);
            }
        }
    }
    return lines.empty() ? std::string("未知错误") : std::string(lines.front());
}

std::string resolve_download_url(std::string_view endpoint, std::string_view url) {
    url = core::trim(url);
    if (url.empty()) {
        return {};
    }
    if (is_absolute_web_address(url)) {
        return std::string(url);
    }
    endpoint = core::trim(endpoint);
    std::string_view base = endpoint;
    const std::size_t slash = endpoint.rfind('/');
    const std::size_t scheme = endpoint.find("://");
    // The slashes of "scheme://" are no folder: an endpoint without a path is its own base.
    if (slash != std::string_view::npos && (scheme == std::string_view::npos || slash > scheme + 2)) {
        base = endpoint.substr(0, slash);
    }
    while (base.ends_with('/')) {
        base.remove_suffix(1);
    }
    if (url.starts_with("./")) {
        url.remove_prefix(2);
    }
    while (url.starts_with('/')) {
        url.remove_prefix(1);
    }
    return std::string(base) + "/" + std::string(url);
}

core::Json update_answer(std::string_view endpoint, const PowerShellRun& run) {
    // Must come first: the exit code and output below are only read once require_exited has let
    // the run through.
    require_exited(run, "检查更新失败：", "检查更新超时（网络不可达或更新源无响应）");
    if (run.exit_code != 0) {
        throw core::CommandError("检查更新失败：" + update_failure_reason(run.err));
    }
    const ManifestReading reading = parse_manifest(run.out);
    if (!reading.manifest) {
        throw core::CommandError("更新源返回的内容无法解析：" + reading.error);
    }
    const Manifest& manifest = *reading.manifest;
    core::Json answer = core::Json::object();
    answer["current"] = std::string(core::app_version);
    answer["latest"] = manifest.version;
    // True only when the manifest's version is strictly newer; an equal or older one gives false.
    answer["hasUpdate"] = is_newer_version(manifest.version, core::app_version);
    // Empty when the manifest gives no address.
    answer["url"] = resolve_download_url(endpoint, manifest.url);
    answer["notes"] = manifest.notes;
    return answer;
}

} // namespace pimbel::maintenance
