#include "app/program_main.h"

// The program takes no arguments; any that are given are ignored.
int main() { return qrlogo::ProgramMain(qrlogo::OnProgramExit); }
