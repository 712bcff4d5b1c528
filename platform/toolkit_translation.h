#pragma once

class QLocale;

namespace qrlogo::platform {

// Makes the toolkit's own texts (the file dialog, its warnings, the edit box's context menu)
// speak the locale's language, from the system's translations of the toolkit. Only that
// locale's file is read, and only when the system has one; the program's own texts do not
// change. True when a translation was installed.
bool InstallToolkitTranslation(const QLocale& locale);

}  // namespace qrlogo::platform
