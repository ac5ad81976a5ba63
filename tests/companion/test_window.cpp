// The companion's main window for real (offscreen): start-up order, tab choice, files from outside, the
// single-instance hand-over from a second mirex2 process, the change check, saving, and the close.
#include "test_window.h"

void WindowTest::startsWithOneEmptyDocumentAndPolishMenus() {
    auto form = makeForm();
    QCOMPARE(form->DocumentCount(), 1);
    QCOMPARE(form->Document(0)->FileName, QString());
    QCOMPARE(form->MultiDoc->tabText(0), QStringLiteral("bez_nazwy (ISO)"));
    QCOMPARE(form->mnFile->title(), QStringLiteral("&Plik"));
    QVERIFY(form->Action(QStringLiteral("actCloseAllFiles")));
    QCOMPARE(form->WindowCaption(), QStringLiteral("Mirex ") + TfrmMain::GetProgramVersion() +
                                        QStringLiteral(" - bez_nazwy"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->MultiDoc->isVisible());
    QVERIFY(form->MultiDoc->height() > 0);
}

// Files named on the command line open before the documents of the last run.
void WindowTest::commandLineFilesOpenBeforeLastDocuments() {
    writeFile(file(QStringLiteral("a.html")), "<p>a</p>");
    writeFile(file(QStringLiteral("b.html")), "<p>b</p>");
    writeFile(file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".mirex")), "../b.html\n");
    auto form = makeForm({file(QStringLiteral("a.html")), QStringLiteral("-S")});
    QCOMPARE(fileNames(*form), QStringList({"a.html", "b.html"}));
    QCOMPARE(form->MultiDoc->OpeningTag, 0);
}

void WindowTest::openDocumentChoosesTheTab() {
    writeFile(file(QStringLiteral("a.html")), "one");
    writeFile(file(QStringLiteral("A.html")), "two");
    auto form = makeForm();
    // The single empty document takes the first file.
    OpenDocument(*form, file(QStringLiteral("a.html")), false, QStringLiteral(".html"), -1);
    QCOMPARE(form->DocumentCount(), 1);
    // A name that differs only in letter case is another file, in its own tab.
    OpenDocument(*form, file(QStringLiteral("A.html")), false, QStringLiteral(".html"), -1);
    QCOMPARE(fileNames(*form), QStringList({"a.html", "A.html"}));
    QCOMPARE(form->DocumentText(0), QStringLiteral("one"));
    QCOMPARE(form->DocumentText(1), QStringLiteral("two"));

    // The same file again: its own tab; with unsaved edits only after the user agrees.
    form->ActivateTab(0);
    form->SciEditor->insertAtCaret(QStringLiteral("edit "));
    QVERIFY(form->Document(0)->Modified);
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("porzucić zmiany"), IDNO);
        OpenDocument(*form, file(QStringLiteral("a.html")), false, QStringLiteral(".html"), -1);
    }
    QCOMPARE(form->DocumentCount(), 2);
    QCOMPARE(form->DocumentText(0), QStringLiteral("edit one"));
    QCOMPARE(form->MultiDoc->OpeningTag, 0); // an open that stopped early is over all the same
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("porzucić zmiany"), IDYES);
        OpenDocument(*form, file(QStringLiteral("a.html")), false, QStringLiteral(".html"), -1);
    }
    QCOMPARE(form->DocumentText(0), QStringLiteral("one"));
    QVERIFY(!form->Document(0)->Modified);
}

