// The side panel's file tree; see the header.
#include "shell_tree.h"

#include "RegularFile.h"
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <numeric>

#include <dirent.h>
#include <sys/stat.h>

namespace mirex {

// ---------------------------------------------------------------- pure rules

int ShellFileImage(const QString& fileName)
{
    // Each group lists its extensions with leading dots, and a group's position gives its image as
    // siHtml plus that position, so the HTML group gives siHtml and the PHP group gives siPhp.
    static const char* const groups[] = {".HTML.HTM.XHTML.SHTML.DHTML", ".CSS", ".PHP.PHP3.PHP4.PHP5.INC.PHTML",
                                         ".TXT.BAT", ".XML.RSS.XSLT.XST"};
    // A name with no dot, or one that ends in a dot, has no extension to look up.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == fileName.size() - 1)
        return siOther;
    // The extension keeps its dot and is upper-cased to match the lists: "page.htm" gives ".HTM",
    // which is a substring of the first group and so yields siHtml.
    const QString ext = fileName.mid(dot).toUpper();
    int image = siOther;
    // No break: a later group that also contains the extension overrides an earlier one.
    for (int i = 0; i < 5; ++i)
        if (QLatin1String(groups[i]).contains(ext))
            image = siHtml + i;
    return image;
}

// Example: "*.html; *.htm  *.html" gives "*.html" and "*.htm". Empty pieces from repeated
// separators are dropped, and a repeated mask is kept only once.
QStringList SplitShellMasks(const QString& mask)
{
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    QStringList out;
    for (QString m : mask.split(separators, Qt::SkipEmptyParts)) {
        // Wildcard "*.*" would require a dot, so it becomes "*", which matches every name.
        if (m == QLatin1String("*.*"))
            m = QStringLiteral("*");
        if (!out.contains(m))
            out << m;
    }
    return out;
}

// Example: "a, c; e" gives "ACE".
QString ShellLetters(const QString& text)
{
    QString out;
    for (const QChar c : text.toUpper())
        if (c.isLetter())
            out += c;
    return out;
}

namespace {

// The mount table writes a blank, tab or backslash in a field as a backslash and three octal
// digits, e.g. "\040" for a blank. These are turned back into bytes, and the result is decoded
// with the local file-name encoding.
QString DecodeMountField(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The three digits must all lie inside the field. A backslash without them, or with digits
        // that do not parse as octal, is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}

// Reads at most 8 bytes and trims them, so the flag file's "1\n" counts as set. A file that is
// missing or unreadable counts as not set.
bool ReadFlag(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(8).trimmed() == "1";
}

} // namespace

// One record per line. Fields past the third (options, dump, pass) are ignored.
std::vector<TMountRecord> ParseMountTable(const QByteArray& text)
{
    std::vector<TMountRecord> out;
    for (const QByteArray& line : text.split('\n')) {
        // simplified() collapses runs of blanks, so the split gives clean fields. The empty line
        // after the final newline has fewer than three fields and is skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        out.push_back({DecodeMountField(fields[0]), DecodeMountField(fields[1]), QString::fromLatin1(fields[2])});
    }
    return out;
}

// The order of the tests matters. Network types are checked first because their device is not a
// /dev path, so the next test would skip them.
TRootKind ClassifyMount(const TMountRecord& mount, const QString& sysBlock)
{
    static const QStringList remote = {QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
                                       QStringLiteral("smb3"),  QStringLiteral("smbfs"),     QStringLiteral("sshfs"),
                                       QStringLiteral("fuse.sshfs"), QStringLiteral("davfs"), QStringLiteral("fuse.rclone"),
                                       QStringLiteral("9p"),    QStringLiteral("afs")};
    if (remote.contains(mount.Type))
        return TRootKind::Remote;
    if (!mount.Device.startsWith(QLatin1String("/dev/")))
        return TRootKind::Skip; // pseudo file systems, overlays, snaps
    if (mount.Type == QLatin1String("squashfs"))
        return TRootKind::Skip;
    // System places are no roots for documents.
    static const QStringList system = {QStringLiteral("/boot"), QStringLiteral("/proc"), QStringLiteral("/sys"),
                                       QStringLiteral("/dev"),  QStringLiteral("/snap"), QStringLiteral("/etc"),
                                       QStringLiteral("/var/lib"), QStringLiteral("/usr")};
    for (const QString& s : system)
        if (mount.MountPoint == s || mount.MountPoint.startsWith(s + QLatin1Char('/')))
            return TRootKind::Skip;
    if (mount.MountPoint.startsWith(QLatin1String("/run/")) && !mount.MountPoint.startsWith(QLatin1String("/run/media/")))
        return TRootKind::Skip;
    // Strips "/dev/", leaving the kernel's block-device name, e.g. "sdb1" or "sr0".
    const QString dev = mount.Device.mid(5);
    if (dev.startsWith(QLatin1String("sr")))
        return TRootKind::Optical;
    // A partition asks its disk: sdb1 -> sdb, mmcblk0p1 -> mmcblk0.
    QString disk = dev;
    // A whole disk has its own entry under sysBlock. Only a name without one is treated as a
    // partition.
    if (!QFileInfo::exists(sysBlock + QLatin1Char('/') + disk)) {
        // Trailing digits are removed, then a "p" that follows a digit: "sdb1" gives "sdb",
        // "mmcblk0p1" gives "mmcblk0p" and then "mmcblk0", and "nvme0n1p2" gives "nvme0n1".
        while (!disk.isEmpty() && disk.back().isDigit())
            disk.chop(1);
        if (disk.endsWith(QLatin1Char('p')) && disk.size() > 1 && disk[disk.size() - 2].isDigit())
            disk.chop(1);
    }
    // A device whose flag cannot be read ends up as Fixed.
    if (ReadFlag(sysBlock + QLatin1Char('/') + disk + QStringLiteral("/removable")))
        return TRootKind::Removable;
    return TRootKind::Fixed;
}

QString RootCaption(const QString& rootPath, const QString& label, bool showLabels)
{
    // Without labels the brackets stay, but empty: "/media/usb []". RootDisplayText relies on the
    // brackets to find the label.
    return rootPath + QStringLiteral(" [") + (showLabels ? label.trimmed() : QString()) + QLatin1Char(']');
}

QString RootDisplayText(const QString& caption, const QString& rootPath, bool showLabels, bool onlyLabels)
{
    // A caption with no "[" is shown unchanged.
    const qsizetype open = caption.indexOf(QLatin1Char('['));
    if (open < 0)
        return caption;
    if (onlyLabels) {
        const qsizetype close = caption.lastIndexOf(QLatin1Char(']'));
        // The label runs from the first "[" to the last "]", or to the end if there is no "]".
        // Example: "/media/usb [DATA]" gives "DATA (/media/usb)", and "/media/usb []" gives just
        // the path.
        const QString label = caption.mid(open + 1, (close > open ? close : caption.size()) - open - 1).trimmed();
        return label.isEmpty() ? rootPath : label + QStringLiteral(" (") + rootPath + QLatin1Char(')');
    }
    // An empty label adds nothing worth the room it takes.
    const qsizetype close = caption.lastIndexOf(QLatin1Char(']'));
    // Example: "/ []" or any caption with showLabels off gives "/". Only a non-empty label keeps
    // the full caption.
    if (!showLabels || caption.mid(open + 1, close - open - 1).trimmed().isEmpty())
        return caption.left(open).trimmed();
    return caption;
}

// The entries come back in directory order. Sorting is left to SortShellEntries so that it also
// runs on the worker thread.
std::vector<TShellEntry> ReadShellFolder(const QString& folder, const QStringList& masks, bool showHidden,
                                         const std::atomic_bool* cancel)
{
    std::vector<TShellEntry> out;
    std::vector<QRegularExpression> patterns;
    // Each mask becomes an anchored, case-insensitive expression, so "*.htm" matches "A.HTM" but
    // not "a.html".
    for (const QString& m : masks)
        patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(m),
                              QRegularExpression::CaseInsensitiveOption);
    // A trailing slash is added so that base plus an entry name forms the child's path for stat.
    QByteArray base = QFile::encodeName(folder);
    if (!base.endsWith('/'))
        base += '/';
    DIR* dir = ::opendir(base.constData());
    if (!dir)
        return out; // unreadable: no children
    QSet<QString> seen;
    int counter = 0;
    while (const dirent* e = ::readdir(dir)) {
        // The flag is polled only every 1024 entries to keep the loop cheap. A read stopped this
        // way returns the entries it has gathered so far.
        if (cancel && (++counter & 1023) == 0 && cancel->load())
            break;
        const char* n = e->d_name;
        // "." and ".." are skipped. Other dot-names are hidden unless showHidden is set.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        if (n[0] == '.' && !showHidden)
            continue;
        bool isDir = e->d_type == DT_DIR;
        bool isFile = e->d_type == DT_REG;
        // Links and file systems that report no type are resolved with stat, which follows the
        // link, so a link to a folder is listed as a folder.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::stat((base + n).constData(), &st) != 0)
                continue; // a broken link or a link loop
            isDir = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        // Sockets, devices, pipes and the like are never listed.
        if (!isDir && !isFile)
            continue;
        const QString name = QFile::decodeName(n);
        // Folders bypass the masks, so every subfolder stays reachable whatever the mask.
        if (isDir) {
            out.push_back({name, true, siFolder});
            continue;
        }
        bool match = false;
        for (const QRegularExpression& re : patterns)
            if (re.match(name).hasMatch()) {
                match = true;
                break;
            }
        // A file name is added at most once, even if several masks match it.
        if (!match || seen.contains(name))
            continue;
        seen.insert(name);
        out.push_back({name, false, ShellFileImage(name)});
    }
    ::closedir(dir);
    return out;
}

namespace {

QString ExtensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is not an extension, so ".bashrc" has none. "a.tar.gz" gives "gz".
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

// Uses the default locale's collation with case ignored.
QCollator ShellCollator()
{
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

} // namespace

// Applies the same rules as SortShellEntries, but builds a collator on every call.
bool CompareShellNodes(const TShellEntry& a, const TShellEntry& b, bool sortByExtension)
{
    // Case is folded first: not every collator of the platform can ignore it.
    const QCollator c = ShellCollator();
    if (a.Folder != b.Folder)
        return a.Folder; // folders before files
    if (!a.Folder && sortByExtension) {
        const int e = c.compare(ExtensionOf(a.Name).toCaseFolded(), ExtensionOf(b.Name).toCaseFolded());
        if (e != 0)
            return e < 0;
    }
    const int n = c.compare(a.Name.toCaseFolded(), b.Name.toCaseFolded());
    // Names equal without case are ordered by their raw code points, so "README" and "Readme"
    // always come out in the same order.
    return n != 0 ? n < 0 : a.Name < b.Name;
}

// Builds each entry's collation keys once and sorts indices, instead of collating strings on every
// comparison. Entries are then moved into their sorted order.
void SortShellEntries(std::vector<TShellEntry>& entries, bool sortByExtension)
{
    const QCollator c = ShellCollator();
    std::vector<QCollatorSortKey> names, exts;
    names.reserve(entries.size());
    for (const TShellEntry& e : entries) {
        names.push_back(c.sortKey(e.Name.toCaseFolded()));
        // Folders get an empty extension key, but that key is only read for files, because folders
        // never reach the extension test.
        exts.push_back(c.sortKey(e.Folder ? QString() : ExtensionOf(e.Name).toCaseFolded()));
    }
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const TShellEntry& a = entries[x];
        const TShellEntry& b = entries[y];
        if (a.Folder != b.Folder)
            return a.Folder;
        if (!a.Folder && sortByExtension) {
            const int e = exts[x].compare(exts[y]);
            if (e != 0)
                return e < 0;
        }
        const int n = names[x].compare(names[y]);
        if (n != 0)
            return n < 0;
        // The final index tie-break makes the order strict and total, so entries that are equal in
        // every respect keep their read order.
        return a.Name != b.Name ? a.Name < b.Name : x < y;
    });
    std::vector<TShellEntry> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

// ---------------------------------------------------------------- images

QIcon TShellTree::Image(int index)
{
    // Icons are drawn once and cached for the program's lifetime. QPixmap confines this to the GUI
    // thread. An out-of-range index falls back to the "other file" page.
    static QIcon icons[16];
    if (index < 0 || index > 15)
        index = siOther;
    if (!icons[index].isNull())
        return icons[index];
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The four drive images use the first four body colours, indexed by the image number.
    if (index <= siOptical) { // drives: a box with a light
        static const QColor body[] = {QColor(150, 150, 160), QColor(90, 140, 200), QColor(120, 170, 110),
                                      QColor(200, 200, 210)};
        p.setPen(QColor(60, 60, 60));
        p.setBrush(body[index]);
        if (index == siOptical)
            p.drawEllipse(1, 1, 14, 14), p.setBrush(Qt::white), p.drawEllipse(6, 6, 4, 4);
        else
            p.drawRoundedRect(1, 4, 14, 8, 2, 2), p.setBrush(QColor(80, 220, 80)), p.drawRect(11, 9, 2, 1);
        // The remote drive adds a stand under the box.
        if (index == siRemote)
            p.drawLine(8, 12, 8, 15), p.drawLine(4, 15, 12, 15);
    } else if (index == siDesktop || index == siDocuments || index == siFolder || index == siFolderSelected) {
        p.setPen(QColor(150, 110, 20));
        p.setBrush(index == siFolderSelected ? QColor(255, 230, 140) : QColor(240, 200, 80));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 2);
        if (index == siDesktop)
            p.fillRect(4, 7, 8, 5, QColor(70, 120, 200));
        if (index == siDocuments)
            p.fillRect(5, 6, 6, 7, Qt::white);
    } else { // files: a page with a coloured band
        static const QColor band[] = {QColor(220, 90, 40), QColor(40, 110, 210), QColor(120, 90, 190),
                                      QColor(120, 120, 120), QColor(40, 150, 90), QColor(190, 190, 190)};
        // File images pick a band by their offset from siHtml, limited to the six colours. siOther
        // gets the grey one.
        const int i = std::clamp(index - siHtml, 0, 5);
        p.setPen(QColor(90, 90, 90));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 14);
        p.fillRect(4, 10, 9, 4, band[i]);
    }
    icons[index] = QIcon(pm);
    return icons[index];
}

