// The toolkit's own texts follow the locale: Chinese under zh_CN and zh_TW, as they were under
// C and English.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include "platform/toolkit_translation.h"
#include "tests/support/qt_app.h"

namespace qrlogo::platform {
namespace {

// Texts of the file dialog, its buttons and warnings, and the edit box's context menu.
struct Source {
    const char* context;
    const char* text;
};
constexpr Source kSources[] = {
    {"QFileDialog", "Look in:"},
    {"QFileDialog", "&Open"},
    {"QPlatformTheme", "Cancel"},
    {"QWidgetTextControl", "&Undo"},
    {"QWidgetTextControl", "&Paste"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given."},
};

QString Translated(const Source& source) {
    return QCoreApplication::translate(source.context, source.text);
}

// A translation, once installed, stays for the program's life: the cases run from the locales
// that must change nothing to the ones that must, and each newer translation takes precedence.
TEST(ToolkitTranslation, ChineseLocalesTranslateTheToolkitAndOthersChangeNothing) {
    test::StartPlatformOnce();
    EXPECT_FALSE(InstallToolkitTranslation(QLocale::c()));
    InstallToolkitTranslation(QLocale(QStringLiteral("en_US")));
    for (const Source& s : kSources) {
        EXPECT_EQ(Translated(s), QString::fromUtf8(s.text)) << "case: en_US " << s.text;
    }

    const struct Case {
        const char* locale;
        QString lookIn;
        QString cancel;
    } cases[] = {
        {"zh_TW", QStringLiteral("尋找於："), QStringLiteral("取消")},
        {"zh_CN", QStringLiteral("查找范围："), QStringLiteral("取消")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(InstallToolkitTranslation(QLocale(QString::fromUtf8(c.locale))))
            << "case: " << c.locale << " (is qt6-translations-l10n installed?)";
        for (const Source& s : kSources) {
            EXPECT_NE(Translated(s), QString::fromUtf8(s.text))
                << "case: " << c.locale << " " << s.text;
        }
        EXPECT_EQ(Translated(kSources[0]), c.lookIn) << "case: " << c.locale;
        EXPECT_EQ(Translated(kSources[2]), c.cancel) << "case: " << c.locale;
    }
}

}  // namespace
}  // namespace qrlogo::platform