// Only regular files are read, and only up to the bound, checked before a byte is read: a link to
// /dev/zero, a pipe and a sparse file past the bound are refused with the box that says why, and the
// tab keeps what it had. Inserting such a file is refused the same way.
void WindowTest::devicesPipesAndHugeFilesAreRefused() {
    const QString zero = file(QStringLiteral("zero.html"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString pipe = file(QStringLiteral("pipe.html"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString huge = file(QStringLiteral("huge.html"));
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(kMaxDocumentFileBytes + 1));  // sparse: no disk space taken
    }
    auto form = makeForm();
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {zero, QStringLiteral("folder, urządzenie lub potok")},
        {pipe, QStringLiteral("folder, urządzenie lub potok")},
        {dir(), QStringLiteral("folder, urządzenie lub potok")},
        {huge, QStringLiteral("Plik ma %1 MB, a pliki większe niż %1 MB nie są otwierane.")
                   .arg(kMaxDocumentFileBytes / (1024 * 1024))},
    };
    for (const auto& c : cases) {
        ScriptedDialogs script;
        script.answerIf(c.says, IDOK);
        OpenDocument(*form, c.path, false, QStringLiteral(".html"), -1);
        QCOMPARE(int(script.seen().size()), 1);
        QCOMPARE(form->DocumentCount(), 1);
        QCOMPARE(form->Document(0)->FileName, QString());
    }
    QFile opened;
    ScriptedDialogs script;
    script.answerIf(QStringLiteral("urządzenie"), IDOK);
    QVERIFY(!OpenDocumentFileForReading(form.get(), opened, zero));
    QVERIFY(!opened.isOpen());
}

// A NUL inside a file is a character: nothing after it is lost through the editor.
void WindowTest::fileWithNulSavesBackWhole() {
    const QByteArray bytes("ab\0cd\xb1\r\nlast", 12);
    writeFile(file(QStringLiteral("nul.txt")), bytes);
    auto form = makeForm();
    OpenDocument(*form, file(QStringLiteral("nul.txt")), false, QStringLiteral(".html"), -1);
    QCOMPARE(form->DocumentText(0).size(), 12);
    QVERIFY(SaveDocument(*form, file(QStringLiteral("nul.txt")), 0));
    QCOMPARE(readAll(file(QStringLiteral("nul.txt"))), bytes);
}

// A big page's save lets the window answer while it is written, through the same sliced writer and the
// same answering as quorin's; the file is then the text.
void WindowTest::bigSaveLetsTheWindowAnswer() {
    QByteArray page;
    for (int i = 0; i < 120000; ++i)
        page += "<p class=\"x\">line <b>" + QByteArray::number(i) + "</b> \xc5\xbc\xc3\xb3\xc5\x82w</p>\r\n";
    const QString path = file(QStringLiteral("big.html"));
    writeFile(path, page);
    auto form = makeForm();
    OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
    platform::SaveAnswering::setAnswerAfterMsForTests(0);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();
    const bool saved = SaveDocument(*form, path, 0);
    timer.stop();
    platform::SaveAnswering::setAnswerAfterMsForTests(200);
    QVERIFY(saved);
    QVERIFY2(ticks > 0, "the window ran no event while the page was written");
    QCOMPARE(readAll(path), page);
}

void WindowTest::laterStartHandsItsFileOver() {
    writeFile(file(QStringLiteral("handed.html")), "<p>x</p>");
    auto form = makeForm();
    platform::SingleInstance first(QStringLiteral("mirex2_xhtml_app"));
    QCOMPARE(first.start(), platform::SingleInstance::Role::Primary);
    connect(&first, &platform::SingleInstance::messageReceived, form.get(), &TfrmMain::ReceiveInstanceMessage);
    QSignalSpy spy(&first, &platform::SingleInstance::messageReceived);

    const QString program = qEnvironmentVariable("MIREX2_PROGRAM_DIR") + QStringLiteral("/mirex2");
    // A relative name: the later start makes it absolute against its own folder.
    QProcess later;
    later.setWorkingDirectory(dir());
    later.start(program, {QStringLiteral("handed.html")});
    QVERIFY(spy.wait(10000));
    QVERIFY(later.waitForFinished(10000));
    QCOMPARE(later.exitCode(), 0);
    QCOMPARE(fileNames(*form), QStringList({"handed.html"}));

    // A parameter that is no file hands nothing over: only the window comes forward.
    QProcess again;
    again.start(program, {file(QStringLiteral("missing.html"))});
    QVERIFY(spy.wait(10000));
    QVERIFY(again.waitForFinished(10000));
    QCOMPARE(spy.last().at(0).toByteArray(), QByteArray());
    QCOMPARE(form->DocumentCount(), 1);
}

void WindowTest::instanceMessagesAreCheckedPaths() {
    writeFile(file(QStringLiteral("x.html")), "x");
    auto form = makeForm();
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir());
    form->ReceiveInstanceMessage("x.html"); // relative: not taken
    QDir::setCurrent(cwd);
    {
        // A folder is refused with the open-error box, as the open dialog's choice of one is.
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Nie można odczytać pliku"), IDOK);
        form->ReceiveInstanceMessage(QFile::encodeName(dir()));
        QCOMPARE(script.seen().size(), 1);
        QVERIFY(script.seen()[0].text.contains(dir()));
    }
    QCOMPARE(form->Document(0)->FileName, QString());
    form->ReceiveInstanceMessage(QFile::encodeName(file(QStringLiteral("x.html"))));
    QCOMPARE(fileNames(*form), QStringList({"x.html"}));
    // A path longer than the 254 characters a fixed buffer would hold comes over whole and opens.
    const QString deep = dir() + QLatin1Char('/') + QString(120, u'a') + QLatin1Char('/') + QString(120, u'b');
    QVERIFY(QDir().mkpath(deep));
    const QString longPath = deep + QStringLiteral("/dlugi.html");
    QVERIFY(longPath.size() > 254);
    writeFile(longPath, "long");
    form->ReceiveInstanceMessage(QFile::encodeName(longPath));
    QCOMPARE(form->ActiveDocument()->FileName, longPath);
    QCOMPARE(form->DocumentText(form->ActiveTab()), QStringLiteral("long"));
}

