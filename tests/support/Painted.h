// Whether a picture of a window shows a painted window. One that never painted comes out as a single
// flat colour (black from the X server, or nothing but the background), so a picture in which one colour
// covers nearly everything is refused. Header only; include it as "../support/Painted.h".
#pragma once

#include <QColor>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>
#include <QtTest>

namespace testsupport {

// Empty when the picture looks painted, else why not; use as QVERIFY2(why.isEmpty(), qPrintable(why)).
// `minOtherShare` is the least part of the picture that must differ from its most common colour.
inline QString whyNotPainted(const QImage& picture, double minOtherShare = 0.01)
{
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return QStringLiteral("the picture is empty");
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    QRgb common = 0;
    qint64 most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    const qint64 all = qint64(image.width()) * image.height();
    const double others = double(all - most) / double(all);
    if (others < minOtherShare)
        return QStringLiteral("%1 of %2x%3 pixels are %4: the window did not paint")
            .arg(most)
            .arg(image.width())
            .arg(image.height())
            .arg(QColor(common).name());
    return QString();
}

// How many pixels of the picture have exactly this colour.
inline qint64 pixelsOfColour(const QImage& picture, const QColor& colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += (line[x] | 0xff000000u) == wanted;
    }
    return n;
}

// Grabs the widget as it is painted now, keeps the picture in the build's artefacts folder (when the
// tests run from the build) for a person to look at, and fails the test if it shows no painted window.
inline void saveShot(QWidget* widget, const QString& name)
{
    const QImage shot = widget->grab().toImage();
    const QString build = qEnvironmentVariable("QUORIN_BINARY_DIR");
    if (!build.isEmpty()) {
        const QString folder = build + QStringLiteral("/artefacts");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(shot.save(folder + u'/' + name));
    }
    const QString why = whyNotPainted(shot);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

} // namespace testsupport