// ---------------------------------------------------------------- the tree

struct TShellTree::TJob {
    // Node is the folder item whose children are being read. Entries is shared with the worker,
    // which fills and sorts it.
    QTreeWidgetItem* Node = nullptr;
    std::shared_ptr<std::vector<TShellEntry>> Entries;
    // Released by the worker once Entries is complete. StartRead waits on it briefly.
    QSemaphore Done;
    // The index of the next entry AddSlice will turn into a row.
    size_t Pos = 0;
    // Set once the rows have begun to arrive, either from StartRead's short wait or from Deliver.
    // The other path then does nothing.
    bool Taken = false;
    // True while the waiting row is the node's first child and has to be removed before the real
    // rows go in.
    bool Placeholder = false;
};

TShellTree::TShellTree(QWidget* parent)
    : QTreeWidget(parent), m_cancel(std::make_shared<std::atomic_bool>(false))
{
    setObjectName(QStringLiteral("ShellTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true); // keeps a hundred thousand rows cheap to lay out
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    // At most two folders are read at once. Further reads queue in the pool.
    m_pool.setMaxThreadCount(2);
    // These defaults can be replaced before FillRoots runs, as the header's fields allow.
    HomePath = QDir::homePath();
    DocumentsPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    DesktopPath = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    connect(this, &QTreeWidget::itemExpanded, this, &TShellTree::onItemExpanded);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // Only file images, siHtml and above, emit fileActivated. Double-clicking a folder or
        // drive just expands it in the usual way.
        if (item && item->data(0, ImageRole).toInt() >= siHtml)
            emit fileActivated(NodePath(item));
    });
}

