// Starting a program directly (no shell) with an exact argument list; a batch file through the
// command interpreter with its arguments quoted for it. A failed start answers the system error code
// and its text; "program not found", "program path has no file name" and an argument a batch file
// cannot receive safely have no code of their own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"

namespace pimbel::uninstall {

// The started process, or why it could not start.
using LaunchResult = platform::Result<platform::unique_handle, platform::SystemError>;

// A path with a separator is used as it is (or with ".exe" appended when only that exists); a bare
// name is searched in the system folder, the Windows folder, then the fully qualified folders of
// PATH, with ".exe" appended when the name has no dot; the system's own programs (msiexec, rundll32,
// cmd, regsvr32) only in the system folder. Never in this program's folder or the current folder.
// Fails with the reason's text.
// With ExeSuffix::never a path is run exactly as it names a file.
enum class ExeSuffix { allowed, never };
platform::Result<std::wstring, std::string> resolve_program(const std::string& program,
                                                            ExeSuffix suffix = ExeSuffix::allowed);

// With a job, the program is placed in it before it runs, so everything it starts stays in the job.
LaunchResult launch_program(const std::string& program, const std::vector<std::string>& args,
                            HANDLE job = nullptr, ExeSuffix suffix = ExeSuffix::allowed);

} // namespace pimbel::uninstall
