// Shortcut files of any shape: the reader stays inside the bytes and answers a sound path or none.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "leftover/shortcut_target.h"

using namespace pimbel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so any read past the end lands outside the allocation.
    const std::vector<char> bytes(data, data + size);
    const auto no_variables = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    const auto target =
        leftover::read_shortcut_target(std::string_view(bytes.data(), bytes.size()), no_variables);
    if (target) {
        // At least a drive root and one more byte, valid UTF-8, and never cut short by a NUL.
        if (target->size() < 4 || target->find('\0') != std::string::npos ||
            core::utf16_to_utf8(core::utf8_to_utf16(*target)) != *target) {
            std::abort();
        }
    }
    return 0;
}
