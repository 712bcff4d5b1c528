#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

namespace qrlogo::platform {

// File names and paths are code-page (GB18030) bytes up to their first NUL; they are converted
// to the file system's UTF-8 here, so a GBK name shows on disk as its Chinese characters.
// Relative names resolve against the current directory.
//
// Sharing follows advisory locks (flock): a reader takes a shared lock and a writer an
// exclusive one, so only programs that lock the same way see each other's claims.

// Reads the whole content of an existing regular file into the storage that `storageFor`
// gives for its length, so the caller decides where the bytes are held and they are held
// once. Returns how many arrived: 0 for nothing (an empty path, a file that cannot be opened
// or is locked by a writer, a length of 0 or of 2 GiB or more, no storage for it, given as an
// empty span, or a read error). When the file shrinks while it is read, the bytes that arrived
// count.
std::size_t ReadFileBytes(
    std::string_view codePagePath,
    const std::function<std::span<std::uint8_t>(std::size_t length)>& storageFor);

// Whether ReadFileBytes takes a file of this length: one that fits a positive 32-bit count,
// so 1 up to 2 147 483 647 bytes.
bool IsReadableFileLength(std::int64_t length);

// Writes the parts one after another as the whole new content of the named file and reports
// whether every byte reached the disk. Zero-length parts are skipped; with none left the file
// is still created, empty. The content goes to a temporary file in the same folder that takes
// the name only once it is complete, so on any failure an existing file of that name keeps
// its old content and no partial file is left behind. An empty name gives false and creates
// nothing; so does a name whose file another program holds locked. Temporary files that
// writes of processes now gone left in the folder are removed first.
bool WriteFileBytes(std::string_view codePageName,
                    std::initializer_list<std::span<const std::uint8_t>> parts);

}  // namespace qrlogo::platform
