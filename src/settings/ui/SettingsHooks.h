#pragma once
// Connects the settings window to the start-up and the main window.
namespace Settings {

// The start-up's first-user step opens the settings window; a change of the
// categories rebuilds the main window's Stock popup.
void InstallSettingsHooks();

} // namespace Settings
