#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace qrlogo::test {

// Every byte of the file, as a std::string or a byte vector; empty when it cannot be read.
template <typename Bytes = std::vector<std::uint8_t>>
Bytes ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qrlogo::test
