#pragma once
// The openers app/main.cpp registers, for tests that open windows through the main
// window. A part of the program that adds its Register<Subsystem>Openers() line to
// app/main.cpp adds it to the table in ProgramOpeners.cpp too; the window-fit test
// fails while the two lists differ.
#include <QStringList>

// Runs every registration (the main window's shell factory among them).
void RegisterProgramOpeners();
// The names of the registration functions run, e.g. "StockUi::RegisterStockOpeners".
QStringList ProgramOpenerRegistrations();
