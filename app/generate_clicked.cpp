#include <cstdint>

#include "app/handlers.h"
#include "app/layout.h"
#include "app/logo_path.h"
#include "app/main_window.h"
#include "base/text.h"
#include "capture/capture_and_save.h"
#include "capture/date_time.h"
#include "logo/pic_box.h"
#include "platform/fetch_url_body.h"
#include "platform/widgets.h"
#include "qr/cartoon_box.h"
#include "qr/request.h"

namespace qrlogo {

void OnGenerateClicked() {
    // Only the path decides: a chosen file that could not be read still shows the box.
    图片框1().SetVisible(TextCompare(LogoPath, Text::FromBytes("")) != 0);

    const std::int32_t id = 动画框1().AddPictureObject(nullptr, 0, 0, true);
    if (id == -1) return;

    const Text typed = Text::FromBytes(编辑框1().Content());
    const Text url = BuildRequestUrl(typed);
    // The fetch holds the GUI thread: clicks made meanwhile wait in the queue and are handled
    // during the capture's wait.
    const ByteSet picture = ByteSet::FromBytes(platform::FetchUrlBody(url.View()));
    动画框1().SetObjectPicture(id, picture);

    const PictureObject* object = 动画框1().FindObject(id);
    const bool newObjectHasPicture = object != nullptr && object->picture != nullptr;
    // A screen reader tells what the newest code holds: the text it was made from.
    if (newObjectHasPicture) MainWindow().SetDescription(k动画框1, typed.View());
    WaitForPaint();
    // Nothing is saved when the run's new picture object got no picture (the copy would show
    // an older code, or a bare background, under a fresh name), nor when the main window was
    // closed during the wait: that is a normal end of the program.
    if (!MainWindowExists() || !newObjectHasPicture) return;
    // The clock is read after the wait.
    const Text fileName = TextConcat(OleDateToText(CurrentOleDate()), Text::FromBytes(".jpg"));
    CaptureAndSave(WindowOfControl(k动画框1), fileName);
}

}  // namespace qrlogo