TShellTree::~TShellTree()
{
    // The flag stops running reads at their next poll and keeps them from posting Deliver.
    // waitForDone then blocks until no worker is left to touch the tree.
    m_cancel->store(true);
    m_pool.waitForDone();
}

void TShellTree::keyPressEvent(QKeyEvent* e)
{
    QTreeWidgetItem* item = currentItem();
    // Enter on a file activates it as a double click would. Every other key, including Enter on a
    // folder, gets the default handling.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && item &&
        item->data(0, ImageRole).toInt() >= siHtml) {
        emit fileActivated(NodePath(item));
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

void TShellTree::SetSortByExtension(bool on) { SortByExtension = on; }
// A blank mask becomes "*.*", which SplitShellMasks turns into "*". As with the other setters,
// nothing is re-read here: StartRead copies the options when a read begins.
void TShellTree::SetMask(const QString& mask) { Mask = mask.trimmed().isEmpty() ? QStringLiteral("*.*") : mask; }
void TShellTree::SetDisabledDrives(const QString& text) { DisabledDrives = ShellLetters(text); }
void TShellTree::SetDisabledLabels(const QString& text) { DisabledLabels = ShellLetters(text); }

void TShellTree::SetShowOnlyLabels(bool on)
{
    ShowOnlyLabels = on;
    // Only-labels mode needs the label inside the caption. RootCaption puts it there only when
    // ShowLabels is set; without it, RootDisplayText would fall back to the bare path.
    if (on)
        ShowLabels = true;
}

bool TShellTree::IsFilePath(const QString& path)
{
    // A path that does not exist is not a directory, so it counts as a file here.
    return !QFileInfo(path).isDir();
}

void TShellTree::SetRootPath(const QString& path)
{
    // An empty path, or one that is not an existing folder, returns the tree to the roots view.
    if (path.isEmpty() || IsFilePath(path)) {
        SitePath.clear();
    } else {
        SitePath = path;
        // A trailing slash keeps the "folders end with /" rule that PathRole and the prefix match
        // in ContinuePendingSelect depend on.
        if (!SitePath.endsWith(QLatin1Char('/')))
            SitePath += QLatin1Char('/');
    }
    RefreshNode(nullptr);
}

QString TShellTree::DriveCaption(const QString& rootPath, const QString& label) const
{
    return RootCaption(rootPath, label, ShowLabels);
}

QString TShellTree::NodePath(const QTreeWidgetItem* node) const
{
    return node ? node->data(0, PathRole).toString() : QString();
}

QTreeWidgetItem* TShellTree::FindNode(const QString& name, QTreeWidgetItem* parent) const
{
    if (parent) {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == name && !parent->child(i)->data(0, PathRole).isNull())
                return parent->child(i);
        return nullptr;
    }
    QString path = name;
    // Without a parent, name is a full path. It is normalised to forward slashes and a trailing
    // slash, so it can only match a folder's path. This branch walks every item in the tree.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    for (QTreeWidgetItemIterator it(const_cast<TShellTree*>(this)); *it; ++it)
        if (NodePath(*it) == path)
            return *it;
    return nullptr;
}

