// The file tree of the side panel's files page: the file-system roots (the home folder, the root folder
// and, as the options say, the mounted removable, optical and remote file systems) or one site folder,
// folders and the files that match the masks, read lazily on every expansion. A folder is read on a
// worker thread and its rows join the tree in slices, so a folder of a hundred thousand files, a slow
// mount or an unreadable folder never stops the window. Not a file manager: it neither moves nor deletes.
#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTreeWidget>

#include <atomic>
#include <memory>
#include <vector>

namespace mirex {

// Image indices of the tree's nodes.
enum TShellImage {
    siFixed = 0, siRemote = 1, siRemovable = 2, siOptical = 3, siDesktop = 4, siDocuments = 5,
    siFolderSelected = 8, siFolder = 9, siHtml = 10, siCss = 11, siPhp = 12, siText = 13, siXml = 14, siOther = 15,
};

// The image of a file by its extension: the upper-cased extension, dot included, searched as a
// substring of each group's list; the last group that holds it wins; no extension gives siOther.
int ShellFileImage(const QString& fileName);

// Masks split at ";" and blanks; "*.*" also matches names without a dot (as the file dialogs do).
QStringList SplitShellMasks(const QString& mask);

// The letter options: upper case, everything that is no letter dropped.
QString ShellLetters(const QString& text);

// A mounted file system as the mount table lists it.
struct TMountRecord {
    QString Device;
    QString MountPoint;
    QString Type;
};
// The kind of a root: which image and which option shows it.
enum class TRootKind { Fixed, Removable, Optical, Remote, Skip };
// Parses a mount table (the format of /proc/self/mounts; octal escapes decoded).
std::vector<TMountRecord> ParseMountTable(const QByteArray& text);
// Remote: network file systems; optical: /dev/sr*; removable: a block device whose "removable"
// flag under sysBlock is 1 (partitions ask their disk); pseudo and system file systems are skipped.
TRootKind ClassifyMount(const TMountRecord& mount, const QString& sysBlock = QStringLiteral("/sys/block"));

// The caption of a root node: its path, a blank and its label in square brackets.
QString RootCaption(const QString& rootPath, const QString& label, bool showLabels);
// What the tree paints for a root of the roots view: with onlyLabels the label and " (" path ")", or the
// path alone when there is no label; without showLabels, or with an empty label, the path alone.
QString RootDisplayText(const QString& caption, const QString& rootPath, bool showLabels, bool onlyLabels);

// One entry of a folder read.
struct TShellEntry {
    QString Name;
    bool Folder = false;
    int Image = siOther;
    QByteArray NameKey; // collation keys, filled by SortShellEntries
    QByteArray ExtKey;
};
// A folder's entries: files that match one of the masks (each once), every folder; dot-names only with
// showHidden. An unreadable folder gives nothing. `cancel` ends a long read early.
std::vector<TShellEntry> ReadShellFolder(const QString& folder, const QStringList& masks, bool showHidden,
                                         const std::atomic_bool* cancel = nullptr);
// Folders first by name, then files by extension and name (sortByExtension) or by name; all without
// case, by the user's locale.
void SortShellEntries(std::vector<TShellEntry>& entries, bool sortByExtension);
bool CompareShellNodes(const TShellEntry& a, const TShellEntry& b, bool sortByExtension);

class TShellTree : public QTreeWidget {
    Q_OBJECT
public:
    // Data roles of the items.
    static constexpr int PathRole = Qt::UserRole;      // full path; folders end with "/"
    static constexpr int ImageRole = Qt::UserRole + 1; // TShellImage
    static constexpr int RootRole = Qt::UserRole + 2;  // true for a root of the roots view
    // Rows added to the tree per turn of the event loop, and how long a read may take before the tree
    // stops waiting for it and lets the rows arrive later.
    static constexpr int kSliceRows = 2000;
    static constexpr int kWaitMs = 60;

    explicit TShellTree(QWidget* parent = nullptr);
    ~TShellTree() override;

    bool SortByExtension = false;
    QString SitePath; // empty: the roots view
    QString Mask = QStringLiteral("*.*");
    QString DisabledDrives;
    QString DisabledLabels;
    bool ShowOptical = false, ShowRemoveable = false, ShowRemote = false, ShowMyDocuments = false,
         ShowDesktop = false, ShowHidden = false, ShowLabels = true, ShowOnlyLabels = false;
    int Depth = 1;
    // Where the roots come from (tests point them at their own files).
    QString MountTable = QStringLiteral("/proc/self/mounts");
    QString SysBlock = QStringLiteral("/sys/block");
    QString HomePath;      // the home folder root; default the user's home
    QString DocumentsPath; // ShowMyDocuments; default the documents folder
    QString DesktopPath;   // ShowDesktop; default the desktop folder

    void SetSortByExtension(bool on);
    void SetMask(const QString& mask);
    void SetDisabledDrives(const QString& text);
    void SetDisabledLabels(const QString& text);
    void SetShowOnlyLabels(bool on);
    void SetRootPath(const QString& path);

    QString DriveCaption(const QString& rootPath, const QString& label) const;
    QTreeWidgetItem* FindNode(const QString& name, QTreeWidgetItem* parent) const;
    QString NodePath(const QTreeWidgetItem* node) const;
    static bool IsFilePath(const QString& path);

    void FillRoots();
    void RefreshNode(QTreeWidgetItem* node);
    // Shows and selects the node of a path; a path inside folders that are still being read is
    // selected once they have arrived.
    void SelectPath(const QString& path);
    void Reload(QTreeWidgetItem* node, bool keepSelection);
    // True while some folder is still being read or its rows are still being added.
    bool IsReading() const { return !m_jobs.isEmpty(); }

    static QIcon Image(int index);

signals:
    // A file node was double-clicked (or Enter pressed on it): its path.
    void fileActivated(const QString& path);
    // Every pending read has ended.
    void readingFinished();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct TJob;
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, const QString& path, int image);
    void StartRead(QTreeWidgetItem* node, bool reexpand);
    void Deliver(quint64 id, std::shared_ptr<std::vector<TShellEntry>> entries);
    void AddSlice(quint64 id);
    void FinishJob(quint64 id);
    void DropJobsUnder(QTreeWidgetItem* node, bool includeNode);
    void DropAllJobs();
    void ContinuePendingSelect();
    void SelectNode(QTreeWidgetItem* node);
    void onItemExpanded(QTreeWidgetItem* item);

    QHash<quint64, std::shared_ptr<TJob>> m_jobs;
    quint64 m_nextJob = 1;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QString m_pendingSelect;
    bool m_refreshing = false;
    bool m_selecting = false;
};

} // namespace mirex
