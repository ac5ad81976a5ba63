// The web commands on the real main window (offscreen) against an HTTP server this test runs on
// 127.0.0.1, the dialog seam answering every box and driving the open-from-the-web dialog: a page opened
// through the dialog lands in a tab named by its address with the server's charset; an "http://" name of
// the command line opens the same way; a web document reloads while the window waits; the update check's
// commands with their busy count, time-out and About box. Also the dialog's lists, defaults and upgrade.
#include "AccessControlW.h"
#include "CommandQueue.h"
#include "DialogSeam.h"
#include "EditDocument.h"
#include "Htmlquick.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "UpdateCheckState.h"
#include "SecretStore.h"
#include "StringArrayStoreW.h"
#include "fileinfoclass.h"
#include "fileinfoextraclass.h"
#include "openfromweb.h"
#include "tabinfoclass.h"
#include "updatecheckform.h"
#include "WideText.h"
#include "../support/LocalHttpServer.h"
#include "../support/Painted.h"
#include "../support/ShippedProgram.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;
using testsupport::LocalHttpServer;

namespace {

// Handed to ScriptedDialogs as the answer for any box the script did not expect, so such a box
// fails the running test with the box's text. QFAIL's return only leaves this lambda, so the test
// function keeps going until its next check.
auto Fail = [](const QString& why) { QFAIL(qPrintable(why)); };

// What AboutBox gives back for the About message. Each row of aboutBoxMayStartTheCheck sets it
// before the About action fires.
int g_aboutAnswer = 0;
// Put in place of engine::QuorinDisplayMessage while the About action runs. It answers only the
// About message id with g_aboutAnswer, and 0 for every other id.
int32_t AboutBox(intptr_t, int32_t id, int32_t) {
    return id == quorinid::kMessageAbout ? g_aboutAnswer : 0;
}

// Copies each entry of the store into a QStringList in index order, so stored lists can be checked
// with QCOMPARE, first() and at(). An empty store gives an empty list.
QStringList Texts(const StringArrayStoreW& list) {
    QStringList out;
    for (uint32_t i = 0; i < list.getCount(); ++i) out << QString::fromUtf16(list.getText(int32_t(i)));
    return out;
}

} // namespace

// Each slot runs against a new program and main window. init builds them and cleanup destroys
// them; form owns the window, and the global theprogram holds the settings and document lists both
// sides read.
class WebWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TQuorinQEForm> form;

    // Number of documents in the program's document list. Tests take it before an open and compare
    // it after, to show that a web page took the placeholder's place instead of adding a document.
    int DocumentCount() const { return int(theprogram->volatileinfo->documents->getCount()); }

