// The program's style: the desktop's default style, with the standard pictures that the window shows from
// its first moment (the menu bar's and tool bars' extension buttons, the common commands' fallbacks) read
// as what they are, PNG files among Qt's own resources. Qt's own way asks every image-format plugin
// installed whether it reads each such file, which loads all of them (with libtiff, libjpeg, libwebp,
// libmng and Qt SVG) while the window is being built. Where the desktop's icon theme has the picture, or
// the style is not one of Qt's own, it is left to the style as before.
#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QStringList>

class ResourceIconStyle : public QProxyStyle {
public:
    // Over the style of the given name (the one the application would use otherwise).
    explicit ResourceIconStyle(const QString& base);
    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The resource files a standard picture is read from (every size Qt ships), or none when it is left
    // to the style.
    static QStringList ResourceFiles(StandardPixmap picture, bool rightToLeft);

    // Whether the desktop's icon theme has the picture (then the style takes it from there).
    static bool InTheme(StandardPixmap picture, bool rightToLeft);

private:
    mutable QHash<int, QIcon> icons_;  // by picture, with the direction in the lowest bit
};

// An icon of the given PNG files, each read as PNG and nothing else; null when one cannot be read.
QIcon PngIcon(const QStringList& files);
