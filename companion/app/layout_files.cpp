// The icon strip and cache and the program menus.
#include "layout_files.h"

#include "RegularFile.h"
#include "msg_box.h"

#include "config_files.h"
#include "main_form.h"
#include "msg_box.h"
#include "settings.h"
#include "tool_bars.h"

#include "SafeFileWriter.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace mirex {

namespace {

// Wraps one strip image as a single-pixmap icon, so the loaders and the menus can hold QIcon
// values.
QIcon iconFromImage(const QImage& image) { return QIcon(QPixmap::fromImage(image)); }

// A program file's icon as the desktop shows it; a plain program picture where the desktop has none.
QIcon programFileIcon(const QString& path) {
    // The desktop's provider can return an icon that reports no sizes at all. Only one with at
    // least one size is used; otherwise a small picture is drawn instead.
    QIcon icon = QFileIconProvider().icon(QFileInfo(path));
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
    // The fallback is a 16 x 16 transparent pixmap with a framed box and a coloured bar across its
    // top. It is the same size as a strip icon.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(220, 228, 240));
    p.drawRect(1, 2, 13, 11);
    p.fillRect(2, 3, 12, 2, QColor(0x2B, 0x57, 0x97));
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------- icons

TIconList& IconList(QObject& window) {
    // The list is found by object name among direct children only. Each window therefore has one
    // list, made on the first call and owned by the window as its QObject parent.
    auto* list = window.findChild<TIconList*>(QStringLiteral("imIcons"), Qt::FindDirectChildrenOnly);
    if (!list)
        list = new TIconList(&window);
    return *list;
}

std::vector<QImage> SplitIconStripImages(const QImage& picture) {
    std::vector<QImage> out;
    // Integer division drops partial icons. A 40 x 20 picture gives 2 columns and 1 row, so two
    // icons; its right 8 and bottom 4 pixels are ignored.
    const int columns = picture.width() / 16;
    const int rows = picture.height() / 16;
    if (columns == 0 || rows == 0)
        return out;
    // The picture is converted to ARGB32 so that every scan line holds QRgb values that can be
    // compared and given an alpha.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    // The top-left pixel of the whole picture, not of each icon, names the transparent colour for
    // every icon in it.
    const QRgb transparent = source.pixel(0, 0);
    // Icons are taken row by row, left to right. A strip of 2 rows of 3 gives icons 0 to 2 from
    // the top row and 3 to 5 from the bottom row.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            QImage icon = source.copy(c * 16, r * 16, 16, 16);
            for (int y = 0; y < 16; ++y) {
                auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
                for (int x = 0; x < 16; ++x)
                    if (line[x] == transparent)
                        line[x] = qRgba(0, 0, 0, 0);
            }
            out.push_back(icon);
        }
    return out;
}

std::vector<QIcon> SplitIconStrip(const QImage& strip) {
    std::vector<QIcon> out;
    for (const QImage& image : SplitIconStripImages(strip))
        out.push_back(iconFromImage(image));
    return out;
}

bool LoadUserIcons(TIconList& list, const QString& path, QString* error) {
    // Through the bounded reader: an image loader opening a pipe at this name would wait for ever.
    const platform::WholeFile file = platform::readWholeFile(path, platform::kMaxListFileBytes);
    // A missing file passes this check and falls through to the decode, where its empty bytes
    // decide the result. Any other read problem stops here, with the reader's text in `error`.
    if (!file.ok() && file.problem != platform::ReadProblem::Missing) {
        if (error)
            *error = QStringLiteral("Nie wczytano pliku ikon:\n%1\n\n%2").arg(path, ReadFailureText(file));
        return false;
    }
    QImage picture;
    if (!picture.loadFromData(file.bytes)) {
        if (error)
            *error = QStringLiteral("Plik ikon nie jest czytelnym obrazem:\n") + path;
        return false;
    }
    std::vector<QIcon> icons = SplitIconStrip(picture);
    // A picture smaller than 16 x 16 leaves the list as it was and still counts as success.
    if (icons.empty())
        return true;
    list.Icons = std::move(icons);
    // Tag marks the end of the strip's icons, so the external programs' icons are appended after
    // it.
    list.Tag = list.Count();
    return true;
}

bool SaveProgramIconCache(const TIconList& list, const QString& path) {
    // An existing cache is never rewritten here. LoadProgramIcons removes a damaged one before the
    // menus write it again.
    if (QFileInfo::exists(path))
        return true;
    // Only the icons from Tag on are written. With none, count is 0 and the picture is 1 x 16,
    // filled with the background colour.
    const int count = std::max(0, list.Count() - list.Tag);
    // RGB32 has no alpha, so the icons' transparent parts show the background colour. The split
    // turns that colour back into transparency when the cache is read.
    QImage picture(std::max(1, count * 16), 16, QImage::Format_RGB32);
    picture.fill(list.BackgroundColor);
    {
        QPainter p(&picture);
        for (int i = 0; i < count; ++i)
            list.Icon(list.Tag + i).paint(&p, QRect(i * 16, 0, 16, 16));
    }
    // This pixel is set after painting because the first icon may cover (0,0). The split reads it
    // as the transparent colour.
    picture.setPixel(0, 0, list.BackgroundColor.rgb());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The picture is encoded into memory first, so the file is written through WriteFileSafely in
    // one step.
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP"))
        return false;
    return platform::WriteFileSafely(path, bytes);
}

bool LoadProgramIconCache(TIconList& list, const QString& path, QString* error) {
    const platform::WholeFile file = platform::readWholeFile(path, platform::kMaxListFileBytes);
    if (!file.ok() && file.problem != platform::ReadProblem::Missing) {
        if (error)
            *error = QStringLiteral("Nie wczytano pliku z ikonami programów zewnętrznych:\n%1\n\n%2")
                         .arg(path, ReadFailureText(file));
        return false;
    }
    QImage picture;
    if (!picture.loadFromData(file.bytes, "BMP")) {
        if (error)
            *error = QStringLiteral("Plik z ikonami programów zewnętrznych jest uszkodzony:\n") + path;
        return false;
    }
    // Whatever sat after Tag is dropped before the cache's icons are appended, so repeated loads
    // do not pile up. The min keeps the new size within the list.
    list.Icons.resize(size_t(std::min(list.Tag, list.Count())));
    for (QIcon& icon : SplitIconStrip(picture))
        list.Icons.push_back(std::move(icon));
    return true;
}

void BuildExternalProgramMenus(TfrmMain& form, bool extractIcons) {
    TIconList& list = IconList(form);
    const TSettings& s = Settings();
    for (int i = 0; i < kExternalProgramCount; ++i) {
        const TExtBrowser& p = s.Browsers[size_t(i)];
        int image = -1;
        // Slot i gets index Tag + i only when its program file exists and icons are shown.
        // Otherwise the index is -1, for which Icon() returns an empty icon.
        if (!p.Path.isEmpty() && QFileInfo(p.Path).isFile() && s.ShowProgramsIcons) {
            image = list.Tag + i;
            if (!s.CacheIcons || extractIcons) {
                // Example: with Tag 40, slot 3 gets image 43. A list of 41 icons grows to 44, and
                // the added entries stay empty until they are filled.
                if (list.Count() <= image)
                    list.Icons.resize(size_t(image + 1));
                list.Icons[size_t(image)] = programFileIcon(p.Path);
            }
        }
        const QString caption = ProgramCaption(p);
        // A slot's browser action and results action share its caption, icon and index.
        for (const QString& name : {QStringLiteral("uBrowser%1"), QStringLiteral("uExternal%1")})
            if (QAction* a = form.Action(name.arg(i + 1))) {
                a->setText(caption);
                a->setIcon(list.Icon(image));
                a->setProperty("imageIndex", image);
            }
    }
    // SaveProgramIconCache leaves an existing file alone, so this writes only when no cache is
    // there yet.
    if (s.CacheIcons)
        SaveProgramIconCache(list, CompanionFile(QStringLiteral(".ck")));
}

void LoadProgramIcons(TfrmMain& form) {
    TIconList& list = IconList(form);
    const QString strip = CompanionFile(QStringLiteral(".bmp"));
    if (QFileInfo::exists(strip)) {
        QString error;
        if (!LoadUserIcons(list, strip, &error))
            MessageBox(&form, error + QStringLiteral("\n\nMirex użyje swoich ikon."), QStringLiteral("Ikony"),
                       MsgIcon::Warning);
        else if (list.Tag > 0)
            ApplyImageListIcons(form, list.Icons); // the tool bars' and menus' pictures from the strip
    }
    // Whether or not a strip was loaded, the program icons begin after whatever the list holds
    // now.
    list.Tag = list.Count();
    if (!Settings().CacheIcons) {
        BuildExternalProgramMenus(form, true);
        return;
    }
    const QString cache = CompanionFile(QStringLiteral(".ck"));
    const bool existed = QFileInfo::exists(cache);
    // With no cache, the icons are first taken from the program files, which also writes a new
    // cache. That cache is then read back below.
    if (!existed)
        BuildExternalProgramMenus(form, true);
    QString error;
    if (!LoadProgramIconCache(list, cache, &error)) {
        // Ours to make again: the damaged cache goes and the icons come from the programs.
        MessageBox(&form, error + QStringLiteral("\n\nIkony zostaną odczytane z programów ponownie."),
                   QStringLiteral("Ikony"), MsgIcon::Warning);
        // The damaged file is removed first; otherwise BuildExternalProgramMenus would find it and
        // not write a new cache.
        QFile::remove(cache);
        BuildExternalProgramMenus(form, true);
        return;
    }
    // With an existing cache, the menus take the cached icons without reading the program files.
    if (existed)
        BuildExternalProgramMenus(form, false);
}

} // namespace mirex
