// Readable text colours on the palette's backgrounds; see the header.
#include "ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

double relativeLuminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background, double ratio) {
    if (contrastRatio(wanted, background) >= ratio) return wanted;
    // Towards white on a dark background, towards black on a light one, in small steps of lightness,
    // keeping the hue: a red notice stays red.
    const bool dark = relativeLuminance(background) < 0.18;
    const QColor hsl = wanted.toHsl();
    const int hue = hsl.hslHue();
    const int saturation = hsl.hslSaturation();
    int lightness = hsl.lightness();
    for (int step = 0; step < 256; ++step) {
        lightness = std::clamp(lightness + (dark ? 4 : -4), 0, 255);
        const QColor candidate = QColor::fromHsl(hue, saturation, lightness).toRgb();
        if (contrastRatio(candidate, background) >= ratio || lightness == 0 || lightness == 255)
            return candidate;
    }
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace platform