QTreeWidgetItem* TShellTree::AddNode(QTreeWidgetItem* parent, const QString& text, const QString& path, int image)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, PathRole, path);
    item->setData(0, ImageRole, image);
    item->setIcon(0, Image(image));
    // Drives and folders show an expander before they have been read, so the user can open them
    // and trigger the read.
    if (image < siHtml)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void TShellTree::FillRoots()
{
    // Jobs are dropped before clear() deletes the items, so no job is left pointing at a deleted
    // node.
    DropAllJobs();
    clear();
    auto addRoot = [this](const QString& path, const QString& label, int image) {
        QString root = QDir::cleanPath(path);
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        // The stored path ends in "/". The shown one does not, except for "/" itself:
        // "/media/usb/" is shown as "/media/usb".
        const QString shown = root.size() > 1 ? root.chopped(1) : root;
        const QString caption = DriveCaption(shown, label);
        QTreeWidgetItem* item =
            AddNode(nullptr, RootDisplayText(caption, shown, ShowLabels, ShowOnlyLabels), root, image);
        item->setData(0, RootRole, true);
        item->setToolTip(0, caption);
        return item;
    };
    if (ShowMyDocuments && QFileInfo(DocumentsPath).isDir())
        StartRead(addRoot(DocumentsPath, QString(), siDocuments), false);
    if (ShowDesktop && QFileInfo(DesktopPath).isDir())
        StartRead(addRoot(DesktopPath, QString(), siDesktop), false);
    // Mount points already shown as home or "/" are not added a second time.
    QStringList added;
    if (QFileInfo(HomePath).isDir()) {
        addRoot(HomePath, QStringLiteral("Katalog domowy"), siFixed);
        added << QDir::cleanPath(HomePath);
    }
    addRoot(QStringLiteral("/"), QStorageInfo::root().name(), siFixed);
    added << QStringLiteral("/");
    const platform::WholeFile table = platform::readWholeFile(MountTable, platform::kMaxSettingsFileBytes);
    // A mount table that cannot be read leaves only the fixed roots.
    if (!table.ok())
        return;
    for (const TMountRecord& m : ParseMountTable(table.bytes)) {
        if (added.contains(m.MountPoint))
            continue;
        const TRootKind kind = ClassifyMount(m, SysBlock);
        int image = siFixed;
        switch (kind) {
        // Removable, optical and remote mounts appear only when their option is set.
        case TRootKind::Skip: continue;
        case TRootKind::Fixed: image = siFixed; break;
        case TRootKind::Removable: if (!ShowRemoveable) continue; image = siRemovable; break;
        case TRootKind::Optical: if (!ShowOptical) continue; image = siOptical; break;
        case TRootKind::Remote: if (!ShowRemote) continue; image = siRemote; break;
        }
        // A remote mount is never asked anything here: a stale one would stop the window.
        QString label;
        if (kind != TRootKind::Remote) {
            if (!QFileInfo(m.MountPoint).isDir())
                continue; // a single bind-mounted file
            label = QStorageInfo(m.MountPoint).name();
        }
        added << m.MountPoint;
        addRoot(m.MountPoint, label, image);
    }
}

