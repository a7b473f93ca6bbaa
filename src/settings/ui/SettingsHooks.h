#pragma once
// Connects the settings window to the start-up and the main window.
namespace Settings {

// The start-up's first-user step opens the settings window.
void InstallSettingsHooks();

} // namespace Settings
