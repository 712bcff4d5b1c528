// decode-picture's output against an independent decoder (Pillow through the system Python)
// on the same files: small fixtures of each format and, when the shared corpus is there, a few
// real-world files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/decode/fixtures.h"
#include "tests/decode/reference_image.h"
#include "tests/support/low_memory.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/whole_file.h"

namespace qrlogo {
namespace {

using test::Bytes;

// status stays -1 when the pipe cannot be opened or the process does not exit normally.
struct Output {
    int status = -1;
    std::string out;
};

// Runs the command through the shell with popen and gathers all of its standard output along with
// its exit code.
Output RunCommand(const std::string& command) {
    Output result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[65536];
    // Reads until fread returns 0, so output longer than the buffer is appended in pieces.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, n);
    const int status = pclose(pipe);
    // A process ended by a signal is reported as -1 rather than a real exit code.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Tool() { return test::ProgramFolder() + "/decode-picture"; }

// The RGBA bytes after a PAM header, and the size it gives.
struct Rgba {
    int width = 0, height = 0;
    std::string bytes;
};

// Parses the P7 header for width and height and keeps the bytes after "ENDHDR\n" (7 characters);
// if either step fails the result keeps width 0 and no bytes.
Rgba FromPam(const std::string& pam) {
    Rgba r;
    const auto end = pam.find("ENDHDR\n");
    if (end == std::string::npos ||
        std::sscanf(pam.c_str(), "P7\nWIDTH %d\nHEIGHT %d\n", &r.width, &r.height) != 2)
        return r;
    r.bytes = pam.substr(end + 7);
    return r;
}

// Has Pillow convert the file to RGBA and print it behind the same PAM header, so FromPam reads
// both decoders alike; a failing script gives an empty result, which the ASSERT_GT below reports.
Rgba FromPillow(const std::string& path) {
    const Output o = RunCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
        "Image.open(sys.argv[1]).convert('RGBA'); "
        "sys.stdout.buffer.write(b'P7\\nWIDTH %d\\nHEIGHT %d\\nENDHDR\\n' % im.size + "
        "im.tobytes())\" '" +
        path + "'");
    return o.status == 0 ? FromPam(o.out) : Rgba{};
}

std::string WriteTemp(const test::ScopedTempDir& folder, const std::string& name,
                      const Bytes& bytes) {
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// Compares over the length of a only; the caller asserts first that both byte strings are the same
// size.
int LargestDifference(const std::string& a, const std::string& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        largest = std::max(
            largest, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
    }
    return largest;
}

TEST(DecodeTool, AgreesWithPillow) {
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "no Pillow";
    // Entries are written blue, green, red, reserved; i * 3 wraps modulo 256, so green runs
    // through several cycles.
    std::vector<std::array<std::uint8_t, 4>> table;
    for (int i = 0; i < 256; ++i) {
        table.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                         static_cast<std::uint8_t>(255 - i), 0});
    }
    // Byte i is i * step truncated to 8 bits, e.g. step 7 gives 0, 7, 14, ...
    const auto ramp = [](std::size_t n, int step) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i)
            b[i] = static_cast<std::uint8_t>(i * static_cast<std::size_t>(step));
        return b;
    };
    // Row y uses step 7 + y, so no two rows are the same and a flipped row order changes the
    // result.
    const auto rows = [&ramp](int count, std::size_t length) {
        std::vector<Bytes> r;
        for (int y = 0; y < count; ++y) r.push_back(ramp(length, 7 + y));
        return r;
    };
    // 768 bytes make 256 RGB entries.
    Bytes palette = ramp(768, 5);
    std::vector<std::array<std::uint8_t, 3>> gifTable;
    for (int i = 0; i < 256; ++i)
        gifTable.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i ^ 0x5A), 9});
    Bytes rgb = ramp(21 * 13 * 3, 3);
    struct Case {
        std::string name;
        Bytes file;
        int tolerance = 0;
    };
    // Row lengths match the packed widths: 13 pixels at 1 bit fill 2 bytes, 7 at 4 bits fill 4, 5
    // at 24 bits take 15, and 3 at 32 bits take 12; only the JPEG cases allow a difference of 2.
    std::vector<Case> cases = {
        {"1bpp.bmp", test::MakeBmp({.width = 13,
                                    .height = 5,
                                    .bits = 1,
                                    .table = {table[10], table[200]},
                                    .rows = rows(5, 2)})},
        {"4bpp.bmp", test::MakeBmp({.width = 7,
                                    .height = 3,
                                    .bits = 4,
                                    .table = {table.begin(), table.begin() + 16},
                                    .rows = rows(3, 4)})},
        {"8bpp.bmp",
         test::MakeBmp({.width = 9, .height = 4, .bits = 8, .table = table, .rows = rows(4, 9)})},
        {"24bpp.bmp", test::MakeBmp({.width = 5, .height = 3, .bits = 24, .rows = rows(3, 15)})},
        {"32bpp.bmp", test::MakeBmp({.width = 3, .height = 3, .bits = 32, .rows = rows(3, 12)})},
        {"v5 header.bmp", test::MakeBmp({.width = 6,
                                         .height = 2,
                                         .bits = 8,
                                         .infoSize = 124,
                                         .table = table,
                                         .rows = rows(2, 6)})},
        {"8bit.pcx", test::MakePcx(5, 8, 1, 11, 4, 12, rows(4, 12), palette)},
        {"1bit.pcx", test::MakePcx(3, 1, 1, 19, 3, 4, rows(3, 4), {})},
        {"still.gif", test::MakeGif({.width = 17,
                                     .height = 9,
                                     .globalTable = gifTable,
                                     .frames = {{.width = 17,
                                                 .height = 9,
                                                 .indices = ramp(153, 11),
                                                 .interlaced = true}}})},
        {"masked.ico",
         test::MakeIconFile(1,
                            {{5, 3, 0,
                              test::MakeIconDib(5, 3, 24, {}, rows(3, 15),
                                                {{0b1010'0000}, {0b0100'0000}, {0b0001'1000}})}})},
        {"colour.jpg", test::MakeJpeg(21, 13, 3, rgb), 2},
        {"grey.jpg", test::MakeJpeg(21, 13, 1, Bytes(rgb.begin(), rgb.begin() + 21 * 13)), 2},
    };
    // The corpus files join the cases only when the corpus is present, again with a tolerance of 2
    // for JPEG.
    const std::string corpus = test::CorpusFolder();
    if (!corpus.empty()) {
        for (const char* file : {"bmp/bmpsuite/g/pal4.bmp", "bmp/bmpsuite/g/rgb24.bmp",
                                 "jpeg/pillow/hopper.jpg", "pcx/pillow/odd_stride.pcx",
                                 "gif/giflib/treescap-interlaced.gif", "ico/pillow/hopper.ico"}) {
            cases.push_back({file, test::ReadWholeFile<Bytes>(corpus + "/" + file),
                             std::string_view(file).starts_with("jpeg") ? 2 : 0});
        }
    }
    const test::ScopedTempDir folder("qrlogo-decode");
    for (const Case& c : cases) {
        // Slashes in corpus names become dashes so every file lands directly in the temporary
        // folder.
        std::string tempName = c.name;
        std::replace(tempName.begin(), tempName.end(), '/', '-');
        const std::string path = WriteTemp(folder, tempName, c.file);
        const Output ours = RunCommand("'" + Tool() + "' --box '" + path + "'");
        const Rgba reference = FromPillow(path);
        ASSERT_EQ(ours.status, 0) << "case: " << c.name;
        const Rgba decoded = FromPam(ours.out);
        // A zero width means Pillow produced nothing, which would make the comparisons below
        // meaningless.
        ASSERT_GT(reference.width, 0) << "case: " << c.name << ": Pillow gave no picture";
        EXPECT_EQ(decoded.width, reference.width) << "case: " << c.name;
        EXPECT_EQ(decoded.height, reference.height) << "case: " << c.name;
        ASSERT_EQ(decoded.bytes.size(), reference.bytes.size()) << "case: " << c.name;
        EXPECT_LE(LargestDifference(decoded.bytes, reference.bytes), c.tolerance)
            << "case: " << c.name;
    }
}

// Under an address-space limit of 150 MB, in both of the program's picture paths: without the
// memory it needs the picture is none, while a small one still decodes. The grey JPEG of
// 8000 x 8000 fails in the decoder's own allocation of its 192 MB of rows, with libjpeg's
// state live, and must end as no picture rather than a crash.
TEST(DecodeTool, APictureThatCannotGetItsMemoryGivesNoPicture) {
    // Skipped where an address-space limit cannot be set, since a sanitizer's shadow memory needs
    // that space.
    if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << "a sanitizer's shadow needs the space";
    // Bytes 6 to 9 of a GIF hold the logical screen width and height as little-endian 16-bit
    // values, so this copy gets a 1 x 1 screen.
    Bytes smallScreen = test::kWideScreenGif;
    smallScreen[6] = smallScreen[8] = 1;
    smallScreen[7] = smallScreen[9] = 0;
    // 8000 x 8000 grey samples make 64,000,000 bytes of input.
    constexpr int kLargeSide = 8000;
    const Bytes largeJpeg =
        test::MakeJpeg(kLargeSide, kLargeSide, 1, Bytes(std::size_t{kLargeSide} * kLargeSide, 128));
    struct Case {
        const char* name;
        const Bytes& file;
        int status;
    };
    // Status 1 goes with "no picture" and status 0 with a decoded picture.
    const Case cases[] = {{"wide screen", test::kWideScreenGif, 1},
                          {"large JPEG", largeJpeg, 1},
                          {"1 x 1 screen", smallScreen, 0}};
    const test::ScopedTempDir folder("qrlogo-decode");
    for (const Case& c : cases) {
        // Each case overwrites the same file name.
        const std::string path = WriteTemp(folder, "limited.gif", c.file);
        for (const char* mode : {"--box", "--area"}) {
            // ulimit -v counts KiB, so 153600 is 150 MB; "2>&1 >/dev/null" sends standard error
            // into the pipe and discards standard output, so o.out holds only the error text.
            const Output o = RunCommand("ulimit -v 153600 && '" + Tool() + "' " + mode + " '" +
                                        path + "' 2>&1 >/dev/null");
            EXPECT_EQ(o.status, c.status) << "case: " << c.name << " " << mode << "\n" << o.out;
            // A successful decode must print nothing to standard error.
            EXPECT_EQ(o.out, c.status == 0 ? "" : "no picture\n")
                << "case: " << c.name << " " << mode;
        }
    }
}

TEST(DecodeTool, SaysNoPictureAndFailsForOtherFiles) {
    const test::ScopedTempDir folder("qrlogo-decode");
    const std::string path = WriteTemp(folder, "picture.png", test::MakePng(1, 1, {1, 2, 3, 4}));
    // Both streams are captured here, so the expected output is the single line "no picture".
    const Output o = RunCommand("'" + Tool() + "' --box '" + path + "' 2>&1");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "no picture\n");
}

}  // namespace
}  // namespace qrlogo
