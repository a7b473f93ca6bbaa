#pragma once
// A second process a test needs (another workstation on the same file) is this same
// test program started with ProgramEntries::Arguments(name): main then runs the entry
// registered under that name instead of the tests. The entry runs outside any test, so
// the program's exit code (non-zero on any failed assertion or escaped exception) and
// its output are what the starting test checks.
#include <QStringList>

namespace ProgramEntries {

using Entry = void (*)();

// Registers an entry; called from a namespace-scope initialiser.
bool Register(const char *name, Entry entry);

// The arguments that start this program as the named entry.
QStringList Arguments(const char *name);

// When argv names an entry: runs it and gives the exit code; otherwise -1.
int RunIfNamed(int argc, char **argv);

} // namespace ProgramEntries

// Defines a second-process entry: `PROGRAM_ENTRY(Name) { ... }`, with ASSERT_/EXPECT_ inside.
#define PROGRAM_ENTRY(name)                                                                                                \
    static void name##_ProgramEntry();                                                                                    \
    [[maybe_unused]] static const bool name##_ProgramEntryRegistered = ProgramEntries::Register(#name, &name##_ProgramEntry); \
    static void name##_ProgramEntry()
