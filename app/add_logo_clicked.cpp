#include <string_view>

#include "app/handlers.h"
#include "app/layout.h"
#include "app/logo_path.h"
#include "app/main_window.h"
#include "logo/common_dlg.h"
#include "logo/pic_box.h"
#include "platform/file_bytes.h"
#include "platform/widgets.h"

namespace qrlogo {
namespace {

// The file's bytes are read straight into the byte set the box keeps, so they are held once.
ByteSet ReadLogoFile(const Text& path) {
    ByteSet bytes;
    const std::size_t count = platform::ReadFileBytes(path.View(), [&bytes](std::size_t length) {
        bytes = ByteSet::TryWithCount(length);
        return bytes.Writable();
    });
    if (count == 0) return ByteSet();
    bytes.Shorten(count);
    return bytes;
}

// The last part of a code-page path: no byte of a GB18030 character other than '/' is 0x2F.
std::string_view FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void OnAddLogoClicked() {
    // A cancel is taken like a choice of the previous path: that file is read again, so the
    // picture always shows the file as it is now. The box's visibility is left alone; the next
    // generate click decides it.
    ShowFileOpenDialog(通用对话框1());
    LogoPath = 通用对话框1().FileName();
    图片框1().SetPicture(ReadLogoFile(LogoPath));
    // For a screen reader the box is the chosen file, named as the dialog showed it.
    MainWindow().SetDescription(k图片框1, FileNameOf(LogoPath.View()));
}

}  // namespace qrlogo
