// Executable and folder names pulled out of arbitrary registry texts.
#include <cstdlib>
#include <string_view>

#include "core/command_paths.h"
#include "core/text.h"

using namespace pimbel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto exe = core::exe_path_from_command(text)) {
        // Always a piece of the input that ends in ".exe".
        if (exe->size() < 4 || !core::ends_with_ascii_ci(*exe, ".exe") ||
            text.find(*exe) == std::string_view::npos) {
            std::abort();
        }
    }
    if (const auto name = core::last_path_component(text)) {
        if (name->empty() || *name == ".." || text.find(*name) == std::string_view::npos) {
            std::abort();
        }
    }
    return 0;
}
