#pragma once

namespace qrlogo {

// The entry routine: prepares the process, registers `exitRoutine` as the exit routine, opens
// the main window and runs the message loop until the window is closed. Returns 0.
int ProgramMain(void (*exitRoutine)());

// The exit routine: releases LogoPath.
void OnProgramExit();

}  // namespace qrlogo
