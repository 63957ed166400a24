// The quarantine folders: one at the root of each volume, made by us with an access list that lets
// in only the administrators and the user who runs the program, hidden from the shell. The system
// volume's folder is home: it holds every record, and registry trees moved aside. Failures answer
// the system error code; nothing here deletes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace pimbel::quarantine {

// The root of the volume holding `path` ("C:\", "\\server\share\"), as the system reports it.
std::optional<std::wstring> volume_root_of(const std::wstring& path);

// The quarantine folder of the volume whose root is given ("C:\PimbelQuarantine"), made when
// missing. An existing one that is a link, or no folder, is refused (ERROR_NOT_SUPPORTED); its access
// list is set afresh every time.
platform::Result<std::wstring> open_quarantine_folder(const std::wstring& volume_root);

// The system volume's quarantine folder, made when missing.
platform::Result<std::wstring> home_folder();

// Where home lies without making it; empty when the system volume cannot be told.
std::wstring home_folder_path();

} // namespace pimbel::quarantine
