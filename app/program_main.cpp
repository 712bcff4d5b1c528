#include "app/program_main.h"

#include "app/logo_path.h"
#include "app/main_window.h"
#include "platform/fatal_error.h"
#include "platform/process.h"

namespace qrlogo {

Text LogoPath;

void OnProgramExit() { LogoPath = Text(); }

int ProgramMain(void (*exitRoutine)()) {
    platform::Platform platform;
    RouteOutOfMemoryToFatalReport(platform);
    platform.Start();
    platform.RegisterExitRoutine(exitRoutine);
    OpenMainWindow(platform);
    platform.RunMessageLoop();
    CloseMainWindowForGood();
    return platform.EndProcess(0);
}

}  // namespace qrlogo
