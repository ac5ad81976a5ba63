// Validation and tool jobs against the fake engine, which records every call: the job each kind of
// document gets (kind, level, flags, text, name), the result codes of refused calls, the file mode, and
// what a tool's results make of the document.
#include "JobsFixture.h"
#include "edit/EditLock.h"
#include "ValidationJobs.h"
#include "fileinfoextraclass.h"

#include <QLabel>
#include <QTimer>

// Validation and tool jobs run against the fake engine, which logs each call as a line of name,
// handle and arguments. The checks read that log through calls() and jobCalls().
class ValidationTest : public QObject {
    Q_OBJECT
    JobsFixture f;

    // A fresh fake engine with this configuration and a session: handles then run session 1, job 2,
    // results 3.
    void configure(const QByteArray& config)
    {
        // A rejected configuration fails the test. The window records are cleared afterwards, so
        // each check below sees only what happened after configure.
        QVERIFY(f.validator.configure(config));
        f.state().enginehandle = engine::QuorinGetNewHandle(quorinid::kKindSession);
        QCOMPARE(f.state().enginehandle, 1);
        f.window.notices.clear();
        f.window.boxes.clear();
        f.window.summaries = 0;
        f.window.selected.clear();
    }
    QStringList calls()
    {
        // Gives one logged call per element, with empty lines dropped.
        return f.validator.calls().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The calls on the job handle (2), without the handle.
    QStringList jobCalls()
    {
        QStringList out;
        for (const QString& c : calls()) {
            const QStringList parts = c.split(QLatin1Char(' '));
            // parts[1] is the handle. Lines that allocate or free handles are left out, so
            // "QuorinSetInteger 2 5001 6" becomes "QuorinSetInteger 5001 6". QuorinRunJob names
            // the session 1 first, so runs never appear in this list.
            if (parts.size() > 1 && parts[1] == QLatin1String("2") && parts[0] != QLatin1String("QuorinFreeHandle") &&
                parts[0] != QLatin1String("QuorinGetNewHandle"))
                out << parts[0] + QLatin1Char(' ') + parts.mid(2).join(QLatin1Char(' '));
        }
        return out;
    }

private slots:
    void init() { QVERIFY(f.start(JobsFixture::Engine::Fake)); }
    void cleanup() { f.stop(); }

    // Each row gives a document name, a validation level, flags, and the job calls the fake engine
    // must record, in order.
    void documentJobs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("expected");
        // The lines begin with the text's length in bytes (13), so that the engine makes room once.
        const QString lines = QStringLiteral("QuorinSetInteger 5003 13|QuorinSetStringW 8002 <p>one|QuorinSetStringW 8002 |"
                                             "QuorinSetStringW 8002 two");
        // job() places the row's head between a common prefix and the text calls, then adds a flag
        // and the name. The whole string is split at '|' into one expected call each.
        auto job = [&](const QString& head, const QString& name) {
            return (QStringLiteral("QuorinSetInteger 5008 -1|QuorinSetFlag 2000 8388608 0|") + head + QLatin1Char('|') +
                    lines + QStringLiteral("|QuorinSetFlag 2000 8192 1|QuorinSetStringW 8000 ") + name)
                .split(QLatin1Char('|'));
        };
        // Named documents live under the fixture root, so the expected name is a full path.
        const QString root = f.root.path() + QLatin1Char('/');
        QTest::addRow("html, level 0")
            << "page.html" << 0 << 0
            << job("QuorinSetInteger 5001 6|QuorinSetInteger 5004 0|QuorinSetFlag 2000 16384 1|QuorinSetFlag 2000 32768 1",
                   root + "page.html");
        QTest::addRow("css, level 3")
            << "style.css" << 3 << validateflag::NoSummary
            << job("QuorinSetInteger 5001 10|QuorinSetInteger 5004 3|QuorinSetFlag 2000 16384 1|QuorinSetFlag 2000 32768 1",
                   root + "style.css");
        // The level -1 and -2 rows expect no 5004 call at all.
        QTest::addRow("javascript, no level")
            << "code.js" << -1 << validateflag::Quiet
            << job("QuorinSetInteger 5001 14|QuorinSetFlag 2000 16384 1|QuorinSetFlag 2000 32768 1", root + "code.js");
        QTest::addRow("css, quick level")
            << "style.css" << -2 << 0
            << job("QuorinSetInteger 5001 8|QuorinSetFlag 2000 16384 1|QuorinSetFlag 2000 32768 1", root + "style.css");
        // An untitled document is sent with the name "Not Available". Clear40000 adds a call that
        // clears bit 262144, which is 0x40000.
        QTest::addRow("untitled, bit 0x40000 cleared")
            << "" << 0 << validateflag::Clear40000
            << job("QuorinSetInteger 5001 6|QuorinSetInteger 5004 0|QuorinSetFlag 2000 262144 0|"
                   "QuorinSetFlag 2000 16384 1|QuorinSetFlag 2000 32768 1",
                   "Not Available");
    }
    void documentJobs()
    {
        QFETCH(QString, name);
        QFETCH(int, level);
        QFETCH(int, flags);
        QFETCH(QStringList, expected);
        // The text splits at CRLF into "<p>one", "" and "two". That gives three 8002 calls, the
        // middle one with an empty value, and 3 + 3 + 2 + 2 + 3 bytes make the 13 in the 5003
        // call.
        fileinfoclass* d = f.open(name, QStringLiteral("<p>one\r\n\r\ntwo"));
        // The fake engine reports one message, so GetInteger(1) must then be 1.
        configure("message=1|1|2|Bad thing\n");
        QCOMPARE(ValidateDocument(d, level, flags), 0);
        QCOMPARE(jobCalls(), expected);
        // The run goes on session 1 with job 2, and the job handle is freed afterwards.
        QVERIFY(calls().contains(QStringLiteral("QuorinRunJob 1 2")));
        QVERIFY(calls().contains(QStringLiteral("QuorinFreeHandle 2")));
        QCOMPARE(d->resulthandle, 3);  // the document keeps the results
        QCOMPARE(d->GetInteger(1), 1);
        // Quiet suppresses the "Validating ..." notice. Otherwise the first notice carries the
        // full path, or "[Untitled]", with flags 4.
        const bool quiet = flags & validateflag::Quiet;
        QCOMPARE(f.window.notices.empty(), quiet);
        if (!quiet) {
            QCOMPARE(f.window.notices.front().text,
                     QStringLiteral("Validating ") + (name.isEmpty() ? QStringLiteral("[Untitled]") : f.root.filePath(name)) +
                         QStringLiteral("..."));
            QCOMPARE(f.window.notices.front().flags, 4);
        }
        // A summary appears only when neither Quiet nor NoSummary is set.
        QCOMPARE(f.window.summaries, (flags & (validateflag::Quiet | validateflag::NoSummary)) ? 0 : 1);
        // An untitled document leaves no file to revalidate.
        QCOMPARE(theprogram->tools->lastvalidatetoolfile.toQString(), name.isEmpty() ? QString() : f.root.filePath(name));
        QVERIFY(f.window.boxes.isEmpty());

        // The next validation's results replace these (the old handle is freed).
        QCOMPARE(ValidateDocument(d, level, flags | validateflag::Quiet), 0);
        // configure is not called again, so the handle count goes on: job 4, results 5.
        QCOMPARE(d->resulthandle, 5);
        // The document's earlier results handle 3 is freed.
        QVERIFY(calls().contains(QStringLiteral("QuorinFreeHandle 3")));
    }