// With a null node, this rebuilds the roots view or the single site root. With a node, it re-reads
// that folder in place.
void TShellTree::RefreshNode(QTreeWidgetItem* node)
{
    if (!node && SitePath.isEmpty()) {
        FillRoots();
        return;
    }
    bool reexpand = false;
    if (node) {
        // The old children are deleted, and any reads inside them or of the node itself are
        // dropped first, so no job keeps a pointer into the deleted items.
        reexpand = node->isExpanded();
        DropJobsUnder(node, true);
        const QList<QTreeWidgetItem*> gone = node->takeChildren();
        qDeleteAll(gone);
    } else {
        DropAllJobs();
        clear();
        node = AddNode(nullptr, SitePath, SitePath, siFolder);
        node->setData(0, RootRole, true);
    }
    // With Depth 0 or less, nothing is read: the node just keeps its expander.
    if (Depth <= 0) {
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        return;
    }
    StartRead(node, reexpand);
}

void TShellTree::StartRead(QTreeWidgetItem* node, bool reexpand)
{
    // Ids only ever grow, so a Deliver for a job that was dropped finds no entry and is ignored.
    const quint64 id = m_nextJob++;
    auto job = std::make_shared<TJob>();
    job->Node = node;
    job->Entries = std::make_shared<std::vector<TShellEntry>>();
    m_jobs.insert(id, job);
    // The cursor stays busy until the last job in m_jobs ends or is dropped.
    setCursor(Qt::BusyCursor);
    const QString folder = NodePath(node);
    // The options are copied now, so changes made while the read runs do not affect it.
    const QStringList masks = SplitShellMasks(Mask);
    const bool hidden = ShowHidden;
    const bool byExt = SortByExtension;
    std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    std::shared_ptr<std::vector<TShellEntry>> result = job->Entries;
    TShellTree* tree = this;
    // The job's semaphore is released by the reader; the job itself stays alive through the capture.
    // The tree waits for its readers before it goes, and an event posted to it dies with it.
    m_pool.start([job, result, folder, masks, hidden, byExt, cancel, tree, id] {
        *result = ReadShellFolder(folder, masks, hidden, cancel.get());
        // Sorting is done on the worker as well, so the GUI thread only adds rows.
        SortShellEntries(*result, byExt);
        // The job is captured by value, so the semaphore is still alive even if the tree has
        // dropped the job.
        job->Done.release();
        // After cancellation nothing is posted. Otherwise the queued call runs on the tree's
        // thread.
        if (!cancel->load())
            QMetaObject::invokeMethod(tree, [tree, id, result] { tree->Deliver(id, result); }, Qt::QueuedConnection);
    });
    // A quick folder is shown at once, so what the caller does next sees its rows; a slow one arrives later.
    if (job->Done.tryAcquire(1, kWaitMs)) {
        // The read finished within kWaitMs, so the first slice is added before StartRead returns.
        // The Deliver posted later finds Taken set and does nothing.
        job->Taken = true;
        AddSlice(id);
    } else {
        // A disabled waiting row marks the folder as being read until its rows arrive.
        auto* wait = new QTreeWidgetItem(QStringList(QStringLiteral("Wczytywanie...")));
        wait->setFlags(Qt::NoItemFlags);
        node->addChild(wait);
        job->Placeholder = true;
    }
    if (reexpand && !node->isExpanded()) {
        const bool was = m_refreshing;
        // setExpanded emits itemExpanded, and onItemExpanded would otherwise read the node a
        // second time. The old value is restored because StartRead can run inside onItemExpanded,
        // where the flag is already set.
        m_refreshing = true; // the node was just read: expanding it again reads nothing
        node->setExpanded(true);
        m_refreshing = was;
    }
}

