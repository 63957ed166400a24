#include "system/shell_rules.h"

namespace pimbel::system {

bool is_web_url(std::string_view url) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        return false;
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '"') {
            return false;
        }
    }
    return true;
}

std::string quote_argument(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') {
                quoted.append(backslashes + 1, '\\');
            }
            backslashes = 0;
        }
        quoted += c;
    }
    quoted.append(backslashes, '\\');
    return quoted + "\"";
}

std::string explorer_command_line(std::string_view argument) {
    return "explorer " + quote_argument(argument);
}

std::string elevation_failure_text(std::int64_t code) {
    const char* reason = code == 2 ? "找不到程序文件" : code == 5 ? "已取消授权或权限被拒绝" : "启动失败";
    return std::string("提权未完成：") + reason + "（代码 " + std::to_string(code) + "）";
}

std::string url_failure_text(std::int64_t code) {
    return "无法打开链接（代码 " + std::to_string(code) + "）";
}

} // namespace pimbel::system
