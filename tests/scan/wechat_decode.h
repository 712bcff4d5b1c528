#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qrlogo::test {

// The payload of the QR code that the WeChat engine (OpenCV's port of WeChat's reader) finds in
// 0xAARRGGBB pixels, rows from the top; none where it finds none. The port does not convert
// character sets: it gives the bytes the code carries (UTF-8 for the service's usual codes,
// GB18030 for a long Chinese text sent with its designator).
std::optional<std::string> DecodeQrWithWeChat(std::span<const std::uint32_t> argb, int width,
                                              int height);

// Whether the engine runs with its detector and super-resolution models (fetched by
// scripts/fetch-wechat-models.sh into the folder QRLOGO_WECHAT_MODELS names, else the build's
// wechat_models): the phone app's way. Without them it still reads, with its plainer detector.
bool WeChatModelsLoaded();

// Says on standard output when the engine reads without its models, and how to fetch them.
void SayWhetherWeChatHasItsModels();

}  // namespace qrlogo::test
