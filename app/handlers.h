#pragma once

namespace qrlogo {

namespace platform {
class HttpClient;
}

// The click handlers the main window binds; each runs to completion on the GUI thread.
void OnMainWindowCreated();
void OnAddLogoClicked();                             // 按钮1: choose the logo
void OnGenerateClicked(platform::HttpClient& http);  // 按钮2: fetch, show and save the QR code

}  // namespace qrlogo
