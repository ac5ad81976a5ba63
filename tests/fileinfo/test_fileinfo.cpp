// Documents: names and captions, loading and saving with code pages, signatures and line breaks, saves that
// must never cut the user's file, change checks on disk, reloads from the file and from the web, file-type
// detection and the chain of major-change copies.
#include "test_fileinfo.h"

// Runs once for the whole suite. It builds one program from the folder named by an environment
// variable and publishes it through the global theprogram, which every document in the cases
// reads. The default parsers are added only when the program's parser list is empty, so parsers
// the program registered itself are kept and none are added twice.
void FileInfoTest::initTestCase()
{
    FolderSources sources;
    sources.programfolder = qEnvironmentVariable("QUORIN_PROGRAM_DIR");
    program_ = std::make_unique<prgclass>(sources);
    theprogram = program_.get();
    if (theprogram->volatileinfo->parsers->getCount() == 0)
        AddDefaultParsers(theprogram->volatileinfo->parsers.get());
}

void FileInfoTest::cleanupTestCase()
{
    // The global is cleared before its owner is destroyed, so theprogram never points at a freed
    // program.
    theprogram = nullptr;
    program_.reset();
}

// Runs before each case. Each case gets a fresh temporary folder and a fresh TestWindow, and the
// program settings that cases change are put back to one starting state, so no case sees what
// another left. That state is save format 1, no file type for names without an extension, and one
// bit of configflags40 cleared.
void FileInfoTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    theprogram->prgconfig->savefileformat = 1;
    theprogram->prgconfig->noextensionfiletype = StrStoreW();
    // Only this one bit is cleared; every other bit of configflags40 keeps what the program set.
    theprogram->prgconfig->configflags40 &= ~0x200000u;
    window_ = std::make_unique<TestWindow>();
    // Documents reach the window only through this global seam, so the new window must be
    // installed before the case runs.
    SetWindowServices(window_.get());
}

void FileInfoTest::cleanup()
{
    // The seam is emptied before the window is destroyed, so no document call lands on a freed
    // TestWindow.
    SetWindowServices(nullptr);
    window_.reset();
    dir_.reset();
}

// The document is built with no list, given the path as its file name, and loaded with the given
// load page; the header's default page is -1. A failed load only prints the document's last error.
// The caller still gets the document, so its checks fail on the text rather than on a null
// pointer.
std::unique_ptr<fileinfoclass> FileInfoTest::loaded(const QString& path, int codepage)
{
    auto doc = std::make_unique<fileinfoclass>(nullptr);
    doc->filename = StrStoreW(path);
    doc->hasfilename = 1;
    doc->loadcodepage = codepage;
    if (doc->LoadFromFile(doc->filename, 1) != 0)
        qWarning() << "load failed:" << doc->lasterror.toQString();
    return doc;
}

// --- names ----------------------------------------------------------------------------------------------

