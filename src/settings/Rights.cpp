#include "settings/Rights.h"

namespace Settings {

const std::array<RightBox, RightCount> &RightBoxes()
{
    static const std::array<RightBox, RightCount> boxes = {{
        {0, "Customers", 4096},
        {1, "Suppliers", 2048},
        {2, "Prospects", 1024},
        {3, "Sales", 512},
        {12, "Invoices", 256},
        {4, "Purchases", 128},
        {5, "Stock", 64},
        {6, "Booking In", 32},
        {7, "Returns", 16},
        {8, "Credits", 8},
        {9, "Reports", 4},
        {10, "Item Check", 2},
        {11, "Despatch", 1},
    }};
    return boxes;
}

int MaskFromTicks(const RightTicks &ticks)
{
    int mask = 0;
    for (const RightBox &b : RightBoxes())
        if (ticks[b.index]) mask += b.bit;
    return mask;
}

RightTicks TicksFromMask(int mask)
{
    RightTicks ticks{};
    // Walk the bits from the top; a quotient of 2 or more (a mask beyond the
    // thirteen bits) ticks nothing for that bit.
    int d = mask;
    for (int c = 4096; d > 0 && c >= 1; c /= 2) {
        if (d / c == 1)
            for (const RightBox &b : RightBoxes())
                if (b.bit == c) ticks[b.index] = true;
        d %= c;
    }
    return ticks;
}

} // namespace Settings