    void aWebDocumentGoesByItsAddressWithItsHeaders()
    {
        // The document has no file name, so only the web data names and types it.
        fileinfoclass* d = f.open(QString(), QStringLiteral("<p>x"));
        auto web = std::make_unique<fileinfoextraclass>();
        web->url = StrStoreW(QStringLiteral("http://example.org/a/page.php?x=1"));
        web->charset = StrStoreW(QStringLiteral("utf-8"));
        web->contenttype = StrStoreW(QStringLiteral("text/html; charset=utf-8"));
        web->mimetype = StrStoreW(QStringLiteral("text/html"));
        d->SetWebData(web, 2);
        configure("");
        QCOMPARE(ValidateDocument(d, 0, 0), 0);
        const QStringList job = jobCalls();
        // The response's charset and content type come right after the common prefix, and the
        // address takes the name's place at the end.
        QCOMPARE(job.mid(0, 5), (QStringList{"QuorinSetInteger 5008 -1", "QuorinSetFlag 2000 8388608 0",
                                             "QuorinSetString8W 37000 httpheadercharset utf-8",
                                             "QuorinSetStringW 8006 utf-8",
                                             "QuorinSetStringW 8008 text/html; charset=utf-8"}));
        QCOMPARE(job.last(), QStringLiteral("QuorinSetStringW 8000 http://example.org/a/page.php?x=1"));
        QCOMPARE(f.window.notices.front().text, QStringLiteral("Validating http://example.org/a/page.php?x=1..."));
        QCOMPARE(d->filetype, 1);  // typed by the response, not by the missing file name
        QCOMPARE(theprogram->tools->lastvalidatetoolfile.toQString(), QString());  // no file to revalidate
    }

