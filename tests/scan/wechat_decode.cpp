/*
 * Runs OpenCV's WeChat QR reader on 0xAARRGGBB pixels. One engine is built on first use and kept
 * for the whole process. It checks once whether all four model files are in the folder that
 * QRLOGO_WECHAT_MODELS names, else in the build's default, and loads them if so. Each decode
 * converts the pixels to a BGR matrix and asks that engine, and WeChatModelsLoaded reports which
 * way it was built.
 */
#include "tests/scan/wechat_decode.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/wechat_qrcode.hpp>

namespace qrlogo::test {
namespace {

std::filesystem::path ModelFolder() {
    // The environment variable, when set, takes the place of the folder compiled in.
    const char* folder = std::getenv("QRLOGO_WECHAT_MODELS");
    return folder != nullptr ? folder : QRLOGO_WECHAT_MODELS_DIR;
}

bool ModelsPresent() {
    std::error_code error;
    for (const char* name :
         {"detect.prototxt", "detect.caffemodel", "sr.prototxt", "sr.caffemodel"}) {
        // All four files must be regular files. The error_code overload makes an unreadable folder
        // count as missing models instead of throwing.
        if (!std::filesystem::is_regular_file(ModelFolder() / name, error)) return false;
    }
    return true;
}

struct Engine {
    // Declared before reader so it is set first; reader's initialiser reads it.
    bool withModels = ModelsPresent();
    // Loading the networks takes a while: one engine serves every read of the process.
    cv::wechat_qrcode::WeChatQRCode reader =
        withModels ? cv::wechat_qrcode::WeChatQRCode((ModelFolder() / "detect.prototxt").string(),
                                                     (ModelFolder() / "detect.caffemodel").string(),
                                                     (ModelFolder() / "sr.prototxt").string(),
                                                     (ModelFolder() / "sr.caffemodel").string())
                   : cv::wechat_qrcode::WeChatQRCode();
};

Engine& TheEngine() {
    // A function-local static is built once, on the first call, and C++ makes that first
    // construction thread-safe.
    static Engine engine;
    return engine;
}

}  // namespace

std::optional<std::string> DecodeQrWithWeChat(std::span<const std::uint32_t> argb, int width,
                                              int height) {
    // Zero or negative sizes and a span too short for width × height give no reading, not an
    // out-of-range access.
    if (width <= 0 || height <= 0 ||
        argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return std::nullopt;
    }
    cv::Mat bgr(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        auto* row = bgr.ptr<std::uint8_t>(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
            // The low byte is blue, and OpenCV's three-channel order is blue, green, red; alpha is
            // dropped.
            row[3 * x] = static_cast<std::uint8_t>(p & 0xff);
            row[3 * x + 1] = static_cast<std::uint8_t>((p >> 8) & 0xff);
            row[3 * x + 2] = static_cast<std::uint8_t>((p >> 16) & 0xff);
        }
    }
    try {
        const std::vector<std::string> found = TheEngine().reader.detectAndDecode(bgr);
        if (found.empty()) return std::nullopt;
        // When several codes are found, only the first one counts.
        return found.front();
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

bool WeChatModelsLoaded() { return TheEngine().withModels; }

void SayWhetherWeChatHasItsModels() {
    if (WeChatModelsLoaded()) return;
    std::printf(
        "the WeChat engine reads without its models (scripts/fetch-wechat-models.sh fetches "
        "them)\n");
}

}  // namespace qrlogo::test
