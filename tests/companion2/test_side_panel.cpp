// The side panel for real: the file tree on temporary folders (masks, order, hidden files, lazy reads,
// unreadable folders, link loops, a folder of a hundred thousand files), the roots from a mount table,
// the notes and their file, crib insertion, snippets, the outline jump, the local-server check on a
// fake process folder, and screenshots of every page in build/artefacts.
#include "test_side_panel.h"

// ------------------------------------------------------------ the tree's rules

void TestSidePanel::fileImages_data()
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

void TestSidePanel::fileImages()
{
    QFETCH(QString, name);
    QFETCH(int, image);
    QCOMPARE(ShellFileImage(name), image);
}

void TestSidePanel::lettersMasksAndRootTexts()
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

void TestSidePanel::mountsBecomeRoots()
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

void TestSidePanel::masksOrderAndHiddenFiles()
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

void TestSidePanel::foldersAreReadWhenExpanded()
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

void TestSidePanel::unreadableFoldersAndLinkLoops()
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

void TestSidePanel::hundredThousandFilesKeepTheWindowResponsive()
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

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SetPreviewModuleFolder(qEnvironmentVariable("MIREX2_PROGRAM_DIR"));
    TestSidePanel t;
    return QTest::qExec(&t, argc, argv);
}
