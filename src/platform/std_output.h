// Writing to the standard output or error of a GUI-subsystem process: the inherited handle when
// there is one, else the console of the parent process. Answers false only when a write failed.
#pragma once

#include <string_view>

namespace pimbel::platform {

enum class StdStream { output, error };

// A console receives UTF-16, a file or pipe the UTF-8 bytes. Having nowhere to write is not a
// failure: the text is lost.
bool write_std_stream(StdStream stream, std::string_view utf8);

} // namespace pimbel::platform
