/*
 * Chooses and enters the working directory the program starts in. StartFolderChoicesOfThisProcess
 * reads the /proc/self/exe link to get the program's folder. StartFolderChoicesWith adds the
 * pictures and home folders from Qt unless HOME is unset or empty. EnterStartFolder tries the
 * three folders in order with chdir.
 */
#include "platform/start_folder.h"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cstdlib>
#include <system_error>

namespace qrlogo::platform {
namespace {

std::filesystem::path FromQt(const QString& path) {
    // An empty QString becomes an empty path, which Enter refuses.
    return path.isEmpty() ? std::filesystem::path() : std::filesystem::path(path.toStdString());
}

bool Enter(const std::filesystem::path& folder, bool mustBeWritable) {
    if (folder.empty()) return false;
    // access checks the real user's write permission; home is passed false, so it is entered even
    // when read-only.
    if (mustBeWritable && access(folder.c_str(), W_OK) != 0) return false;
    return chdir(folder.c_str()) == 0;
}

}  // namespace

StartFolderChoices StartFolderChoicesOfThisProcess() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the program choice is empty and is skipped.
    return StartFolderChoicesWith(error ? std::filesystem::path() : program.parent_path());
}

StartFolderChoices StartFolderChoicesWith(const std::filesystem::path& folder) {
    // With HOME unset or empty Qt answers "/" for home, and a pictures folder under it, where
    // root could write: no home is known then, and no pictures folder either.
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {.program = folder, .pictures = {}, .home = {}};
    return {
        .program = folder,
        .pictures = FromQt(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)),
        .home = FromQt(QDir::homePath()),
    };
}

std::filesystem::path EnterStartFolder(const StartFolderChoices& choices) {
    if (Enter(choices.program, true)) return choices.program;
    std::error_code ignored;
    // A folder that could not be made fails the Enter just below.
    if (!choices.pictures.empty()) std::filesystem::create_directories(choices.pictures, ignored);
    if (Enter(choices.pictures, true)) return choices.pictures;
    if (Enter(choices.home, false)) return choices.home;
    return {};
}

}  // namespace qrlogo::platform
