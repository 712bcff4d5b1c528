/*
 * Reads a QR code with zbar. The pixels are converted to 8-bit grey, the scanner is set to find QR
 * codes only, and zbar's binary setting decides between the payload's raw bytes and zbar's
 * converted text. The data of the first symbol found is returned. The scanner and the image are
 * released by their unique_ptr deleters on every return path.
 */
#include "tests/scan/zbar_decode.h"

#include <memory>
#include <vector>

#include <zbar.h>

namespace qrlogo::test {

namespace {

struct ScannerReleaser {
    void operator()(zbar::zbar_image_scanner_t* scanner) const {
        zbar::zbar_image_scanner_destroy(scanner);
    }
};
struct ImageReleaser {
    void operator()(zbar::zbar_image_t* image) const { zbar::zbar_image_destroy(image); }
};

}  // namespace

std::optional<std::string> DecodeQrWithZbar(std::span<const std::uint32_t> argb, int width,
                                            int height, QrPayload payload) {
    if (width <= 0 || height <= 0 ||
        argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return std::nullopt;
    }
    // zbar reads 8-bit grey; the usual luma weights.
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const std::uint32_t p = argb[i];
        // The weights add up to 1000, so white (0xffffff) maps to 255 and black to 0; alpha is
        // ignored.
        grey[i] = static_cast<std::uint8_t>(
            (299 * ((p >> 16) & 0xff) + 587 * ((p >> 8) & 0xff) + 114 * (p & 0xff)) / 1000);
    }
    const std::unique_ptr<zbar::zbar_image_scanner_t, ScannerReleaser> scanner(
        zbar::zbar_image_scanner_create());
    // Every symbology is switched off first, so only QR can match after the next line.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // Binary mode gives the bytes the code carries, without any character set conversion.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY,
                                        payload == QrPayload::Bytes ? 1 : 0);
    const std::unique_ptr<zbar::zbar_image_t, ImageReleaser> image(zbar::zbar_image_create());
    // Y800 means one byte of grey per pixel, row by row, which is the layout of grey.
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
    // The null cleanup handler means zbar never frees grey; grey lives until the function returns,
    // past the scan and the copy of the data.
    zbar::zbar_image_set_data(image.get(), grey.data(), grey.size(), nullptr);
    // zbar_scan_image returns the number of symbols found, so zero means none and a negative value
    // means an error.
    if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0) return std::nullopt;
    const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get());
    if (symbol == nullptr) return std::nullopt;
    // The length is passed explicitly, so NUL bytes inside a binary payload are kept.
    return std::string(zbar::zbar_symbol_get_data(symbol),
                       zbar::zbar_symbol_get_data_length(symbol));
}

}  // namespace qrlogo::test
