/*
 * Pure checks and message texts for the shell commands; nothing here calls the system.
 */
#include "system/shell_rules.h"

#include "core/argument_quoting.h"

namespace pimbel::system {

bool is_web_url(std::string_view url) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        return false;
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Space and control bytes up to 0x20, DEL and the quotation mark are refused; bytes from
        // 0x80 up pass, so UTF-8 letters in a link are kept.
        if (byte <= 0x20 || byte == 0x7F || c == '"') {
            return false;
        }
    }
    return true;
}

std::string explorer_command_line(std::string_view explorer, std::string_view argument) {
    return core::quote_argument(explorer) + " " + core::quote_argument(argument);
}

std::string elevation_failure_text(std::int64_t code) {
    // Code 2 reads as the program file not being found, 5 as cancelled or denied, and any other
    // code as a plain start failure.
    const char* reason = code == 2 ? "找不到程序文件" : code == 5 ? "已取消授权或权限被拒绝" : "启动失败";
    return std::string("提权未完成：") + reason + "（代码 " + std::to_string(code) + "）";
}

std::string url_failure_text(std::int64_t code) {
    return "无法打开链接（代码 " + std::to_string(code) + "）";
}

} // namespace pimbel::system