void WindowTest::droppedFilesOpenAndTheFirstIsShown() {
    writeFile(file(QStringLiteral("first.html")), "1");
    writeFile(file(QStringLiteral("second.css")), "2");
    writeFile(file(QStringLiteral("third.js")), "3");
    writeFile(iniPath(), "[Main]\nTabsInSingleLine=1\n");
    auto form = makeForm();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("first.html"))),
                  QUrl::fromLocalFile(file(QStringLiteral("missing.html"))),
                  QUrl::fromLocalFile(file(QStringLiteral("second.css"))),
                  QUrl::fromLocalFile(file(QStringLiteral("third.js")))});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->SciEditor->textArea(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->SciEditor->textArea(), &drop);
    QCOMPARE(fileNames(*form), QStringList({"first.html", "second.css", "third.js"}));
    QCOMPARE(form->ActiveTab(), 0);
    QCOMPARE(form->Document(1)->Language, QStringLiteral("CSS"));
    QCOMPARE(form->DocumentText(0), QStringLiteral("1")); // the URL was not typed into the text
}

void WindowTest::loaderStepsRunOnceAfterPaints() {
    auto form = makeForm();
    int runs = 0;
    form->LoaderSteps.push_back([&runs] { ++runs; });
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    for (int i = 0; i < 3; ++i) {
        form->SciEditor->textArea()->repaint();
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(runs, 1);
    QVERIFY(form->LoaderStarted());
}

void WindowTest::changedOnDiskIsAskedOnce() {
    const QString path = file(QStringLiteral("c.html"));
    writeFile(path, "old");
    auto form = makeForm();
    OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
    writeFile(path, "new");
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("został zmieniony przez inny program"), IDNO);
        CheckDocumentChanged(*form, 0);
        CheckDocumentChanged(*form, 0); // the same change is not asked about again
    }
    QVERIFY(form->Document(0)->Modified);
    QCOMPARE(form->DocumentText(0), QStringLiteral("old"));

    writeFile(path, "newer");
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    f.close();
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("został zmieniony przez inny program"), IDYES);
        CheckDocumentChanged(*form, 0);
    }
    QCOMPARE(form->DocumentText(0), QStringLiteral("newer"));
    QCOMPARE(form->MultiDoc->OpeningTag, 0);
}