void FileInfoTest::buildDocumentName_data()
{
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");

    const QString file = QStringLiteral("/home/ann/site/index.html");
    // Rows show how the flags pick the name. With 2 you get the whole path, or the "[Untitled]"
    // placeholder when there is no file. Adding 0x400, so 0x402, gives an empty name instead of
    // the placeholder. With 1 you get the file-name part, with 0x80 the extension and with 0x800
    // the folder.
    QTest::addRow("full name") << file << "" << "" << false << 2 << file;
    QTest::addRow("untitled") << "" << "" << "" << false << 2 << "[Untitled]";
    QTest::addRow("untitled, no placeholder") << "" << "" << "" << false << 0x402 << "";
    QTest::addRow("file-name part") << file << "" << "" << false << 1 << "index.html";
    QTest::addRow("file-name part untitled") << "" << "" << "" << false << 1 << "[Untitled]";
    QTest::addRow("extension") << file << "" << "" << false << 0x80 << "html";
    QTest::addRow("folder") << file << "" << "" << false << 0x800 << "/home/ann/site";
    // With 10, a file gives its path and a web document its address. Adding 0x20, so 0x2a, gives
    // the redirected final address instead. The rows also expect 0x10a and 0x200 to give the
    // address.
    QTest::addRow("name or address, file") << file << "" << "" << false << 10 << file;
    QTest::addRow("0x200 as 10, web") << "" << "http://a.example/x/page.php?q=1" << "" << false << 0x200
                                      << "http://a.example/x/page.php?q=1";
    QTest::addRow("address wins for web") << "" << "http://a.example/p" << "http://b.example/q" << false << 10
                                          << "http://a.example/p";
    QTest::addRow("final address") << "" << "http://a.example/p" << "http://b.example/q" << false << 0x2a
                                   << "http://b.example/q";
    QTest::addRow("short name or address") << "" << "http://a.example/p" << "" << false << 0x10a
                                           << "http://a.example/p";
    // With 0x10 you get the tab caption, which is the file-name part plus "**" when the document
    // is modified; adding 0x100, so 0x110, drops the mark.
    QTest::addRow("tab, file") << file << "" << "" << false << 0x10 << "index.html";
    QTest::addRow("tab, file, modified") << file << "" << "" << true << 0x10 << "index.html**";
    QTest::addRow("tab, modified, no mark") << file << "" << "" << true << 0x110 << "index.html";
    QTest::addRow("tab, untitled") << "" << "" << "" << false << 0x10 << "[Untitled]";
    QTest::addRow("tab, untitled, modified") << "" << "" << "" << true << 0x10 << "[Untitled]**";
    // For a web address the tab shows only the last path segment, with the query and fragment cut
    // off.
    QTest::addRow("tab, web segment without query and fragment")
        << "" << "http://a.example/dir/page.html?x=1#top" << "" << false << 0x10 << "page.html";
    const QString seg25 = QStringLiteral("abcdefghijklmnopqrstu.htm");   // 25 characters
    const QString seg26 = QStringLiteral("abcdefghijklmnopqrstuv.htm");  // 26 characters
    // A segment of up to 25 characters is shown whole. A 26-character one gives "..." plus the
    // last 25 characters of the whole address. Here seg26 loses its leading "a":
    // "...bcdefghijklmnopqrstuv.htm".
    QTest::addRow("tab, segment of 25") << "" << "http://a.example/" + seg25 << "" << false << 0x10 << seg25;
    QTest::addRow("tab, segment of 26") << "" << "http://a.example/" + seg26 << "" << false << 0x10
                                        << "..." + ("http://a.example/" + seg26).right(25);
    QTest::addRow("tab, empty segment") << "" << "http://a.example/dir/" << "" << false << 0x10
                                        << "...http://a.example/dir/";
    QTest::addRow("tab, web, modified") << "" << "http://a.example/p.css" << "" << true << 0x10 << "p.css**";
}

void FileInfoTest::buildDocumentName()
{
    QFETCH(QString, filename);
    QFETCH(QString, url);
    QFETCH(QString, location);
    QFETCH(bool, modified);
    QFETCH(int, flags);
    QFETCH(QString, expected);

    fileinfoclass doc(nullptr);
    doc.filename = StrStoreW(filename);
    doc.hasfilename = filename.isEmpty() ? 0 : 1;
    if (!url.isEmpty())
        doc.webdata = web(url, location);
    // The row's only change is one inserted character, with no UpdateModifiedState call. The
    // expected "**" names show that BuildDocumentName counts this as modified.
    if (modified)
        doc.editdocument->insertText(0, QStringLiteral("x"));
    // out starts with other text, so the second compare shows that BuildDocumentName replaces its
    // content rather than appending. It also shows that the returned pointer and out hold the same
    // text.
    StrStoreW out(u"old text");
    QCOMPARE(QString::fromUtf16(doc.BuildDocumentName(&out, flags)), expected);
    QCOMPARE(out.toQString(), expected);
}