void TShellTree::Deliver(quint64 id, std::shared_ptr<std::vector<TShellEntry>>)
{
    const std::shared_ptr<TJob> job = m_jobs.value(id);
    // The job may have been dropped by a refresh, or already taken by StartRead's wait.
    if (!job || job->Taken)
        return;
    job->Taken = true;
    AddSlice(id);
}

void TShellTree::AddSlice(quint64 id)
{
    const std::shared_ptr<TJob> job = m_jobs.value(id);
    if (!job)
        return;
    QTreeWidgetItem* node = job->Node;
    if (job->Placeholder) {
        // The waiting row is always child 0, because it is added before any real rows.
        delete node->takeChild(0);
        job->Placeholder = false;
    }
    const std::vector<TShellEntry>& entries = *job->Entries;
    const QString base = NodePath(node);
    QList<QTreeWidgetItem*> items;
    // Adds at most kSliceRows rows per call: 4500 entries arrive as 2000, 2000 and 500 over three
    // turns of the event loop.
    const size_t end = std::min(entries.size(), job->Pos + size_t(kSliceRows));
    items.reserve(qsizetype(end - job->Pos));
    for (; job->Pos < end; ++job->Pos) {
        const TShellEntry& e = entries[job->Pos];
        auto* item = new QTreeWidgetItem;
        item->setText(0, e.Name);
        // base already ends in "/", and folders get their own "/", so "/a/" plus folder "b" gives
        // "/a/b/".
        item->setData(0, PathRole, base + e.Name + (e.Folder ? QStringLiteral("/") : QString()));
        item->setData(0, ImageRole, e.Image);
        item->setIcon(0, Image(e.Image));
        if (e.Folder)
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        items << item;
    }
    node->addChildren(items);
    if (job->Pos < entries.size()) {
        // The rest is added on a later turn so the window can paint and take input in between.
        // Each call looks the job up by id again, so a job dropped in the meantime stops here.
        QTimer::singleShot(0, this, [this, id] { AddSlice(id); });
        return;
    }
    if (entries.empty())
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    FinishJob(id);
}

