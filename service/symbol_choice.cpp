#include "service/symbol_choice.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "config/layout_facts.h"
#include "service/picture.h"

namespace qrlogo::service {
namespace {

// The tool's picture width and the logo box it lays over the middle of it.
constexpr int kToolWidth = layout::kCodeWidth;
constexpr int kLogoWidth = layout::kLogoInArea.width;
constexpr int kLogoHeight = layout::kLogoInArea.height;

constexpr int kLargestVersion = 40;
// A phone camera needs about three of its pixels per module; a saved picture is photographed at
// 1.5 to 3 camera pixels per picture pixel, so modules of 3 pixels come first, then 2, then 1.
constexpr int kModulePixelsByPreference[] = {3, 2, 1};

// The versions whose codes read under the logo box over their middle, measured with
// bench-scan-versions from the exact pixels (random texts up to each version's capacity;
// ZXing-C++, the WeChat engine and zbar; white, black, noise, badge and photograph logos) and
// with bench-phone-grid through the phone-camera model. Versions 1 to 4 give modules of 5 to 8
// pixels, which read worse through a camera than the 4 pixels of versions 5 to 7: the WeChat
// engine misses nearly every version 1 (8 % of careful shots under a logo, 29 % without one),
// and a screen's moiré breaks big dark modules apart for ZXing-C++'s local threshold (ZXing-C++
// 77 to 88 % of careful shots against 96 to 98 %), so the shortest texts start at version 5.
// Versions 7 to 11 give modules of 3 to 4 pixels, which phones read more often than the
// 2-pixel modules of 15 to 19 (texts of 59 to 250 bytes, careful hand: ZXing-C++ 97.5 % of
// shots against 92.5 %, the WeChat engine 92.5 % against 80 %); ZXing-C++ and the WeChat engine
// read them all from the exact pixels, but the logo hides the middle alignment patterns zbar
// maps the grid with, so zbar misses most of them under the badge logo and some under the noise
// and photograph logos: zbar gives way there, for the readers phones hold. M reads badly below
// version 7. From version 20 on the modules are single pixels at the tool's width: zbar misses
// one text in 2 to 50 under the noise logo in most versions, and the WeChat engine with its
// models misses some texts in every one of them; of 144 samples it missed 6 in H29 against 41
// in H30, 9 in H36, 28 in Q36 and about 50 in M38, the only version of M that reads well with
// zbar (M40 misses fewer with WeChat, 30, but 15 with zbar under the noise logo). Level L never
// corrects what the logo hides.
constexpr int kLevelHVersions[] = {5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 29, 36};
constexpr int kLevelQVersions[] = {5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 36};
constexpr int kLevelMVersions[] = {7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 38};

struct LevelVersions {
    EcLevel level;
    std::span<const int> versions;
};
constexpr LevelVersions kStrongestFirst[] = {
    {EcLevel::H, kLevelHVersions},
    {EcLevel::Q, kLevelQVersions},
    {EcLevel::M, kLevelMVersions},
};

// The share of codewords each level can restore, as the standard gives it.
double CorrectableShare(EcLevel level) {
    switch (level) {
        case EcLevel::L:
            return 0.07;
        case EcLevel::M:
            return 0.15;
        case EcLevel::Q:
            return 0.25;
        case EcLevel::H:
            return 0.30;
    }
    return 0.07;
}

int ModulesOfVersion(int version) { return 17 + 4 * version; }
int VersionOfModules(int modules) { return (modules - 17) / 4; }

// Pixels per module, or none when the symbol does not fit the width.
std::optional<int> ModulePixels(int modules, int margin, int width) {
    const Outcome<PictureLayout> layout = LayOutPicture(modules, margin, width);
    if (const auto* laidOut = std::get_if<PictureLayout>(&layout)) return laidOut->moduleSize;
    return std::nullopt;
}

// The smallest version of the level that holds the data; none when no version does.
std::optional<int> SmallestVersion(const Payload& payload, EcLevel level) {
    const Outcome<QrMatrix> encoded = EncodeQr(payload.bytes, level, 0, payload.designator);
    if (const auto* matrix = std::get_if<QrMatrix>(&encoded)) return VersionOfModules(matrix->size);
    return std::nullopt;
}

struct Symbol {
    EcLevel level;
    int version;
    // The logo-covered share against the level's correctable share.
    double damage;
};

// The level and version whose covered share is the smallest against the level's correctable
// share; none when the data fits no version or none fits the width.
std::optional<Symbol> LeastDamaged(const Payload& payload, int width, int margin) {
    std::optional<Symbol> best;
    for (const EcLevel level : {EcLevel::H, EcLevel::Q, EcLevel::M, EcLevel::L}) {
        const std::optional<int> smallest = SmallestVersion(payload, level);
        if (!smallest) continue;
        for (int version = *smallest; version <= kLargestVersion; ++version) {
            const int modules = ModulesOfVersion(version);
            if (!ModulePixels(modules, margin, width)) continue;
            const double damage =
                LogoCoveredShare(modules, margin, width) / CorrectableShare(level);
            if (!best || damage < best->damage) best = Symbol{level, version, damage};
        }
    }
    return best;
}

// Steps 1 and 2 of the choice for one form of the text: its code in the smallest version, of
// the strongest level, that reads under the logo; none when no such version holds it.
std::optional<Outcome<QrMatrix>> EncodeInVersionThatReads(const Payload& payload, int width,
                                                          int margin) {
    // Each level's symbol in the smallest version that holds the text and is not below the
    // level's first listed one, encoded once and only when asked for: most texts end at level
    // H, in a version that reads, which is then the answer itself.
    std::array<std::optional<Outcome<QrMatrix>>, std::size(kStrongestFirst)> smallest;
    for (const int fewestPixels : kModulePixelsByPreference) {
        for (std::size_t i = 0; i < smallest.size(); ++i) {
            const EcLevel level = kStrongestFirst[i].level;
            if (!smallest[i]) {
                smallest[i] = EncodeQr(payload.bytes, level, kStrongestFirst[i].versions.front(),
                                       payload.designator);
            }
            const auto* matrix = std::get_if<QrMatrix>(&*smallest[i]);
            if (matrix == nullptr) continue;
            const int smallestVersion = VersionOfModules(matrix->size);
            for (const int version : kStrongestFirst[i].versions) {
                const std::optional<int> pixels =
                    ModulePixels(ModulesOfVersion(version), margin, width);
                if (version < smallestVersion || !pixels || *pixels < fewestPixels) continue;
                if (version == smallestVersion) return std::move(*smallest[i]);
                return EncodeQr(payload.bytes, level, version, payload.designator);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

double LogoCoveredShare(int modules, int margin, int width) {
    const std::optional<int> pixels = ModulePixels(modules, margin, width);
    if (!pixels) return 1.0;
    // A box edge that falls inside a module hides that module too.
    const auto covered = [&](int toolPixels) {
        const int boxPixels = (toolPixels * width + kToolWidth - 1) / kToolWidth;
        return std::min(modules, (boxPixels + *pixels - 1) / *pixels + 1);
    };
    return static_cast<double>(covered(kLogoWidth)) * covered(kLogoHeight) /
           (static_cast<double>(modules) * modules);
}

Outcome<QrMatrix> EncodeForLogo(const Payload& text, const std::optional<Payload>& otherForm,
                                int width, int margin) {
    if (auto readable = EncodeInVersionThatReads(text, width, margin)) return std::move(*readable);
    if (otherForm) {
        if (auto readable = EncodeInVersionThatReads(*otherForm, width, margin)) {
            return std::move(*readable);
        }
    }
    std::optional<Symbol> best = LeastDamaged(text, width, margin);
    const Payload* chosen = &text;
    if (otherForm) {
        const std::optional<Symbol> other = LeastDamaged(*otherForm, width, margin);
        if (other && (!best || other->damage < best->damage)) {
            best = other;
            chosen = &*otherForm;
        }
    }
    if (best) return EncodeQr(chosen->bytes, best->level, best->version, chosen->designator);
    // Too long for any symbol, or too narrow a picture for any: a symbol that holds either form
    // leaves the width to blame.
    for (const Payload* form : {&text, otherForm ? &*otherForm : nullptr}) {
        if (form == nullptr) continue;
        for (const EcLevel level : {EcLevel::H, EcLevel::Q, EcLevel::M, EcLevel::L}) {
            Outcome<QrMatrix> encoded = EncodeQr(form->bytes, level, 0, form->designator);
            if (std::holds_alternative<QrMatrix>(encoded)) return encoded;
        }
    }
    return Failure{ServiceError::TextTooLong, "text"};
}

}  // namespace qrlogo::service