// A save checks the file against what was read: another program's change, or a link put in its place,
// is asked about first. No saves over it; Yes reads the new version and writes nothing.
void WindowTest::saveAsksWhenTheFileChangedOnDisk() {
    struct Change {
        const char* name;
        bool toLink;
        int answer;
    };
    for (const Change& c : {Change{"changed, save over it", false, IDNO}, Change{"changed, read it", false, IDYES},
                            Change{"made a link, read it", true, IDYES}}) {
        const QString path = file(QStringLiteral("s.html"));
        const QString other = file(QStringLiteral("elsewhere.html"));
        QFile::remove(path);
        QFile::remove(other);
        writeFile(path, "old");
        auto form = makeForm();
        OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
        form->SciEditor->selectAll();
        form->SciEditor->replaceSelection(QStringLiteral("mine"));
        if (c.toLink) {
            writeFile(other, "theirs");
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(other, path));
        } else {
            writeFile(path, "theirs"); // within the same second as the open
        }
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("został zmieniony przez inny program"), c.answer);
            QCOMPARE(SaveDocument(*form, path, 0), c.answer == IDNO);
            QVERIFY2(script.allUsed(), c.name);
        }
        if (c.answer == IDNO) {
            QCOMPARE(readAll(path), QByteArray("mine"));
        } else {
            QCOMPARE(form->DocumentText(0), QStringLiteral("theirs"));
            QCOMPARE(readAll(c.toLink ? other : path), QByteArray("theirs"));
            QCOMPARE(QFileInfo(path).isSymLink(), c.toLink);
        }
        // Once seen, the next save goes through without a question.
        ScriptedDialogs none;
        QVERIFY(SaveDocument(*form, path, 0));
    }
}

// UTF-8 as the default code page on bytes that are no UTF-8: the user is told the line, and the bytes are
// kept, so saving writes them back unchanged.
void WindowTest::bytesThatAreNoUtf8AreToldAndKept() {
    const QByteArray bytes("one\r\ncaf\xe9\r\n");
    const QString path = file(QStringLiteral("cafe.txt"));
    writeFile(path, bytes);
    auto form = makeForm();
    Settings().AutoCodePage = true;
    Settings().DefaultCodePage = cpUtf8;
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("w wierszu 2."), IDOK);
        OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
        QVERIFY(script.seen().size() == 1 && script.seen()[0].text.contains(QStringLiteral("UTF-8")));
    }
    QVERIFY(SaveDocument(*form, path, 0));
    QCOMPARE(readAll(path), bytes);
}

// Bytes a Unicode file's form cannot read (a UTF-16 file cut by a byte, 8-bit text behind a UTF-32
// signature) are told once at the load; a save asks first, No keeps the file as it was, Yes writes.
// A UTF-8 signature before bytes that are no UTF-8 is told once as well and kept by the save.
void WindowTest::unreadableBytesAreAskedAboutBeforeTheSave() {
    const QByteArray cut("\xff\xfe<\0p\0>\0x", 9);
    const QByteArray wide = QByteArray("\xff\xfe\0\0", 4) + QByteArray("za\xbf\xf3\xb3\xe6");
    for (const QByteArray& bytes : {cut, wide}) {
        const QString path = file(QStringLiteral("damaged.html"));
        writeFile(path, bytes);
        auto form = makeForm();
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("nie można odczytać"), IDOK);
            OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
            QVERIFY(script.allUsed());
        }
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("pierwotne bajty"), IDNO);
            QVERIFY(!SaveDocument(*form, path, 0));
            QVERIFY(script.allUsed());
        }
        QCOMPARE(readAll(path), bytes);
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("pierwotne bajty"), IDYES);
            QVERIFY(SaveDocument(*form, path, 0));
            QVERIFY(script.allUsed());
        }
        QVERIFY(readAll(path) != bytes);
        // Asked once: the next save writes without a question.
        ScriptedDialogs none;
        QVERIFY(SaveDocument(*form, path, 0));
    }
    const QByteArray marked = QByteArray("\xef\xbb\xbfza\xbf\xf3\xb3\xe6");
    const QString path = file(QStringLiteral("marked.html"));
    writeFile(path, marked);
    auto form = makeForm();
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("UTF-8"), IDOK);
        OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
        QVERIFY(script.allUsed());
    }
    QCOMPARE(form->DocumentText(0), QStringLiteral("zażółć"));
    ScriptedDialogs none;
    QVERIFY(SaveDocument(*form, path, 0));
    QCOMPARE(readAll(path), marked);
}