void FileInfoTest::describeAndEncodingNames()
{
    fileinfoclass doc(nullptr);
    doc.filename = StrStoreW(u"/srv/a b/page.html");
    doc.hasfilename = 1;
    // With 1 the file-name part is quoted, and a web document adds its address in brackets. With 0
    // the result is empty.
    QCOMPARE(DescribeDocument(&doc, 1).toQString(), QStringLiteral("\"page.html\""));
    QCOMPARE(DescribeDocument(&doc, 0).toQString(), QString());

    fileinfoclass webdoc(nullptr);
    webdoc.webdata = web(QStringLiteral("http://w.example/news/today.html"));
    QCOMPARE(DescribeDocument(&webdoc, 1).toQString(),
             QStringLiteral("\"today.html\" [http://w.example/news/today.html]"));

    // The load page and the save page are set to two different pages, so each expected string
    // shows which of them GetEncodingName names.
    doc.loadcodepage = 65001;
    doc.codepage = 1250;
    const QString utf8 = QString::fromUtf8(platform::findCodePage(65001)->displayName);
    const QString ce = QString::fromUtf8(platform::findCodePage(1250)->displayName);
    StrStoreW name(u"Saved");
    // With flags 0 the result is the load page's name alone, and "Saved" is not kept. With 11 the
    // text is kept and " [page]." is appended. With 5 the result is " [" plus page 1250's name
    // plus "]", and the "x" is gone. name is set again before each call so every call starts from
    // known text.
    QCOMPARE(QString::fromUtf16(doc.GetEncodingName(name, 0)), utf8);
    name = StrStoreW(u"Saved");
    QCOMPARE(QString::fromUtf16(doc.GetEncodingName(name, 11)), QStringLiteral("Saved [") + utf8 + "].");
    name = StrStoreW(u"x");
    QCOMPARE(QString::fromUtf16(doc.GetEncodingName(name, 4 | 1)), QStringLiteral(" [") + ce + "]");
}

void FileInfoTest::untitledCaptionFollowsEdits()
{
    std::vector<std::pair<fileinfoclass*, int>> refreshed;
    // listener is the connection's context and is declared after refreshed, so it is destroyed
    // first. That ends the connection before the captured vector goes.
    QObject listener;
    QObject::connect(&windowNotifications(), &WindowNotifications::captionChanged, &listener,
                     [&](fileinfoclass* d, int f) { refreshed.emplace_back(d, f); });
    PointerArrayManagerW list;
    fileinfoclass doc(&list);
    QCOMPARE(doc.DocumentName(0x10), QStringLiteral("[Untitled]"));
    doc.editdocument->insertText(0, QStringLiteral("<p>"));
    // The first call after an edit marks the caption and emits one captionChanged. A repeat with
    // no change of state emits nothing. State 9 clears the mark and leaves modifiedatsave at 0.
    // State 10 leaves the edit document modified and sets modifiedatsave to 1.
    doc.UpdateModifiedState(4);
    QCOMPARE(doc.DocumentName(0x10), QStringLiteral("[Untitled]**"));
    QCOMPARE(refreshed.size(), size_t(1));
    doc.UpdateModifiedState(4);  // no change of state: no second refresh
    QCOMPARE(refreshed.size(), size_t(1));
    doc.UpdateModifiedState(9);
    QCOMPARE(doc.DocumentName(0x10), QStringLiteral("[Untitled]"));
    QCOMPARE(refreshed.size(), size_t(2));
    QCOMPARE(doc.modifiedatsave, uint8_t(0));
    doc.UpdateModifiedState(10);
    QVERIFY(doc.editdocument->isModified());
    QCOMPARE(doc.modifiedatsave, uint8_t(1));
}

// Several parts listen to a document's notices (the tabs, the status bar, the results): each one hears
// every notice, however many there are.
void FileInfoTest::documentNoticesReachEveryListener()
{
    PointerArrayManagerW list;
    fileinfoclass doc(&list);
    // The first listener is on the heap so it can be destroyed partway through the case; the
    // second lives until the end.
    auto first = std::make_unique<QObject>();
    QObject second;
    QList<bool> modifiedFirst, modifiedSecond;
    int captionsFirst = 0, captionsSecond = 0;
    // Each listener gets its own counters. The lambdas capture those pointers by value, so they
    // stay valid after the loop iteration ends.
    for (auto [context, modified, captions] : {std::tuple{first.get(), &modifiedFirst, &captionsFirst},
                                               std::tuple{&second, &modifiedSecond, &captionsSecond}}) {
        QObject::connect(&windowNotifications(), &WindowNotifications::documentModified, context,
                         [&doc, modified](fileinfoclass* d, bool m) {
                             // The notifier is shared, so only notices about this document are
                             // counted.
                             if (d == &doc)
                                 *modified << m;
                         });
        QObject::connect(&windowNotifications(), &WindowNotifications::captionChanged, context,
                         [&doc, captions](fileinfoclass* d, int) { *captions += d == &doc; });
    }
    doc.editdocument->insertText(0, QStringLiteral("<p>"));
    doc.UpdateModifiedState(4);
    doc.UpdateModifiedState(4);  // no change: nothing told
    doc.UpdateModifiedState(9);  // saved
    // The two entries are true for the edit and false for the save; the unchanged second call adds
    // nothing.
    QCOMPARE(modifiedFirst, (QList<bool>{true, false}));
    QCOMPARE(modifiedSecond, modifiedFirst);
    QCOMPARE(captionsFirst, 2);
    QCOMPARE(captionsSecond, 2);
    // A listener that goes hears nothing more; the other one still does.
    first.reset();
    // The first listener's connections ended with it, so this one caption refresh reaches only the
    // second listener, whose count goes from 2 to 3.
    doc.UpdateTabCaption(1);
    QCOMPARE(captionsFirst, 2);
    QCOMPARE(captionsSecond, 3);
}

