#include "app/program_main.h"
#include "platform/process.h"

// The program takes no arguments; any that are given are ignored.
int main() { return qrlogo::platform::EndProcess(qrlogo::ProgramMain(qrlogo::OnProgramExit)); }
