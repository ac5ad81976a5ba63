// The main window from start-up to the first idle time: start-up tokens, work put off until then, idle
// runs, the last documents reopened and handed over after the first screen, documents opened behind,
// and lines from a later start queued and opened.
#include "test_main_window.h"

void MainWindowTest::startupTokens_data()
{
    QTest::addColumn<bool>("fullscreen");
    QTest::addColumn<QStringList>("queue");
    QTest::addRow("normal") << false << QStringList{"-ShowStartupTips"};
    QTest::addRow("full screen") << true << QStringList{"-IFACETIPFLAGFULLSCREEN", "-ShowStartupTips"};
}

void MainWindowTest::startupTokens()
{
    QFETCH(bool, fullscreen);
    if (fullscreen)
        theprogram->interfaceinfo->interfaceflags40 |= 0x800;
    else
        theprogram->interfaceinfo->interfaceflags40 &= ~0x800u;
    TQuorinQEForm form;
    QTEST(Queue(), "queue");
}

// Without documents to reopen: the first idle time completes start-up once, runs the queue and
// leaves no tab; with reopening on and an empty list the notice still appears,
// and goes when nothing was reopened.
void MainWindowTest::firstIdleWithoutDocuments()
{
    theprogram->prgconfig->configflags40 |= 0x400000;
    theprogram->volatileinfo->lastopenfiles.clear(true);
    theprogram->volatileinfo->lastopenfiles.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey,
                                                            StringArrayStoreW::CountStored);
    TQuorinQEForm form;
    form.show();
    QCoreApplication::processEvents();
    QCOMPARE(theprogram->volatileinfo->startupcomplete, uint8_t(0));  // no idle before it is started
    form.StartIdleProcessing();
    QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));
    QVERIFY(IdleUntil([&] { return Queue().isEmpty(); }));
    // Only the placeholder that keeps a tab control from being empty.
    QCOMPARE(form.LMDTabControl1->count(), 1);
    QVERIFY(form.GetTabDocument(form.LMDTabControl1, 0)->stateflags & docstate::Placeholder);
    QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Reopening last opened documents..."));
    // Nothing was reopened: the notice goes once its hold is over, it does not stay for minutes.
    QTRY_VERIFY_WITH_TIMEOUT(form.StatusTextStatusBarLabel->text().isEmpty(), 10000);
    QCOMPARE(form.actions->action("TagsMediaBGSOUND")->statusTip(),
             QStringLiteral("Play music or sound (Internet Explorer specific)."));
    QCOMPARE(form.actions->action("ValidateBtn")->statusTip(), form.actions->action("ToolsValidate")->statusTip());
    // Without any input the idle handler stays quiet.
    const int runs = form.Idle()->runs();
    QTest::qWait(300);
    QVERIFY2(form.Idle()->runs() - runs <= 3, qPrintable(QString::number(form.Idle()->runs() - runs)));
}

// The program's own command line is queued before the window exists and opened by the first idle time.
void MainWindowTest::firstIdleOpensTheCommandLine()
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir, "one.html", "<p>1</p>\n");
    const QString b = WriteFile(dir, "two words.css", "p {}\n");
    QueueCommandLine(QStringLiteral("%1 \"%2\"").arg(a, b), true);
    TQuorinQEForm form;
    QCOMPARE(Queue().size(), 2);  // the line, then the start-up tips
    form.show();
    form.StartIdleProcessing();
    QVERIFY(IdleUntil([&] { return form.LMDTabControl1->count() == 2; }));
    QCOMPARE(form.TabDocumentName(form.LMDTabControl1, 1), b);
    QVERIFY(Queue().isEmpty());
}

