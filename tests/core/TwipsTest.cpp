#include "core/Twips.h"

#include <gtest/gtest.h>

// Every window lays out through the one conversion: a length in twips becomes the
// nearest whole pixel, neither rounded up nor cut off.
TEST(TwipsTest, ToTheNearestPixelHalvesAwayFromZero)
{
    struct Case {
        int twips;
        int pixels;
    };
    for (const Case c : {Case{0, 0}, {7, 0}, {8, 1}, {15, 1}, {22, 1}, {23, 2}, {200, 13}, {700, 47}, {1400, 93},
                         {4600, 307}, {11950, 797}, {-7, 0}, {-8, -1}, {-22, -1}, {-23, -2}}) {
        EXPECT_EQ(OstrevanBas::px(c.twips), c.pixels) << c.twips << " twips";
        EXPECT_EQ(OstrevanBas::px(double(c.twips)), c.pixels) << c.twips << " twips as a fraction";
    }
    // Lengths in fractions of a twip (label sizes from millimetres) round the same way.
    EXPECT_EQ(OstrevanBas::px(7.5), 1);
    EXPECT_EQ(OstrevanBas::px(7.49), 0);
    EXPECT_EQ(OstrevanBas::px(-7.5), -1);
    static_assert(OstrevanBas::px(5325) == 355, "usable where a constant is needed");
}
