#include "service/qr_encode.h"

#include <qrencode.h>

#include <cerrno>
#include <memory>
#include <string>

namespace qrlogo::service {
namespace {

// The designator's ECI assignment number.
unsigned EciNumber(Designator designator) {
    switch (designator) {
        case Designator::None:
            break;
        case Designator::Utf8:
            return 26;
        case Designator::Gb2312:
            return 29;
        case Designator::Gb18030:
            return 32;
    }
    return 0;
}

struct QrCodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
struct QrInputDeleter {
    void operator()(QRinput* input) const { QRinput_free(input); }
};
using QrCodePointer = std::unique_ptr<QRcode, QrCodeDeleter>;
using QrInputPointer = std::unique_ptr<QRinput, QrInputDeleter>;

QRecLevel ToLibraryLevel(EcLevel level) {
    switch (level) {
        case EcLevel::L:
            return QR_ECLEVEL_L;
        case EcLevel::M:
            return QR_ECLEVEL_M;
        case EcLevel::Q:
            return QR_ECLEVEL_Q;
        case EcLevel::H:
            return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_H;
}

// The library's string encoder picks the best mode per run but stops at a NUL and has no
// ECI, so data with either, and the empty data (which it refuses), go in as one 8-bit segment.
QrCodePointer EncodeAt(std::string_view data, QRecLevel level, int smallestVersion,
                       Designator designator) {
    errno = 0;
    const bool plain = designator == Designator::None && !data.empty() &&
                       data.find('\0') == std::string_view::npos;
    if (plain) {
        const std::string terminated(data);
        return QrCodePointer(
            QRcode_encodeString(terminated.c_str(), smallestVersion, level, QR_MODE_8, 1));
    }
    QrInputPointer input(QRinput_new2(smallestVersion, level));
    if (!input) return nullptr;
    if (designator != Designator::None &&
        QRinput_appendECIheader(input.get(), EciNumber(designator)) != 0) {
        return nullptr;
    }
    if (!data.empty() && QRinput_append(input.get(), QR_MODE_8, static_cast<int>(data.size()),
                                        reinterpret_cast<const unsigned char*>(data.data())) != 0) {
        return nullptr;
    }
    return QrCodePointer(QRcode_encodeInput(input.get()));
}

}  // namespace

Outcome<QrMatrix> EncodeQr(std::string_view data, EcLevel level, int smallestVersion,
                           Designator designator) {
    QrCodePointer code = EncodeAt(data, ToLibraryLevel(level), smallestVersion, designator);
    if (!code) {
        if (errno == ERANGE) return Failure{ServiceError::TextTooLong, "text"};
        return Failure{ServiceError::RenderFailed, {}};
    }
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(static_cast<std::size_t>(code->width) * code->width);
    // Bit 0 of each library module is its colour; the other bits say what it is part of.
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = code->data[i] & 1;
    return matrix;
}

}  // namespace qrlogo::service
