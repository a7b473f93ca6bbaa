/*
 * Computes window and control sizes in twips from fixed tables of panel sizes and frame heights.
 * Page buttons count from 1 and product frames from 0, and an index outside its table throws
 * AppError. ScaleToFit uses no table, only its arguments.
 */
#include "settings/Layout.h"

#include "data/AppError.h"

#include <array>

namespace Settings {

namespace {
const std::array<PagePanel, PageCount> &Panels()
{
    static const std::array<PagePanel, PageCount> panels = {{
        {"Logo", 5535, 4935},
        {"Company", 11535, 5895},
        {"Financial", 6495, 6855},
        {"Product", 5655, 8175},
        {"User", 5895, 6735},
        {"Data", 5535, 6255},
        {"Misc", 5535, 6255},
    }};
    return panels;
}
} // namespace

const PagePanel &Page(int buttonIndex)
{
    if (buttonIndex < 1 || buttonIndex > PageCount)
        throw AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Index out of bounds"));
    return Panels()[buttonIndex - 1];
}

QSize PageWindowSize(int buttonIndex, int toolbarHeightTwips)
{
    const PagePanel &p = Page(buttonIndex);
    return QSize(p.widthTwips + 100, toolbarHeightTwips + p.heightTwips + 450);
}

QSize LoadedWindowSize()
{
    // Gives 5635 x 6165, the same as PageWindowSize(1) with the default toolbar, since 780 + 450 =
    // 1230.
    const PagePanel &p = Page(1);
    return QSize(p.widthTwips + 100, p.heightTwips + 1230);
}

int ProductFrameHeight(int frameIndex)
{
    static const std::array<int, 5> heights = {3735, 4335, 1935, 1935, 4575};
    if (frameIndex < 0 || frameIndex >= int(heights.size()))
        throw AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Index out of bounds"));
    return heights[frameIndex];
}

ProductFrameLayout ProductFrameSize(int frameIndex, int toolbarHeightTwips)
{
    const int tab = ProductFrameHeight(frameIndex) + 800;
    // Frame 0 with the default toolbar gives tab 4535, Close button 4035 and window 5915.
    return {tab, tab - 500, tab + toolbarHeightTwips + 600};
}

QSize ScaleToFit(QSize box, int side)
{
    const int h = box.height();
    const int w = box.width();
    // Also keeps zero out of the divisions below.
    if (h <= 0 || w <= 0) return box;
    const float r = float(w) / float(h);
    if (h > w) return QSize(int(r * float(side)), side);
    // A 2000 x 1000 box has r = 2 and becomes 3975 x 1987, the fraction dropped; smaller boxes are
    // enlarged.
    return QSize(side, int(float(side) / r));
}

} // namespace Settings
