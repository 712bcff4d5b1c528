#pragma once

#include <optional>
#include <string_view>

#include "service/failure.h"
#include "service/parameters.h"
#include "service/qr_encode.h"

namespace qrlogo::service {

// The share of a code's modules that the tool's logo hides: a box of 72 × 32 pixels over the
// middle of its 200-pixel picture, scaled with `width`, counting every module it touches.
double LogoCoveredShare(int modules, int margin, int width);

// Bytes to encode and the designator that goes in front of them.
struct Payload {
    std::string_view bytes;
    Designator designator = Designator::None;
};

// The symbol for a request that names no level, chosen so that the code still reads with a
// logo over its middle as the tool lays it:
//   1. the strongest of levels H, Q and M with a version that reads well under the logo
//      (measured, see the .cpp), holds the text and gives modules of at least 3 pixels, the
//      most a phone's camera needs: the smallest such version; else the same with modules of
//      at least 2 pixels, then of 1 pixel;
//   2. the same for the other form of the text, if there is one (a Chinese text's GB18030
//      bytes, half the size of its UTF-8, which step 1 found too long);
//   3. otherwise the level and version (the smallest one for the data or any larger), of
//      either form, whose logo-covered share is the smallest against the level's correctable
//      share; the text on a tie.
// TextTooLong when neither form fits a symbol at all.
Outcome<QrMatrix> EncodeForLogo(const Payload& text, const std::optional<Payload>& otherForm,
                                int width, int margin);

}  // namespace qrlogo::service
