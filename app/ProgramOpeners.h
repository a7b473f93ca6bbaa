#pragma once
// Every part of the program's registration of the windows and commands the main
// window opens (the main window's shell factory among them): the one list the
// program's start and the tests both run.
void RegisterProgramOpeners();