// Without a window every answer the documents get is the harmless one: no current document, no view, no
// master document, no transfer, and selections refused as "tabs not ready"; the documents work on.
void FileInfoTest::noWindowAnswersHarmlessly()
{
    SetWindowServices(nullptr);
    // With nothing installed, windowServices() still returns an object, and every call below gets
    // its fallback answer from it.
    WindowServices& none = windowServices();
    QCOMPARE(none.GetCurrentDocument(), nullptr);
    QCOMPARE(none.ActiveEditView(), nullptr);
    QCOMPARE(none.MasterDocument(), nullptr);
    QCOMPARE(none.SelectTab(nullptr, nullptr, 0), 6);
    QCOMPARE(none.SelectTabWithIndex(nullptr, 0, 0), 6);
    QCOMPARE(none.BringToFrontByte(), nullptr);
    QCOMPARE(none.TabsReadyByte(), nullptr);
    QCOMPARE(none.CloseALLFiles(9), 0);
    QVERIFY(!none.SearchOptions());
    QVERIFY(!none.ResultsPanelHeight());
    QVERIFY(!none.EditViewFont());
    QVERIFY(!none.WebLoginChecked());
    QCOMPARE(none.DragDropWindow(), nullptr);
    QCOMPARE(none.QueueOwnerWindow(), nullptr);
    QVERIFY(none.ResultsPlaceholderPanels().isEmpty());
    // Random(0) gives 0. Each pass calls Random(3) twice, so 40 draws are each checked to lie in 0
    // to 2.
    QCOMPARE(none.Random(0), 0);
    for (int i = 0; i < 20; ++i)
        QVERIFY(none.Random(3) >= 0 && none.Random(3) < 3);
    {
        platform::ScriptedDialogs seam;  // no box expected
        // The message box answers 0 without showing anything. The status and splash texts are
        // dropped.
        QCOMPARE(none.ShowMessageBox(QStringLiteral("x"), QStringLiteral("y"), 0x201, QString(), QString()), 0);
        none.ShowStatusMessage(QStringLiteral("nowhere"), 2);
        none.SetSplashStatus(QStringLiteral("nowhere"));
    }

    const QString path = dir_->filePath(QStringLiteral("alone.html"));
    // The file is rewritten after loading. Reload then returns 1 and the editor shows the new
    // content, all without a window.
    QVERIFY(writeAll(path, "<p>one</p>"));
    auto doc = loaded(path);
    QVERIFY(doc);
    QVERIFY(writeAll(path, "<p>two</p>"));
    QCOMPARE(doc->Reload(), int8_t(1));
    QCOMPARE(doc->editdocument->text(), QStringLiteral("<p>two</p>"));
    fileinfoextraclass record;
    // Without a window there is no transfer, so a fetch answers -1.
    QCOMPARE(none.FetchFromWeb(record), -1);
    doc.reset();
    // The window is put back so the rest of the case and cleanup find the seam as init left it.
    SetWindowServices(window_.get());
}

// --- the web request record -----------------------------------------------------------------------------