// What the first screen does not need waits until a moment after the first idle time has opened the
// command line's documents: the first look at the clipboard (which Paste follows) comes then, and the
// put-off work runs once, also when later idle times come before it.
void MainWindowTest::putOffWorkFollowsTheFirstIdleTime()
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir, "one.html", "<p>1</p>\n");
    QueueCommandLine(a, true);
    QGuiApplication::clipboard()->setText(QStringLiteral("to paste"));
    TQuorinQEForm form;
    form.show();
    int started = 0;
    const std::function<void()> check = form.quickupdatecheck;
    form.quickupdatecheck = [&] {
        ++started;
        if (check) check();
    };
    QVERIFY(!form.PutOffWorkPending());
    form.ApplicationEvents1Idle();
    QCOMPARE(form.TabDocumentName(form.LMDTabControl1, 0), a);
    QVERIFY(form.PutOffWorkPending());
    QVERIFY(!form.PutOffWorkDone());
    QCOMPARE(started, 0);
    QVERIFY(!form.ClipboardAsked());
    QVERIFY(form.actions->action("EditorPopupPaste")->isEnabled());  // offered until the clipboard is asked
    form.ApplicationEvents1Idle();
    QVERIFY(!form.PutOffWorkDone());
    QVERIFY(QTest::qWaitFor([&] { return form.PutOffWorkDone(); }, 10000));
    QCOMPARE(started, 1);
    QVERIFY(!form.PutOffWorkPending());
    QVERIFY(form.ClipboardAsked());
    QVERIFY(form.actions->action("EditorPopupPaste")->isEnabled());
    // Once asked, Paste follows what the clipboard holds.
    QGuiApplication::clipboard()->clear();
    QTRY_VERIFY((form.ApplicationEvents1Idle(), !form.actions->action("EditorPopupPaste")->isEnabled()));
    form.ApplicationEvents1Idle();
    form.StartPutOffWork();
    QCOMPARE(started, 1);
}

// Every idle run leaves each command as it found it when nothing changed: with the keyboard outside
// the text and nothing on the clipboard, Paste in the menu (on) and in the editor pop-up (off) follow
// rules of their own, and a run that set the pop-up item one way and back changed it each time; each
// change brought the next run, and the program stayed busy for good.
void MainWindowTest::idleRunsChangeNoCommandWhenNothingChanged()
{
    TQuorinQEForm form;
    auto* outside = new QLineEdit(&form);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ApplicationEvents1Idle();
    form.StartPutOffWork();
    QGuiApplication::clipboard()->clear();
    outside->show();
    outside->setFocus();
    QTRY_VERIFY(outside->hasFocus());
    form.ApplicationEvents1Idle();
    int changes = 0;
    for (const char* name : {"EditPaste", "EditorPopupPaste", "EditCut", "EditorPopupCut", "EditCopy",
                             "EditorPopupCopy", "EditUndo", "FileSave", "ToolsValidate"})
        connect(form.actions->action(name), &QAction::changed, this, [&changes] { ++changes; });
    form.ApplicationEvents1Idle();
    form.ApplicationEvents1Idle();
    QCOMPARE(changes, 0);
    QVERIFY(form.actions->action("EditPaste")->isEnabled());
    QVERIFY(!form.actions->action("EditorPopupPaste")->isEnabled());
}

// The idle handler runs on activity only, never inside itself: a nested loop it runs (a modal box)
// gets no run of its own, and one more run follows once it is done.
void MainWindowTest::idleNeverRunsInsideItself()
{
    int runs = 0, nested = 0;
    bool inside = false;
    IdleDispatcher* dispatcher = nullptr;
    IdleDispatcher idle([&] {
        ++runs;
        if (inside)
            ++nested;
        if (runs == 1) {
            inside = true;
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            QTimer::singleShot(10, [&] { dispatcher->requestIdle(); });
            loop.exec();
            inside = false;
        }
    });
    dispatcher = &idle;
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);  // not started: never
    idle.start();
    QVERIFY(QTest::qWaitFor([&] { return runs >= 2; }, 10000));
    QCOMPARE(nested, 0);
    idle.stop();
    const int stopped = runs;
    idle.requestIdle();
    QTest::qWait(50);
    QCOMPARE(runs, stopped);
}

// The documents of the last session come back in their order, with their code page; one that is
// gone is reported and the rest still open; the first tab is selected.
void MainWindowTest::firstIdleReopensTheLastDocuments()
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir, "a.html", "<p>a</p>\n");
    const QString b = WriteFile(dir, "b b.html", "<p>\xe9</p>\n");  // Windows-1252 e acute
    StringArrayStoreW list(-1);
    for (const QString& p : {a, dir.filePath("gone.html"), b}) {
        const std::u16string w = p.toStdU16String();
        int32_t index = -1;
        list.addString(w.c_str(), &index, StringArrayStoreW::AddAtEnd);
        list.setIntValue(index, 0, p == b ? 1252 : -5);
    }
    QVERIFY(list.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
    theprogram->prgconfig->configflags40 |= 0x400000;
    platform::ScriptedDialogs dialogs;
    dialogs.answerIf(QStringLiteral("gone.html"), platform::IDOK);
    TQuorinQEForm form;
    form.show();
    form.StartIdleProcessing();
    QVERIFY(IdleUntil([&] { return form.LMDTabControl1->count() == 2; }));
    QCOMPARE(dialogs.seen().at(0).caption, QStringLiteral("Tagsmith: Error Opening File"));
    QCOMPARE(form.LMDTabControl1->tabText(0), QStringLiteral("a.html"));
    QCOMPARE(form.LMDTabControl1->tabText(1), QStringLiteral("b b.html"));
    QCOMPARE(form.LMDTabControl1->currentIndex(), 0);
    form.SelectTabWithIndex(form.LMDTabControl1, 1, 0);
    QCOMPARE(form.CurrentEditDocument()->lineText(0), QString::fromUtf8("<p>\xc3\xa9</p>"));
}

