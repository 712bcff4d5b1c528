#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qrlogo::test {

// A new empty folder under the system's temporary folder, removed with everything in it when
// the object goes out of scope, so a test that fails half way leaves nothing behind. Empty
// Path() when the folder could not be made.
class ScopedTempDir {
public:
    explicit ScopedTempDir(const std::string& prefix = "qrlogo-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScopedTempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace qrlogo::test
