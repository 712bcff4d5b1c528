#pragma once

#include <filesystem>

namespace qrlogo::platform {

// Where the program starts, so its captures land somewhere the user can find and write: the
// program's own folder when the user may write it (a build tree, a portable copy), else the
// user's pictures folder, else the home folder. An installed program lives in a folder no
// ordinary user may write.
struct StartFolderChoices {
    std::filesystem::path program;   // the folder that holds the program file
    std::filesystem::path pictures;  // made when missing
    std::filesystem::path home;
};

// The choices for this process and its user; an empty path where one is unknown. An unset or
// empty HOME means no home, and so no pictures folder.
StartFolderChoices StartFolderChoicesOfThisProcess();

// The same choices with `folder` in the program's place. A file chosen in a folder the user
// may not write (system icons, a read-only share) must not take later saves there, where
// they would fail.
StartFolderChoices StartFolderChoicesWith(const std::filesystem::path& folder);

// Makes the first of the choices that can be used the working directory and returns it. When
// none can (the program's folder removed while it starts, no home), the working directory
// stays what it was and the result is empty: the program goes on there.
std::filesystem::path EnterStartFolder(const StartFolderChoices& choices);

}  // namespace qrlogo::platform
