#pragma once
// Window layouts are given in twips, as the printouts are; the screen has 15 twips to
// the pixel (96 pixels to the inch). One conversion for every window: to the nearest
// pixel, halves away from zero. Printouts do not pass through it: they draw in twips,
// scaled to the printer's resolution.
#include <cmath>

namespace OstrevanBas {

inline constexpr int TwipsPerPixel = 15;

constexpr int px(int twips)
{
    return (twips < 0 ? twips - TwipsPerPixel / 2 : twips + TwipsPerPixel / 2) / TwipsPerPixel;
}
inline int px(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel)); }
constexpr int twips(int pixels) { return pixels * TwipsPerPixel; }

} // namespace OstrevanBas
