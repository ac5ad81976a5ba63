// The update check: the reply's commands as a table (boxes as the dialog seam sees them, answers to the
// questions, pages opened only for http and https), the request address, the connection notice, the day
// of the last check, and the whole check against a server this test runs on 127.0.0.1.
#include "AccessControlW.h"
#include "DateTimeHelpers.h"
#include "DialogSeam.h"
#include "NetworkConfigClassW.h"
#include "Options.h"
#include "WindowServices.h"
#include "../support/LocalHttpServer.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;
using testsupport::LocalHttpServer;

namespace {

QString Describe(const DialogRequest& r) {
    return r.caption + u'|' + r.instruction + u'|' + r.text + u'|' + r.footer;
}

const QString kInfo = QStringLiteral("Tagsmith: Update Check Information Message|Information...|");
const QString kError = QStringLiteral("Tagsmith: Update Check Error Message|Error!|");
const QString kQuestion = QStringLiteral("Tagsmith: Update Check Question|Question...|");

} // namespace

class UpdateCheckTest : public QObject {
    Q_OBJECT
    std::unique_ptr<prgclass> program;
    QStringList opened;

    AccessControlW& Access() { return *program->accesscontrol; }

private slots:
    void init() {
        program = std::make_unique<prgclass>();
        theprogram = program.get();
        opened.clear();
        Access().openaddress = [this](QWidget*, const QString& address) { opened << address; };
    }
    void cleanup() {
        theprogram = nullptr;
        program.reset();
    }

