// The program as shipped, except that its exit routine first appends a line to the file named
// by QRLOGO_EXIT_MARKER, so that tests see from outside how often it ran.
#include <cstdio>
#include <cstdlib>

#include "app/program_main.h"

namespace {

void ObservedExit() {
    if (const char* marker = std::getenv("QRLOGO_EXIT_MARKER")) {
        if (FILE* file = std::fopen(marker, "a")) {
            std::fputs("OnProgramExit\n", file);
            std::fclose(file);
        }
    }
    qrlogo::OnProgramExit();
}

}  // namespace

int main() { return qrlogo::ProgramMain(ObservedExit); }