    void fileModeValidatesTheJobFile()
    {
        // An open document, which file mode must leave out of the job.
        fileinfoclass* d = f.open(QStringLiteral("open.html"), QStringLiteral("x"));
        configure("");
        f.state().jobfile = StrStoreW(QStringLiteral("/somewhere/dropped page.html"));
        QCOMPARE(ValidateDocument(nullptr, 0, validateflag::JobFile | validateflag::NoSummary), 0);
        // The job names the file and adds three flags after the name. Unlike a document job, it
        // has no common prefix and no text calls.
        QCOMPARE(jobCalls(), (QStringList{"QuorinSetInteger 5001 6", "QuorinSetInteger 5004 0",
                                          "QuorinSetFlag 2000 16384 1", "QuorinSetFlag 2000 32768 1",
                                          "QuorinSetStringW 8000 /somewhere/dropped page.html",
                                          "QuorinSetFlag 2000 16 1", "QuorinSetFlag 2000 2048 1",
                                          "QuorinSetFlag 2000 2 1"}));
        QVERIFY(calls().contains(QStringLiteral("QuorinFreeHandle 3")));  // no document keeps them
        // The open document gets no results.
        QCOMPARE(d->resulthandle, -1);
        QCOMPARE(f.window.lastNotice(), QStringLiteral("Validating /somewhere/dropped page.html..."));
        QCOMPARE(theprogram->tools->lastvalidatetoolfile.toQString(), QStringLiteral("/somewhere/dropped page.html"));

        // Revalidating goes to the last file again.
        f.state().jobfile = StrStoreW(QStringLiteral("/else.html"));
        // The new jobfile is set only to show that revalidation ignores it. configure gives a
        // fresh engine, so jobCalls shows only the revalidation.
        configure("");
        // Revalidation reuses the last validated file and writes it back into jobfile. It shows a
        // summary even though the first run had NoSummary.
        QCOMPARE(RevalidatePreviousDocument(nullptr, nullptr), 0);
        QVERIFY(jobCalls().contains(QStringLiteral("QuorinSetStringW 8000 /somewhere/dropped page.html")));
        QCOMPARE(f.state().jobfile.toQString(), QStringLiteral("/somewhere/dropped page.html"));
        QCOMPARE(f.window.summaries, 1);
    }

    void revalidatingBeforeAnyValidationExplains()
    {
        configure("");
        // With nothing validated yet, it returns 1, explains in a box and runs no job.
        QCOMPARE(RevalidatePreviousDocument(nullptr, nullptr), 1);
        QCOMPARE(f.window.boxes, QStringList{"Tagsmith: No Previous Document: There is no previous document to "
                                             "validate. Please validate a document first."});
        QVERIFY(calls().filter(QStringLiteral("QuorinRunJob")).isEmpty());
    }

