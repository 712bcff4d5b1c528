#pragma once

#include <string_view>

#include "service/failure.h"
#include "service/parameters.h"
#include "service/qr_encode.h"

namespace qrlogo::service {

// The share of a code's modules that the tool's logo hides: a box of 72 × 32 pixels over the
// middle of its 200-pixel picture, scaled with `width`, counting every module it touches.
double LogoCoveredShare(int modules, int margin, int width);

// The symbol for a request that names no level, chosen so that the code still reads with a
// logo over its middle as the tool lays it:
//   1. the strongest of levels H, Q and M with a version that reads well under the logo
//      (measured, see the .cpp), holds the data and gives modules of at least 2 pixels: the
//      smallest such version; else the same with modules of 1 pixel;
//   2. otherwise the level and version (the smallest one for the data or any larger) whose
//      logo-covered share is the smallest against the level's correctable share.
// TextTooLong when the data fits no symbol at all.
Outcome<QrMatrix> EncodeForLogo(std::string_view data, bool eci, int width, int margin);

}  // namespace qrlogo::service
