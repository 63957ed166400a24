// Talking to PimbelClean-devhost.exe the way the page does: one JSON message per line each way.
// A missing answer fails the running test and reads as null.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "support/piped_process.h"

namespace pimbel::testing {

class DevhostClient {
public:
    // Starts the devhost built beside the test; it inherits this process's environment.
    DevhostClient();
    // Starts a copy of the devhost from another place.
    explicit DevhostClient(const std::wstring& executable);

    // Sends one line as it is and answers the parsed answer line.
    core::Json ask(std::string_view line);

    // Sends {"id":n,"cmd":command,"args":arguments} with the next id and answers the whole answer.
    core::Json call(const std::string& command, const core::Json& arguments = core::Json::object());

    // Sends the command and answers its result; an answer that is not ok fails the running test and
    // reads as null.
    core::Json result(const std::string& command, const core::Json& arguments = core::Json::object());

    PipedProcess& process() { return process_; }

private:
    PipedProcess process_;
    int id_ = 0;
};

// Standard Base64 (as in asset answers and data URLs) back to bytes.
std::string decode_base64(std::string_view text);

} // namespace pimbel::testing