// The window is made with the colour scheme only; a file type's syntax scheme is read when its first
// document opens, whether at start-up or later, and that document is coloured with it.
void MainWindowTest::schemesReadWhenTheirFirstDocumentOpens()
{
    QTemporaryDir dir;
    const QString page = WriteFile(dir, "a.html", "<p>a</p>\n");
    const QString sheet = WriteFile(dir, "b.css", "p { color: red }\n");
    StringArrayStoreW list(-1);
    const std::u16string w = page.toStdU16String();
    list.addString(w.c_str(), nullptr, StringArrayStoreW::AddAtEnd);
    QVERIFY(list.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
    theprogram->prgconfig->configflags40 |= 0x400000 | 0x200000;
    TQuorinQEForm form;
    platform::SchemeCollection& syntax = form.MasterEditDocument->syntaxSchemes();
    QCOMPARE(syntax.count(), 0);
    QVERIFY(form.MasterEditDocument->colorSchemes().find(QStringLiteral("default"))->isLoaded());
    form.show();
    form.StartIdleProcessing();
    QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));
    QVERIFY(syntax.find(QStringLiteral("HTML")) && syntax.find(QStringLiteral("HTML"))->isLoaded());
    QVERIFY(!syntax.find(QStringLiteral("CSS")));
    QCOMPARE(form.CurrentEditDocument()->syntaxSchemeName(), QStringLiteral("HTML"));
    QVERIFY(form.CurrentEditDocument()->activeSyntaxScheme());

    QCOMPARE(form.OpenDocumentInNewTab(StrStoreW(sheet), 0, 0), 0);
    QVERIFY(syntax.find(QStringLiteral("CSS")) && syntax.find(QStringLiteral("CSS"))->isLoaded());
    platform::EditDocument* css = form.CurrentEditDocument();
    QCOMPARE(css->syntaxSchemeName(), QStringLiteral("CSS"));
    QCOMPARE(css->activeSyntaxScheme(), syntax.find(QStringLiteral("CSS"))->syntax());
    QCOMPARE(syntax.count(), 2);
}

