// saved-qr-text FILE: prints what the QR code in a picture the tool saved holds (a 24-bit BMP,
// whatever its name says); exit code 1 when the file holds no readable code.
#include <cstdio>
#include <optional>
#include <string>

#include "tests/support/qr_decode.h"
#include "tests/support/tool_session.h"
#include "tests/support/whole_file.h"

int main(int argc, char** argv) {
    using namespace qrlogo::test;
    if (argc != 2) {
        std::fputs("usage: saved-qr-text FILE\n", stderr);
        return 2;
    }
    const std::optional<BmpPixels> bmp = ReadBmp24(ReadWholeFile(argv[1]));
    if (!bmp) {
        std::fprintf(stderr, "saved-qr-text: %s is no 24-bit BMP\n", argv[1]);
        return 1;
    }
    const std::optional<std::string> text = DecodeQrFromArgb(bmp->pixels, bmp->width, bmp->height);
    if (!text) {
        std::fprintf(stderr, "saved-qr-text: no QR code in %s\n", argv[1]);
        return 1;
    }
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
}
