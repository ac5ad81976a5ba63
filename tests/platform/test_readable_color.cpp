// Text colours chosen for meaning stay readable on light and dark palettes.
#include "ReadableColor.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* wanted;
    const char* background;
    bool unchanged; // already readable: kept as it is
};

TEST(ReadableColor, StandsOutAtFourAndAHalfKeepingItsHue) {
    const Case cases[] = {
        {"#000080", "#ffffff", true},  // navy on white
        {"#0000ff", "#efefef", true},  // a link on a light window
        {"#000080", "#202326", false}, // navy on a dark status bar
        {"#008000", "#202326", false}, // green on dark
        {"#ff0000", "#202326", false}, // red on dark (3.9:1)
        {"#ff0000", "#efefef", false}, // red on a light window (3.6:1)
        {"#0000ff", "#202326", false}, // a link on a dark window
        {"#202020", "#141618", false}, // dark grey on a darker view
    };
    for (const Case& c : cases) {
        const QColor wanted(c.wanted), background(c.background);
        const QColor got = platform::readableOn(wanted, background);
        SCOPED_TRACE(std::string(c.wanted) + " on " + c.background + " gave " + got.name().toStdString());
        EXPECT_GE(platform::contrastRatio(got, background), 4.5);
        if (c.unchanged)
            EXPECT_EQ(got, wanted);
        else if (wanted.toHsl().hslSaturation() > 0)
            EXPECT_NEAR(got.toHsl().hslHue(), wanted.toHsl().hslHue(), 3);
    }
}

TEST(ReadableColor, ContrastOfBlackAndWhiteIsTwentyOne) {
    EXPECT_NEAR(platform::contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(platform::contrastRatio(Qt::white, Qt::white), 1.0, 0.001);
}

} // namespace