// The last session comes back with every tab, title and unmodified state at once; only the shown
// document's text goes into the editor before the first screen, the others follow one a turn.
void MainWindowTest::reopenHandsTheHiddenTextsOverAfterTheFirstScreen()
{
    QTemporaryDir dir;
    StringArrayStoreW list(-1);
    QStringList texts;
    for (int n = 0; n < 3; ++n) {
        const QByteArray page = "<p>" + QByteArray::number(n) + "</p>\n<p>end</p>\n";
        texts << QString::fromUtf8(page).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        const std::u16string w = WriteFile(dir, QStringLiteral("r%1.html").arg(n), page).toStdU16String();
        list.addString(w.c_str(), nullptr, StringArrayStoreW::AddAtEnd);
    }
    QVERIFY(list.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
    theprogram->prgconfig->configflags40 |= 0x400000;
    // All three in the start's first slice, however slow the machine.
    qputenv("QUORIN_TEST_OPENING_SLICE_MS", "600000");
    TQuorinQEForm form;
    form.show();
    form.CompleteStartup();
    qunsetenv("QUORIN_TEST_OPENING_SLICE_MS");
    QTabBar* tabs = form.LMDTabControl1;
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(form.CurrentEditDocument()->text(), texts[0]);
    for (int n = 1; n < 3; ++n) {
        fileinfoclass* d = form.GetTabDocument(tabs, n);
        QCOMPARE(tabs->tabText(n), QStringLiteral("r%1.html").arg(n));
        QVERIFY(d->editdocument->isTextPending());
        QVERIFY(!d->editdocument->isModified());
    }
    QVERIFY(IdleUntil([&] { return !form.GetTabDocument(tabs, 2)->editdocument->isTextPending(); }));
    for (int n = 0; n < 3; ++n)
        QCOMPARE(form.GetTabDocument(tabs, n)->editdocument->text(), texts[n]);
    QCOMPARE(form.LMDTabControl1->currentIndex(), 0);
}

// A long last session opens in slices of time like the command line's documents: the start-up goes
// on after the first slice, the status bar says how far the reopening got, and says so when it ends;
// a big document among them goes into the editor while it opens (not later, in one step).
void MainWindowTest::reopenGoesOnInLaterTurnsWhenItTakesLong()
{
    // Each slice of a big file's open takes a moment more: the first document takes more than a slice.
    qputenv("QUORIN_TEST_OPEN_SLICE_MS", "300");
    QTemporaryDir dir;
    QByteArray big;
    while (big.size() < 9 * 1024 * 1024)
        big += "<p>Zażółć gęślą jaźń</p>\r\n";
    StringArrayStoreW list(-1);
    for (const QString& p : {WriteFile(dir, "big.html", big), WriteFile(dir, "small.html", "<p>small</p>\n")}) {
        const std::u16string w = p.toStdU16String();
        list.addString(w.c_str(), nullptr, StringArrayStoreW::AddAtEnd);
    }
    QVERIFY(list.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
    theprogram->prgconfig->configflags40 |= 0x400000;
    TQuorinQEForm form;
    form.show();
    form.CompleteStartup();
    QTabBar* tabs = form.LMDTabControl1;
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Reopening last opened documents: 1 of 2..."));
    QVERIFY(!form.GetTabDocument(tabs, 0)->editdocument->isTextPending());
    QVERIFY(IdleUntil([&] { return tabs->count() == 2; }));
    QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Opened 2 documents."));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(1), QStringLiteral("small.html"));
    QVERIFY(form.GetTabDocument(tabs, 0)->editdocument->utf8Text() == QByteArrayView(big));
    qunsetenv("QUORIN_TEST_OPEN_SLICE_MS");
}

// Documents opened behind the others (as the last session's are) get their text into the editor
// when first shown or asked for, or in idle time: every way to them finds the whole text.
void MainWindowTest::documentsOpenedBehindHaveTheirWholeText_data()
{
    QTest::addColumn<QString>("path");
    for (const char* p : {"tab switch", "validation", "save of a copy", "close all", "idle time",
                          "validate all", "save", "file renamed, then shown"})
        QTest::addRow("%s", p) << QString::fromLatin1(p);
}

void MainWindowTest::documentsOpenedBehindHaveTheirWholeText()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    QStringList files;
    QList<QByteArray> contents;
    for (int n = 0; n < 3; ++n) {
        QByteArray page = "<!DOCTYPE html>\n<html><head><title>t" + QByteArray::number(n) + "</title></head><body>\n";
        for (int i = 0; i < 200; ++i)
            page += "<p>page " + QByteArray::number(n) + " line " + QByteArray::number(i) + "</p>\n";
        page += "<zork>\n</body></html>\n";
        contents << page;
        files << WriteFile(dir, QStringLiteral("p%1.html").arg(n), page);
    }
    const auto whole = [&](int n) { return QString::fromUtf8(contents[n]).replace(QStringLiteral("\n"), QStringLiteral("\r\n")); };
    TQuorinQEForm form;
    form.show();
    form.StartIdleProcessing();
    QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));
    const int32_t behind = openflag::NoTypeQuestion | openflag::NoValidation | openflag::MoreFollow |
                           openflag::NotSelected | openflag::NoRecent;
    QCOMPARE(form.OpenDocumentInNewTab(StrStoreW(files[0]), 0, 0), 0);
    for (int n = 1; n < 3; ++n)
        QCOMPARE(form.OpenDocumentInNewTab(StrStoreW(files[n]), 0, behind), 0);
    QTabBar* tabs = form.LMDTabControl1;
    QCOMPARE(tabs->count(), 3);
    fileinfoclass* last = form.GetTabDocument(tabs, 2);
    QVERIFY(!form.GetTabDocument(tabs, 0)->editdocument->isTextPending());
    QVERIFY(last->editdocument->isTextPending());
    QVERIFY(!last->editdocument->isModified());
    QCOMPARE(tabs->tabText(2), QStringLiteral("p2.html"));

    if (path == "tab switch") {
        form.SelectTabWithIndex(tabs, 2, 0);
        QCOMPARE(form.CurrentEditDocument()->text(), whole(2));
        QCOMPARE(form.LMDEdit1->editDocument()->lineCount(), 205);
    } else if (path == "validation") {
        // The engine is handed every line of it.
        QCOMPARE(form.ValidateIt(nullptr, last, validateitflag::Given, -1), 0);
        QVERIFY(!last->editdocument->isTextPending());
        QCOMPARE(last->editdocument->lineCount(), 205);
        QCOMPARE(last->editdocument->text(), whole(2));
    } else if (path == "save of a copy") {
        const QString copy = dir.filePath(QStringLiteral("copy.html"));
        QCOMPARE(last->SaveToFile(StrStoreW(copy), last->loadcodepage, last->loadbom, 2), 0);
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), contents[2]);  // with the file's own line breaks
    } else if (path == "close all") {
        theprogram->volatileinfo->lastopenfiles.clear(true);
        form.CloseALLFiles(closeallflag::Remember | closeallflag::NeverAsk | closeallflag::NoPlaceholders);
        QCOMPARE(tabs->count(), 0);
        QCOMPARE(theprogram->volatileinfo->lastopenfiles.getCount(), 3u);
        QCOMPARE(QString::fromUtf16(theprogram->volatileinfo->lastopenfiles.getText(2)), QFileInfo(files[2]).absoluteFilePath());
    } else if (path == "idle time") {
        QVERIFY(IdleUntil([&] { return !last->editdocument->isTextPending(); }));
        QCOMPARE(last->editdocument->text(), whole(2));
        QVERIFY(!last->editdocument->isModified());
    } else if (path == "validate all") {
        form.ValidateAll(nullptr, kValidateAllNoBox);
        for (int n = 0; n < 3; ++n)
            QCOMPARE(form.GetTabDocument(tabs, n)->editdocument->text(), whole(n));
    } else if (path == "save") {
        // Saved back whole, in its own code page and with its own line breaks.
        QCOMPARE(last->Save(), 0);
        QFile f(files[2]);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), contents[2]);
        QVERIFY(!last->editdocument->isModified());
    } else if (path == "file renamed, then shown") {
        // What was checked at the open is what the tab shows (and the user hears the file is gone).
        QVERIFY(QFile::rename(files[2], files[2] + QStringLiteral(".moved")));
        platform::ScriptedDialogs dialogs;
        dialogs.answerIf(QStringLiteral("appears to no longer exist"), platform::IDOK);
        form.SelectTabWithIndex(tabs, 2, 0);
        QCOMPARE(dialogs.seen().size(), size_t(1));
        QCOMPARE(form.CurrentEditDocument()->text(), whole(2));
    }
}

