// PimbelClean-devhost.exe: the back end behind a stdio transport, for page tests and development;
// never shipped. One request per line on standard input, one answer per line on standard output.
// End of input ends it once the answers still running are written, or after a grace period
// without them.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "bridge/command_table.h"
#include "bridge/protocol.h"
#include "devhost/line_reader.h"
#include "devhost/line_server.h"
#include "leftover/quarantine_commands.h"
#include "page/embedded_assets.h"
#include "platform/std_output.h"

namespace {

// How long pool commands still running at end of input may take to answer.
constexpr std::chrono::seconds answer_grace{5};

} // namespace

int wmain() {
    using namespace pimbel;
    leftover::quarantine_start_up();
    devhost::LineServer server(bridge::command_table(), page::find_embedded_asset, [](std::string_view line) {
        // A reader that went away loses its answers; end of input follows.
        platform::write_std_stream(platform::StdStream::output, line);
    });
    devhost::LineReader reader(bridge::max_message_bytes);

    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::vector<char> buffer(1 << 16);
    DWORD got = 0;
    while (ReadFile(input, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
        reader.feed(std::string_view(buffer.data(), got), server);
    }
    reader.finish(server);

    if (!server.wait_idle(answer_grace)) {
        // Tasks still running are abandoned: holding the writer, no answer can be cut in half, and
        // ending the process stops them where they are.
        const auto writes = server.hold_writes();
        ExitProcess(0);
    }
    return 0;
}
