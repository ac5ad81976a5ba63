// The side panel with its window: the outline jump and elements, the files page following the document,
// the pages of the panel and what is shown at the start, the window driving the panel, and the local
// server check on a fake process folder with the preview's time-out.
#include "test_side_panel.h"

// ------------------------------------------------------------ outline, elements, files page

void TestSidePanel::outlineJumpAndElements()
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

void TestSidePanel::filesPageFollowsTheDocument()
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

void TestSidePanel::pagesOfThePanel()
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
void TestSidePanel::notesShownAtStart_data()
{
    QTest::addColumn<bool>("autoShow");
    QTest::addRow("notes at start") << true;
    QTest::addRow("stored page") << false;
}

void TestSidePanel::notesShownAtStart()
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
void TestSidePanel::startSelectsTheWorkingFolder_data()
{
    QTest::addColumn<bool>("setPath");
    QTest::addRow("DontSetShellPath=0") << true;
    QTest::addRow("DontSetShellPath=1") << false;
}

void TestSidePanel::startSelectsTheWorkingFolder()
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
void TestSidePanel::windowDrivesThePanel()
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

void TestSidePanel::localServerOnAFakeProcessFolder()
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

void TestSidePanel::previewTimeOutPopupsAndReentry()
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

void TestSidePanel::localServerAddresses_data()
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

void TestSidePanel::localServerAddresses()
{
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    QFETCH(bool, internal);
    QFETCH(QString, address);
    QCOMPARE(LocalServerAddress(file, QStringLiteral("/srv/site/"), prefix, internal), address);
}