void FileInfoTest::webHeaders_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("codepage");

    // Code page numbers follow Windows numbering: ISO-8859-2 is 28592, windows-1250 is 1250 and
    // UTF-8 is 65001.
    QTest::addRow("type and charset") << "text/html; charset=ISO-8859-2" << "text/html" << "ISO-8859-2" << 28592;
    QTest::addRow("quoted charset, more parameters") << " text/css ;Charset=\"utf-8\"; x=1" << "text/css" << "utf-8"
                                                    << 65001;
    QTest::addRow("charset then more") << "text/html; charset=windows-1250;q=1" << "text/html" << "windows-1250" << 1250;
    // The surrounding spaces stay in contenttype but are trimmed from the mime type. With no
    // charset, GetCharsetCodePage returns the fallback it was given, -7.
    QTest::addRow("no parameters") << "  application/xhtml+xml  " << "application/xhtml+xml" << "" << -7;
    QTest::addRow("unknown charset") << "text/html; charset=x-unheard-of" << "text/html" << "x-unheard-of" << -7;
    QTest::addRow("underscore in the name") << "text/html; charset=Shift_JIS" << "text/html" << "Shift_JIS" << 932;
    // Passed whole to the engine, and an alias the code-page table knows.
    QTest::addRow("dots and colon kept in the name") << "text/plain;charset=ISO_8859-1:1987;q=1" << "text/plain"
                                                     << "ISO_8859-1:1987" << 28591;
}

void FileInfoTest::webHeaders()
{
    QFETCH(QString, header);
    QFETCH(QString, mime);
    QFETCH(QString, charset);
    QFETCH(int, codepage);

    fileinfoextraclass record;
    // Selector 1 stores the header unchanged in contenttype. Selector 2 splits it into the mime
    // type and the charset. Quotes are stripped, the parameter name is matched without regard to
    // case, and the charset ends at the next ';'.
    QCOMPARE(record.ParseHeaderValue(1, StrStoreW(header)), 0);
    QCOMPARE(record.ParseHeaderValue(2, StrStoreW(header)), 0);
    QCOMPARE(record.contenttype.toQString(), header);
    QCOMPARE(record.mimetype.toQString(), mime);
    QCOMPARE(record.charset.toQString(), charset);
    // -7 is passed as the fallback, so an unknown or missing charset shows up as -7 rather than as
    // any real page.
    QCOMPARE(record.GetCharsetCodePage(-7), codepage);
}

// A charset name means one page wherever it is read: in the response header, in a <meta> element and in an
// XML declaration of the document (where the bytes agree; a page of 16 or 32 bits cannot be declared inside
// bytes read as ASCII, so there the document's own detection passes it over).
void FileInfoTest::charsetNamesMapAlikeInHeaderAndDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("codepage"); // -1: no page
    const std::pair<const char*, int> rows[] = {
        {"utf-8", 65001},        {"UTF-8", 65001},         {"utf8", 65001},          {"ISO-8859-2", 28592},
        {"iso-8859-2", 28592},   {"ISO_8859-2", 28592},    {"latin2", 28592},        {"windows-1250", 1250},
        {"Windows-1250", 1250},  {"cp1250", 1250},         {"windows-1254", 1254},   {"Shift_JIS", 932},
        {"shift-jis", 932},      {"us-ascii", 20127},      {"ISO-8859-1", 28591},    {"latin1", 28591},
        {"ISO_8859-1:1987", 28591}, {"iso-8859-8", 28598}, {"KOI8-R", 20866},        {"iso-8859-15", 28605},
        {"utf-16", 1201},        {"UTF-16LE", 1200},       {"utf-16be", 1201},       {"utf-32", 12001},
        {"x-nothing", -1},
    };
    // Each row is named after the charset name it checks.
    for (const auto& [name, codepage] : rows)
        QTest::addRow("%s", name) << QString::fromLatin1(name) << codepage;
}

// A page that declares UTF-7 (or another encoding browsers refuse) is shown as the bytes it holds:
// "+ADw-script+AD4-" stays those letters and never becomes a script element in the editor, whatever
// says UTF-7: a <meta> element, an XML declaration, UTF-7's signature or the server's charset.
void FileInfoTest::pagesDeclaredInUtf7StayLiteral_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("servercharset");
    const QByteArray body = "<body>+ADw-script+AD4-alert(1)+ADw-/script+AD4-</body></html>";
    QTest::addRow("meta charset") << "<html><head><meta charset=\"utf-7\"></head>" + body << QString();
    QTest::addRow("meta http-equiv")
        << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-7\"></head>" + body
        << QString();
    QTest::addRow("xml declaration") << "<?xml version=\"1.0\" encoding=\"utf-7\"?><html>" + body << QString();
    // The row gives the declaration through the signature bytes alone, with no charset anywhere in
    // the markup.
    QTest::addRow("UTF-7 signature") << "+/v8-<html>" + body << QString();
    QTest::addRow("server charset") << "<html>" + body << QStringLiteral("utf-7");
    // A refused name in a <meta> element is handled the same way.
    QTest::addRow("HZ in meta") << "<html><head><meta charset=\"hz-gb-2312\"></head>" + body << QString();
}

