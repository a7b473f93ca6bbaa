#pragma once
// The thirteen rights boxes of the users page and the mask they make.
#include <QString>
#include <array>

namespace Settings {

constexpr int RightCount = 13;

struct RightBox {
    int index;       // Check1(index)
    const char *caption;
    int bit;
};

// In the order the page shows them, top to bottom.
const std::array<RightBox, RightCount> &RightBoxes();

// Ticks indexed by box index (Check1(0) .. Check1(12)).
using RightTicks = std::array<bool, RightCount>;

// The sum of the bits of the ticked boxes (0 .. 8191).
int MaskFromTicks(const RightTicks &ticks);
// Which boxes a stored mask ticks; a mask of 8192 or more leaves "Customers" clear.
RightTicks TicksFromMask(int mask);

} // namespace Settings