void TShellTree::FinishJob(quint64 id)
{
    m_jobs.remove(id);
    if (m_jobs.isEmpty()) {
        unsetCursor();
        // Resuming a pending selection can expand nodes whose reads finish at once and come back
        // here. While ContinuePendingSelect is running, it is not started again.
        if (!m_selecting)
            ContinuePendingSelect();
        // Checked again because the resumed selection may have started new reads. readingFinished
        // is sent only when none are pending.
        if (m_jobs.isEmpty())
            emit readingFinished();
    }
}

void TShellTree::DropJobsUnder(QTreeWidgetItem* node, bool includeNode)
{
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        bool under = false;
        // Walks up from the job's node. The job is dropped if node is an ancestor, or if it is the
        // job's own node and includeNode is set.
        for (QTreeWidgetItem* p = it.value()->Node; p && !under; p = p->parent())
            under = p == node && (includeNode || p != it.value()->Node);
        if (under) {
            if (it.value()->Placeholder) {
                delete it.value()->Node->takeChild(0);
                it.value()->Placeholder = false;
            }
            // The worker keeps running, but its result is discarded: Deliver and AddSlice no
            // longer find the id.
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
    if (m_jobs.isEmpty())
        unsetCursor();
}

void TShellTree::DropAllJobs()
{
    // Any waiting rows are left to the caller's clear(), which deletes them with the items.
    m_jobs.clear();
    unsetCursor();
}

void TShellTree::onItemExpanded(QTreeWidgetItem* item)
{
    // Every expansion reads the folder afresh. Items without a path, such as the waiting row, and
    // expansions caused by the tree itself are ignored.
    if (m_refreshing || !item || item->data(0, PathRole).isNull())
        return;
    m_refreshing = true;
    RefreshNode(item);
    m_refreshing = false;
}

void TShellTree::SelectNode(QTreeWidgetItem* node)
{
    // Selection mode is single, but the old selection is cleared first so that only the node ends
    // up selected.
    clearSelection();
    if (!node)
        return;
    setCurrentItem(node);
    node->setSelected(true);
    scrollToItem(node);
}

void TShellTree::SelectPath(const QString& path)
{
    // A newer request replaces any earlier one that is still waiting.
    m_pendingSelect = path;
    ContinuePendingSelect();
}

void TShellTree::ContinuePendingSelect()
{
    if (m_pendingSelect.isEmpty())
        return;
    m_selecting = true;
    // m_selecting is reset on every return, including the early ones.
    const auto done = qScopeGuard([this] { m_selecting = false; });
    QString path = QDir::cleanPath(m_pendingSelect);
    // Find the root that holds the path (the site root, or the root with the longest matching path).
    QTreeWidgetItem* node = nullptr;
    int best = -1;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QString root = NodePath(topLevelItem(i));
        // A slash is appended so a folder's own path matches its root: "/media/usb" matches
        // "/media/usb/". The longest match wins, so "/home/u/docs/a.html" goes under "/home/u/"
        // rather than "/".
        if ((path + QLatin1Char('/')).startsWith(root) && root.size() > best) {
            node = topLevelItem(i);
            best = int(root.size());
        }
    }
    if (!node) {
        m_pendingSelect.clear();
        return;
    }
    // The remaining path is split into names to find one level at a time, e.g. "docs" and then
    // "a.html".
    const QStringList parts = path.mid(best).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Only a node that is not yet expanded is expanded here. When the walk resumes from the
        // root, folders already expanded are not read again.
        if (!node->isExpanded())
            node->setExpanded(true); // reads it
        for (const auto& job : m_jobs)
            if (job->Node == node)
                return; // still being read: goes on when it has arrived
        node = FindNode(part, node);
        // A missing part ends the request and leaves nothing selected.
        if (!node) {
            m_pendingSelect.clear();
            clearSelection();
            return;
        }
    }
    m_pendingSelect.clear();
    SelectNode(node);
}

void TShellTree::Reload(QTreeWidgetItem* node, bool keepSelection)
{
    // The refresh may delete the current item, so its path is kept in place of the pointer.
    QTreeWidgetItem* selected = currentItem();
    const QString remembered = NodePath(selected);
    RefreshNode(node);
    if (!keepSelection)
        return;
    QTreeWidgetItem* now = selectedItems().isEmpty() ? nullptr : selectedItems().first();
    // If the same path is still selected, it is expanded. Otherwise the path is selected again,
    // possibly after its folders have been read.
    if (!now || NodePath(now) != remembered) {
        if (!remembered.isEmpty())
            SelectPath(remembered);
    } else {
        now->setExpanded(true);
    }
}

} // namespace mirex
