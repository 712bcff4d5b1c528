#include "platform/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace qrlogo::platform {

bool InstallToolkitTranslation(const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    // Tries the locale's languages from the most specific (qtbase_zh_CN.qm) to the plainest,
    // by name only: nothing is read unless one exists.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    // The application owns it from here on.
    return QCoreApplication::installTranslator(translator.release());
}

}  // namespace qrlogo::platform
