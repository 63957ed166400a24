// Shortcut files of any shape: the reader stays inside the bytes and answers a sound path or none,
// and the later sources never change what the LinkInfo and ID-list steps answer.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "leftover/shortcut_target.h"

using namespace pimbel;

namespace {

bool is_sound_text(const std::string& text) {
    return !text.empty() && text.find('\0') == std::string::npos &&
           core::utf16_to_utf8(core::utf8_to_utf16(text)) == text;
}

// A single-byte code page in miniature: bytes 0xA0 and up are Latin-1, 0x80 to 0x9F are invalid.
std::optional<std::string> latin1(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0) {
            return std::nullopt;
        }
        core::append_utf8(out, b);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so any read past the end lands outside the allocation.
    const std::vector<char> bytes(data, data + size);
    const std::string_view file(bytes.data(), bytes.size());
    const auto no_variables = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    const auto base = leftover::read_shortcut_target(file, no_variables);
    if (base) {
        // At least a drive root and one more byte, valid UTF-8, and never cut short by a NUL.
        if (base->size() < 4 || !is_sound_text(*base)) {
            std::abort();
        }
    }

    // The installer's answer follows the descriptor's first character, so every state is reached.
    const leftover::ShortcutSources sources{
        no_variables, latin1, [](std::string_view descriptor) -> leftover::AdvertisedTarget {
            if (!is_sound_text(std::string(descriptor))) {
                std::abort();
            }
            switch (descriptor[0] % 3) {
            case 0:
                return {leftover::AdvertisedState::installed, "C:\\Installed\\app.exe"};
            case 1:
                return {leftover::AdvertisedState::removed, ""};
            default:
                return {leftover::AdvertisedState::unknown, ""};
            }
        }};
    const leftover::ShortcutTarget target = leftover::read_shortcut(file, sources);
    if (base && target.path != base) {
        std::abort();
    }
    if (target.path && (target.path->size() < 4 || !is_sound_text(*target.path))) {
        std::abort();
    }
    if (target.product_removed && (target.path || !target.advertised)) {
        std::abort();
    }
    return 0;
}
