#pragma once
// The settings window's part: the Options command and the first-user start.
void RegisterSettingsOpeners();
