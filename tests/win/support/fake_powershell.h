// The fake PowerShell of the Wine tests, installed over Wine's stub in the test prefix so that the
// runner finds it by name. A test says what its next runs print, how long they sleep and how they
// exit, and reads back what they were started with. Setting up outside Wine aborts the test program.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pimbel::testing {

struct FakeReply {
    FakeReply(std::string out = {}, std::string err = {}, int exit_code = 0,
              std::optional<std::string> sleep = std::nullopt)
        : out(std::move(out)), err(std::move(err)), exit_code(exit_code), sleep(std::move(sleep)) {}

    std::string out;
    std::string err;
    int exit_code;
    std::optional<std::string> sleep; // milliseconds, or "forever"
};

class FakePowerShell {
public:
    // Installs the fake, empties its control folder and points this process's environment (which
    // the devhost inherits) at it.
    FakePowerShell();
    FakePowerShell(const FakePowerShell&) = delete;
    FakePowerShell& operator=(const FakePowerShell&) = delete;
    // Removes the control folder; a run still sleeping has read it already.
    ~FakePowerShell();

    void reply(const FakeReply& reply);
    // Drops what the last run recorded.
    void forget();

    // Moves the installed copy aside, so that Windows' PowerShell is missing, and puts it back.
    void hide();
    void unhide();

    // Whether a run has been recorded since the last forget().
    bool ran() const;
    // The arguments the last run received after its own path, as its C runtime split them.
    std::vector<std::string> arguments() const;
    // The process id of the last run, 0 before one has started.
    DWORD pid() const;

private:
    std::wstring folder_;
    std::wstring installed_;
};

} // namespace pimbel::testing
