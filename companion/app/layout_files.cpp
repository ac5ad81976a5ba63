// The layout file, the icon strip and cache, the program menus, the cribs and the snippet list.
#include "layout_files.h"
#include "UserFolders.h"

#include "code_pages.h"
#include "ini_file.h"
#include "ini_man.h"
#include "main_form.h"
#include "msg_box.h"
#include "settings.h"

#include "SafeFileWriter.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QToolBar>
#include <QTreeWidget>

namespace mirex {

namespace {

// What a menu held as it was built: hidden entries are taken out of the menu and put back in place.
class TMenuDesign : public QObject {
public:
    explicit TMenuDesign(QWidget* menu) : QObject(menu) {
        for (QAction* a : menu->actions())
            order << a;
    }
    QList<QPointer<QAction>> order;
    QSet<QAction*> hidden;

    // Entries added to the menu since: each goes after the entry it follows in the menu now.
    void merge(QWidget* menu) {
        const QList<QAction*> now = menu->actions();
        for (int i = 0; i < now.size(); ++i) {
            if (order.contains(now[i]))
                continue;
            qsizetype at = 0;
            for (int j = i - 1; j >= 0; --j)
                if (const qsizetype k = order.indexOf(now[j]); k >= 0) {
                    at = k + 1;
                    break;
                }
            order.insert(at, now[i]);
        }
        order.removeIf([](const QPointer<QAction>& a) { return a.isNull(); });
    }
};

TMenuDesign* designOf(QWidget* menu) {
    // Not a meta-object class of its own, so looked for by type rather than through qobject_cast.
    TMenuDesign* d = nullptr;
    for (QObject* child : menu->children())
        if ((d = dynamic_cast<TMenuDesign*>(child)))
            break;
    if (!d)
        d = new TMenuDesign(menu);
    else
        d->merge(menu);
    return d;
}

QString withoutAccelerators(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

void walkMenu(QWidget* menu, int level, int depth, QAction* top, std::vector<TMenuNode>& out) {
    for (QAction* entry : MenuEntries(menu)) {
        if (entry->isSeparator())
            continue;
        QAction* topLevel = level == 0 ? entry : top;
        const QString name = MenuItemName(entry);
        if (!name.isEmpty())
            out.push_back({entry, menu, name, withoutAccelerators(entry->text()), level, topLevel});
        if (level < depth)
            if (QMenu* sub = entry->menu())
                walkMenu(sub, level + 1, depth, topLevel, out);
    }
}

// A file that holds a NUL byte is no text file: a layout file must be one.
bool readTextFile(const QString& path, IniFile& ini) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (bytes.contains('\0'))
        return false;
    ini.load(path);
    return true;
}

QString textOfFile(const QByteArray& bytes) {
    QByteArray b = bytes;
    int mark = 0;
    if (detectSignature(b, &mark) == Signature::Utf8)
        b.remove(0, mark);
    return isValidUtf8(b) ? QString::fromUtf8(b) : decodeWin1250(b);
}

QIcon iconFromImage(const QImage& image) { return QIcon(QPixmap::fromImage(image)); }

// A program file's icon as the desktop shows it; a plain program picture where the desktop has none.
QIcon programFileIcon(const QString& path) {
    QIcon icon = QFileIconProvider().icon(QFileInfo(path));
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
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

// ---------------------------------------------------------------- menu entries

QString MenuItemName(const QAction* entry) {
    if (!entry || entry->isSeparator())
        return {};
    QString name = entry->objectName();
    if (name.isEmpty())
        if (const QMenu* sub = entry->menu())
            name = sub->objectName();
    if (name.startsWith(QLatin1String("mn")))
        return name;
    qsizetype i = 0;
    while (i < name.size() && name[i].isLower())
        ++i;
    if (i == 0 || i == name.size())
        return {};
    return QStringLiteral("mn") + name.mid(i);
}

std::vector<QAction*> MenuEntries(QWidget* menu) {
    std::vector<QAction*> out;
    for (const QPointer<QAction>& a : designOf(menu)->order)
        if (a)
            out.push_back(a);
    return out;
}

bool MenuEntryShown(QWidget* menu, QAction* entry) { return !designOf(menu)->hidden.contains(entry); }

void SetMenuEntryShown(QWidget* menu, QAction* entry, bool shown) {
    TMenuDesign* d = designOf(menu);
    if (shown == !d->hidden.contains(entry))
        return;
    if (shown)
        d->hidden.remove(entry);
    else
        d->hidden.insert(entry);
    QList<QAction*> wanted;
    for (const QPointer<QAction>& a : d->order)
        if (a && !d->hidden.contains(a))
            wanted << a;
    for (QAction* a : menu->actions())
        menu->removeAction(a);
    menu->addActions(wanted);
}

std::vector<TMenuNode> MainMenuNodes(QMainWindow& window, int depth) {
    std::vector<TMenuNode> out;
    walkMenu(window.menuBar(), 0, depth, nullptr, out);
    // Two commands may end in the same name ("edtCopy", "entCopy"): the first keeps it, a later one is
    // kept under its whole name ("mnEntCopy"), so every key of the layout file names one entry.
    QSet<QString> used;
    for (TMenuNode& n : out) {
        if (used.contains(n.Name)) {
            QString own = n.Entry->objectName();
            if (own.isEmpty() && n.Entry->menu())
                own = n.Entry->menu()->objectName();
            if (!own.isEmpty())
                n.Name = QStringLiteral("mn") + own.left(1).toUpper() + own.mid(1);
        }
        used.insert(n.Name);
    }
    return out;
}

// ---------------------------------------------------------------- layout file

bool SaveMenuLayout(QMainWindow& window, const QString& path, int which, QWidget* owner) {
    IniFile ini(path);
    if (which != kLayoutToolbars) {
        for (const TMenuNode& n : MainMenuNodes(window, 3)) {
            const QString section = n.Level == 0 ? n.Name : MenuItemName(n.TopLevel);
            const QString key = n.Level == 0 ? QStringLiteral("VisibleMenu") : n.Name.mid(2);
            // A shown entry loses its key: the default shows it, and the file keeps only what is hidden.
            if (MenuEntryShown(n.Menu, n.Entry))
                ini.DeleteKey(section, key);
            else
                ini.WriteInteger(section, key, 0);
        }
    }
    if (which != kLayoutMenu) {
        for (QToolBar* bar : window.findChildren<QToolBar*>()) {
            if (bar->objectName().isEmpty())
                continue;
            for (QAction* a : bar->actions()) {
                const QWidget* w = bar->widgetForAction(a);
                const QString name = w && !w->objectName().isEmpty() ? w->objectName() : a->objectName();
                if (name.startsWith(QLatin1String("tbn")))
                    ini.WriteInteger(bar->objectName(), name.mid(3), a->isVisible() ? 1 : 0);
            }
        }
    }
    QString error;
    if (ini.UpdateFile(&error))
        return true;
    MessageBox(owner ? owner : &window,
               QStringLiteral("Nie można zapisać układu menu do pliku:\n") + path +
                   (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error),
               QStringLiteral("Układ menu"), MsgIcon::Error);
    return false;
}

TToolbarLength ApplyToolbarLayout(QToolBar& bar, const IniFile& layout) {
    TToolbarLength out;
    const bool vertical = bar.orientation() == Qt::Vertical;
    auto extent = [&](QAction* a) {
        const QWidget* w = bar.widgetForAction(a);
        if (!w)
            return 0;
        return vertical ? w->sizeHint().height() : w->sizeHint().width();
    };
    bool afterSeparator = false; // the last control shown is a separator
    for (QAction* a : bar.actions()) {
        if (a->isSeparator()) {
            a->setVisible(!afterSeparator);
            if (!afterSeparator)
                out.Length += extent(a);
            afterSeparator = true;
            continue;
        }
        const QWidget* w = bar.widgetForAction(a);
        const QString name = w && !w->objectName().isEmpty() ? w->objectName() : a->objectName();
        bool shown = a->isVisible();
        if (name.startsWith(QLatin1String("tbn"))) {
            shown = layout.ReadBool(bar.objectName(), name.mid(3), true);
            a->setVisible(shown);
            if (!shown)
                out.AnyHidden = true;
        }
        if (shown) {
            out.Length += extent(a);
            afterSeparator = false;
        }
    }
    return out;
}

bool LoadMenuLayout(QMainWindow& window, const QString& path, int which, QWidget* owner) {
    IniFile ini;
    if (QFileInfo::exists(path) && !readTextFile(path, ini)) {
        MessageBox(owner ? owner : &window,
                   QStringLiteral("Plik układu menu jest uszkodzony i został pominięty:\n") + path,
                   QStringLiteral("Układ menu"), MsgIcon::Warning);
        return false;
    }
    if (which != kLayoutToolbars) {
        for (const TMenuNode& n : MainMenuNodes(window, 3)) {
            const QString section = n.Level == 0 ? n.Name : MenuItemName(n.TopLevel);
            const QString key = n.Level == 0 ? QStringLiteral("VisibleMenu") : n.Name.mid(2);
            SetMenuEntryShown(n.Menu, n.Entry, ini.ReadBool(section, key, true));
        }
    }
    if (which != kLayoutMenu)
        for (QToolBar* bar : window.findChildren<QToolBar*>())
            if (!bar->objectName().isEmpty() && bar->objectName() != QLatin1String("ConsoleToolbar"))
                ApplyToolbarLayout(*bar, ini); // Qt's tool bars take the length of what they show
    return true;
}

bool SaveMenuLayout(TfrmMain& form, int which) {
    return SaveMenuLayout(form, CompanionFile(QStringLiteral(".menu")), which);
}

bool LoadMenuLayout(TfrmMain& form, int which) {
    return LoadMenuLayout(form, CompanionFile(QStringLiteral(".menu")), which);
}

// ---------------------------------------------------------------- icons

TIconList& IconList(QObject& window) {
    auto* list = window.findChild<TIconList*>(QStringLiteral("imIcons"), Qt::FindDirectChildrenOnly);
    if (!list)
        list = new TIconList(&window);
    return *list;
}

std::vector<QImage> SplitIconStripImages(const QImage& picture) {
    std::vector<QImage> out;
    const int columns = picture.width() / 16;
    const int rows = picture.height() / 16;
    if (columns == 0 || rows == 0)
        return out;
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = source.pixel(0, 0);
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
    QImage picture;
    if (!picture.load(path)) {
        if (error)
            *error = QStringLiteral("Plik ikon nie jest czytelnym obrazem:\n") + path;
        return false;
    }
    std::vector<QIcon> icons = SplitIconStrip(picture);
    if (icons.empty())
        return true;
    list.Icons = std::move(icons);
    list.Tag = list.Count();
    return true;
}

bool SaveProgramIconCache(const TIconList& list, const QString& path) {
    if (QFileInfo::exists(path))
        return true;
    const int count = std::max(0, list.Count() - list.Tag);
    QImage picture(std::max(1, count * 16), 16, QImage::Format_RGB32);
    picture.fill(list.BackgroundColor);
    {
        QPainter p(&picture);
        for (int i = 0; i < count; ++i)
            list.Icon(list.Tag + i).paint(&p, QRect(i * 16, 0, 16, 16));
    }
    picture.setPixel(0, 0, list.BackgroundColor.rgb());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP"))
        return false;
    return platform::WriteFileSafely(path, bytes);
}

bool LoadProgramIconCache(TIconList& list, const QString& path, QString* error) {
    QImage picture;
    if (!picture.load(path, "BMP")) {
        if (error)
            *error = QStringLiteral("Plik z ikonami programów zewnętrznych jest uszkodzony:\n") + path;
        return false;
    }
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
        if (!p.Path.isEmpty() && QFileInfo(p.Path).isFile() && s.ShowProgramsIcons) {
            image = list.Tag + i;
            if (!s.CacheIcons || extractIcons) {
                if (list.Count() <= image)
                    list.Icons.resize(size_t(image + 1));
                list.Icons[size_t(image)] = programFileIcon(p.Path);
            }
        }
        const QString caption = ProgramCaption(p);
        for (const QString& name : {QStringLiteral("uBrowser%1"), QStringLiteral("uExternal%1")})
            if (QAction* a = form.Action(name.arg(i + 1))) {
                a->setText(caption);
                a->setIcon(list.Icon(image));
                a->setProperty("imageIndex", image);
            }
    }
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
    }
    list.Tag = list.Count();
    if (!Settings().CacheIcons) {
        BuildExternalProgramMenus(form, true);
        return;
    }
    const QString cache = CompanionFile(QStringLiteral(".ck"));
    const bool existed = QFileInfo::exists(cache);
    if (!existed)
        BuildExternalProgramMenus(form, true);
    QString error;
    if (!LoadProgramIconCache(list, cache, &error)) {
        // Ours to make again: the damaged cache goes and the icons come from the programs.
        MessageBox(&form, error + QStringLiteral("\n\nIkony zostaną odczytane z programów ponownie."),
                   QStringLiteral("Ikony"), MsgIcon::Warning);
        QFile::remove(cache);
        BuildExternalProgramMenus(form, true);
        return;
    }
    if (existed)
        BuildExternalProgramMenus(form, false);
}

// ---------------------------------------------------------------- cribs and snippets

QStringList BuiltInCribCaptions() {
    return {QStringLiteral("Znaczniki i atrybuty XHTML"), QStringLiteral("Właściwości i wartości CSS"),
            QStringLiteral("Funkcje PHP")};
}

std::vector<TCribLine> ParseCribText(const QString& text) {
    std::vector<TCribLine> out;
    int previous = -1;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        int depth = 0;
        while (depth < line.size() && line[depth] == QLatin1Char('\t'))
            ++depth;
        // Trailing blanks are the text's: a CSS property is written "name: " to insert as it reads.
        QString body = line.mid(depth);
        while (!body.isEmpty() && body.front().isSpace())
            body.remove(0, 1);
        while (!body.isEmpty() && body.back() != QLatin1Char(' ') && body.back().isSpace())
            body.chop(1);
        depth = std::min(depth, previous + 1);
        out.push_back({depth, body});
        previous = depth;
    }
    return out;
}