    void refusedCallsGiveTheirCodes_data()
    {
        // config breaks one engine call, withDocument false passes no document, result is the
        // expected code, and notice is the expected start of the last notice (empty for none).
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("notice");
        // No job handle gives -1 and a refused QuorinSetInteger gives -2. A refused QuorinSetFlag
        // or QuorinSetStringW gives -6, a failed run gives -3, and no document gives -7 with no
        // notice at all.
        QTest::addRow("no job handle") << QByteArray("job=-1") << true << -1 << "Validating ";
        QTest::addRow("kind refused") << QByteArray("fail=QuorinSetInteger") << true << -2 << "Validating ";
        QTest::addRow("flag refused") << QByteArray("fail=QuorinSetFlag") << true << -6 << "Validating ";
        QTest::addRow("name refused") << QByteArray("fail=QuorinSetStringW") << true << -6 << "Validating ";
        QTest::addRow("run failed") << QByteArray("runjob=-10") << true << -3 << "Validation failed.";
        QTest::addRow("no document") << QByteArray() << false << -7 << "";
    }
    void refusedCallsGiveTheirCodes()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, withDocument);
        QFETCH(int, result);
        QFETCH(QString, notice);
        fileinfoclass* d = f.open(QStringLiteral("page.html"), QStringLiteral("<p>"));
        configure(config);
        // Only the no-document row passes nullptr. d is still open, so its results handle can be
        // checked in every row.
        QCOMPARE(ValidateDocument(withDocument ? d : nullptr, 0, 0), result);
        // No row leaves results on the document or shows a summary.
        QCOMPARE(d->resulthandle, -1);
        QCOMPARE(f.window.summaries, 0);
        if (notice.isEmpty())
            QVERIFY(f.window.notices.empty());
        else
            QVERIFY2(f.window.lastNotice().startsWith(notice), qPrintable(f.window.lastNotice()));
        // The notice of a failed run carries flags 2, where the "Validating" notice of a good run
        // carried 4.
        if (result == -3)
            QCOMPARE(f.window.lastNoticeFlags(), 2);
        // A job that was made is always freed.
        if (result != -1 && result != -7)
            QVERIFY(calls().contains(QStringLiteral("QuorinFreeHandle 2")));
    }

    void toolOutputBecomesANewVersion()
    {
        // 10 + 2 + 10 bytes give the 22 in the 5003 call.
        fileinfoclass* old = f.open(QStringLiteral("page.html"), QStringLiteral("<P>one</P>\r\n<P>two</P>"));
        // Two output lines, which become the new version's text joined by CRLF.
        configure("output=<p>one</p>\noutput=<p>two</p>\nstring.0=x\n");
        QCOMPARE(RunDocumentTool(tooltype::LowerCase, toolflag::Apply), 0);
        // A tool job sets 5001 before the common prefix, then the text length.
        QCOMPARE(jobCalls().mid(0, 4), (QStringList{"QuorinSetInteger 5001 1", "QuorinSetInteger 5008 -1",
                                                    "QuorinSetFlag 2000 8388608 0", "QuorinSetInteger 5003 22"}));
        QVERIFY(jobCalls().contains(QStringLiteral("QuorinSetStringW 8000 ") + f.root.filePath("page.html")));
        fileinfoclass* now = GetTabDocument(f.bar.get(), 0);
        QVERIFY(now != old);
        QCOMPARE(now->editdocument->text(), QStringLiteral("<p>one</p>\r\n<p>two</p>"));
        QCOMPARE(now->undocopy.get(), old);
        // The old version, now the undo copy, is labelled with the tool name the engine reported.
        QCOMPARE(old->changedescription.toQString(), QStringLiteral("Fake Tool"));
        // The new version takes index 0 in the documents list and is the one the window selects.
        QCOMPARE(f.state().documents->indexOfItem(now), 0);
        QCOMPARE(f.bar->tabText(0), QStringLiteral("page.html**"));
        QCOMPARE(f.window.selected, std::vector<fileinfoclass*>{now});
        QCOMPARE(f.window.lastNotice(), QStringLiteral("Fake Tool processing completed successfully."));
        QVERIFY(calls().contains(QStringLiteral("QuorinFreeHandle 3")));  // a tool's results go at once
        QVERIFY(calls().contains(QStringLiteral("QuorinFreeHandle 2")));
    }

    void toolResultsDecideWhatHappens_data()
    {
        // type is the raw tool number and replaced tells whether tab 0 must show a new version.
        // notice and noticeflags describe the last notice expected.
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("noticeflags");
        // All rows except the last three configure one output line, "new text".
        const QByteArray out = "output=new text\n";
        // Result flag 16 gives "did not change", while flag 1 keeps the document but still reports
        // success. An error flag replaces the document yet returns -7. An output count of 3 with
        // one line given, or a negative count, fails without replacing.
        QTest::addRow("unchanged (16)") << 1 << out + "resultflag.3000=16" << 0 << false
                                        << "Fake Tool did not change anything." << 4;
        QTest::addRow("unchanged (1)") << 1 << out + "resultflag.3000=1" << 0 << false
                                       << "Fake Tool processing completed successfully." << 4;
        QTest::addRow("tool error") << 3 << out + "resultflag.3001=2" << -7 << true
                                    << "Fake Tool processing encountered an error." << 2;
        QTest::addRow("output cut short") << 1 << out + "outputcount=3" << -7 << false
                                          << "Fake Tool processing encountered an error." << 2;
        QTest::addRow("no output lines") << 1 << QByteArray("outputcount=-5") << -7 << false
                                         << "Fake Tool processing encountered an error." << 2;
        // Type 11 reports the quoted count, using the singular "value" for 1.
        QTest::addRow("none quoted") << 11 << out + "quoted=0" << 0 << true << "0 attribute values quoted." << 4;
        QTest::addRow("one quoted") << 11 << out + "quoted=1" << 0 << true << "1 attribute value quoted." << 4;
        QTest::addRow("two quoted") << 11 << out + "quoted=2" << 0 << true << "2 attribute values quoted." << 4;
        // Types 12 and 13 ask through QuorinDisplayMessage. displaymessage=0 returns 1 and keeps
        // the document, while 1 lets the tool go on.
        QTest::addRow("declined") << 12 << out + "displaymessage=0" << 1 << false << "Processing not done." << 2;
        QTest::addRow("confirmed") << 13 << out + "displaymessage=1" << 0 << true
                                   << "Fake Tool processing completed successfully." << 4;
        // A refused type or a missing job leaves "Processing..." as the last notice with flags 4.
        // A failed run ends with "Processing not done." and flags 2.
        QTest::addRow("type refused") << 1 << QByteArray("fail=QuorinSetInteger") << -2 << false << "Processing..." << 4;
        QTest::addRow("run failed") << 1 << QByteArray("runjob=-20") << -3 << false << "Processing not done." << 2;
        QTest::addRow("no job") << 1 << QByteArray("job=-1") << -1 << false << "Processing..." << 4;
    }
    void toolResultsDecideWhatHappens()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, config);
        QFETCH(int, result);
        QFETCH(bool, replaced);
        QFETCH(QString, notice);
        QFETCH(int, noticeflags);
        fileinfoclass* old = f.open(QStringLiteral("page.html"), QStringLiteral("old text"));
        configure(config);
        QCOMPARE(RunDocumentTool(type, toolflag::Apply), result);
        // Tab 0's document, which in every row must also be item 0 of the documents list.
        fileinfoclass* shown = GetTabDocument(f.bar.get(), 0);
        QCOMPARE(shown != old, replaced);
        QCOMPARE(shown->editdocument->text(), replaced ? QStringLiteral("new text") : QStringLiteral("old text"));
        QCOMPARE(f.state().documents->getItem(0), static_cast<void*>(shown));
        // A document that was not replaced keeps its caption without asterisks.
        if (!replaced)
            QCOMPARE(f.bar->tabText(0), QStringLiteral("page.html"));  // still unmodified
        QCOMPARE(f.window.lastNotice(), notice);
        QCOMPARE(f.window.lastNoticeFlags(), noticeflags);
        // Only types 12 and 13 show the 34003 message, once each.
        QCOMPARE(calls().filter(QStringLiteral("QuorinDisplayMessage 34003")).size(), (type == 12 || type == 13) ? 1 : 0);
    }

    void toolsNeedACurrentDocumentEvenForFiles()
    {
        // No document is open at this point.
        configure("");
        f.state().jobfile = StrStoreW(QStringLiteral("/dropped.html"));
        // Even in file mode the tool needs a current document. The call returns -5 and no job
        // handle is requested.
        QCOMPARE(RunDocumentTool(tooltype::ConvertFile, toolflag::JobFile), -5);
        QVERIFY(calls().filter(QStringLiteral("QuorinGetNewHandle 2")).isEmpty());

        // With one, the file is the job's; nothing of the document's text goes to the engine.
        fileinfoclass* d = f.open(QStringLiteral("page.html"), QStringLiteral("text"));
        configure("output=changed\n");
        // Quiet removes every notice.
        QCOMPARE(RunDocumentTool(tooltype::ConvertFile, toolflag::JobFile | toolflag::Quiet), 0);
        // The job carries the file's path where a document's text and length would go.
        QCOMPARE(jobCalls(), (QStringList{"QuorinSetInteger 5001 5", "QuorinSetInteger 5008 -1",
                                          "QuorinSetFlag 2000 8388608 0", "QuorinSetStringW 8000 /dropped.html",
                                          "QuorinSetFlag 2000 16 1", "QuorinSetFlag 2000 2048 1",
                                          "QuorinSetFlag 2000 2 1"}));
        // The path is kept as the last tool file.
        QCOMPARE(theprogram->tools->lasttoolfile.toQString(), QStringLiteral("/dropped.html"));
        QCOMPARE(GetTabDocument(f.bar.get(), 0), d);  // flag 1 not given: the document is left alone
        QVERIFY(f.window.notices.empty());
    }

    void aWebDocumentKeepsItsAddressAcrossToolRuns()
    {
        // An untitled document that only has an address.
        fileinfoclass* d = f.open(QString(), QStringLiteral("<P>x</P>"));
        auto web = std::make_unique<fileinfoextraclass>();
        web->url = StrStoreW(QStringLiteral("http://example.org/dir/page.html"));
        d->SetWebData(web, 2);
        configure("output=<p>x</p>\n");
        QCOMPARE(RunDocumentTool(tooltype::LowerCase, toolflag::Apply), 0);
        // Each run sends the address as an 8004 string.
        QVERIFY(jobCalls().contains(QStringLiteral("QuorinSetStringW 8004 http://example.org/dir/page.html")));
        fileinfoclass* now = GetTabDocument(f.bar.get(), 0);
        QVERIFY(now != d);
        // The second tool runs on the new version, which must still carry the address.
        f.current = now;
        configure("output=<P>x</P>\n");
        QCOMPARE(RunDocumentTool(tooltype::UpperCase, toolflag::Apply), 0);
        QVERIFY(jobCalls().contains(QStringLiteral("QuorinSetStringW 8004 http://example.org/dir/page.html")));
        // The caption comes from the last part of the address, with the new-version asterisks.
        QCOMPARE(GetTabDocument(f.bar.get(), 0)->DocumentName(docname::TabCaption), QStringLiteral("page.html**"));
    }

    // Validating restyles nothing: the document keeps its schemes, so no view sets its lexer again (on a
    // big page each reset restyles the whole text). A real change of scheme still reaches the views.
    void aValidationLeavesTheColouringAlone()
    {
        // master loads the parser schemes, which the document then copies.
        platform::EditDocument master;
        QCOMPARE(LoadParserSchemes(f.state().parsers.get(), &master), 0);
        theprogram->prgconfig->configflags40 |= 0x200000u;
        // The HTML parser is marked for highlighting so that the document gets a syntax scheme to
        // keep.
        FindParser(f.state().parsers.get(), 1, 0, u"HTML")->parserflags |= PARSERFLAG_HIGHLIGHT;
        fileinfoclass* d = f.open(QStringLiteral("page.html"), QStringLiteral("<p>one\r\n<zork>two"));
        d->editdocument->copySchemesFrom(master);
        // ApplyFileType picks the HTML scheme for page.html.
        QCOMPARE(d->ApplyFileType(), 0);
        QCOMPARE(d->editdocument->syntaxSchemeName(), QStringLiteral("HTML"));
        configure("message=1|2|1|Bad thing\n");
        // Counts every appearance change on the document from this point.
        QSignalSpy restyles(d->editdocument.get(), &platform::EditDocument::appearanceChanged);
        // One normal validation and one quiet validation.
        QCOMPARE(ValidateDocument(d, 0, 0), 0);
        QCOMPARE(ValidateDocument(d, 0, validateflag::Quiet), 0);
        // Neither validation emits appearanceChanged.
        QCOMPARE(restyles.count(), 0);
        QCOMPARE(d->GetInteger(1), 1);  // the results did arrive

        // Switching the scheme and clearing it emit once each. Clearing an already empty scheme
        // emits nothing.
        QVERIFY(d->editdocument->setSyntaxScheme(QStringLiteral("CSS")));
        QCOMPARE(restyles.count(), 1);
        QVERIFY(d->editdocument->setSyntaxScheme(QString()));
        QCOMPARE(restyles.count(), 2);
        QVERIFY(d->editdocument->setSyntaxScheme(QString()));
        QCOMPARE(restyles.count(), 2);
    }

    // The engine works on a thread of its own and the window's events run meanwhile: a second validation
    // asked for then is refused with a notice (it never runs inside the first), and closing the document
    // being validated is safe: its results are freed, nothing touches the closed document.
    void whileTheEngineWorks_data()
    {
        QTest::addColumn<bool>("closeIt");
        QTest::addRow("document stays") << false;
        QTest::addRow("document closed meanwhile") << true;
    }
    void whileTheEngineWorks()
    {
        QFETCH(bool, closeIt);
        // The fake engine's run waits until this file exists (runjobgate), so the whole lambda
        // below runs while d's validation is still in progress.
        const QString gate = f.root.filePath(QStringLiteral("engine-may-finish"));
        fileinfoclass* other = f.open(QStringLiteral("other.html"), QStringLiteral("<p>two"));
        fileinfoclass* d = f.open(QStringLiteral("page.html"), QStringLiteral("<p>one"));
        configure("runjobgate=" + gate.toUtf8() + "\nmessage=1|1|2|Bad thing\n");
        bool during = false;
        int second = 0;
        QString typedDuring, insertedDuring;
        // A zero-delay single shot fires from the event loop that ValidateDocument keeps running
        // while it waits.
        QTimer::singleShot(0, [&] {
            during = IsValidationRunning();
            // The text being checked refuses edits, typed or by a command, and says why.
            QTest::keyClicks(f.view.get(), QStringLiteral("xy"));
            QTest::keyClick(f.view.get(), Qt::Key_Backspace);
            typedDuring = d->editdocument->text();
            // insertText is refused the same way as typing.
            d->editdocument->insertText(0, QStringLiteral("z"));
            insertedDuring = d->editdocument->text();
            // Asked for during the first validation, this second one must return -8.
            second = ValidateDocument(other, 0, 0);
            // The current document and the view move to other before DeleteTab deletes d, so
            // neither of them points at d afterwards.
            if (closeIt) {
                f.current = other;
                f.view->setEditDocument(other->editdocument.get());
                tabinfoclass::DeleteTab(f.state().tabinfos.get(), d, f.state().documents.get(),
                                        tabdelete::DeleteDocument | tabdelete::NoSelection);
            }
            // Creating the gate last lets the engine finish only after every step above.
            QFile open(gate);
            QVERIFY(open.open(QIODevice::WriteOnly));
        });
        const int result = ValidateDocument(d, 0, 0);
        QVERIFY(during);
        QCOMPARE(typedDuring, QStringLiteral("<p>one"));
        QCOMPARE(insertedDuring, QStringLiteral("<p>one"));
        // The refused second validation returns -8 and leaves other without a results handle.
        QCOMPARE(second, -8);
        QCOMPARE(other->resulthandle, -1);
        // The running state ends when the call returns.
        QVERIFY(!IsValidationRunning());
        QStringList notices;
        for (const auto& n : f.window.notices)
            notices << n.text;
        QVERIFY2(notices.contains(QStringLiteral("A validation is still running. Please wait until it has finished.")),
                 qPrintable(notices.join(QLatin1Char('\n'))));
        QVERIFY2(notices.contains(QStringLiteral("The document cannot be changed while it is being validated.")),
                 qPrintable(notices.join(QLatin1Char('\n'))));
        // Closing the document mid-run turns the result into -3 and frees results handle 3. No
        // summary is shown.
        if (closeIt) {
            QCOMPARE(result, -3);
            QCOMPARE(f.window.lastNotice(), QStringLiteral("The document was closed before its validation finished."));
            QVERIFY(calls().contains(QStringLiteral("QuorinFreeHandle 3")));  // the results went with it
            QCOMPARE(f.window.summaries, 0);
        } else {
            // When the document stays open, results handle 3 and its one message stay on d.
            QCOMPARE(result, 0);
            // Once the results are in, the text takes edits again; its own read-only state never changed.
            QVERIFY(!d->editdocument->isReadOnly() && !platform::isEditLocked(d->editdocument.get()));
            d->editdocument->insertText(0, QStringLiteral("z"));
            QCOMPARE(d->editdocument->text(), QStringLiteral("z<p>one"));
            QCOMPARE(d->resulthandle, 3);
            QCOMPARE(d->GetInteger(1), 1);
            QCOMPARE(f.window.summaries, 1);
        }
        QVERIFY(calls().contains(QStringLiteral("QuorinFreeHandle 2")));  // the job, in both cases
        // Only one run reached the engine, because the second validation never ran.
        QCOMPARE(calls().filter(QStringLiteral("QuorinRunJob")).size(), 1);
    }

    void placeholderCaptions()
    {
        // Six labels are registered as the window's result panels.
        QLabel panels[6];
        for (QLabel& p : panels)
            f.window.panels << &p;
        // With no panel given, code 0 returns -1. Code 1 sets every panel to "Validating..." and
        // code 3 sets them to "A problem occurred.", both returning 0.
        QCOMPARE(SetResultsPlaceholderCaption(nullptr, 0), -1);
        QCOMPARE(SetResultsPlaceholderCaption(nullptr, 1), 0);
        for (QLabel& p : panels)
            QCOMPARE(p.text(), QStringLiteral("Validating..."));
        QCOMPARE(SetResultsPlaceholderCaption(nullptr, 3), 0);
        for (QLabel& p : panels)
            QCOMPARE(p.text(), QStringLiteral("A problem occurred."));
        // With a panel given, code 0 sets only that panel to "Validating..." and returns 1.
        QCOMPARE(SetResultsPlaceholderCaption(&panels[0], 0), 1);
        QCOMPARE(panels[0].text(), QStringLiteral("Validating..."));
        // The labels live on this function's stack, so the window's pointers to them are dropped
        // before the labels are destroyed.
        f.window.panels.clear();
    }
};

QTEST_MAIN(ValidationTest)
#include "test_validation.moc"
