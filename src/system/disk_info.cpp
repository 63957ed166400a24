#include <windows.h>

#include "platform/environment.h"
#include "platform/wide.h"
#include "system/commands.h"
#include "system/drive_choice.h"

namespace pimbel::system {

core::Json disk_info(const std::optional<std::string>& drive) {
    const DriveChoice choice =
        choose_drive(drive, system_drive_letter(platform::get_environment_variable("SystemRoot")));
    const std::wstring root{static_cast<wchar_t>(choice.letter), L':', L'\\'};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER free{};
    // A drive without its medium must answer null, not raise the system's "insert a disk" box.
    DWORD previous_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode);
    // The volume's free bytes, not only those this user may fill.
    const BOOL queried = GetDiskFreeSpaceExW(root.c_str(), nullptr, &total, &free);
    SetThreadErrorMode(previous_mode, nullptr);
    if (!queried || total.QuadPart == 0) {
        return nullptr;
    }
    return disk_info_json(choice, total.QuadPart, free.QuadPart);
}

} // namespace pimbel::system