void WindowTest::readOnlyFileIsNeverOverwritten() {
    const QString path = file(QStringLiteral("ro.html"));
    writeFile(path, "keep");
    auto form = makeForm();
    OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    form->ActiveDocument()->Doc.setReadOnly(false);
    form->SciEditor->insertAtCaret(QStringLiteral("x"));
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Tylko do odczytu"), IDOK);
        QVERIFY(!SaveDocument(*form, path, 0));
    }
    QCOMPARE(readAll(path), QByteArray("keep"));
    QVERIFY(form->Document(0)->Modified);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// "Otwórz ponownie" asks before it drops unsaved edits.
void WindowTest::reopenAsksBeforeDroppingEdits() {
    const QString path = file(QStringLiteral("r.html"));
    writeFile(path, "disk");
    auto form = makeForm({path});
    form->SciEditor->selectAll();
    form->SciEditor->replaceSelection(QStringLiteral("XYZ"));
    QVERIFY(form->Document(0)->Modified);
    QAction* reopen = form->Action(QStringLiteral("actReOpen"));
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("porzucić zmiany"), IDNO);
        reopen->trigger();
        QVERIFY(script.allUsed());
    }
    QCOMPARE(form->DocumentText(0), QStringLiteral("XYZ"));
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("porzucić zmiany"), IDYES);
        reopen->trigger();
        QVERIFY(script.allUsed());
        QCOMPARE(script.seen().back().caption, QStringLiteral("Otwórz ponownie"));
    }
    QCOMPARE(form->DocumentText(0), QStringLiteral("disk"));
    // Unmodified: read again without a question.
    writeFile(path, "disk 2");
    {
        ScriptedDialogs script;
        reopen->trigger();
        QVERIFY(script.seen().empty());
    }
    QCOMPARE(form->DocumentText(0), QStringLiteral("disk 2"));
}

// A failed save says why in Polish; the system's own words may follow.
void WindowTest::failedSaveIsToldInPolish() {
    writeFile(file(QStringLiteral("plain")), "a file, not a folder");
    auto form = makeForm();
    form->SciEditor->insertAtCaret(QStringLiteral("x"));
    ScriptedDialogs script;
    script.answerIf(QStringLiteral("Nie można zapisać pliku"), IDOK);
    QVERIFY(!SaveDocument(*form, file(QStringLiteral("plain/x.html")), 0));
    QVERIFY(script.allUsed());
    const QString text = script.seen().back().text;
    const QString detail = text.section(QStringLiteral("\n\n"), 1);
    QVERIFY2(detail.startsWith(QStringLiteral("Folder docelowy nie istnieje.")), qPrintable(text));
    QCOMPARE(script.seen().back().caption, QStringLiteral("Błąd zapisu"));
}

// A file of an older version offers a backup once; an existing backup means no question.
void WindowTest::olderVersionOffersABackup() {
    writeFile(iniPath(), "[Main]\nVersion=2.0.1.0\n");
    const QString backup = file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral("_2010.bak"));
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("kopia bezpieczeństwa"), IDYES);
        auto form = makeForm();
        QCOMPARE(script.seen().at(0).caption, QStringLiteral("Uwaga! Nowa wersja programu"));
    }
    QCOMPARE(readAll(backup), QByteArray("[Main]\nVersion=2.0.1.0\n"));
    ScriptedDialogs none; // any box now fails the test
    auto again = makeForm();
    Q_UNUSED(again);
}

// A hand-edited version with a folder in it cannot put the backup elsewhere.
void WindowTest::backupNameStaysInTheFolder() {
    writeFile(iniPath(), "[Main]\nVersion=../../x\n");
    ScriptedDialogs script;
    script.answerIf(QStringLiteral("kopia bezpieczeństwa"), IDNO);
    auto form = makeForm();
    QVERIFY(script.seen().at(0).text.contains(file(QStringLiteral("conf/mirex2_") + ConfigUserName() + "_x.bak")));
}

