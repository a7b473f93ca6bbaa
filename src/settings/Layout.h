#pragma once
// Size rules of the settings window, in twips (15 twips = 1 pixel).
#include "core/Twips.h"

#include <QSize>
#include <QString>

namespace Settings {

using OstrevanBas::TwipsPerPixel;
constexpr int ToolbarHeightTwips = 780;
constexpr int PageCount = 7;

struct PagePanel {
    const char *caption;   // the toolbar button's caption
    int widthTwips;
    int heightTwips;
};

// Button index 1..7 -> its page; index outside 1..7 throws AppError.
const PagePanel &Page(int buttonIndex);

// Window size when it shows a page: panel width + 100, toolbar + panel height + 450.
QSize PageWindowSize(int buttonIndex, int toolbarHeightTwips = ToolbarHeightTwips);
// Window size right after loading: the Logo panel + 100 wide, + 1230 high.
QSize LoadedWindowSize();

// The Product page: tab strip height, Close button top and window height for a frame.
struct ProductFrameLayout {
    int tabHeight;
    int closeTop;
    int windowHeight;
};
ProductFrameLayout ProductFrameSize(int frameIndex, int toolbarHeightTwips = ToolbarHeightTwips);
int ProductFrameHeight(int frameIndex);

// "Scale to Fit": the size a picture box of w x h twips takes to fit a square of
// `side` twips, keeping its proportions. An empty size stays as it is.
QSize ScaleToFit(QSize boxTwips, int side = 3975);

inline int ToPixels(int twips) { return OstrevanBas::px(twips); }
inline int ToTwips(int pixels) { return OstrevanBas::twips(pixels); }

} // namespace Settings
