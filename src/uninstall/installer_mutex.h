// Windows Installer runs one installation at a time and holds its execution mutex meanwhile. The
// product never starts a Windows Installer job of its own while another one runs: its own jobs
// take turns, and a job waits while any installation holds the mutex.
#pragma once

#include <mutex>

namespace pimbel::uninstall {

// Another installation holds Windows Installer's execution mutex now.
bool windows_installer_busy();

// Held while one of the product's Windows Installer jobs runs.
std::mutex& windows_installer_turn();

// Waits, without time limit and without polling, until no installation holds the execution mutex.
void wait_for_windows_installer();

} // namespace pimbel::uninstall
