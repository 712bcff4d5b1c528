/*
 * Reads QR payloads back out of test pictures with ZXing. PNG bytes are first flattened to 8-bit
 * RGB through libpng's simplified API. Each entry point checks that the buffer covers width ×
 * height pixels and then gives one shared Decode an ImageView over the caller's memory. Decode
 * searches only for QR codes and returns the converted text or the raw bytes.
 */
#include "tests/support/qr_decode.h"

// Defined before the ZXing include so that result.text() yields a UTF-8 std::string.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <png.h>

#include <bit>

namespace qrlogo::test {
namespace {

std::optional<std::string> Decode(const ZXing::ImageView& view, QrPayload payload) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // Searches longer, so harder pictures still decode.
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    if (payload == QrPayload::Text) return result.text();
    const ZXing::ByteArray& bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::optional<RgbImage> DecodePngToRgb(std::span<const std::uint8_t> png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    // Requesting RGB makes libpng convert any colour type and bit depth to three 8-bit channels.
    image.format = PNG_FORMAT_RGB;
    RgbImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    const png_color white{0xff, 0xff, 0xff};
    // Alpha is blended over the white background, so transparent areas read as white. A row stride
    // of 0 means the rows are packed.
    if (!png_image_finish_read(&image, &white, result.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

std::optional<std::string> DecodeQrFromRgb(std::span<const std::uint8_t> rgb, int width, int height,
                                           QrPayload payload) {
    // The product is computed in size_t so large sizes cannot overflow int; 100 × 100 needs at
    // least 30000 bytes.
    if (width <= 0 || height <= 0 ||
        rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return std::nullopt;
    }
    return Decode(ZXing::ImageView(rgb.data(), width, height, ZXing::ImageFormat::RGB), payload);
}

std::optional<std::string> DecodeQrFromArgb(std::span<const std::uint32_t> argb, int width,
                                            int height, QrPayload payload) {
    if (width <= 0 || height <= 0 ||
        argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return std::nullopt;
    }
    // Each 0xAARRGGBB word lies in memory (little-endian) as B, G, R, A.
    static_assert(std::endian::native == std::endian::little);
    // BGRX makes ZXing ignore the fourth byte of each pixel, the alpha.
    return Decode(ZXing::ImageView(reinterpret_cast<const std::uint8_t*>(argb.data()), width,
                                   height, ZXing::ImageFormat::BGRX),
                  payload);
}

std::optional<std::string> DecodeQrFromPng(std::string_view png, QrPayload payload) {
    const std::optional<RgbImage> image =
        DecodePngToRgb({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
    if (!image) return std::nullopt;
    return DecodeQrFromRgb(image->pixels, image->width, image->height, payload);
}

}  // namespace qrlogo::test
