/*
 * Defines LogoPath and the exit routine that releases it. ProgramMain runs the program from
 * platform start through the message loop, then destroys the window.
 */
#include "app/program_main.h"

#include "app/logo_path.h"
#include "app/main_window.h"
#include "platform/fatal_error.h"
#include "platform/process.h"

namespace qrlogo {

Text LogoPath;

void OnProgramExit() { LogoPath = Text(); }

int ProgramMain(void (*exitRoutine)()) {
    // Set first, so an allocation failure even during startup gets the fatal report.
    RouteOutOfMemoryToFatalReport();
    platform::StartPlatform();
    platform::RegisterExitRoutine(exitRoutine);
    OpenMainWindow();
    platform::RunMessageLoop();
    CloseMainWindowForGood();
    return 0;
}

}  // namespace qrlogo
