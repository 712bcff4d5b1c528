#pragma once

namespace qrlogo {

// The entry routine: makes the program's platform object, prepares the process, registers
// `exitRoutine` as the exit routine, opens the main window and runs the message loop until the
// window is closed. Ends the process normally (the exit routine runs once) and returns the
// exit code for main() to return.
int ProgramMain(void (*exitRoutine)());

// The exit routine: releases LogoPath.
void OnProgramExit();

}  // namespace qrlogo
