/*
 * Checks that colorFromWin reads a 0x00BBGGRR value with red in the low byte, and that
 * winFromColor packs the colour back into the same number.
 */
#include "WinColor.h"
#include <gtest/gtest.h>

TEST(WinColor, RoundTripKeepsChannelOrder) {
    struct Case { uint32_t win; int r, g, b; };
    for (const Case& c : {Case{0x000000FF, 255, 0, 0}, Case{0x00FF0000, 0, 0, 255}, Case{0x00123456, 0x56, 0x34, 0x12}}) {
        QColor q = platform::colorFromWin(c.win);
        EXPECT_EQ(q.red(), c.r);
        EXPECT_EQ(q.green(), c.g);
        EXPECT_EQ(q.blue(), c.b);
        EXPECT_EQ(platform::winFromColor(q), c.win);
    }
}