void WindowTest::templatesOpenUntitledInTheirDeclaredCodePage_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("contains");
    QTest::addRow("HTML") << "HTML" << 1 << "HTML" << "HTML 4.01 Transitional";
    QTest::addRow("XHTML strict") << "XHTMLS" << 1 << "HTML" << "xhtml1-strict.dtd";
    QTest::addRow("RSS") << "RSS" << 2 << "XML" << "tytuł wiadomości";
    QTest::addRow("CSS, no declaration") << "CSS" << 255 << "CSS" << "a:hover";
    QTest::addRow("missing") << "NOPE" << 1 << "HTML" << "";
}

void WindowTest::templatesOpenUntitledInTheirDeclaredCodePage() {
    QFETCH(QString, resource);
    QFETCH(int, codePage);
    QFETCH(QString, language);
    QFETCH(QString, contains);
    auto form = makeForm();
    const QString ext = language == "XML" ? ".xml" : language == "CSS" ? ".css" : ".html";
    OpenDocument(*form, resource, true, ext, -1);
    TMirexDocument* doc = form->ActiveDocument();
    QCOMPARE(doc->FileName, QString());
    QCOMPARE(int(doc->CodePage), codePage);
    QCOMPARE(doc->Language, language);
    QVERIFY(!doc->Modified);
    QVERIFY(form->DocumentText(form->ActiveTab()).contains(contains));
    if (contains.isEmpty())
        QVERIFY(form->DocumentText(form->ActiveTab()).isEmpty());
}

// Characters the file's code page cannot hold: the user is asked before "?" goes into the file.
void WindowTest::unsavableCharactersAreAskedAbout() {
    const QString path = file(QStringLiteral("iso.html"));
    writeFile(path, "<meta charset=iso-8859-2></head>\xb1");
    auto form = makeForm();
    OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
    QCOMPARE(int(form->ActiveDocument()->CodePage), 1);
    form->ActiveDocument()->Doc.insertText(form->ActiveDocument()->Doc.positions().length(), QStringLiteral("☃"));
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("których nie można zapisać"), IDNO);
        QVERIFY(!SaveDocument(*form, path, 0));
    }
    QCOMPARE(readAll(path), QByteArray("<meta charset=iso-8859-2></head>\xb1"));
    QVERIFY(form->ActiveDocument()->Modified);
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("których nie można zapisać"), IDYES);
        QVERIFY(SaveDocument(*form, path, 0));
    }
    QCOMPARE(readAll(path), QByteArray("<meta charset=iso-8859-2></head>\xb1?"));
    QVERIFY(!form->ActiveDocument()->Modified);
}

