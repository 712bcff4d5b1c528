#pragma once

// Where the tool's window puts the QR code and the logo over it. The service chooses its
// symbols so that a code still reads under this logo box, and the tests click these buttons,
// so they all take the geometry from here.
namespace qrlogo::layout {

struct Box {
    int left;
    int top;
    int width;
    int height;
};

struct Point {
    int x;
    int y;
};

constexpr Point Centre(const Box& box) {
    return {box.left + box.width / 2, box.top + box.height / 2};
}

// The width of the QR picture the tool asks the service for.
inline constexpr int kCodeWidth = 200;

// The area that shows the code, in the window's client coordinates.
inline constexpr Box kArea{0, 8, 208, 200};

// The logo box over the middle of the code, in the area's coordinates.
inline constexpr Box kLogoInArea{64, 88, 72, 32};

// The same box in the window's client coordinates.
inline constexpr Box kLogoInWindow{kArea.left + kLogoInArea.left, kArea.top + kLogoInArea.top,
                                   kLogoInArea.width, kLogoInArea.height};

// The text box and the two buttons ("添加LOGO" and "生成并保存二维码") in the window's client
// coordinates, and the points where a user (or a test) clicks them.
inline constexpr Box kTextBox{208, 24, 160, 88};
inline constexpr Box kAddLogoButton{208, 128, 152, 32};
inline constexpr Box kGenerateButton{208, 176, 152, 32};
inline constexpr Point kTextClick = Centre(kTextBox);
inline constexpr Point kAddLogoClick = Centre(kAddLogoButton);
inline constexpr Point kGenerateClick = Centre(kGenerateButton);

}  // namespace qrlogo::layout