private slots:
    // Builds a new shipped program, sets the interface flags these tests need, then builds the
    // window on top of that program. It also marks startup as complete before the tab controls are
    // refreshed.
    void init() {
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->interfaceinfo->flags4 |= kProgressAutoClose;
        theprogram->interfaceinfo->flags2v45 &= ~0x2u;  // no validation on open here
        form = std::make_unique<TQuorinQEForm>();
        theprogram->volatileinfo->startupcomplete = 1;
        form->UpdateTabControls();
        // A 300 ms time-out keeps update-check failures quick. updateCheckAnsweredWith404TimesOut
        // reads this value back as its first limit.
        form->UpdateCheck().updatechecktimeoutms = 300;
        WriteACTipFlags(0);  // no connection notice
    }
    // Closes every file under a script whose handler ignores each box, so a prompt raised while
    // closing cannot fail the test. The inner scope ends that script before the window is
    // destroyed, deferred objects are freed before the program is deleted, and the global is
    // cleared for the next init.
    void cleanup() {
        {
            ScriptedDialogs quiet([](const QString&) {});
            form->CloseALLFiles(2 | 8);
        }
        form.reset();
        theprogram->volatileinfo->FreeDeferredObjects();
        delete theprogram;
        theprogram = nullptr;
    }

    // Drives the whole dialog path: the File command opens the dialog, the seam fills it in and
    // presses OK, and the download then replaces the placeholder tab. The same document is then
    // reloaded from a changed reply.
    void openThroughTheDialog() {
        LocalHttpServer server;
        // The body is given in the charset named in Content-Type. The later checks of loadcodepage
        // and of the decoded text hold only if the program takes its decoding from the server's
        // charset.
        server.on("/page.html", LocalHttpServer::Ok("<p>\xb9\xe6</p>", "text/html; charset=windows-1250"));
        // What is typed has blanks at both ends and no scheme, while address is the full URL. The
        // stored URL equals address only if the dialog trimmed the input and added the scheme.
        const QString typed = QStringLiteral("  127.0.0.1:%1/page.html ").arg(server.port());
        const QString address = server.url("/page.html");
        ScriptedDialogs script(Fail);
        QString title, agent, language;
        bool usernameEnabled = true;
        int width = 0, minimum = 0;
        // Answers each request from the seam. Anything that is not the web dialog is cancelled.
        // The web dialog is shown, has its title, widths, default agent, default language and
        // user-name state recorded, gets the address typed in, is pictured, and is confirmed; its
        // result is then mapped to IDOK or IDCANCEL.
        script.drive([&](DialogRequest& r) {
            auto* dialog = qobject_cast<TOpenFromWebForm*>(r.dialog.data());
            if (!dialog) return DialogAnswer{platform::IDCANCEL};
            dialog->show();  // as the user sees it
            width = dialog->width();
            minimum = dialog->minimumWidth();
            title = dialog->windowTitle();
            agent = dialog->AgentComboBox->currentText();
            language = dialog->LangComboBox->currentText();
            usernameEnabled = dialog->UsernameComboBox->isEnabled();
            dialog->URLComboBox->setEditText(typed);
            testsupport::saveShot(dialog, QStringLiteral("open-from-the-web-dialog.png"));
            dialog->OKBtnClick();
            // The result is read before hide(), straight after OKBtnClick set it, and is what the
            // seam passes back to the command.
            const bool accepted = dialog->result() == QDialog::Accepted;
            dialog->hide();
            return DialogAnswer{accepted ? platform::IDOK : platform::IDCANCEL};
        });
        // Then the one-time tip on where stored passwords are switched on.
        script.answerIf(QStringLiteral("disable password security"), platform::IDOK);
        // Counted just before the command, so the later equality shows that the open added no
        // document.
        const int before = DocumentCount();
        // The checks that follow read values the drive callback filled in, so the dialog has run
        // by the time trigger() returns. Only the download itself is awaited further down.
        form->actions->action(QStringLiteral("FileOpenFromTheWeb"))->trigger();
        QCOMPARE(title, QStringLiteral("Open From the Web"));
        // It first opens at its own minimum width or wider, never below it.
        QVERIFY2(minimum >= 599 && width >= minimum, qPrintable(QStringLiteral("%1 of %2").arg(width).arg(minimum)));
        QVERIFY2(agent.startsWith(QStringLiteral("Tagsmith Lite (")), qPrintable(agent));
        QCOMPARE(language, QStringLiteral("(not specified)"));
        // The user-name field may be enabled only when UseWebLogin is set. When the field is
        // disabled, this check passes either way.
        QVERIFY(!usernameEnabled || (theprogram->interfaceinfo->interfaceflags40 & interfaceflag::UseWebLogin));
        // The page takes the empty window's placeholder tab.
        QTRY_VERIFY_WITH_TIMEOUT(form->GetCurrentDocument() && form->GetCurrentDocument()->webdata, 15000);
        // An unchanged count means the page took the empty window's document slot instead of
        // adding a new one.
        QCOMPARE(DocumentCount(), before);
        fileinfoclass* document = form->GetCurrentDocument();
        // The document keeps the full address, with its scheme, not what was typed.
        QCOMPARE(document->webdata->url.toQString(), address);
        QCOMPARE(document->webdata->charset.toQString(), QStringLiteral("windows-1250"));
        // The code page number comes from the charset name the server sent. A charset named with
        // 1250 gives 1250.
        QCOMPARE(document->loadcodepage, 1250);
        QCOMPARE(document->editdocument->text(), QStringLiteral("<p>\u0105\u0107</p>"));
        QVERIFY(!document->editdocument->isReadOnly());
        QVERIFY(!form->IsDocumentModified(document));
        // The tab's visible text holds the file part of the address, while TabDocumentName gives
        // back the full address.
        QVERIFY(form->LMDTabControl1->tabText(form->LMDTabControl1->currentIndex()).contains(QStringLiteral("page.html")));
        QCOMPARE(form->TabDocumentName(form->LMDTabControl1, form->LMDTabControl1->currentIndex()), address);
        // The dialog's download goes through a file named after the dialog in the temporary
        // folder. It must be gone once the page is open.
        QVERIFY(!QFile::exists(theprogram->volatileinfo->tempfolder.toQString() + QStringLiteral("/QuorinOpenFromWeb.txt")));
        // The lists remember what was sent: the address as sent, the agent, "(not specified)".
        QCOMPARE(Texts(theprogram->interfaceinfo->openfromweburls).first(), address);
        // "(not specified)" asks for no language: the network library's own choice ("en,*" from the
        // system's) does not go out in its place.
        QCOMPARE(LocalHttpServer::Header(server.requests.first(), "Accept-Language"), QByteArray("*"));

        // Reloaded from the web while the window waits; the server's new text arrives.
        server.on("/page.html", LocalHttpServer::Ok("<p>new</p>", "text/html; charset=utf-8"));
        // Reload is expected to return 2 here. It brings in the changed reply, now in utf-8, as
        // the second request the server sees.
        QCOMPARE(document->Reload(), 2);
        // The window is enabled again once Reload returns, so whatever the wait changed is undone
        // by then.
        QVERIFY(form->isEnabled());
        QCOMPARE(document->editdocument->text(), QStringLiteral("<p>new</p>"));
        QCOMPARE(server.requests.size(), 2);
    }

    // An http address given to OpenDocument with the queued-open flags is downloaded, not opened
    // as a file. It lands in the placeholder's slot just as a page from the dialog does.
    void addressOfTheCommandLine() {
        LocalHttpServer server;
        server.on("/cmd.css", LocalHttpServer::Ok("p { color: red }", "text/css"));
        const int before = DocumentCount();
        form->OpenDocument(StrStoreW(server.url("/cmd.css")), kQueuedOpenFlags);
        QTRY_VERIFY_WITH_TIMEOUT(form->GetCurrentDocument() && form->GetCurrentDocument()->webdata, 15000);
        QCOMPARE(DocumentCount(), before);
        fileinfoclass* document = form->GetCurrentDocument();
        QCOMPARE(document->editdocument->text(), QStringLiteral("p { color: red }"));
        // With no charset in the reply, the MIME type is kept exactly as Content-Type gave it.
        QCOMPARE(document->webdata->mimetype.toQString(), QStringLiteral("text/css"));
        // The command line's download uses a file with its own name in the temporary folder, and
        // that file must be removed after the open as well.
        QVERIFY(!QFile::exists(theprogram->volatileinfo->tempfolder.toQString() + QStringLiteral("/QuorinAddNewHTTP.txt")));
    }

    // The private temporary folder went away while the program ran (a cleaner emptied the system's
    // folder): a download makes it again, with the folders above it. Where it truly cannot be made (a
    // file stands where a folder must go), the user is told why and nothing is opened.
    void downloadWithoutTemporaryFolder_data() {
        // The four rows cross the two ways of starting a download with the two states of the
        // missing folder.
        QTest::addColumn<bool>("throughCommandLine");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("address of the command line, parents removed") << true << false;
        QTest::newRow("the web command, parents removed") << false << false;
        QTest::newRow("address of the command line, a file in the way") << true << true;
        QTest::newRow("the web command, a file in the way") << false << true;
    }
    // A program is rooted in a temporary home so that deleting folders touches nothing else. The
    // window from init is dropped first, and the new window is set up the way init does it.
    void downloadWithoutTemporaryFolder() {
        QFETCH(bool, throughCommandLine);
        QFETCH(bool, blocked);
        QTemporaryDir home;
        const QString parent = home.filePath(QStringLiteral("cleaned"));
        const QString root = parent + QStringLiteral("/runtime/tmp");
        form.reset();
        QVERIFY(testsupport::NewShippedProgram(root));
        theprogram->interfaceinfo->flags4 |= kProgressAutoClose;
        theprogram->interfaceinfo->flags2v45 &= ~0x2u;
        form = std::make_unique<TQuorinQEForm>();
        theprogram->volatileinfo->startupcomplete = 1;
        form->UpdateTabControls();
        // The program's temporary folder must lie below root, so removing parent takes it away
        // along with every folder down to it.
        QVERIFY(theprogram->volatileinfo->tempfolder.toQString().startsWith(root + u'/'));
        QVERIFY(QDir(parent).removeRecursively());
        // A plain file at parent's path means the folders below it can never be made.
        if (blocked) {
            QFile file(parent);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        LocalHttpServer server;
        server.on("/page.html", LocalHttpServer::Ok("<p>here</p>", "text/html; charset=utf-8"));
        ScriptedDialogs script(Fail);
        // Only the blocked rows expect a box. In the other rows, any box fails the test.
        if (blocked) script.answerIf(QStringLiteral("no temporary folder"), platform::IDOK);
        const int before = DocumentCount();
        if (throughCommandLine) {
            form->OpenDocument(StrStoreW(server.url("/page.html")), kQueuedOpenFlags);
        } else {
            // The web command's path is called directly with a request record holding the address.
            // release() hands the record over, and the test expects -2 when blocked and 0
            // otherwise.
            auto request = std::make_unique<fileinfoextraclass>();
            request->url = StrStoreW(server.url("/page.html"));
            QCOMPARE(form->StartWebOpen(request.release(), QStringLiteral("QuorinOpenFromWeb.txt"), 1),
                     blocked ? -2 : 0);
        }
        // When blocked, the single box must carry the failure caption and name root in the
        // platform's separators. No request may reach the server and no web document may open.
        if (blocked) {
            QTRY_VERIFY_WITH_TIMEOUT(script.allUsed(), 15000);
            const platform::DialogRequest& box = script.seen().front();
            QCOMPARE(box.caption, QStringLiteral("Tagsmith: Open From The Web Failed"));
            QVERIFY2(box.text.contains(QDir::toNativeSeparators(root)), qPrintable(box.text));
            QVERIFY(server.requests.isEmpty());
            QCOMPARE(DocumentCount(), before);
            QVERIFY(!form->GetCurrentDocument() || !form->GetCurrentDocument()->webdata);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(form->GetCurrentDocument() && form->GetCurrentDocument()->webdata, 15000);
        QCOMPARE(form->GetCurrentDocument()->editdocument->text(), QStringLiteral("<p>here</p>"));
        // After a download that worked, the temporary folder is again a folder below root, and it
        // is empty.
        const QString folder = theprogram->volatileinfo->tempfolder.toQString();
        QVERIFY(folder.startsWith(root + u'/'));
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QDir(folder).isEmpty());  // the download's file went with the open
    }

    // Two addresses of one command line open both, in the order named, whichever reply ends first: the
    // server holds each reply until the test lets it go.
    void addressesOpenInTheOrderNamed_data() {
        // first names the held reply the server lets go first. The expected tab order is the same
        // in both rows.
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("the second address answers first") << QByteArray("fast");
        QTest::newRow("the first address answers first") << QByteArray("slow");
    }
    // Two addresses in one queued command line are run through the command queue, and both
    // downloads are held at the server until the test releases them one at a time.
    void addressesOpenInTheOrderNamed() {
        QFETCH(QByteArray, first);
        LocalHttpServer server;
        LocalHttpServer::Reply slow = LocalHttpServer::Ok("<p>slow page</p>", "text/html");
        slow.heldBy = "slow";
        LocalHttpServer::Reply fast = LocalHttpServer::Ok("p { color: red }", "text/css");
        fast.heldBy = "fast";
        server.on("/slow.html", slow);
        server.on("/fast.css", fast);
        StringArrayStoreW& queue = theprogram->volatileinfo->commandqueue;
        queue.addString((server.url("/slow.html") + u' ' + server.url("/fast.css")).toStdU16String().c_str(), nullptr, 0x20);
        ProcessCommandQueue(queue, *form);
        // Waits until both requests are held at the server, so both transfers are in flight before
        // either reply ends.
        QTRY_COMPARE_WITH_TIMEOUT(server.heldCount("slow") + server.heldCount("fast"), 2, 15000);
        // The reply that is not released first.
        const QByteArray second = first == "fast" ? QByteArray("slow") : QByteArray("fast");
        // The first reply ends, and its transfer hands the page to the window (which opens it, or keeps it
        // for its turn), before the second ends.
        server.release(first);
        // Waits for the status bar to show that the first transfer finished, either by its HTTP
        // status or by the opened message.
        QTRY_VERIFY_WITH_TIMEOUT(form->StatusTextStatusBarLabel->text().startsWith(QStringLiteral("Status: 200")) ||
                                     form->StatusTextStatusBarLabel->text() == QStringLiteral("Opened."),
                                 15000);
        // Posted events are delivered so that the first page's hand-off to the window is done
        // before the second reply is let go.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        server.release(second);
        // Text of each tab's web document in tab order. Tabs without web data, such as a
        // placeholder, are skipped.
        auto webDocuments = [this] {
            QStringList texts;
            for (int i = 0; i < form->LMDTabControl1->count(); ++i)
                if (fileinfoclass* d = GetTabDocument(form->LMDTabControl1, i); d && d->webdata)
                    texts << d->editdocument->text();
            return texts;
        };
        QTRY_COMPARE_WITH_TIMEOUT(webDocuments().size(), 2, 15000);
        // The slow page comes first in both rows, so tab order follows the order named, not the
        // order the replies ended.
        QCOMPARE(webDocuments(), (QStringList{QStringLiteral("<p>slow page</p>"), QStringLiteral("p { color: red }")}));
        QCOMPARE(form->LMDTabControl1->count(), 2);  // the placeholder went
        // No page is still waiting its turn to open.
        QVERIFY(form->UpdateCheck().openorder.empty());
        // Nothing of either download is left in the temporary folder.
        const QDir temp(theprogram->volatileinfo->tempfolder.toQString());
        // Neither download's file, named with the command line's prefix, is left behind.
        QCOMPARE(temp.entryList({QStringLiteral("QuorinAddNewHTTP*")}, QDir::Files), QStringList());
    }

    // A page whose body ends before its head said (fewer bytes than its length) is a failed transfer: the
    // box says it came incomplete and no tab gets any of it.
    void pageCutShortOpensNothing_data() {
        // The raw reply declares 256 bytes but sends a much shorter body.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("length") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 256\r\n\r\n<p>cut</p>");
    }
    void pageCutShortOpensNothing() {
        QFETCH(QByteArray, reply);
        LocalHttpServer server;
        server.on("/cut.html", LocalHttpServer::Reply{reply});
        ScriptedDialogs script(Fail);
        // The only box expected is the one that says the page came incomplete.
        script.answerIf(QStringLiteral("came incomplete"), platform::IDOK);
        const int before = DocumentCount();
        form->OpenDocument(StrStoreW(server.url("/cut.html")), kQueuedOpenFlags);
        QTRY_VERIFY_WITH_TIMEOUT(script.allUsed(), 15000);
        // The failed transfer's record is handed on exactly once.
        QTRY_COMPARE(theprogram->volatileinfo->finishedwebdata.getCount(), 1u);
        QCOMPARE(DocumentCount(), before);
        QVERIFY(!form->GetCurrentDocument() || !form->GetCurrentDocument()->webdata);
        QCOMPARE(script.seen().front().caption, QStringLiteral("Tagsmith: Open From The Web Failed"));
        // The box for a short body must not blame the network connection.
        QVERIFY(!script.seen().front().text.contains(QLatin1String("network connection")));
    }

    // The server has no handler for this path, so it answers 404. The box is expected to carry
    // that status and a non-empty footer.
    void failedDownloadOpensNothing() {
        LocalHttpServer server;
        ScriptedDialogs script(Fail);
        script.answerIf(QStringLiteral("Failed: 404"), platform::IDOK);
        const int before = DocumentCount();
        form->OpenDocument(StrStoreW(server.url("/missing.html")), kQueuedOpenFlags);
        QTRY_VERIFY_WITH_TIMEOUT(script.allUsed(), 15000);
        QCOMPARE(DocumentCount(), before);
        QVERIFY(!form->GetCurrentDocument() || !form->GetCurrentDocument()->webdata);
        QCOMPARE(script.seen().front().footer.isEmpty(), false);
        // The record is handed on once its transfer has finished reporting.
        QTRY_COMPARE(theprogram->volatileinfo->finishedwebdata.getCount(), 1u);
    }

    // The Help command starts one check and raises the busy count to 1 at once. A second request
    // while it runs does not send a second request to the server.
    void updateCheckCommands() {
        LocalHttpServer server;
        server.on("/php/updatechecklite.php3", LocalHttpServer::Ok("DISPLAYINFOMESSAGE=Nothing new.\n", "text/plain"));
        theprogram->interfaceinfo->updateserveraddress = StrStoreW(server.base());
        ScriptedDialogs script(Fail);
        script.answerIf(QStringLiteral("Nothing new."), platform::IDOK);
        form->actions->action(QStringLiteral("HelpCheckVersion"))->trigger();
        QCOMPARE(form->UpdateCheck().updatecheckcount, 1);
        // A second request while one runs only says so.
        form->CheckForUpdates(0x40);
        // Waits for the reply's message box. Afterwards the busy count drops back to 0 and the
        // time-out timer is gone.
        QTRY_VERIFY_WITH_TIMEOUT(script.allUsed(), 15000);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.paths.first().endsWith("&flags=4100"));  // 0x1000 and the menu's 4
        QTRY_COMPARE(form->UpdateCheck().updatecheckcount, 0);
        QVERIFY(!form->UpdateCheck().updatechecktimer);
    }

    // A reply cut short is no answer: the check fails at once with a box that says so, and nothing of
    // the reply is acted on (its first line would have been a box of its own).
    void updateCheckReplyCutShort() {
        // The declared length of 400 is longer than the body, so the reply ends early even though
        // its one line is complete.
        LocalHttpServer server;
        server.on("/php/updatechecklite.php3",
                  LocalHttpServer::Reply{"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 400\r\n\r\n"
                                         "DISPLAYINFOMESSAGE=Half a reply.\n"});
        theprogram->interfaceinfo->updateserveraddress = StrStoreW(server.base());
        form->UpdateCheck().updatechecktimeoutms = 60000;  // the failure must not wait for the time-out
        ScriptedDialogs script(Fail);
        script.answerIf(QStringLiteral("came incomplete"), platform::IDOK);
        form->CheckForUpdates(updatecheckflag::Queued2);
        QTRY_VERIFY_WITH_TIMEOUT(script.allUsed(), 15000);
        // Exactly one box appears, the failure. The reply's own message line is not shown.
        QCOMPARE(script.seen().size(), size_t(1));
        QCOMPARE(script.seen().front().caption, QStringLiteral("Tagsmith: Update Check Failed"));
        QCOMPARE(form->UpdateCheck().updatecheckcount, 0);
        QVERIFY(!form->UpdateCheck().updatechecktimer);
        form->UpdateCheck().updatechecktimeoutms = 300;
    }

    // With no handler, the update path gets 404, and the check fails with a box asking about
    // Internet access.
    void updateCheckAnsweredWith404TimesOut() {
        LocalHttpServer server;  // every path is 404
        theprogram->interfaceinfo->updateserveraddress = StrStoreW(server.base());
        ScriptedDialogs script(Fail);
        script.answerIf(QStringLiteral("Make sure Tagsmith has Internet access"), platform::IDOK);
        form->CheckForUpdates(updatecheckflag::Queued2);
        QTRY_VERIFY_WITH_TIMEOUT(script.allUsed(), 15000);
        QCOMPARE(script.seen().size(), size_t(1));
        QCOMPARE(script.seen().front().caption, QStringLiteral("Tagsmith: Update Check Failed"));
        QVERIFY(server.paths.first().endsWith("&flags=4160"));  // 0x1000 | 0x40 from the queue
        QCOMPARE(form->UpdateCheck().updatecheckcount, 0);
        // The next check starts again, and the earlier timer never reports a second failure. This check
        // gets a long time limit of its own, so that a busy machine cannot make it time out as well.
        server.on("/php/updatechecklite.php3", LocalHttpServer::Ok("NOTHING=1\n"));
        // The limit from init, 300 ms, is kept so the wait below can be measured from it and the
        // limit put back afterwards.
        const int firstLimit = form->UpdateCheck().updatechecktimeoutms;
        form->UpdateCheck().updatechecktimeoutms = 15000;
        form->CheckForUpdates(updatecheckflag::Queued2);
        QTRY_COMPARE_WITH_TIMEOUT(form->UpdateCheck().updatecheckcount, 0, 15000);
        // Waits twice the first check's limit, so a timer left over from that failed check would
        // have fired by now. The box count must still be 1.
        QTest::qWait(firstLimit * 2);
        form->UpdateCheck().updatechecktimeoutms = firstLimit;
        QCOMPARE(script.seen().size(), size_t(1));
    }

    void aboutBoxMayStartTheCheck_data() {
        // The About box's answer for each row: 1 starts a check and 0 does not.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("checks");
        QTest::newRow("check for updates") << 1 << true;
        QTest::newRow("closed") << 0 << false;
    }
    void aboutBoxMayStartTheCheck() {
        QFETCH(int, answer);
        QFETCH(bool, checks);
        LocalHttpServer server;
        server.on("/php/updatechecklite.php3", LocalHttpServer::Ok(""));
        theprogram->interfaceinfo->updateserveraddress = StrStoreW(server.base());
        // The display routine is swapped only around the trigger. The About box runs inside
        // trigger(), so the original is back in place before anything else is shown.
        const auto saved = engine::QuorinDisplayMessage;
        engine::QuorinDisplayMessage = AboutBox;
        g_aboutAnswer = answer;
        form->actions->action(QStringLiteral("HelpAboutQuorin"))->trigger();
        engine::QuorinDisplayMessage = saved;
        if (checks) {
            // A check started from About sends one request, which ends with the busy count at 0.
            QTRY_COMPARE_WITH_TIMEOUT(server.paths.size(), 1, 15000);
            QVERIFY(server.paths.first().endsWith("&flags=4104"));  // 0x1000 and About's 8
            QTRY_COMPARE(form->UpdateCheck().updatecheckcount, 0);
        } else {
            QCOMPARE(form->UpdateCheck().updatecheckcount, 0);
            // Waits briefly so that a request started by mistake would have reached the server.
            QTest::qWait(50);
            QVERIFY(server.paths.isEmpty());
        }
    }

    void defaultListsAndUpgrade_data() {
        // Each row gives a stored list version, how many entries were stored, whether the
        // languages list starts empty, and the expected count, first entry and last entry of the
        // agent list.
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("languagesEmpty");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        const QString msie8 = QStringLiteral("Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.0; WOW64; Trident/4.0; "
                                             "SLCC1; .NET CLR 2.0.50727; Media Center PC 5.0; .NET CLR 3.5.30729; "
                                             ".NET CLR 3.0.30729)");
        // A first start, with version 0 and nothing stored, fills in the 22 default agents.
        QTest::newRow("first start") << 0 << 0 << true << 22 << QStringLiteral("Tagsmith Lite (https://www.orvane.com/)")
                                     << msie8;
        // An old list of 30 keeps its stored entries: the count stays 30 and the first entry is
        // still the stored one.
        QTest::newRow("old list of 30") << 59000 << 30 << false << 30 << QStringLiteral("stored 0") << msie8;
        QTest::newRow("newer list") << 90191 << 30 << false << 30 << QStringLiteral("stored 0") << msie8;
        // A list already at the current version, 90230, is left as stored, five entries from
        // "stored 0" to "stored 4".
        QTest::newRow("current list") << 90230 << 5 << false << 5 << QStringLiteral("stored 0")
                                      << QStringLiteral("stored 4");
    }
    void defaultListsAndUpgrade() {
        QFETCH(int, version);
        QFETCH(int, stored);
        QFETCH(bool, languagesEmpty);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        StringArrayStoreW agents(30), languages(20);
        // Entries are added from the highest number down. The rows expect "stored 0" first, which
        // holds only if each add lands at the front.
        for (int i = stored - 1; i >= 0; --i)
            agents.addString(platform::wideData(QStringLiteral("stored %1").arg(i)));
        agents.version = version;
        if (!languagesEmpty) languages.addString(u"en");
        AddDefaultWebLists(agents, languages);
        UpgradeAgentList(agents);
        const QStringList list = Texts(agents);
        QCOMPARE(list.size(), count);
        QCOMPARE(list.first(), first);
        QCOMPARE(list.last(), last);
        // The version is raised to 90230 when it is lower and kept when it is equal or higher.
        QCOMPARE(agents.version, version >= 90230 ? version : 90230);
        const bool crawlers = list.contains(QStringLiteral("WebFetch"));
        // Crawler agents such as "WebFetch" are present only for stored versions from 1 below
        // 59910. In these rows that is just the 59000 list; the first start and newer lists have
        // none.
        QCOMPARE(crawlers, version > 0 && version < 59910);
        // In the old list, position 19 still holds its stored entry, so the upgrade did not
        // overwrite stored agents there.
        if (version == 59000) QCOMPARE(list.at(19), QStringLiteral("stored 19"));
        // On first start, both lists get their defaults, and "(not specified)" stands at the head
        // of the languages.
        if (version == 0) {
            QCOMPARE(list.at(1), QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"));
            QCOMPARE(list.at(20), QStringLiteral("(not specified)"));
            QCOMPARE(Texts(languages).first(), QStringLiteral("(not specified)"));
            QCOMPARE(Texts(languages).last(), QStringLiteral("de"));
        }
    }

    void addresses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("no scheme") << QStringLiteral("  example.com ") << QStringLiteral("http://example.com");
        QTest::newRow("capitals") << QStringLiteral("HTTP://X.example") << QStringLiteral("HTTP://X.example");
        QTest::newRow("https") << QStringLiteral("https://x.example") << QStringLiteral("https://x.example");
        QTest::newRow("host starting with http") << QStringLiteral("httpbin.example/get")
                                                 << QStringLiteral("http://httpbin.example/get");
        QTest::newRow("blanks") << QStringLiteral("   ") << QString();
    }
    void addresses() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(NormalizeWebAddress(typed), sent);
        // The history form of an address drops the password from the user part but keeps the user
        // name.
        QCOMPARE(AddressForHistory(QStringLiteral("http://me:pw@h.example/p")), QStringLiteral("http://me@h.example/p"));
    }

    // A memory secret store is installed for this test. Restore puts the earlier store back in its
    // destructor, so it is restored even when a failed QCOMPARE returns early.
    void dialogRecordAndPasswords() {
        std::unique_ptr<platform::SecretStore> previous =
            platform::installSecretStore(std::make_unique<platform::MemorySecretStore>());
        struct Restore {
            std::unique_ptr<platform::SecretStore>& previous;
            ~Restore() { platform::installSecretStore(std::move(previous)); }
        } restore{previous};
        theprogram->interfaceinfo->interfaceflags40 |= interfaceflag::UseWebLogin;
        theprogram->interfaceinfo->flags3 &= ~interfaceflag::KeepNoPasswords;
        {
            TOpenFromWebForm dialog(form.get());
            dialog.show();
            QVERIFY(dialog.UsernameComboBox->isEnabled());
            QVERIFY(dialog.PasswordComboBox->isVisible());
            dialog.URLComboBox->setEditText(QStringLiteral("http://h.example/"));
            // The agent is typed in capitals, yet the record sends no agent, so "(not specified)"
            // is matched without regard to case.
            dialog.AgentComboBox->setEditText(QStringLiteral("(NOT SPECIFIED)"));
            dialog.UsernameComboBox->setEditText(QStringLiteral("me"));
            dialog.PasswordComboBox->setEditText(QStringLiteral("hunter2"));
            dialog.OKBtnClick();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            std::unique_ptr<fileinfoextraclass> record = dialog.GetFileInfoExtraClass();
            QVERIFY(record->useragent.isEmpty());
            QCOMPARE(record->password.toQString(), QStringLiteral("hunter2"));
            // With login on and a user name and password given, the record's flags are exactly
            // SendLogin.
            QCOMPARE(record->flags, webflag::SendLogin);
        }
        // The password went to the secret store; the settings keep a reference only.
        QTRY_COMPARE(theprogram->interfaceinfo->openfromwebpasswords.getCount(), 1u);
        const QString entry = QString::fromUtf16(theprogram->interfaceinfo->openfromwebpasswords.getText(0));
        QVERIFY(entry.startsWith(QStringLiteral("secretstore:")));
        QVERIFY(!entry.contains(QStringLiteral("hunter2")));
        // The next dialog offers it again, masked.
        TOpenFromWebForm again(form.get());
        again.show();
        // The new dialog fills the password from the store. The item text does not show it, and
        // the edit field masks it.
        QTRY_COMPARE(again.PasswordComboBox->currentText(), QStringLiteral("hunter2"));
        QVERIFY(!again.PasswordComboBox->itemText(0).contains(QStringLiteral("hunter2")));
        QCOMPARE(again.PasswordComboBox->lineEdit()->echoMode(), QLineEdit::Password);
        // Unticked: the record sends nothing.
        again.UseUPCheckBox->click();
        QVERIFY(!again.UsernameComboBox->isEnabled());
        QCOMPARE(again.GetFileInfoExtraClass()->flags, 0);
    }

    // A blank address is refused inside OKBtnClick. The box is checked right after the click, so
    // it is shown synchronously, and the dialog is not accepted.
    void emptyAddressKeepsTheDialogOpen() {
        TOpenFromWebForm dialog(form.get());
        dialog.show();
        dialog.URLComboBox->setEditText(QStringLiteral("   "));
        ScriptedDialogs script(Fail);
        script.answerIf(QStringLiteral("Please enter a URL."), platform::IDOK);
        dialog.OKBtnClick();
        QVERIFY(script.allUsed());
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(script.seen().front().caption, QStringLiteral("Tagsmith: Enter URL"));
    }
};

QTEST_MAIN(WebWindowTest)
#include "test_web_window.moc"