void FillCribTree(QTreeWidget& tree, const std::vector<TCribLine>& lines) {
    tree.clear();
    std::vector<QTreeWidgetItem*> path;
    for (const TCribLine& line : lines) {
        path.resize(size_t(std::min<int>(line.Depth, int(path.size()))));
        auto* item = path.empty() ? new QTreeWidgetItem(&tree) : new QTreeWidgetItem(path.back());
        item->setText(0, line.Text);
        path.push_back(item);
    }
}

bool LoadCribTree(QTreeWidget& tree, const QString& name, QWidget* owner) {
    const qsizetype tab = name.indexOf(QLatin1Char('\t'));
    const QString file = tab >= 0 ? name.left(tab) : name;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            MessageBox(owner, QStringLiteral("Nie można odczytać pliku ściągi:\n") + file, QStringLiteral("Ściąga"),
                       MsgIcon::Error);
            return false;
        }
        QString text = textOfFile(f.readAll());
        // The first line is the crib's title, not part of its tree.
        const qsizetype eol = text.indexOf(QLatin1Char('\n'));
        text = eol < 0 ? QString() : text.mid(eol + 1);
        FillCribTree(tree, ParseCribText(text));
        return true;
    }
    QFile resource(QStringLiteral(":/cribs/") + name);
    if (!resource.open(QIODevice::ReadOnly)) {
        MessageBox(owner, QStringLiteral("Nie można odnaleźć ściągi:\n") + file, QStringLiteral("Ściąga"),
                   MsgIcon::Error);
        return false;
    }
    FillCribTree(tree, ParseCribText(QString::fromUtf8(resource.readAll())));
    return true;
}

void LoadUserCribs(QComboBox& box) {
    const QStringList folders = DataFolders(QStringLiteral("cribs"));
    if (folders.isEmpty())
        return;
    box.clear();
    box.addItems(BuiltInCribCaptions());
    for (const QString& folder : folders)
        for (const QFileInfo& fi : QDir(folder).entryInfoList({QStringLiteral("*.crib")}, QDir::Files, QDir::Name)) {
            QFile f(fi.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = textOfFile(f.readAll());
            QString title = text.section(QLatin1Char('\n'), 0, 0);
            if (title.endsWith(QLatin1Char('\r')))
                title.chop(1);
            if (text.isEmpty())
                continue;
            box.addItem(fi.absoluteFilePath() + QLatin1Char('\t') + title);
        }
    box.setCurrentIndex(0);
}

void LoadScriptsList(QListWidget& list) {
    list.clear();
    for (const QString& folder : DataFolders(QStringLiteral("scripts")))
        for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            list.addItem(fi.absoluteFilePath());
}

} // namespace mirex