// Pages of several megabytes in each code page, their letters and mixed line breaks falling on the
// borders of the slices a save writes: saved after an edit in the middle, the file is the old bytes with
// the edit in them; characters the page cannot hold, typed in a later slice, are counted in the question.
void WindowTest::bigFilesSaveBackInEveryCodePage() {
    struct Case {
        const char* name;
        QByteArray head, line;
        uint8_t codePage;
        QByteArray typed;  // "ż" in the file's code page
    };
    const QByteArray utf8Line = "<p>Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 \xe6\x97\xa5</p>\r\n<i>x</i>\n";
    const QByteArray winLine = "<p>Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1</p>\r\n<i>x</i>\n";
    const QByteArray isoLine = "<p>Za\xbf\xf3\xb3\xe6 g\xea\xb6l\xb1 ja\xbc\xf1</p>\r\n<i>x</i>\n";
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    const QByteArray utf16Line = toUtf16.encode(QString::fromUtf8(utf8Line));
    const Case cases[] = {
        {"utf-8", "<meta charset=utf-8></head>\n", utf8Line, cpUtf8, "\xc5\xbc"},
        {"windows-1250", "", winLine, cpWin1250, "\xbf"},
        {"iso-8859-2", "<meta charset=iso-8859-2></head>\r\n", isoLine, cpIso88592, "\xbf"},
        {"utf-16", QByteArray("\xff\xfe", 2) + toUtf16.encode(QStringLiteral("<p>\r\n")), utf16Line, cpUtf16,
         QByteArray("\x7c\x01", 2)},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.head;
        while (bytes.size() < 3 * platform::kSaveSliceBytes)
            bytes += c.line;
        const QString path = file(QStringLiteral("big-%1.html").arg(QLatin1String(c.name)));
        writeFile(path, bytes);
        auto form = makeForm();
        OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
        QCOMPARE(int(form->ActiveDocument()->CodePage), int(c.codePage));
        platform::EditDocument& doc = form->ActiveDocument()->Doc;
        QVERIFY2(SaveDocument(*form, path, 0), c.name);
        QVERIFY2(readAll(path) == bytes, c.name);
        // Typed in the middle (the editor's gap then stands in a slice) and at the start.
        doc.insertText(doc.positions().length() / 2, QStringLiteral("ż\r\n"));
        doc.insertText(0, QStringLiteral("ż"));
        QVERIFY2(SaveDocument(*form, path, 0), c.name);
        const TMirexDocument* d = form->ActiveDocument();
        const QByteArray expected = EncodeDocumentText(doc.text(), d->CodePage, d->FileSignature, false);
        QVERIFY2(readAll(path) == expected, c.name);
        QVERIFY2(expected.size() == bytes.size() + 2 * c.typed.size() + (c.codePage == cpUtf16 ? 4 : 2), c.name);
        if (c.codePage == cpUtf8 || c.codePage == cpUtf16)
            continue;
        // Two characters beyond the page, far apart: counted over the whole text before anything is written.
        doc.insertText(1, QStringLiteral("☃"));
        doc.insertText(doc.positions().length() - 3, QStringLiteral("日"));
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Dokument zawiera znaki (2)"), IDNO);
        QVERIFY(!SaveDocument(*form, path, 0));
        QVERIFY2(script.allUsed(), c.name);
        QVERIFY2(readAll(path) == expected, c.name);
    }
}

// A project opens its existing documents; a project inside it and missing entries are skipped.
void WindowTest::projectFileOpensItsDocuments() {
    QDir().mkpath(file(QStringLiteral("site/css")));
    writeFile(file(QStringLiteral("site/index.html")), "i");
    writeFile(file(QStringLiteral("site/css/s.css")), "s");
    writeFile(file(QStringLiteral("site/inner.mirex")), "index.html\n");
    writeFile(file(QStringLiteral("site/p.MIREX")), "index.html\r\ncss\\s.css\r\ninner.mirex\r\nmissing.html\r\n");
    auto form = makeForm();
    OpenDocument(*form, file(QStringLiteral("site/p.MIREX")), false, QStringLiteral(".html"), -1);
    QCOMPARE(fileNames(*form), QStringList({"index.html", "s.css"}));
    QCOMPARE(Settings().RecentFiles[0], file(QStringLiteral("site/p.MIREX")));
    // And saved back relative to the project's folder, untitled documents left out.
    form->actNewFileExecute();
    QVERIFY(SaveProjectFile(*form, file(QStringLiteral("site/q.mirex"))));
    QCOMPARE(readAll(file(QStringLiteral("site/q.mirex"))), QByteArray("index.html\ncss/s.css\n"));
}

// Every tab's file compared at once (no question) marks the changed ones modified.
void WindowTest::changeCheckOfEveryTab() {
    writeFile(file(QStringLiteral("a.html")), "a");
    writeFile(file(QStringLiteral("b.html")), "b");
    auto form = makeForm({file(QStringLiteral("a.html")), file(QStringLiteral("b.html"))});
    QFile f(file(QStringLiteral("b.html")));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
    f.close();
    ScriptedDialogs none;
    CheckDocumentChanged(*form, -1);
    QVERIFY(!form->Document(0)->Modified);
    QVERIFY(form->Document(1)->Modified);
}

QTEST_MAIN(WindowTest)
