// The current user's packaged (Store) apps as program-list records, read through Windows
// PowerShell's package cmdlets, and their removal. Failures throw CommandError with one Chinese
// sentence; a package name outside the identity grammar never reaches PowerShell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fwd.h"
#include "inventory/icon_rules.h"
#include "inventory/installed_program.h"
#include "uninstall/uninstall_result.h"

namespace pimbel::packaged {

// Main packages in Windows' order, frameworks, resource packages and unavailable ones left out;
// system-signed and non-removable ones marked `system`.
std::vector<inventory::InstalledProgram> list_store_apps();

// Store apps are removed by Windows alone: the forced removal refuses them with this text.
inline constexpr std::string_view no_forced_removal_text = "应用商店应用由 Windows 管理，不提供强制卸载。";

// Throws for an id of a packaged app whose name fails the identity grammar; other ids pass.
void refuse_malformed_store_app_id(std::string_view id);

bool is_store_app(const inventory::InstalledProgram& record);

// Removes the package for the current user; Windows' own error text when it refuses.
uninstall::UninstallResult remove_store_app(const inventory::InstalledProgram& record);

// A packaged app's icon: its logo file, when it is one.
std::vector<inventory::IconCandidate> store_app_icon_candidates(const inventory::InstalledProgram& record);

// The candidates' first PNG file as a data URL, as the package draws it; none when the first
// candidate is no readable PNG.
std::optional<std::string> render_store_app_logo(const std::vector<inventory::IconCandidate>& candidates);

// The per-user data folder Windows may leave behind, as a leftover item when it exists and the
// ignore list does not hide it.
core::Json store_app_leftovers(const inventory::InstalledProgram& record);

// %LOCALAPPDATA%\Packages\<family name> of a packaged app; none for other records.
std::optional<std::string> store_app_data_folder(const inventory::InstalledProgram& record);

} // namespace pimbel::packaged