void FileInfoTest::pagesDeclaredInUtf7StayLiteral()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, servercharset);
    const QString path = dir_->filePath(QStringLiteral("utf7.html"));
    QVERIFY(writeAll(path, bytes));
    auto doc = std::make_unique<fileinfoclass>(nullptr);
    doc->filename = StrStoreW(path);
    doc->hasfilename = 1;
    doc->loadcodepage = 0;
    if (!servercharset.isEmpty()) {
        auto record = web(QStringLiteral("http://127.0.0.1/utf7.html"));
        record->charset = StrStoreW(servercharset);
        doc->SetWebData(record, 0);
        doc->hasfilename = 1;
        // The server's charset must not become the load page when it names UTF-7.
        QVERIFY(doc->loadcodepage != platform::codepage::Utf7);
    }
    QCOMPARE(doc->LoadFromFile(doc->filename, 1), 0);
    const QString text = doc->editdocument->text();
    // On failure, QVERIFY2 prints the loaded text.
    QVERIFY2(text.contains(QStringLiteral("+ADw-script+AD4-alert(1)+ADw-/script+AD4-")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("<script")));
    // The final page is neither UTF-7 nor 52936 (HZ-GB-2312), and isRefusedDeclaredCodePage must
    // not report it as one to refuse.
    QVERIFY(doc->codepage != platform::codepage::Utf7 && doc->codepage != 52936);
    QCOMPARE(platform::isRefusedDeclaredCodePage(doc->codepage), false);
}

// A file that looks like UTF-8 (declared so, or with UTF-8 sequences before the fault) but is not valid
// UTF-8 opens as the ANSI page with a box that says so and names the line of the first bad byte; a plain
// legacy file, or valid UTF-8, opens without a word.
void FileInfoTest::invalidUtf8IsToldOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");  // 0: no box
    QTest::addRow("declared UTF-8, Latin-1 byte") << QByteArray("<meta charset=\"utf-8\">\r\n<p>\r\n<p>caf\xe9</p>") << 3;
    QTest::addRow("UTF-8 first, then a bad byte") << QByteArray("<p>\xc5\xbc\xc3\xb3\xc5\x82w</p>\r\n<p>\xff</p>") << 2;
    QTest::addRow("legacy Windows-1252") << QByteArray("<p>caf\xe9 cr\xe8me</p>") << 0;
    QTest::addRow("valid UTF-8") << QByteArray("<meta charset=\"utf-8\"><p>caf\xc3\xa9</p>") << 0;
}

void FileInfoTest::invalidUtf8IsToldOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    const QString path = dir_->filePath(QStringLiteral("maybe-utf8.html"));
    QVERIFY(writeAll(path, bytes));
    // Boxes are recorded only around this load, so the count below holds only what loading showed.
    window_->keepboxes = true;
    auto doc = loaded(path, 0);
    window_->keepboxes = false;
    // A bad file gives exactly one box and a good one gives none.
    QCOMPARE(window_->boxes.size(), line ? 1 : 0);
    if (line) {
        // A file that fails as UTF-8 opens in the ANSI page.
        QCOMPARE(doc->codepage, platform::ansiCodePage());
        const QStringList box = window_->boxes.first();
        const QString encoding = QString::fromUtf8(platform::findCodePage(doc->codepage)->displayName);
        QCOMPARE(box.at(0), QStringLiteral("\"%1\" is not valid UTF-8 (the first byte that is not is on line %2), so "
                                           "it was opened as %3.\n\nCheck its characters outside ASCII before you "
                                           "save it: a save writes them as %3. To read the file as another "
                                           "encoding, reload it with that encoding.")
                                .arg(path)
                                .arg(line)
                                .arg(encoding));
        QCOMPARE(box.at(1), QStringLiteral("Tagsmith: Invalid UTF-8"));
        QCOMPARE(box.at(2), QStringLiteral("The file is not valid UTF-8."));
        // Nothing lost: the bytes save back as they were.
        QCOMPARE(doc->SaveToFile(doc->filename, doc->loadcodepage, doc->loadbom, 0), 0);
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), bytes);
    }
}

