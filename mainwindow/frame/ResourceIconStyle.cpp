#include "ResourceIconStyle.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QSet>
#include <QStyleOption>

#include <algorithm>

namespace {

// The standard pictures the window uses, with the names of Qt's resource files for them (before the size).
struct ResourcePicture {
    QStyle::StandardPixmap picture;
    const char* name;
    const char* rightToLeft;  // the mirrored picture, when there is one
    const char* themeNames;   // names an icon theme may have it under, or none: Qt takes it from its files
    int largest = 128;        // the largest size Qt's style takes of it
};

// clang-format off
const ResourcePicture kPictures[] = {
    {QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h", "toolbar-ext-h-rtl", nullptr},
    {QStyle::SP_ToolBarVerticalExtensionButton, "toolbar-ext-v", nullptr, nullptr},
    {QStyle::SP_TitleBarMaxButton, "titlebar-max", nullptr, nullptr},
    {QStyle::SP_DriveNetIcon, "networkdrive", nullptr, nullptr, 16},
    {QStyle::SP_FileIcon, "file", nullptr, "text-x-generic"},
    {QStyle::SP_FileDialogContentsView, "filecontents", nullptr, "view-list-details document-properties"},
    {QStyle::SP_DialogHelpButton, "standardbutton-help", nullptr, "help-contents"},
    {QStyle::SP_DialogOpenButton, "standardbutton-open", nullptr, "document-open folder-open"},
    {QStyle::SP_DialogSaveButton, "standardbutton-save", nullptr, "document-save"},
    {QStyle::SP_DialogCloseButton, "standardbutton-close", nullptr, "dialog-close window-close"},
    {QStyle::SP_DialogApplyButton, "standardbutton-apply", nullptr, "dialog-ok-apply"},
    {QStyle::SP_ArrowLeft, "left", nullptr, "go-previous"},
    {QStyle::SP_ArrowRight, "right", nullptr, "go-next"},
    {QStyle::SP_BrowserReload, "refresh", nullptr, "view-refresh"},
};
// clang-format on

constexpr int kSizes[] = {5, 8, 10, 16, 20, 24, 32, 48, 64, 128};
constexpr const char* kFolder = ":/qt-project.org/styles/commonstyle/images";

// The pictures the Fusion style makes from its own built-in images and nothing else.
bool FixedOfFusion(QStyle::StandardPixmap picture) {
    return picture == QStyle::SP_TitleBarMinButton || picture == QStyle::SP_TitleBarNormalButton ||
           picture == QStyle::SP_TitleBarCloseButton || picture == QStyle::SP_DockWidgetCloseButton;
}

bool RightToLeft(const QStyleOption* option) {
    return option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
}

// Reads a file when a size it is the best picture for is first drawn or measured: most of these pictures
// (the extension buttons of bars wide enough, the large sizes) are never shown, and a 16-pixel button needs
// only its 16-pixel file. The choice is the one a QIcon holding every file makes (the smallest picture at
// least as large as asked for, else the largest), on the pictures' own sizes, which their headers give.
class LazyPngEngine : public QIconEngine {
public:
    explicit LazyPngEngine(QStringList files) : files_(std::move(files)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The picture a QIcon holding every file would paint here, painted as that QIcon paints it.
        const QRect aligned = QStyle::alignedRect(painter->layoutDirection(), Qt::AlignCenter,
                                                  actualSize(rect.size(), mode, state), rect);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qreal(1);
        if (const int i = Best(aligned.size() * ratio); i >= 0) Picture(i).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int i = Best(size);
        return i < 0 ? QPixmap() : Picture(i).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        const int i = Best(size);
        if (i < 0) return {};
        return scale > 0 ? Picture(i).pixmap(size / scale, scale, mode, state) : Picture(i).pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int i = Best(size);
        if (i < 0) return {};
        QSize actual = sizes_.at(i);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        // The files are pictures of the normal, off state; the others are made from them.
        if (mode != QIcon::Normal || state != QIcon::Off || !Sizes()) return {};
        return sizes_;
    }
    bool isNull() override { return files_.isEmpty(); }
    QString key() const override { return QStringLiteral("ResourcePng"); }
    QIconEngine* clone() const override { return new LazyPngEngine(*this); }

private:
    // The pictures' sizes from their PNG headers; false (and no picture at all) when a file is no PNG.
    bool Sizes() {
        if (sized_) return !sizes_.isEmpty();
        sized_ = true;
        QList<QSize> sizes;
        for (const QString& file : files_) {
            QFile f(file);
            const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(24) : QByteArray();
            const auto word = [&head](int at) {
                return (uint32_t(uchar(head[at])) << 24) | (uint32_t(uchar(head[at + 1])) << 16) |
                       (uint32_t(uchar(head[at + 2])) << 8) | uint32_t(uchar(head[at + 3]));
            };
            if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR") return false;
            sizes << QSize(int(word(16)), int(word(20)));
        }
        sizes_ = sizes;
        return true;
    }
    int Best(const QSize& size) {
        if (!Sizes()) return -1;
        const qint64 wanted = qint64(size.width()) * size.height();
        int best = -1;
        for (int i = 0; i < sizes_.size(); ++i) {
            const qint64 area = qint64(sizes_.at(i).width()) * sizes_.at(i).height();
            if (best < 0) { best = i; continue; }
            const qint64 bestarea = qint64(sizes_.at(best).width()) * sizes_.at(best).height();
            if (std::min(area, bestarea) >= wanted ? area < bestarea : area > bestarea) best = i;
        }
        return best;
    }
    const QIcon& Picture(int i) {
        auto it = pictures_.find(i);
        if (it == pictures_.end()) it = pictures_.insert(i, PngIcon({files_.at(i)}));
        return *it;
    }
    QStringList files_;
    QList<QSize> sizes_;
    bool sized_ = false;
    QHash<int, QIcon> pictures_;
};

}  // namespace

QIcon PngIcon(const QStringList& files) {
    QIcon icon;
    for (const QString& file : files) {
        QImageReader reader(file, "png");
        // Only the PNG reader: no plugin is asked whether it knows the file better.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull()) return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

ResourceIconStyle::ResourceIconStyle(const QString& base) : QProxyStyle(base) {}

QStringList ResourceIconStyle::ResourceFiles(StandardPixmap picture, bool rightToLeft) {
    // Back and forward are the arrows, swapped when the text runs from right to left.
    if (picture == SP_ArrowBack) picture = rightToLeft ? SP_ArrowRight : SP_ArrowLeft;
    if (picture == SP_ArrowForward) picture = rightToLeft ? SP_ArrowLeft : SP_ArrowRight;
    for (const ResourcePicture& p : kPictures) {
        if (p.picture != picture) continue;
        const QString name = QString::fromLatin1(rightToLeft && p.rightToLeft ? p.rightToLeft : p.name);
        // One listing of the folder for every picture: each file's own lookup walks the resource tree from
        // its root, and most of the sizes asked about are not there.
        struct Folder : QResource {
            using QResource::children;
            using QResource::QResource;
        };
        static const QSet<QString> present = [] {
            const QStringList names = Folder(QString::fromLatin1(kFolder)).children();
            return QSet<QString>(names.begin(), names.end());
        }();
        QStringList files;
        for (int size : kSizes) {
            if (size > p.largest) break;
            const QString file = QStringLiteral("%1-%2.png").arg(name).arg(size);
            if (present.contains(file)) files << QString::fromLatin1(kFolder) + u'/' + file;
        }
        return files;
    }
    return {};
}

bool ResourceIconStyle::InTheme(StandardPixmap picture, bool rightToLeft) {
    // An X display without a desktop names the fallback theme, which holds programs' own icons but none of
    // these, so the question is whether the theme has the picture, not whether there is one.
    if (QIcon::themeName().isEmpty()) return false;
    if (picture == SP_ArrowBack) picture = rightToLeft ? SP_ArrowRight : SP_ArrowLeft;
    if (picture == SP_ArrowForward) picture = rightToLeft ? SP_ArrowLeft : SP_ArrowRight;
    for (const ResourcePicture& p : kPictures) {
        if (p.picture != picture) continue;
        if (!p.themeNames) return false;
        for (const QString& name : QString::fromLatin1(p.themeNames).split(u' '))
            if (QIcon::hasThemeIcon(name)) return true;
        return false;
    }
    return true;  // not one of ours: the style's, as before
}

QIcon ResourceIconStyle::standardIcon(StandardPixmap picture, const QStyleOption* option,
                                      const QWidget* widget) const {
    // Qt's own styles take these pictures from the icon theme when the desktop names one, and other styles
    // have pictures of their own.
    const QString style = baseStyle()->name().toLower();
    if (style != QLatin1String("fusion") && style != QLatin1String("windows"))
        return QProxyStyle::standardIcon(picture, option, widget);
    const bool rtl = RightToLeft(option);
    const int key = int(picture) * 2 + (rtl ? 1 : 0);
    if (const auto it = icons_.constFind(key); it != icons_.constEnd()) return *it;
    if (FixedOfFusion(picture) && style == QLatin1String("fusion")) {
        // The title bar and dock buttons: Fusion draws them from pictures built into it, whatever the
        // option, the widget or the theme, and reads them anew at every question (the docks and tool bars
        // ask at each layout): read once.
        const QIcon icon = QProxyStyle::standardIcon(picture, option, widget);
        icons_.insert(key, icon);
        return icon;
    }
    if (InTheme(picture, rtl)) return QProxyStyle::standardIcon(picture, option, widget);
    const QStringList files = ResourceFiles(picture, rtl);
    if (files.isEmpty()) return QProxyStyle::standardIcon(picture, option, widget);
    const QIcon icon(new LazyPngEngine(files));
    icons_.insert(key, icon);
    return icon;
}
