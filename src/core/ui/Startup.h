#pragma once
// The program's start procedure and the hooks that later parts of the program
// (and tests) replace.
#include <functional>

namespace OstrevanBas {

// How often a failing step of Main runs before the program gives up, and how many
// times the loading repeats silently for a user the server refuses.
inline constexpr int MaxStartStepAttempts = 3;
inline constexpr int MaxSilentLoadingRepeats = 3;

// Opens the settings window on its User page in add mode with "Admin access rights"
// ticked, for the first user of an empty database. The settings window fills it in.
inline std::function<void()> OpenFirstUserSettings = [] {};

// Ends the program at once (exit code as argument). By default it closes the
// connections and leaves the process; tests replace it to record the call.
extern std::function<void(int)> EndProgram;

// Shows the splash window while the loading runs, then the first-user settings or
// the sign-in window, then the main window. False when the program has ended on the way.
bool Main();

// Points both connections at the database file again (Settings > Database Connect).
void DBConnect();

// Calls EndProgram and remembers that the program has ended.
void EndProgramNow(int code);

// Shows the sign-in window inside the main window.
void ShowLoginWindow();

} // namespace OstrevanBas
