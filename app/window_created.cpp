/*
 * Sets the main window's caption from the WindowCaption bytes when the created event fires.
 */
#include "app/handlers.h"
#include "app/layout.h"
#include "app/main_window.h"
#include "base/text.h"
#include "platform/widgets.h"

namespace qrlogo {

void OnMainWindowCreated() {
    const Text caption = ByteSetToText(ByteSet::FromBytes(WindowCaption));
    MainWindow().SetCaption(caption.View());
}

}  // namespace qrlogo
