#pragma once
// The settings window's part: the Options command and the first-user start.
namespace Settings {

void RegisterSettingsOpeners();

} // namespace Settings