    void reply_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("pages");
        using L = QStringList;
        const int yes = platform::IDYES, no = platform::IDNO, ok = platform::IDOK;
        QTest::newRow("keys in any case")
            << L{"displayinfomessage=Hello", "DisplayErrorMessage=Broken"} << QList<int>{ok, ok}
            << L{kInfo + "Hello|", kError + "Broken|"} << L{};
        QTest::newRow("question answered yes opens the page")
            << L{"DISPLAYQUESTIONMESSAGE=Get it?", "GOTOURL=http://updates.example/new"} << QList<int>{yes}
            << L{kQuestion + "Get it?|"} << L{"http://updates.example/new"};
        QTest::newRow("question answered no skips the next line")
            << L{"DISPLAYQUESTIONMESSAGE=Get it?", "GOTOURL=http://updates.example/new", "DISPLAYINFOMESSAGE=after"}
            << QList<int>{no, ok} << L{kQuestion + "Get it?|", kInfo + "after|"} << L{};
        QTest::newRow("no skips whatever follows")
            << L{"DISPLAYQUESTIONMESSAGE=Sure?", "DISPLAYINFOMESSAGE=skipped", "DISPLAYINFOMESSAGE=shown"}
            << QList<int>{no, ok} << L{kQuestion + "Sure?|", kInfo + "shown|"} << L{};
        QTest::newRow("instruction once")
            << L{"KVEXTDINFOSETINSTRUCTIONONCE=Just once", "DISPLAYINFOMESSAGE=a", "DISPLAYINFOMESSAGE=b"}
            << QList<int>{ok, ok}
            << L{"Tagsmith: Update Check Information Message|Just once|a|", kInfo + "b|"} << L{};
        QTest::newRow("instruction kept")
            << L{"KVEXTDINFOSETINSTRUCTION=Always", "DISPLAYINFOMESSAGE=a", "DISPLAYERRORMESSAGE=b"}
            << QList<int>{ok, ok}
            << L{"Tagsmith: Update Check Information Message|Always|a|",
                 "Tagsmith: Update Check Error Message|Always|b|"}
            << L{};
        QTest::newRow("line breaks in a footer, not in a message")
            << L{"KVEXTDINFOSETFOOTERINFO=line1\\nline2\\Nline3", "DISPLAYINFOMESSAGE=a\\nb"} << QList<int>{ok}
            << L{kInfo + "a\\nb|line1\nline2\nline3"} << L{};
        QTest::newRow("footer once")
            << L{"KVEXTDINFOSETFOOTERWARNINGONCE=careful", "DISPLAYINFOMESSAGE=a", "DISPLAYINFOMESSAGE=b"}
            << QList<int>{ok, ok} << L{kInfo + "a|careful", kInfo + "b|"} << L{};
        QTest::newRow("reset drops what was set")
            << L{"KVEXTDINFOSETFOOTERWARNING=warn", "DISPLAYINFOMESSAGE=a", "KVEXTDINFORESET=TRUE",
                 "DISPLAYINFOMESSAGE=b"}
            << QList<int>{ok, ok} << L{kInfo + "a|warn", kInfo + "b|"} << L{};
        QTest::newRow("unknown lines and empty values")
            << L{"NOTAKEY=1", "", "DISPLAYERRORMESSAGE=", "KVEXTDINFOSETDISPFLAGS=none"} << QList<int>{ok}
            << L{kError + "|"} << L{};
        QTest::newRow("server markup is text")
            << L{"DISPLAYINFOMESSAGE=<b>bold</b> <img src=\"http://x/y.png\">"} << QList<int>{ok}
            << L{kInfo + "<b>bold</b> <img src=\"http://x/y.png\">|"} << L{};
        QTest::newRow("pages only over the web")
            << L{"GOTOURL=file:///etc/passwd", "GOTOURL=javascript:alert(1)", "GOTOURL=ftp://updates.example/",
                 "GOTOURL=/usr/bin/xterm", "GOTOURL=https://updates.example/ok"}
            << QList<int>{} << L{} << L{"https://updates.example/ok"};
    }
    void reply() {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, pages);
        ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
        for (int a : answers) script.answer(a);
        Access().ProcessUpdateCheckReply(nullptr, lines, 0);
        QStringList seen;
        for (const DialogRequest& r : script.seen()) seen << Describe(r);
        QCOMPARE(seen, boxes);
        QCOMPARE(opened, pages);
        // The server's texts are never taken as markup.
        for (const DialogRequest& r : script.seen())
            if (r.dialog) for (QLabel* label : r.dialog->findChildren<QLabel*>())
                    QVERIFY(label->textFormat() != Qt::RichText || !label->text().contains(QLatin1String("<img")));
    }

    void questionHasYesAndNo() {
        ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
        script.answer(platform::IDYES);
        Access().ProcessUpdateCheckReply(nullptr, {QStringLiteral("DISPLAYQUESTIONMESSAGE=q")}, 0);
        QVERIFY(script.seen().front().hasButton(platform::IDYES));
        QVERIFY(script.seen().front().hasButton(platform::IDNO));
        QCOMPARE(script.seen().front().icon, 0x20);
    }

    // A reply of hundreds of commands asks the user for a few boxes of each kind and one page; the
    // rest is ignored, the status bar says how much, and a question not asked counts as No.
    void replyIsBounded() {
        struct Notices : WindowServices {
            QStringList texts;
            void ShowStatusMessage(const QString& text, int) override { texts << text; }
        } notices;
        SetWindowServices(&notices);
        QStringList lines;
        for (int i = 0; i < 300; ++i) {
            lines << QStringLiteral("DISPLAYQUESTIONMESSAGE=q%1").arg(i)
                  << QStringLiteral("GOTOURL=http://updates.example/%1").arg(i)
                  << QStringLiteral("DISPLAYINFOMESSAGE=i%1").arg(i) << QStringLiteral("DISPLAYERRORMESSAGE=e%1").arg(i);
        }
        ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
        for (int i = 0; i < kUpdateReplyBoxesPerKind; ++i) script.answer(platform::IDYES);
        for (int i = 0; i < 2 * kUpdateReplyBoxesPerKind; ++i) script.answer(platform::IDOK);
        Access().ProcessUpdateCheckReply(nullptr, lines, 0);
        SetWindowServices(nullptr);
        QCOMPARE(int(script.seen().size()), 3 * kUpdateReplyBoxesPerKind);
        QCOMPARE(opened, QStringList{QStringLiteral("http://updates.example/0")});
        QCOMPARE(notices.texts.size(), 1);
        // 300 of each kind asked for; the skipped questions take their pages with them.
        const int ignored = 3 * (300 - kUpdateReplyBoxesPerKind) + (kUpdateReplyBoxesPerKind - kUpdateReplyPages);
        QVERIFY2(notices.texts.front().contains(QString::number(ignored)), qPrintable(notices.texts.front()));
        QVERIFY(notices.texts.front().contains(QLatin1String("ignored")));
    }

    void lastCheckOnlyWithLines() {
        Access().lastupdatecheck = GetDayNumber() - 20;
        Access().ProcessUpdateCheckReply(nullptr, {}, 0);
        QCOMPARE(Access().lastupdatecheck, GetDayNumber() - 20);
        Access().ProcessUpdateCheckReply(nullptr, {QStringLiteral("NOTHING=here")}, 0);
        QCOMPARE(Access().lastupdatecheck, GetDayNumber());
    }

    void requestAddress() {
        // The escaped points go out as points: an address holds unreserved characters decoded, and a server
        // reads both forms alike. A blank is a "+", anything else stays escaped.
        const QUrl url = UpdateCheckAddress(QStringLiteral("http://127.0.0.1:8080/"), StrStoreW(u"a b.c&d=e"), 0x1004);
        QCOMPARE(url.toString(QUrl::FullyEncoded).toLower(),
                 QStringLiteral("http://127.0.0.1:8080/php/updatechecklite.php3?version=9.0301&configversion=a+b.c%26d%3de&flags=4100"));
        QVERIFY(!UpdateCheckAddress(QStringLiteral("http://updates.example"), StrStoreW(u"NA"), 0).isValid());
    }

    void connectionNoticeOnce() {
        QVERIFY(WriteACTipFlags(0x7fffffff) == 0);
        program->volatileinfo->startupcomplete = 1; // one-time notices wait for the start-up's end
        UpdateCheckClientHolder holder;
        program->interfaceinfo->updateserveraddress = StrStoreW(u"http://127.0.0.1:9");
        {
            // Flag 0x40: no notice at all.
            ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
            QVERIFY(Access().BuildUpdateCheckRequest(holder, updaterequestflag::NoConnectionNotice));
            QVERIFY(Access().StartUpdateCheck(nullptr, holder, updaterequestflag::NoConnectionNotice));
            QVERIFY(script.seen().empty());
        }
        {
            // The notice, ticked against showing it again.
            ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
            DialogAnswer ticked;
            ticked.verificationChecked = true;
            script.answer(ticked);
            QVERIFY(Access().BuildUpdateCheckRequest(holder, 0));
            QVERIFY(Access().StartUpdateCheck(nullptr, holder, 0));
            QCOMPARE(script.seen().size(), size_t(1));
            QVERIFY(script.seen().front().text.contains(QStringLiteral("connection to Orvane's server")));
            // The program's one kind of one-time notice: the tip window and its check box.
            QCOMPARE(script.seen().front().source, QStringLiteral("TipOnce"));
            QCOMPARE(script.seen().front().verificationText, QStringLiteral("&Do not show this again"));
        }
        uint32_t tips = 0;
        ReadACTipFlags(tips);
        QCOMPARE(tips & 1u, 0u);
        {
            ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
            QVERIFY(Access().BuildUpdateCheckRequest(holder, 0));
            QVERIFY(Access().StartUpdateCheck(nullptr, holder, 0));
            QVERIFY(script.seen().empty());
        }
        AccessControlW::FreeUpdateCheckClient(holder);
        QVERIFY(!holder.client);
    }

    void wholeCheckAgainstALocalServer() {
        LocalHttpServer server;
        server.on("/php/updatechecklite.php3",
                  LocalHttpServer::Ok("DISPLAYINFOMESSAGE=You are up to date.\r\nKVEXTDINFOSETFOOTERINFO=bye\r\n",
                                      "text/plain"));
        program->interfaceinfo->updateserveraddress = StrStoreW(server.base());
        NetworkConfigClassW config;
        config.useragent = StrStoreW(u"someone else");
        Access().networkconfig = &config;
        Access().configversion = StrStoreW(u"cfg 1.2");
        UpdateCheckClientHolder holder;
        QVERIFY(Access().BuildUpdateCheckRequest(holder, 0x1044));
        QSignalSpy done(holder.client.get(), &platform::HttpTransfer::finished);
        QVERIFY(Access().StartUpdateCheck(nullptr, holder, 0x1044));
        QVERIFY(done.wait(15000));
        QCOMPARE(server.paths.first(), QByteArray("/php/updatechecklite.php3?version=9.0301&configversion=cfg+1.2&flags=4164"));
        QCOMPARE(LocalHttpServer::Header(server.requests.first(), "User-Agent"), QByteArray("Tagsmith Update Check"));
        ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
        script.answer(platform::IDOK);
        Access().ReadUpdateCheckReply(nullptr, holder.client.get(), 0);
        QCOMPARE(Describe(script.seen().front()), kInfo + "You are up to date.|");
        QVERIFY(holder.client->takeBody().isEmpty());  // the client keeps no body
    }

    void replyIsCapped() {
        LocalHttpServer server;
        server.on("/php/updatechecklite.php3", LocalHttpServer::Ok(QByteArray(kUpdateReplyLimit + 1, 'x')));
        program->interfaceinfo->updateserveraddress = StrStoreW(server.base());
        UpdateCheckClientHolder holder;
        QVERIFY(Access().BuildUpdateCheckRequest(holder, 0x40));
        QSignalSpy done(holder.client.get(), &platform::HttpTransfer::finished);
        QVERIFY(Access().StartUpdateCheck(nullptr, holder, 0x40));
        QVERIFY(done.wait(15000));
        QCOMPARE(holder.client->error(), platform::HttpTransfer::TooLarge);
    }

    void unusableServerIsReported() {
        program->interfaceinfo->updateserveraddress = StrStoreW(u"http://updates.example");
        UpdateCheckClientHolder holder;
        QVERIFY(!Access().BuildUpdateCheckRequest(holder, 0x40));
        ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
        script.answer(platform::IDOK);
        QVERIFY(!Access().StartUpdateCheck(nullptr, holder, 0x40));
        QCOMPARE(script.seen().front().caption, QStringLiteral("Tagsmith: Update Check Failed"));
        QVERIFY(script.seen().front().text.startsWith(QStringLiteral("Failed: 0 ")));
    }
};

QTEST_MAIN(UpdateCheckTest)
#include "test_updatecheck.moc"
