// The side panel for real: the file tree on temporary folders (masks, order, hidden files, lazy reads,
// unreadable folders, link loops, a folder of a hundred thousand files), the roots from a mount table,
// the notes and their file, crib insertion, snippets, the outline jump, the local-server check on a
// fake process folder, and screenshots of every page in build/artefacts.
#include "doc_outline.h"
#include "files_man.h"
#include "ini_man.h"
#include "layout_files.h"
#include "panel_lists.h"
#include "main_commands.h"
#include "main_form.h"
#include "notes.h"
#include "preview.h"
#include "results_panel.h"
#include "settings.h"
#include "shell_tree.h"
#include "side_panel.h"
#include "frmAbout.h"

#include "DialogSeam.h"
#include "ProcessLauncher.h"
#include "EditView.h"
#include "../support/Painted.h"

#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <unistd.h>

using namespace mirex;
using platform::DialogAnswer;
using platform::DialogRequest;
using platform::IDNO;
using platform::IDYES;
using platform::ScriptedDialogs;

namespace {

void Touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text)
{
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

QTreeWidgetItem* CribNode(QTreeWidget& tree, const QString& path)
{
    // "<a>|target=|\"_blank\"": texts from the top level down.
    QTreeWidgetItem* node = nullptr;
    for (const QString& part : path.split(QLatin1Char('|'))) {
        QTreeWidgetItem* next = nullptr;
        const int count = node ? node->childCount() : tree.topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* c = node ? node->child(i) : tree.topLevelItem(i);
            if (c->text(0).trimmed() == part)
                next = c;
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

} // namespace

class TestSidePanel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString file(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<TfrmMain> MakeForm()
    {
        auto form = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-INI:") + file(QStringLiteral("conf/"))});
        form->resize(1000, 700);
        return form;
    }

    // A site folder: kinds of files, a hidden file, nested folders.
    QString MakeSite()
    {
        const QString site = file(QStringLiteral("site"));
        QDir().mkpath(site + QStringLiteral("/sub/deeper"));
        QDir().mkpath(site + QStringLiteral("/Assets"));
        for (const char* n : {"b.html", "a.css", "c.html", "A.HTML", "x.php5", "notes", "readme.txt", ".hidden.html"})
            Touch(site + QLatin1Char('/') + QLatin1String(n));
        Touch(site + QStringLiteral("/sub/inner.html"));
        return site;
    }

private slots:
    void init()
    {
        Settings() = TSettings{};
        dir_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(file(QStringLiteral("conf")));
    }

    // ------------------------------------------------------------ the tree's rules

    void fileImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("image");
        QTest::addRow("html") << "a.html" << int(siHtml);
        QTest::addRow("htm") << "a.htm" << int(siHtml);
        QTest::addRow("ht is a part of the html group") << "a.ht" << int(siHtml);
        QTest::addRow("upper case") << "A.XHTML" << int(siHtml);
        QTest::addRow("css") << "s.css" << int(siCss);
        QTest::addRow("php5") << "x.php5" << int(siPhp);
        QTest::addRow("inc") << "x.inc" << int(siPhp);
        QTest::addRow("txt") << "r.txt" << int(siText);
        QTest::addRow("rss") << "f.rss" << int(siXml);
        QTest::addRow("no extension") << "Makefile" << int(siOther);
        QTest::addRow("trailing dot") << "odd." << int(siOther);
        QTest::addRow("other") << "p.png" << int(siOther);
    }
    void fileImages()
    {
        QFETCH(QString, name);
        QFETCH(int, image);
        QCOMPARE(ShellFileImage(name), image);
    }

    void lettersMasksAndRootTexts()
    {
        QCOMPARE(ShellLetters(QStringLiteral("a, c;d")), QStringLiteral("ACD"));
        QCOMPARE(SplitShellMasks(QStringLiteral("*.html;*.css  *.*;*.html")),
                 QStringList({"*.html", "*.css", "*"}));
        QCOMPARE(RootCaption(QStringLiteral("/media/usb"), QStringLiteral(" KINGSTON "), true),
                 QStringLiteral("/media/usb [KINGSTON]"));
        QCOMPARE(RootCaption(QStringLiteral("/"), QStringLiteral("root"), false), QStringLiteral("/ []"));
        struct Row { const char* caption; bool labels, only; const char* shown; };
        const Row rows[] = {
            {"/media/usb [KINGSTON]", true, false, "/media/usb [KINGSTON]"},
            {"/media/usb [KINGSTON]", false, false, "/media/usb"},
            {"/media/usb [KINGSTON]", true, true, "KINGSTON (/media/usb)"},
            {"/media/usb []", true, true, "/media/usb"},
            {"/media/usb []", true, false, "/media/usb"},
        };
        for (const Row& r : rows)
            QCOMPARE(RootDisplayText(QString::fromUtf8(r.caption), QStringLiteral("/media/usb"), r.labels, r.only),
                     QString::fromUtf8(r.shown));
        TShellTree tree;
        tree.SetShowOnlyLabels(true);
        tree.ShowLabels = false;
        tree.SetShowOnlyLabels(true);
        QVERIFY(tree.ShowLabels);
    }

    void mountsBecomeRoots()
    {
        // A fake block-device folder says which disk is removable.
        const QString sys = file(QStringLiteral("sys"));
        QDir().mkpath(sys + QStringLiteral("/sda"));
        QDir().mkpath(sys + QStringLiteral("/sdb"));
        QDir().mkpath(sys + QStringLiteral("/mmcblk0"));
        Touch(sys + QStringLiteral("/sda/removable"), "0\n");
        Touch(sys + QStringLiteral("/sdb/removable"), "1\n");
        Touch(sys + QStringLiteral("/mmcblk0/removable"), "1\n");
        const QByteArray table = "proc /proc proc rw 0 0\n"
                                 "/dev/sda2 / ext4 rw 0 0\n"
                                 "/dev/sda3 /data ext4 rw 0 0\n"
                                 "/dev/sdb1 /media/me/My\\040Stick vfat rw 0 0\n"
                                 "/dev/mmcblk0p1 /media/me/card exfat rw 0 0\n"
                                 "/dev/sr0 /media/me/CD iso9660 ro 0 0\n"
                                 "server:/export /mnt/nfs nfs4 rw 0 0\n"
                                 "//host/share /mnt/smb cifs rw 0 0\n"
                                 "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                                 "/dev/sda1 /boot/efi vfat rw 0 0\n"
                                 "/dev/loop3 /snap/core/1 squashfs ro 0 0\n";
        const std::vector<TMountRecord> mounts = ParseMountTable(table);
        QCOMPARE(int(mounts.size()), 11);
        QCOMPARE(mounts[3].MountPoint, QStringLiteral("/media/me/My Stick"));
        const TRootKind expected[] = {TRootKind::Skip,      TRootKind::Fixed,   TRootKind::Fixed,
                                      TRootKind::Removable, TRootKind::Removable, TRootKind::Optical,
                                      TRootKind::Remote,    TRootKind::Remote,  TRootKind::Skip,
                                      TRootKind::Skip,      TRootKind::Skip};
        for (size_t i = 0; i < mounts.size(); ++i)
            QVERIFY2(ClassifyMount(mounts[i], sys) == expected[i], qPrintable(mounts[i].MountPoint));

        // The tree shows the home folder and "/" always, the others as the options say; a mount point
        // that is no folder here is left out, a remote one is never asked.
        const QString data = file(QStringLiteral("data"));
        QDir().mkpath(data);
        Touch(file(QStringLiteral("mounts")), "/dev/sda3 " + QFile::encodeName(data) +
                                                  " ext4 rw 0 0\nserver:/x /mnt/not-here nfs rw 0 0\n"
                                                  "/dev/sda4 /nowhere/at/all ext4 rw 0 0\n");
        TShellTree tree;
        tree.MountTable = file(QStringLiteral("mounts"));
        tree.SysBlock = sys;
        tree.HomePath = file(QStringLiteral("home"));
        QDir().mkpath(tree.HomePath);
        tree.ShowLabels = false;
        tree.FillRoots();
        QStringList roots;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            roots << tree.NodePath(tree.topLevelItem(i));
        QCOMPARE(roots, QStringList({tree.HomePath + "/", "/", data + "/"}));
        tree.ShowRemote = true;
        tree.FillRoots();
        QCOMPARE(tree.topLevelItemCount(), 4);
        QCOMPARE(tree.topLevelItem(3)->text(0), QStringLiteral("/mnt/not-here"));
        QCOMPARE(tree.topLevelItem(3)->data(0, TShellTree::ImageRole).toInt(), int(siRemote));
    }

    // ------------------------------------------------------------ the tree on folders

    void masksOrderAndHiddenFiles()
    {
        const QString site = MakeSite();
        TShellTree tree;
        tree.SetSortByExtension(true);
        tree.SetMask(QStringLiteral("*.html;*.css"));
        tree.SetRootPath(site);
        QCOMPARE(tree.SitePath, site + "/");
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QTRY_VERIFY(!tree.IsReading());
        // Folders first by name, then files by extension and name, each file once; no hidden file.
        QCOMPARE(ChildTexts(root), QStringList({"Assets", "sub", "a.css", "A.HTML", "b.html", "c.html"}));
        QCOMPARE(Child(root, "a.css")->data(0, TShellTree::ImageRole).toInt(), int(siCss));
        QCOMPARE(tree.NodePath(Child(root, "sub")), site + "/sub/");

        // By name alone.
        tree.SetSortByExtension(false);
        tree.SetMask(QStringLiteral("*.*"));
        tree.ShowHidden = true;
        tree.Reload(nullptr, false);
        root = tree.topLevelItem(0);
        QTRY_VERIFY(!tree.IsReading());
        QCOMPARE(ChildTexts(root), QStringList({"Assets", "sub", ".hidden.html", "a.css", "A.HTML", "b.html", "c.html",
                                                "notes", "readme.txt", "x.php5"}));
    }

    void foldersAreReadWhenExpanded()
    {
        const QString site = MakeSite();
        TShellTree tree;
        tree.SetRootPath(site);
        QTRY_VERIFY(!tree.IsReading());
        QTreeWidgetItem* sub = Child(tree.topLevelItem(0), "sub");
        QVERIFY(sub);
        QCOMPARE(sub->childCount(), 0);
        QCOMPARE(sub->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        sub->setExpanded(true);
        QTRY_VERIFY(!tree.IsReading());
        QCOMPARE(ChildTexts(sub), QStringList({"deeper", "inner.html"}));
        // Every expansion reads the folder afresh.
        Touch(site + "/sub/new.html");
        sub->setExpanded(false);
        sub->setExpanded(true);
        QTRY_VERIFY(!tree.IsReading());
        QCOMPARE(ChildTexts(sub), QStringList({"deeper", "inner.html", "new.html"}));
        // An empty folder loses its indicator once read.
        QTreeWidgetItem* deeper = Child(sub, "deeper");
        deeper->setExpanded(true);
        QTRY_VERIFY(!tree.IsReading());
        QCOMPARE(deeper->childCount(), 0);
        QCOMPARE(deeper->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);

        // SelectPath goes down the folders; Reload keeps the selection.
        tree.SelectPath(site + "/sub/inner.html");
        QTRY_VERIFY(tree.currentItem() && tree.currentItem()->text(0) == QStringLiteral("inner.html"));
        tree.Reload(nullptr, true);
        QTRY_VERIFY(tree.currentItem() && tree.NodePath(tree.currentItem()) == site + "/sub/inner.html");
        // A path outside the site selects nothing; a file as the root gives the roots view.
        tree.SelectPath(file("elsewhere.html"));
        QCOMPARE(tree.NodePath(tree.currentItem()), site + "/sub/inner.html");
        tree.SetRootPath(site + "/b.html");
        QVERIFY(tree.SitePath.isEmpty());
        QVERIFY(tree.topLevelItemCount() >= 2);
    }

    void unreadableFoldersAndLinkLoops()
    {
        const QString site = file(QStringLiteral("loops"));
        QDir().mkpath(site + "/closed");
        Touch(site + "/closed/secret.html");
        QVERIFY(QFile::link(site, site + "/again"));       // a link back to its own folder
        QVERIFY(QFile::link(site + "/self", site + "/self")); // a link to itself
        QVERIFY(QFile::link(site + "/gone.html", site + "/broken.html"));
        QFile::setPermissions(site + "/closed", QFileDevice::Permissions());
        TShellTree tree;
        tree.SetRootPath(site);
        QTRY_VERIFY(!tree.IsReading());
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QCOMPARE(ChildTexts(root), QStringList({"again", "closed"}));
        // The loop can be opened as deep as the user likes, one level at a time.
        QTreeWidgetItem* node = root;
        for (int level = 0; level < 4; ++level) {
            node = Child(node, "again");
            QVERIFY(node);
            node->setExpanded(true);
            QTRY_VERIFY(!tree.IsReading());
        }
        QCOMPARE(tree.NodePath(node), site + "/again/again/again/again/");
        // A folder that cannot be read simply has no children (root reads everything anyway).
        QTreeWidgetItem* closed = Child(root, "closed");
        closed->setExpanded(true);
        QTRY_VERIFY(!tree.IsReading());
        if (::geteuid() != 0)
            QCOMPARE(closed->childCount(), 0);
        QFile::setPermissions(site + "/closed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void hundredThousandFilesKeepTheWindowResponsive()
    {
        const QString big = file(QStringLiteral("big"));
        QDir().mkpath(big);
        const QByteArray base = QFile::encodeName(big) + "/page";
        for (int i = 0; i < 100000; ++i) {
            const QByteArray name = base + QByteArray::number(i) + ".html";
            FILE* f = std::fopen(name.constData(), "w");
            QVERIFY(f);
            std::fclose(f);
        }
        TShellTree tree;
        tree.resize(300, 400);
        tree.show();
        // The event loop keeps turning while the rows arrive: a zero timer sees the list part-filled.
        int partial = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QTreeWidgetItem* root = nullptr;
        connect(&ticker, &QTimer::timeout, &tree, [&] {
            if (root && root->childCount() > 0 && root->childCount() < 100000)
                ++partial;
        });
        ticker.start();
        tree.SetRootPath(big);
        root = tree.topLevelItem(0);
        QVERIFY(tree.IsReading() || root->childCount() < 100000);
        QTRY_COMPARE_WITH_TIMEOUT(root->childCount(), 100000, 120000);
        QVERIFY(partial > 0);
        QVERIFY(!tree.IsReading());
        QCOMPARE(root->child(0)->text(0), QStringLiteral("page0.html"));
        QCOMPARE(root->child(1)->text(0), QStringLiteral("page1.html"));
        // Reading again while rows still arrive drops the old read: the list is whole once, not twice.
        tree.Reload(nullptr, false);
        tree.Reload(nullptr, false);
        root = tree.topLevelItem(0);
        QTRY_COMPARE_WITH_TIMEOUT(root->childCount(), 100000, 120000);
        QTRY_VERIFY(!tree.IsReading());
        QCOMPARE(root->childCount(), 100000);
    }

    // ------------------------------------------------------------ notes

    void noteStoredForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addRow("CR LF") << "a\r\nb" << "a\x01\x02" "b";
        QTest::addRow("LF alone") << "a\nb\nc" << "a\x01\x02" "b\x01\x02" "c";
        QTest::addRow("CR alone") << "a\rb" << "a\x01\x02" "b";
        QTest::addRow("Polish letters") << QStringLiteral("zażółć\ngęślą jaźń") << QStringLiteral("zażółć\x01\x02gęślą jaźń");
        QTest::addRow("no break") << "one line" << "one line";
    }
    void noteStoredForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(EncodeNote(text), stored);
        QCOMPARE(EncodeNote(stored), stored);
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QCOMPARE(DecodeNote(stored), plain);
    }

    void stampsAndTheNotesFile()
    {
        const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 2));
        const QString stamp = NoteStamp(when);
        QVERIFY(IsNoteStamp(stamp));
        QVERIFY(IsNoteStamp(QStringLiteral("2009-11-30 23:59:01")));
        QVERIFY(!IsNoteStamp(QStringLiteral("zakupy")));
        QVERIFY(!IsNoteStamp(QStringLiteral("2009-13-30 23:59:01")));

        // Three lines: the stamp and the three lines, joined by three pairs, none at the end.
        const QString note = MakeNote(QStringLiteral("jeden\ndwa\ntrzy"), when);
        QCOMPARE(note.count(QStringLiteral("\x01\x02")), 3);
        QVERIFY(note.startsWith(stamp));
        QVERIFY(!note.endsWith(QChar(2)));
        QCOMPARE(NoteBody(note), QStringLiteral("jeden\ndwa\ntrzy"));
        QCOMPARE(NoteBody(QStringLiteral("bez stempla\x01\x02" "dalej")), QStringLiteral("bez stempla\ndalej"));

        const QString path = file(QStringLiteral("conf/mirex2.todo"));
        const QStringList notes = {note, MakeNote(QStringLiteral("Łódź, źdźbło"), when)};
        QVERIFY(WriteNotesFile(path, notes));
        QCOMPARE(ReadNotesFile(path), notes);

        // A damaged file: Windows line breaks, empty lines, stray control bytes and a NUL, bytes that are
        // no UTF-8 (read as Windows-1250).
        static const char damaged[] = "pierwsza\x01\x02" "dalej\r\n\r\n\x00\x07zepsuta\x1b\r\n   \r\n"
                                      "\xb3\xf3\x9f\x6b\x61\n";
        Touch(path, QByteArray(damaged, sizeof(damaged) - 1));
        QCOMPARE(ReadNotesFile(path), QStringList({QStringLiteral("pierwsza\x01\x02" "dalej"), QStringLiteral("zepsuta"),
                                                   QStringLiteral("łóźka")}));
        QVERIFY(ReadNotesFile(file(QStringLiteral("none.todo"))).isEmpty());
        // A file that cannot be written says why and leaves the old one.
        QString why;
        QVERIFY(!WriteNotesFile(file(QStringLiteral("no/such/folder.todo")), notes, &why));
        QVERIFY(!why.isEmpty());
    }

    // Notes written at exit by two instances: each keeps what the other added or deleted since it read
    // the file, and its own additions and deletions.
    void notesMergeWithAnotherInstance()
    {
        const QStringList base = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        const struct {
            const char* what;
            QStringList theirs, mine, expected;
        } cases[] = {
            {"nobody else wrote", base, {"a", "b", "c", "mine"}, {"a", "b", "c", "mine"}},
            {"both added", {"a", "b", "c", "theirs"}, {"a", "b", "c", "mine"}, {"a", "b", "c", "mine", "theirs"}},
            {"they deleted, I added", {"a", "c"}, {"a", "b", "c", "mine"}, {"a", "c", "mine"}},
            {"I deleted, they added", {"a", "b", "c", "theirs"}, {"a", "c"}, {"a", "c", "theirs"}},
            {"both added the same", {"a", "b", "c", "same"}, {"a", "b", "c", "same"}, {"a", "b", "c", "same"}},
        };
        for (const auto& c : cases)
            QVERIFY2(MergeNotes(base, c.theirs, c.mine) == c.expected, c.what);
    }

    // A notes file that is a pipe, a link to a device, a folder or too big gives no notes at once, says
    // why, and is not written over at exit.
    void notesFileOfABadKind()
    {
        const QString fifo = file(QStringLiteral("pipe.todo"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        platform::WholeFile read;
        QVERIFY(ReadNotesFile(fifo, &read).isEmpty());
        QCOMPARE(int(read.problem), int(platform::ReadProblem::NotAFile));
        const QString big = file(QStringLiteral("big.todo"));
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(platform::kMaxListFileBytes + 1));
        }
        QVERIFY(ReadNotesFile(big, &read).isEmpty());
        QCOMPARE(int(read.problem), int(platform::ReadProblem::TooBig));
    }

    void notesPageCommands()
    {
        auto form = MakeForm();
        TSidePanel& panel = *form->SidePanel();
        form->show();
        auto run = [&](const char* name) {
            panel.UpdateActions();
            QAction* a = form->Action(QString::fromLatin1(name));
            QVERIFY2(a->isEnabled(), name);
            a->trigger();
        };
        ScriptedDialogs boxes;
        // Add: the note dialog comes up with an empty memo; "Zapisz" stores a stamp and the text.
        boxes.drive([](DialogRequest& r) {
            auto* note = qobject_cast<TfrmNote*>(r.dialog.data());
            if (note) {
                if (!note->memNote->toPlainText().isEmpty() || !r.dialog->windowTitle().startsWith("Notatka: "))
                    return DialogAnswer{platform::IDCANCEL, {}, {}};
                note->memNote->setPlainText(QStringLiteral("kupić mleko\nzadzwonić"));
            }
            return DialogAnswer{platform::IDOK, {}, {}};
        });
        run("tdAdd");
        QCOMPARE(panel.lbToDo->count(), 1);
        const QString stored = panel.lbToDo->item(0)->text();
        QCOMPARE(NoteBody(stored), QStringLiteral("kupić mleko\nzadzwonić"));

        // Edit: the memo holds the text without its stamp; the stamp is in the caption.
        panel.lbToDo->item(0)->setSelected(true);
        panel.UpdateActions();
        QVERIFY(form->Action("tdEdit")->isEnabled());
        boxes.drive([](DialogRequest& r) {
            auto* note = qobject_cast<TfrmNote*>(r.dialog.data());
            if (!note || note->memNote->toPlainText() != QStringLiteral("kupić mleko\nzadzwonić"))
                return DialogAnswer{platform::IDCANCEL, {}, {}};
            note->memNote->setPlainText(QStringLiteral("kupić chleb"));
            return DialogAnswer{platform::IDOK, {}, {}};
        });
        run("tdEdit");
        QCOMPARE(NoteBody(panel.lbToDo->item(0)->text()), QStringLiteral("kupić chleb"));

        // A note without a stamp keeps its first line as text and gets a stamp on top.
        panel.lbToDo->addItem(QStringLiteral("stara notatka\x01\x02z pliku"));
        boxes.answer(platform::IDOK);
        panel.EditToDoItem(1);
        QCOMPARE(NoteBody(panel.lbToDo->item(1)->text()), QStringLiteral("stara notatka\nz pliku"));

        // Paste: the clipboard's lines become one note with 01 02 breaks only.
        QApplication::clipboard()->setText(QStringLiteral("z\nschowka"));
        run("tdPasteToDo");
        QCOMPARE(panel.lbToDo->count(), 3);
        QVERIFY(!panel.lbToDo->item(2)->text().contains(QLatin1Char('\n')));
        QCOMPARE(NoteBody(panel.lbToDo->item(2)->text()), QStringLiteral("z\nschowka"));

        // Copy drops the stamps.
        panel.lbToDo->clearSelection();
        panel.lbToDo->item(0)->setSelected(true);
        panel.lbToDo->item(2)->setSelected(true);
        run("tdCopyToDo");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kupić chleb\nz\nschowka"));

        panel.pcShell->setCurrentWidget(panel.tsToDo);
        testsupport::saveShot(panel.pcShell, QStringLiteral("side-panel-notes.png"));

        // Deleting two asks (No keeps them); one goes at once.
        boxes.answerIf(QStringLiteral("Na pewno chcesz usunąć zaznaczone notatki?"), IDNO);
        run("tdDel");
        QCOMPARE(panel.lbToDo->count(), 3);
        panel.lbToDo->clearSelection();
        panel.lbToDo->item(1)->setSelected(true);
        run("tdDel");
        QCOMPARE(panel.lbToDo->count(), 2);

        // Save now writes the file and says so; the file reads back the same.
        boxes.answerIf(QStringLiteral("Notatki zostały poprawnie zapisane do pliku."), platform::IDOK);
        run("tdSaveToDoNow");
        const QStringList kept = {panel.lbToDo->item(0)->text(), panel.lbToDo->item(1)->text()};
        QCOMPARE(ReadNotesFile(CompanionFile(QStringLiteral(".todo"))), kept);

        boxes.answerIf(QStringLiteral("Na pewno chcesz usunąć wszystkie notatki?"), IDYES);
        run("tdClear");
        QCOMPARE(panel.lbToDo->count(), 0);
        panel.LoadNotes();
        QCOMPARE(panel.lbToDo->count(), 2);
        QVERIFY(boxes.allUsed());
    }

    // ------------------------------------------------------------ cribs and snippets

    void cribInsertion()
    {
        QTreeWidget tree;
        tree.setSelectionMode(QAbstractItemView::MultiSelection);
        FillCribTree(tree, ParseCribText(QStringLiteral("<a>\n\thref=\n\ttarget=\n\t\t\"_blank\"\n\t\t\"_top\"\n<br />\n"
                                                        "azimuth: \n\tleft-side\n\tright\n"
                                                        "Daty\n\tcheckdate()\n\t\tmonth\nabs(x)\nplain\n")));
        struct Row {
            const char* name;
            int mode;
            bool full;
            QStringList selected;
            const char* focus;
            TCribInsertion::Kind kind;
            const char* text;
            const char* attrs;
            bool hasEnd;
        };
        const Row rows[] = {
            {"element with an empty and a chosen value", 0, true, {"<a>|href=", "<a>|target=|\"_blank\""}, "<a>|href=",
             TCribInsertion::Wrap, "a", " href=\"\" target=\"_blank\"", true},
            {"attribute with no value chosen adds nothing", 0, true, {"<a>|target="}, "<a>", TCribInsertion::Wrap, "a", "", true},
            {"self-closed element", 0, false, {"<br />"}, "<br />", TCribInsertion::Wrap, "br", "", false},
            {"css property and value", 1, true, {"azimuth:|left-side"}, "azimuth:|left-side", TCribInsertion::Replace,
             "azimuth: left-side; ", "", true},
            {"css property alone", 1, true, {"azimuth:"}, "azimuth:", TCribInsertion::Replace, "azimuth:", "", true},
            {"php function", 2, true, {"Daty|checkdate()"}, "Daty|checkdate()", TCribInsertion::Surround, "checkdate(",
             "", true},
            {"php parameter stands for its function", 2, false, {"Daty|checkdate()|month"}, "Daty|checkdate()|month",
             TCribInsertion::Surround, "checkdate(", "", true},
            {"php group does nothing", 2, false, {"Daty"}, "Daty", TCribInsertion::None, "", "", true},
            {"text with a bracket surrounds", 3, false, {"abs(x)"}, "abs(x)", TCribInsertion::Surround, "abs(", "", true},
            {"plain text replaces", 3, false, {"plain"}, "plain", TCribInsertion::Replace, "plain", "", true},
        };
        for (const Row& r : rows) {
            tree.clearSelection();
            for (const QString& path : r.selected) {
                QTreeWidgetItem* node = CribNode(tree, path);
                QVERIFY2(node, qPrintable(path));
                node->setSelected(true);
            }
            const TCribInsertion ins = CribInsertion(CribNode(tree, QString::fromUtf8(r.focus)), r.mode, r.full);
            QVERIFY2(ins.kind == r.kind, r.name);
            QCOMPARE(ins.Text, QString::fromUtf8(r.text));
            if (r.kind == TCribInsertion::Wrap) {
                QCOMPARE(ins.Attrs, QString::fromUtf8(r.attrs));
                QCOMPARE(ins.HasEnd, r.hasEnd);
            }
        }
    }

    // The cribs as shipped, loaded as the mode box loads them, inserted with the panel's buttons.
    void shippedCribsInsertInTheEditor()
    {
        auto form = MakeForm();
        TSidePanel& panel = *form->SidePanel();
        form->show();
        platform::EditView* ed = form->SciEditor;
        auto insert = [&](const char* action, int mode, const QStringList& nodes, const QString& selected) {
            QVERIFY(LoadCribTree(*panel.tvMarks, QString::fromLatin1(mode == 0 ? "MARKS_RC" : "CSS_RC"), form.get()));
            panel.cbMarksMode->blockSignals(true);
            panel.cbMarksMode->setCurrentIndex(mode);
            panel.cbMarksMode->blockSignals(false);
            panel.tvMarks->setSelectionMode(QAbstractItemView::MultiSelection);
            panel.tvMarks->clearSelection();
            for (const QString& n : nodes) {
                QTreeWidgetItem* node = CribNode(*panel.tvMarks, n);
                QVERIFY2(node, qPrintable(n));
                node->setSelected(true);
                panel.tvMarks->setCurrentItem(node, 0, QItemSelectionModel::Select);
            }
            form->ActiveDocument()->Doc.replaceText(selected);
            ed->setSelectionOffsets(0, selected.size());
            panel.UpdateActions();
            QAction* a = form->Action(QString::fromLatin1(action));
            QVERIFY2(a->isEnabled(), action);
            a->trigger();
        };
        // Every element is a start tag, every attribute ends in "=", every value is quoted.
        QVERIFY(LoadCribTree(*panel.tvMarks, QStringLiteral("MARKS_RC"), form.get()));
        QVERIFY(panel.tvMarks->topLevelItemCount() > 70);
        for (int i = 0; i < panel.tvMarks->topLevelItemCount(); ++i) {
            QTreeWidgetItem* e = panel.tvMarks->topLevelItem(i);
            QVERIFY2(e->text(0).startsWith(u'<') && e->text(0).endsWith(u'>'), qPrintable(e->text(0)));
            for (int j = 0; j < e->childCount(); ++j) {
                QVERIFY2(e->child(j)->text(0).endsWith(u'='), qPrintable(e->child(j)->text(0)));
                for (int k = 0; k < e->child(j)->childCount(); ++k)
                    QVERIFY(e->child(j)->child(k)->text(0).startsWith(u'"'));
            }
        }
        insert("usInsertMark", 0, {"<a>"}, QStringLiteral("tekst"));
        QCOMPARE(form->DocumentText(0), QStringLiteral("<a>tekst</a>"));
        insert("usInsertFullMark", 0, {"<a>|href=", "<a>|target=|\"_blank\""}, QStringLiteral("tekst"));
        QCOMPARE(form->DocumentText(0), QStringLiteral("<a href=\"\" target=\"_blank\">tekst</a>"));
        insert("usInsertMark", 0, {"<br />"}, QString());
        QCOMPARE(form->DocumentText(0), QStringLiteral("<br />"));
        // CSS: "property: " entries, values that never read as elements.
        insert("usInsertFullMark", 1, {"background:|transparent"}, QString());
        QCOMPARE(form->DocumentText(0), QStringLiteral("background: transparent; "));
        insert("usInsertMark", 1, {"background:"}, QString());
        QCOMPARE(form->DocumentText(0), QStringLiteral("background: "));
        insert("usInsertMark", 1, {"color:|#000000"}, QStringLiteral("x"));
        QCOMPARE(form->DocumentText(0), QStringLiteral("#000000"));
        QVERIFY(LoadCribTree(*panel.tvMarks, QStringLiteral("CSS_RC"), form.get()));
        for (int i = 0; i < panel.tvMarks->topLevelItemCount(); ++i) {
            QTreeWidgetItem* p = panel.tvMarks->topLevelItem(i);
            QVERIFY2(p->text(0).endsWith(QStringLiteral(": ")), qPrintable(p->text(0)));
            for (int j = 0; j < p->childCount(); ++j)
                QVERIFY2(!p->child(j)->text(0).contains(u'<'), qPrintable(p->child(j)->text(0)));
        }
    }

    void cribAndSnippetInTheEditor()
    {
        auto form = MakeForm();
        TSidePanel& panel = *form->SidePanel();
        form->show();
        auto run = [&](const char* name) {
            panel.UpdateActions();
            QAction* a = form->Action(QString::fromLatin1(name));
            QVERIFY2(a->isEnabled(), name);
            a->trigger();
        };
        platform::EditView* ed = form->SciEditor;

        // The a element with href and target="_blank" wraps the selection; the caret before the end tag.
        FillCribTree(*panel.tvMarks, ParseCribText(QStringLiteral("<a>\n\thref=\n\ttarget=\n\t\t\"_blank\"\n")));
        panel.cbMarksMode->setCurrentIndex(0);
        panel.tvMarks->setSelectionMode(QAbstractItemView::MultiSelection);
        CribNode(*panel.tvMarks, "<a>|href=")->setSelected(true);
        CribNode(*panel.tvMarks, "<a>|target=|\"_blank\"")->setSelected(true);
        form->ActiveDocument()->Doc.replaceText(QStringLiteral("tekst"));
        ed->setSelectionOffsets(0, 5);
        panel.UpdateActions();
        QVERIFY(form->Action("usInsertFullMark")->isEnabled());
        run("usInsertFullMark");
        const QString html = QStringLiteral("<a href=\"\" target=\"_blank\">tekst</a>");
        QCOMPARE(form->DocumentText(0), html);
        QCOMPARE(ed->caretOffset(), int64_t(html.size() - 4));

        // A snippet with the marker goes in without it, the caret where it stood.
        const QString snippet = file(QStringLiteral("para.txt"));
        Touch(snippet, "<p>|</p>");
        Settings().InsertionMarker = QStringLiteral("|");
        panel.lbScripts->addItem(snippet);
        panel.lbScripts->setCurrentRow(panel.lbScripts->count() - 1);
        QCOMPARE(panel.memScript->toPlainText(), QStringLiteral("<p>|</p>"));
        form->ActiveDocument()->Doc.replaceText(QString());
        ed->setCaretOffset(0);
        run("usInsertScript");
        QCOMPARE(form->DocumentText(0), QStringLiteral("<p></p>"));
        QCOMPARE(ed->caretOffset(), int64_t(3));

        // A snippet whose file went is refused with a message.
        QFile::remove(snippet);
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("Nie można odnaleźć pliku:\n") + snippet, platform::IDOK);
        panel.usInsertScriptExecute();
        QCOMPARE(boxes.seen().back().caption, QStringLiteral("Brak pliku"));
        QCOMPARE(form->DocumentText(0), QStringLiteral("<p></p>"));
    }

    // ------------------------------------------------------------ outline, elements, files page

    void outlineJumpAndElements()
    {
        const QString page = file(QStringLiteral("strona.html"));
        Touch(page, "<html><body><p class=\"x\">żółw</p><a href=\"b.html\">b</a></body></html>");
        Touch(file(QStringLiteral("b.html")), "b");
        auto form = MakeForm();
        form->show();
        TSidePanel& panel = *form->SidePanel();
        auto run = [&](const char* name) {
            panel.UpdateActions();
            QAction* a = form->Action(QString::fromLatin1(name));
            QVERIFY2(a->isEnabled(), name);
            a->trigger();
        };
        OpenDocument(*form, page, false, QStringLiteral(".html"), -1);
        QCOMPARE(form->ActiveDocument()->FileName, page);
        panel.UpdateActions();
        QVERIFY(form->Action("actCreateOutline")->isEnabled());
        run("actCreateOutline");
        const QAbstractItemModel* outline = panel.tvOutline->model();
        auto find = [&](const QString& start) {
            return outline->match(outline->index(0, 0), Qt::DisplayRole, start, 1, Qt::MatchStartsWith | Qt::MatchRecursive).value(0);
        };
        QCOMPARE(outline->index(0, 0).data().toString(), page);
        const QModelIndex p = find(QStringLiteral("<p"));
        QVERIFY(p.isValid());
        panel.tvOutline->setCurrentIndex(p);
        run("actGotoOutlineItem");
        QCOMPARE(form->SciEditor->selectedText(), QStringLiteral("p class=\"x\""));
        // The root's whole branch expanded and collapsed again; a double click on a node goes to its tag.
        panel.tvOutline->setCurrentIndex(outline->index(0, 0));
        run("actExpandItemChildren");
        QVERIFY(panel.tvOutline->isExpanded(p.parent()));
        form->SciEditor->setCaretOffset(0);
        panel.tvOutline->setCurrentIndex(p);
        panel.UpdateActions();
        const QRect at = panel.tvOutline->visualRect(p);
        QVERIFY(!at.isEmpty());
        QTest::mouseClick(panel.tvOutline->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(panel.tvOutline->viewport(), Qt::LeftButton, {}, at.center());
        QTRY_COMPARE(form->SciEditor->selectedText(), QStringLiteral("p class=\"x\""));
        panel.tvOutline->setCurrentIndex(outline->index(0, 0));
        run("actCollapseItemChildren");
        QVERIFY(!panel.tvOutline->isExpanded(outline->index(0, 0)));
        QVERIFY(!panel.tvOutline->isExpanded(p.parent()));

        // The outline of the results names no document: no jump.
        form->Commands()->pnValidator()->SetText(QStringLiteral("<html><body><p>x</p></body></html>"));
        panel.UpdateActions();
        QVERIFY(form->Action("actFromResults")->isEnabled());
        run("actFromResults");
        QCOMPARE(outline->index(0, 0).data().toString(), QStringLiteral("drzewo z zawartości konsoli"));
        form->SciEditor->setCaretOffset(0);
        panel.tvOutline->setCurrentIndex(find(QStringLiteral("<p")));
        QVERIFY(panel.tvOutline->currentIndex().isValid());
        run("actGotoOutlineItem");
        QCOMPARE(form->SciEditor->caretOffset(), int64_t(0));
        panel.pcShell->setCurrentWidget(panel.tsOutline);
        testsupport::saveShot(panel.pcShell, QStringLiteral("side-panel-outline.png"));

        // Elements: the files the page links to, opened from the list.
        panel.cbElements->setCurrentIndex(0);
        run("usRefreshElements");
        QCOMPARE(panel.lbElem->count(), 1);
        panel.lbElem->setCurrentRow(0);
        panel.UpdateActions();
        QVERIFY(form->Action("usOpenToIntEdit")->isEnabled());
        run("usOpenToIntEdit");
        QCOMPARE(form->ActiveDocument()->FileName, file("b.html"));
        panel.pcShell->setCurrentWidget(panel.tsInfos);
        testsupport::saveShot(panel.pcShell, QStringLiteral("side-panel-elements.png"));
        // "Open in another program" hands on only an existing local file, never an address from the text.
        {
            platform::LaunchRecorder launches;
            const QString items[] = {file("b.html"), QStringLiteral("b.html"), QStringLiteral("ssh://host/x.html"),
                                     QStringLiteral("javascript:alert(1)"), QStringLiteral("missing.html")};
            OpenDocument(*form, page, false, QStringLiteral(".html"), -1);
            for (const QString& item : items) {
                panel.lbElem->clear();
                panel.lbElem->addItem(item);
                panel.lbElem->setCurrentRow(0);
                panel.usOpenToEditExecute();
            }
            QCOMPARE(int(launches.records.size()), 2);
            for (const platform::LaunchRecord& r : launches.records)
                QCOMPARE(r.arguments, QStringList{file("b.html")});
        }
        panel.cbElements->setCurrentIndex(3);
        QCOMPARE(CssSelectorPrefix(QStringLiteral(".a")), QStringLiteral("class"));
        QCOMPARE(CssSelectorPrefix(QStringLiteral("#b")), QStringLiteral("id"));
        QCOMPARE(CssSelectorPrefix(QStringLiteral("p.a#c")), QStringLiteral("class, id"));
    }

    void filesPageFollowsTheDocument()
    {
        const QString site = MakeSite();
        auto form = MakeForm();
        Settings().DontSetPathOnLoad = false;
        form->show();
        TSidePanel& panel = *form->SidePanel();
        auto run = [&](const char* name) {
            panel.UpdateActions();
            QAction* a = form->Action(QString::fromLatin1(name));
            QVERIFY2(a->isEnabled(), name);
            a->trigger();
        };
        panel.ShellTree->SetRootPath(site);
        QTRY_VERIFY(!panel.ShellTree->IsReading());
        // Typing a mask and Enter adds it, lower-cased, and reads the tree with it.
        panel.cbFilters->setEditText(QStringLiteral("  *.PHP5 "));
        QTest::keyClick(panel.cbFilters->lineEdit(), Qt::Key_Return);
        QVERIFY(panel.cbFilters->findText(QStringLiteral("*.php5")) >= 0);
        QTRY_VERIFY(!panel.ShellTree->IsReading());
        QCOMPARE(ChildTexts(panel.ShellTree->topLevelItem(0)), QStringList({"Assets", "sub", "x.php5"}));
        panel.cbFilters->setEditText(QStringLiteral("*.html"));
        QTest::keyClick(panel.cbFilters->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!panel.ShellTree->IsReading());

        // Opening a document selects it in the tree; a double click on a file opens it.
        OpenDocument(*form, site + "/sub/inner.html", false, QStringLiteral(".html"), -1);
        form->SyncPanelsWithDocument();
        QTRY_VERIFY(panel.ShellTree->currentItem() &&
                    panel.ShellTree->NodePath(panel.ShellTree->currentItem()) == site + "/sub/inner.html");
        QTreeWidgetItem* b = Child(panel.ShellTree->topLevelItem(0), "b.html");
        panel.ShellTree->setCurrentItem(b);
        emit panel.ShellTree->itemDoubleClicked(b, 0);
        QCOMPARE(form->ActiveDocument()->FileName, site + "/b.html");
        panel.pcShell->setCurrentWidget(panel.tsFile);
        testsupport::saveShot(panel.pcShell, QStringLiteral("side-panel-files.png"));

        // The site view and back to the roots.
        panel.ShellTree->setCurrentItem(Child(panel.ShellTree->topLevelItem(0), "sub"));
        run("usAsRoot");
        QVERIFY(panel.ShellTree->SitePath.isEmpty());
        QTRY_VERIFY(panel.ShellTree->currentItem() && panel.ShellTree->NodePath(panel.ShellTree->currentItem()) == site + "/sub/");
        run("usAsSite");
        QCOMPARE(panel.ShellTree->SitePath, site + "/sub/");

        // The panel hides and shows; the side button says which.
        run("usShowTree");
        QVERIFY(!panel.pnLefter->isVisible());
        QCOMPARE(panel.pnSidebar->text(), QStringLiteral(">"));
        run("usShowTree");
        QVERIFY(panel.pnLefter->isVisible());
        QCOMPARE(panel.pnSidebar->text(), QStringLiteral("<"));

        // The language commands: the document's language follows, the command is ticked.
        run("langPerl");
        QCOMPARE(form->ActiveDocument()->Language, QStringLiteral("PERL"));
        panel.UpdateActions();
        QVERIFY(form->Action("langPerl")->isChecked());
        QVERIFY(!form->Action("langHTML")->isChecked());
    }

    void pagesOfThePanel()
    {
        auto form = MakeForm();
        form->show();
        TSidePanel& panel = *form->SidePanel();
        const QStringList captions = {" Pliki", " Elementy ", " Wstawki ", " Ściąga ", " Notatki", " Drzewo dokumentu"};
        QCOMPARE(panel.pcShell->count(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(panel.pcShell->tabText(i), captions[i]);
        QCOMPARE(panel.cbElements->count(), 8);
        // The loader fills the cribs and snippets after the first paint.
        QTRY_VERIFY(panel.tvMarks->topLevelItemCount() > 0);
        panel.pcShell->setCurrentWidget(panel.tsMarks);
        testsupport::saveShot(panel.pcShell, QStringLiteral("side-panel-cribs.png"));
        panel.pcShell->setCurrentWidget(panel.tsScripts);
        testsupport::saveShot(panel.pcShell, QStringLiteral("side-panel-snippets.png"));
        testsupport::saveShot(form.get(), QStringLiteral("side-panel-window.png"));

        // With MaxSizePreview the preview page takes the room of the panel.
        Settings().MaxSizePreview = true;
        panel.ApplyPreviewLayout(true);
        QVERIFY(!panel.pnLefter->isVisible());
        panel.ApplyPreviewLayout(false);
        QVERIFY(panel.pnLefter->isVisible());
    }

    // With AutoShowToDo the window starts with the panel shown on its notes page, whatever page and
    // visibility were stored.
    void notesShownAtStart_data()
    {
        QTest::addColumn<bool>("autoShow");
        QTest::addRow("notes at start") << true;
        QTest::addRow("stored page") << false;
    }
    void notesShownAtStart()
    {
        QFETCH(bool, autoShow);
        QFile ini(file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Main]\r\nAutoShowToDo=") + (autoShow ? "1" : "0") +
                  "\r\n[Shell]\r\nShellVisible=0\r\nShellTab=1\r\n");
        ini.close();
        auto form = MakeForm();
        form->show();
        TSidePanel& panel = *form->SidePanel();
        QCOMPARE(panel.pnLefter->isVisible(), autoShow);
        QCOMPARE(panel.pcShell->currentWidget(), autoShow ? panel.tsToDo : panel.pcShell->widget(1));
    }

    // "Ustawiaj ścieżkę przy starcie": with DontSetShellPath off the tree selects the working folder
    // the configuration gives, before documents opened at start change it; on (the default) it selects
    // nothing. The panel starts 200 pixels wide.
    void startSelectsTheWorkingFolder_data()
    {
        QTest::addColumn<bool>("setPath");
        QTest::addRow("DontSetShellPath=0") << true;
        QTest::addRow("DontSetShellPath=1") << false;
    }
    void startSelectsTheWorkingFolder()
    {
        QFETCH(bool, setPath);
        const QString site = MakeSite();
        QFile ini(file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Shell]\r\nAsExplorer=0\r\nSitePath=" + site.toUtf8() + "/\r\nDontSetShellPath=" +
                  (setPath ? "0" : "1") + "\r\n[Paths]\r\nWorkPath=" + site.toUtf8() + "/sub/\r\n");
        ini.close();
        const QString other = file(QStringLiteral("other.html"));
        Touch(other);
        auto form = std::make_unique<TfrmMain>(
            QStringList{QStringLiteral("-INI:") + file(QStringLiteral("conf/")), other});
        form->resize(1000, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TShellTree& tree = *form->SidePanel()->ShellTree;
        if (setPath) {
            QTRY_VERIFY(tree.currentItem() && tree.NodePath(tree.currentItem()) == site + QStringLiteral("/sub/"));
        } else {
            QTRY_VERIFY(!tree.IsReading());
            QCOMPARE(tree.currentItem() ? tree.NodePath(tree.currentItem()) : QString(), QString());
        }
        QTRY_COMPARE(form->SidePanel()->pnLefter->width(), 200);
        QCOMPARE(Settings().ShellWidth, 200);
    }

    // The window hands the panel its moments: the notes file when it is made, the lists once it has
    // painted, a document opened from outside, the editor's search, and the preview page, which takes
    // the room of the panel and the tool bars. A switch to the preview that the window refuses (a
    // style sheet is not previewed) leaves them as they were.
    void windowDrivesThePanel()
    {
        const QString base = file(QStringLiteral("conf/mirex2_") + ConfigUserName());
        QFile ini(base + QStringLiteral(".ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nMaxSizePreview=1\r\n[Shell]\r\nShellVisible=1\r\nAutoOutline=1\r\n");
        ini.close();
        const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
        QVERIFY(WriteNotesFile(base + QStringLiteral(".todo"),
                               {MakeNote(QStringLiteral("pierwsza"), when), MakeNote(QStringLiteral("druga"), when)}));

        auto form = MakeForm();
        TSidePanel& panel = *form->SidePanel();
        QCOMPARE(panel.lbToDo->count(), 2);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(panel.tvMarks->topLevelItemCount() > 0);

        const QString page = file(QStringLiteral("strona.html"));
        Touch(page, "<html><body><p>jaki\xc5\x9b tekst</p></body></html>");
        form->OpenFilesFromOutside({page});
        QCOMPARE(form->ActiveDocument()->FileName, page);
        QVERIFY(panel.tvOutline->model() && panel.tvOutline->model()->rowCount() > 0);
        QCOMPARE(panel.tvOutline->model()->index(0, 0).data().toString(), page);

        // Find in the document: from the top, the match selected in the editor.
        panel.cbElements->setCurrentIndex(1);
        panel.lbElem->addItem(QStringLiteral("tekst"));
        panel.lbElem->setCurrentRow(0);
        panel.UpdateActions();
        QAction* find = form->Action(QStringLiteral("usFindInFile"));
        QVERIFY(find->isEnabled());
        find->trigger();
        QCOMPARE(form->SciEditor->selectedText(), QStringLiteral("tekst"));

        const auto shownBars = [&] {
            int shown = 0;
            for (QToolBar* bar : form->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
                shown += bar->isVisible() ? 1 : 0;
            return shown;
        };
        const int bars = shownBars();
        QVERIFY(bars > 0);
        form->pcMain->setCurrentIndex(1);
        QCOMPARE(form->pcMain->currentIndex(), 1);
        QVERIFY(!panel.pnLefter->isVisible());
        QCOMPARE(shownBars(), 0);
        form->pcMain->setCurrentIndex(0);
        QVERIFY(panel.pnLefter->isVisible());
        QCOMPARE(shownBars(), bars);

        const QString sheet = file(QStringLiteral("styl.css"));
        Touch(sheet, "p { color: red; }");
        form->OpenFilesFromOutside({sheet});
        QCOMPARE(form->ActiveDocument()->FileName, sheet);
        form->pcMain->setCurrentIndex(1);
        QCOMPARE(form->pcMain->currentIndex(), 0);
        QVERIFY(panel.pnLefter->isVisible());
        QCOMPARE(shownBars(), bars);
    }

    // ------------------------------------------------------------ the local server

    void localServerOnAFakeProcessFolder()
    {
        const QString proc = file(QStringLiteral("proc"));
        auto process = [&](const char* pid, const QByteArray& cmdline, const QByteArray& comm) {
            QDir().mkpath(proc + "/" + pid);
            Touch(proc + "/" + pid + "/cmdline", cmdline);
            Touch(proc + "/" + pid + "/comm", comm);
        };
        process("1", QByteArray("/sbin/init\0splash\0", 18), "systemd\n");
        process("200", QByteArray("/usr/sbin/apache2\0-k\0start\0", 27), "apache2\n");
        process("300", QByteArray(), "nginx\n"); // no command line: its short name counts
        QDir().mkpath(proc + "/self");
        struct Row { const char* name; const char* prefix; bool running; };
        const Row rows[] = {
            {"apache2", "http://localhost/", true},
            {"APACHE2.EXE", "http://localhost/", true},
            {"apache2", "HTTP://LOCALHOST/", true},
            {"nginx", "http://localhost/", true},
            {"httpd", "http://localhost/", false},
            {"init", "http://localhost/", true},
            {"", "http://localhost/", false},
            {"httpd", "http://dev.example/", true}, // another prefix is not checked
        };
        for (const Row& r : rows)
            QVERIFY2(IsLocalServerRunning(QString::fromLatin1(r.name), QString::fromLatin1(r.prefix), proc) == r.running,
                     r.name);
    }

    void previewTimeOutPopupsAndReentry()
    {
        // A server on the loopback that takes the connection and never answers: the page never completes.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        std::vector<std::unique_ptr<QTcpSocket>> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* c = silent.nextPendingConnection())
                held.emplace_back(c);
        });
        TPreviewPage page;
        page.resize(400, 300);
        page.show();
        QSignalSpy complete(&page, &TPreviewPage::documentComplete);
        page.SetLoadTimeout(1500);
        page.ShowFile(QStringLiteral("http://127.0.0.1:%1/slow.html").arg(silent.serverPort()));
        QVERIFY(page.IsLoading());
        QVERIFY(complete.wait(60000));
        QCOMPARE(complete.first().at(0).toBool(), false);
        QVERIFY(!page.IsLoading());

        // A file loads; the page cannot open windows of its own.
        const QString fixture = file(QStringLiteral("popup.html"));
        Touch(fixture, "<html><head><title>okno</title></head><body><p>x</p></body></html>");
        complete.clear();
        page.SetLoadTimeout(60000);
        page.ShowFile(fixture);
        QVERIFY(complete.wait(60000));
        QCOMPARE(complete.last().at(0).toBool(), true);
        bool answered = false;
        QVariant opened;
        page.Browser()->RunJavaScript(QStringLiteral("window.open('about:blank') === null"),
                                      [&](const QVariant& v) { opened = v; answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
        QCOMPARE(opened.toBool(), true);
        QCOMPARE(page.cbURL()->count(), 2);
        page.ShowFile(fixture);
        QCOMPARE(page.cbURL()->count(), 2);

        // The server box runs its own event loop; a preview asked for inside it is not started twice.
        auto form = MakeForm();
        TSettings& set = Settings();
        set.UseServerPath = true;
        set.ServerPrefix = kDefaultServerPrefix;
        set.ServerName = QStringLiteral("no-such-server-program");
        ScriptedDialogs boxes;
        boxes.drive([&](DialogRequest& r) {
            if (r.caption == QStringLiteral("Brak lokalnego serwera WWW"))
                form->Commands()->PreviewDocument(fixture, true, true, -1);
            return DialogAnswer{platform::IDOK, {}, {}};
        });
        form->Commands()->PreviewDocument(fixture, true, true, -1);
        QCOMPARE(int(boxes.seen().size()), 1);
        QVERIFY(!set.UseServerPath);
        QCOMPARE(form->pcMain->currentIndex(), 1);
    }

    void localServerAddresses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("internal");
        QTest::addColumn<QString>("address");
        QTest::addRow("internal default") << "/srv/site/a/b.html" << "http://localhost/" << true << "localhost/a/b.html";
        QTest::addRow("external default") << "/srv/site/a/b.html" << "http://localhost/" << false
                                          << "http://localhost/a/b.html";
        QTest::addRow("other prefix") << "/srv/site/a/b.html" << "http://dev.example/~me/" << true
                                      << "http://dev.example/~me/a/b.html";
        QTest::addRow("blank and hash escaped") << "/srv/site/my page#1.html" << "http://localhost/" << false
                                                << "http://localhost/my%20page%231.html";
        QTest::addRow("question mark and percent") << "/srv/site/a?b%c.html" << "http://localhost/" << true
                                                   << "localhost/a%3Fb%25c.html";
        QTest::addRow("Polish letters") << QStringLiteral("/srv/site/żółw.html") << "http://localhost/" << true
                                        << "localhost/%C5%BC%C3%B3%C5%82w.html";
    }
    void localServerAddresses()
    {
        QFETCH(QString, file);
        QFETCH(QString, prefix);
        QFETCH(bool, internal);
        QFETCH(QString, address);
        QCOMPARE(LocalServerAddress(file, QStringLiteral("/srv/site/"), prefix, internal), address);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SetPreviewModuleFolder(qEnvironmentVariable("MIREX2_PROGRAM_DIR"));
    TestSidePanel t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_side_panel.moc"
