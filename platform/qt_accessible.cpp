#include "platform/qt_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/qt_custom_control.h"
#include "platform/qt_top_window.h"

namespace qrlogo::platform {
namespace {

// The toolkit keeps and deletes the interfaces it is given.
QAccessibleInterface* ProgramWidgetAccessible(const QString& /*className*/, QObject* object) {
    if (auto* window = dynamic_cast<QtTopWindow*>(object)) {
        return new QAccessibleWidget(window, QAccessible::Window);
    }
    // The name and the description given to the control say what its picture shows.
    if (auto* control = dynamic_cast<QtCustomControl*>(object)) {
        return new QAccessibleWidget(control, QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
    static const bool installed = (QAccessible::installFactory(ProgramWidgetAccessible), true);
    (void)installed;
}

}  // namespace qrlogo::platform