void FileInfoTest::charsetNamesMapAlikeInHeaderAndDocument()
{
    QFETCH(QString, name);
    QFETCH(int, codepage);
    // The ANSI page is forced to 874 so that a detection falling back to ANSI shows as 874.
    // Setting the override to 0 at the end gives the later cases the real ANSI page again.
    QVERIFY(platform::setAnsiCodePageOverride(874)); // an ANSI page that none of the names is
    // These are the 16- and 32-bit pages. Their declarations cannot be read from bytes taken as
    // ASCII, so the document's detection falls back to ANSI for them.
    const bool wide = codepage == 1200 || codepage == 1201 || codepage == 12000 || codepage == 12001;

    for (const QString& header : {QStringLiteral("text/html; charset=%1").arg(name),
                                  QStringLiteral("text/html; charset=\"%1\"").arg(name)}) {
        fileinfoextraclass record;
        record.ParseHeaderValue(2, StrStoreW(header));
        // Both the bare and the quoted form must map to the row's page. Names with no page give
        // the fallback -7.
        QCOMPARE(record.GetCharsetCodePage(-7), codepage < 0 ? -7 : codepage);
    }
    // For example, "cp1250" gives 1250 in the document. "utf-16" and "x-nothing" both give 874,
    // the forced ANSI page.
    const int inDocument = codepage < 0 || wide ? 874 : codepage;
    const QByteArray latin = name.toLatin1();
    for (const QByteArray& bytes : {"<html><head><meta charset=\"" + latin + "\"></head><p>x</p>",
                                    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + latin + "\">",
                                    "<?xml version=\"1.0\" encoding='" + latin + "'?><a/>"}) {
        QCOMPARE(platform::detectFileCodePage(bytes).codePage, inDocument);
        // The edit document loads by the same detection.
        const QString path = dir_->filePath(QStringLiteral("declared.html"));
        QVERIFY(writeAll(path, bytes));
        platform::EditDocument document;
        // The edit document's own load must choose the same page as detectFileCodePage does on the
        // raw bytes.
        QVERIFY(document.loadFromFile(path, 0));
        QCOMPARE(document.codePage(), inDocument);
    }
    QVERIFY(platform::setAnsiCodePageOverride(0));
}

void FileInfoTest::webRecordTextsAndCopies()
{
    fileinfoextraclass record;
    // The default user agent starts with the program's name.
    QVERIFY(record.useragent.toQString().startsWith(QStringLiteral("Tagsmith Lite")));
    record.url = StrStoreW(u"http://a.example/p#part");
    record.location = StrStoreW(u"http://old.example/");  // left from a copied record, not redirected
    record.username = StrStoreW(u"ann");
    record.password = StrStoreW(u"secret");
    record.charset = StrStoreW(u"utf-8");
    // While the Redirected flag is clear, FinalAddress gives url even though a location is set.
    // Once the flag is set it gives the location instead.
    QCOMPARE(QString::fromUtf16(record.GetText(webtext::FinalAddress)), QStringLiteral("http://a.example/p#part"));
    record.flags |= webflag::Redirected;
    QCOMPARE(QString::fromUtf16(record.GetText(webtext::FinalAddress)), QStringLiteral("http://old.example/"));
    QCOMPARE(QString::fromUtf16(record.GetText(webtext::UserName)), QStringLiteral("ann"));
    // An unknown selector gives a null pointer rather than empty text.
    QCOMPARE(record.GetText(0x200), nullptr);

    fileinfoextraclass copy;
    copy.charset = StrStoreW(u"keep");
    // Assign copies the request side, the address and credentials, but the copy keeps its own
    // charset.
    copy.Assign(record);
    QCOMPARE(copy.url.toQString(), record.url.toQString());
    QCOMPARE(copy.password.toQString(), QStringLiteral("secret"));
    QCOMPARE(copy.charset.toQString(), QStringLiteral("keep"));

    // ClearResponse drops the response side, which is the Redirected flag, the location and the
    // charset, and keeps the request's address.
    copy.ClearResponse();
    QCOMPARE(copy.flags & webflag::Redirected, 0);
    QVERIFY(copy.location.isEmpty() && copy.charset.isEmpty());
    QCOMPARE(copy.url.toQString(), record.url.toQString());
    // The file type comes from the path's extension; the query "?v=2" is ignored.
    QCOMPARE(GetFileTypeOfUrl(u"http://a.example/style.css?v=2"), 11);
}

QTEST_MAIN(FileInfoTest)