// A later start hands its line over the instance socket: it is queued at the end, its relative names
// resolved against the sender's folder, and opened on idle time; nothing is queued once shutting down.
void MainWindowTest::secondStartLineQueuedAndOpened()
{
    QTemporaryDir dir;
    WriteFile(dir, "x y.html", "<p>x</p>\n");
    TQuorinQEForm form;
    form.show();
    form.StartIdleProcessing();
    QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));

    platform::SingleInstance primary(QStringLiteral("quorin-test-handover"));
    QCOMPARE(primary.start(), platform::SingleInstance::Role::Primary);
    StartupContext context;
    context.shuttingdown = &theprogram->volatileinfo->shuttingdown;
    connect(&primary, &platform::SingleInstance::messageReceived, &form,
            [&](const QByteArray& m) { ReceiveHandOver(context, m); });

    // The later start waits for the running one's receipt: it runs beside this thread's event loop.
    std::atomic<int> sent{0};
    std::thread later([&] {
        platform::SingleInstance second(QStringLiteral("quorin-test-handover"));
        const bool ok = second.start() == platform::SingleInstance::Role::Secondary &&
                        second.sendMessage(EncodeHandOver(QStringLiteral("\"x y.html\""), dir.path()));
        sent = ok ? 1 : 2;
    });
    const bool delivered = QTest::qWaitFor([&] { return sent != 0; }, 10000);
    later.join();
    QVERIFY(delivered);
    QCOMPARE(int(sent), 1);
    // The document takes the place of the empty window's placeholder.
    QVERIFY(IdleUntil([&] { return form.TabDocumentName(form.LMDTabControl1, 0) == dir.filePath("x y.html"); }));
    QCOMPARE(form.LMDTabControl1->count(), 1);
    QVERIFY(form.windowTitle().endsWith(dir.filePath("x y.html")));
}
