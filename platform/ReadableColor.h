// Text colours that stay readable on whatever background the desktop's palette gives: a colour the
// programs choose for meaning (a red warning, a green notice, a blue link) is lightened on a dark
// background and darkened on a light one, as little as it takes to stand out at the contrast asked for.
#pragma once
#include <QColor>

namespace platform {

// The contrast of two colours as the web's accessibility rules measure it: 1 (the same) to 21.
double contrastRatio(const QColor& a, const QColor& b);

// `wanted` itself when it already stands out from `background` at `ratio`; else the same hue made
// lighter (on a dark background) or darker (on a light one) until it does.
QColor readableOn(const QColor& wanted, const QColor& background, double ratio = 4.5);

} // namespace platform
