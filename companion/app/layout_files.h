// The files beside the configuration that shape the window: the menu and tool-bar layout (".menu", kept
// by menu_layout, which the options dialog shares), the user's icon strip (".bmp"), the cache of the
// external programs' icons (".ck"), and the binding of the eight program slots to their actions.
// A damaged file is skipped with a message; nothing here ends the program.
#pragma once

#include "menu_layout.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

#include <vector>

namespace mirex {

class TfrmMain;

// ---------------------------------------------------------------- icons

// The window's image list: the built-in (or strip) icons, then the external programs' icons from Tag on.
class TIconList : public QObject {
    Q_OBJECT
public:
    explicit TIconList(QObject* parent = nullptr) : QObject(parent) { setObjectName(QStringLiteral("imIcons")); }
    std::vector<QIcon> Icons;
    int Tag = 0;                                   // where the external programs' icons begin
    QColor BackgroundColor = QColor(0xFF, 0x00, 0xFF); // the cache file's transparent colour
    int Count() const { return int(Icons.size()); }
    QIcon Icon(int index) const { return index >= 0 && index < Count() ? Icons[size_t(index)] : QIcon(); }
};
// The image list of a window (made on first use, owned by the window).
TIconList& IconList(QObject& window);

// The 16 x 16 icons of a strip, its rows laid side by side, the top-left pixel's colour transparent.
// Empty when the picture holds no full icon.
std::vector<QImage> SplitIconStripImages(const QImage& strip);
std::vector<QIcon> SplitIconStrip(const QImage& strip);
// Replaces the image list with the strip's icons and sets Tag to their number. A strip without a full
// icon is ignored (true); a file that is no readable picture gives false, with `error` set.
bool LoadUserIcons(TIconList& list, const QString& path, QString* error = nullptr);

// The program icons from Tag on, side by side in a picture 16 pixels high whose top-left pixel holds
// the list's background colour; written only when the file does not exist yet.
bool SaveProgramIconCache(const TIconList& list, const QString& path);
// Adds the cache's icons after Tag. False (with `error`) when the file is no readable picture.
bool LoadProgramIconCache(TIconList& list, const QString& path, QString* error = nullptr);

// Binds slot i to uBrowser(i+1) and uExternal(i+1): caption, and the icon at Tag + i when its program
// file exists and ShowProgramsIcons is on (taken from the program file unless the cache is in use and
// `extractIcons` is false). Writes the cache when CacheIcons is on.
void BuildExternalProgramMenus(TfrmMain& form, bool extractIcons);
// The loader's first step: the icon strip when its file exists, then the cache or the program menus.
// A damaged strip or cache is reported in Polish and skipped.
void LoadProgramIcons(TfrmMain& form);

} // namespace mirex
