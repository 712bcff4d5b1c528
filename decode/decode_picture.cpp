#include "decode/decode_picture.h"

#include <new>

#include "decode/bmp.h"
#include "decode/icon.h"
#include "decode/jpeg.h"
#include "decode/pcx.h"
#include "decode/sniff.h"

namespace qrlogo {
namespace {

std::optional<Picture> DecodeGifPicture(std::span<const std::uint8_t> bytes) {
    auto file = DecodeGif(bytes);
    if (!file) return std::nullopt;
    Picture picture;
    picture.kind = PictureKind::Gif;
    picture.width = file->screenWidth;
    picture.height = file->screenHeight;
    picture.gif = std::move(*file);
    return picture;
}

}  // namespace

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes) {
    try {
        switch (SniffPicture(bytes)) {
            case PictureFormat::Bmp:
                return DecodeBmp(bytes);
            case PictureFormat::Jpeg:
                return DecodeJpeg(bytes);
            case PictureFormat::Icon:
                return DecodeIcon(bytes);
            case PictureFormat::Gif:
                return DecodeGifPicture(bytes);
            case PictureFormat::Pcx:
                return DecodePcx(bytes);
            case PictureFormat::Png:  // the logo box shows no PNG files
            case PictureFormat::Unknown:
                break;
        }
    } catch (const std::bad_alloc&) {
        // A picture within the size limits may still not find its memory: it gives no picture.
    }
    return std::nullopt;
}

}  // namespace qrlogo
