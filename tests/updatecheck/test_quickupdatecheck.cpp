// The quick update check: when it is due, the address it asks, how a reply turns into a notice, and the
// whole request against an HTTP server this test runs on 127.0.0.1 (answers, refusals, silence, a proxy
// taken from the engine's network settings).
#include "DateTimeHelpers.h"
#include "Htmlquick.h"
#include "WindowServices.h"
#include "NetworkConfigClassW.h"
#include "Options.h"
#include "QuickUpdateCheck.h"
#include "../support/TestEngine.h"

#include <Clock.h>

#include <QLibrary>
#include <Http.h>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Path and query that every check in this file expects after the server base. They are compared
// against both the built address and the stub's request line.
const char* const kPath = "/php/quickupdatecheck.php?majorv=V90&minorv=90301&e=lite&r=1";

// A one-request-at-a-time HTTP server: it records each request and answers with the scripted response,
// or keeps the connection open without a word when the response is empty.
class StubServer : public QObject {
public:
    // Bytes written back once a full request head has arrived. When this is empty the connection
    // stays open and gets no answer, which is how a silent server is played.
    QByteArray response;
    // Each request as received, in arrival order. An entry holds everything buffered up to and
    // including the blank line that ends the headers.
    QList<QByteArray> requests;

    StubServer() {
        // With no port given, listening picks a free loopback port; port() and base() report it.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, because one newConnection signal can stand for
            // several.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // Parented to the stub, so every accepted socket is destroyed along with it.
                s->setParent(this);
                // The socket is the context object, so this handler stops running when that socket
                // is destroyed.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request head can arrive in several chunks, so bytes gather per socket
                    // until the header end shows up.
                    QByteArray& buffer = pending[s];
                    buffer += s->readAll();
                    if (!buffer.contains("\r\n\r\n")) return;
                    requests << buffer;
                    // Cleared so that a later request on the same connection starts from an empty
                    // buffer.
                    buffer.clear();
                    if (!response.isEmpty()) {
                        s->write(response);
                        // Closes after writing, which agrees with the Connection: close header
                        // that Answer puts in.
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // Builds a minimal reply; the reason phrase is just X. For example, Answer(204, "") gives
    // Content-Length: 0 and nothing after the blank line.
    static QByteArray Answer(int status, const QByteArray& body) {
        return "HTTP/1.1 " + QByteArray::number(status) +
               " X\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    QTcpServer server;
    // Per-socket partial input; an entry is created on the first read from that socket.
    QHash<QTcpSocket*, QByteArray> pending;
};

// Stands in for the window services. Status messages are recorded rather than shown, and message
// boxes return 0 without showing anything.
class NoticeLog : public WindowServices {
public:
    QList<QPair<QString, int>> notices;
    int ShowMessageBox(const QString&, const QString&, int, const QString&, const QString&) override {
        return 0;
    }
    // Keeps text and flags in call order, so tests can check both the count and the exact flags.
    void ShowStatusMessage(const QString& text, int flags) override { notices.append({text, flags}); }
};

// Finds the first line whose name matches without regard to case and returns the rest after the
// colon, trimmed. For example, "user-agent: X\r" gives "X", because trimmed() drops the \r. An
// absent header gives an empty array.
QByteArray Header(const QByteArray& request, const QByteArray& name) {
    for (const QByteArray& line : request.split('\n'))
        if (line.toLower().startsWith(name.toLower() + ":")) return line.mid(name.size() + 1).trimmed();
    return QByteArray();
}

} // namespace

class QuickUpdateCheckTest : public QObject {
    Q_OBJECT
    std::unique_ptr<prgclass> program;
    // Receives every notice while a test runs, because init installs it as the window services.
    NoticeLog link;
    std::unique_ptr<platform::ScopedClock> clock;
    // Day number of the frozen clock's date; last-check dates in these tests are offsets from it.
    const int32_t today = GetDayNumberOf(2026, 12, 15);

    // Runs a check against the stub and waits for it to end; the client, already done.
    QPointer<QuickUpdateCheckClient> RunCheck(StubServer& stub, int timeoutms = 5000) {
        // The address is set before starting, because StartQuickUpdateCheck takes the server from
        // the program object.
        program->interfaceinfo->updateserveraddress = StrStoreW(stub.base());
        QPointer<QuickUpdateCheckClient> client = StartQuickUpdateCheck(*program, this, timeoutms);
        // A null pointer means no check was started; callers test for that.
        if (!client) return client;
        // The spy is attached after the start, so this relies on requestDone coming later from the
        // event loop. The wait allows five seconds beyond the client's own timeout.
        QSignalSpy done(client.data(), &QuickUpdateCheckClient::requestDone);
        // Only warns, so a hung check still returns the client for the caller's own assertions.
        if (!done.wait(timeoutms + 5000)) qWarning("the check did not end");
        return client;
    }

private slots:
    // Each test gets a frozen clock, a fresh program published through theprogram, and the notice
    // log. The last check date is set 30 days back, so the tests can see whether a run moved it to
    // today.
    void init() {
        clock = std::make_unique<platform::ScopedClock>(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        program = std::make_unique<prgclass>();
        theprogram = program.get();
        SetWindowServices(&link);
        link.notices.clear();
        program->interfaceinfo->quickupdatechecklastdate = today - 30;
    }
    // Everything is torn down in reverse: the services and the global pointer are cleared before
    // the program they point into is destroyed.
    void cleanup() {
        SetWindowServices(nullptr);
        theprogram = nullptr;
        program.reset();
        clock.reset();
    }

    void due_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("difference");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("due");
        // With a seven-day interval, six days is not due and exactly seven is, so the limit is
        // inclusive.
        QTest::newRow("six days") << true << 6 << false << false;
        QTest::newRow("seven days") << true << 7 << false << true;
        // A last date in the future counts by its distance too. Seven days ahead, 1000 against
        // 1007, is due; six days ahead is not.
        QTest::newRow("last date a week ahead") << true << -7 << false << true;
        QTest::newRow("last date six days ahead") << true << -6 << false << false;
        // With the option off, even 30 days is not due.
        QTest::newRow("option off") << false << 30 << false << false;
        // The quiet-start state flag holds the check back whatever the interval.
        QTest::newRow("quiet start") << true << 30 << true << false;
    }
    void due() {
        QFETCH(bool, on);
        QFETCH(int, difference);
        QFETCH(bool, quiet);
        QFETCH(bool, due);
        // Every bit in the mask is set except, when off, the one option bit, so the test shows
        // that the other bits in flags4 do not matter.
        const uint32_t flags4 = on ? 0x3fffff00u : 0x3fffff00u & ~kQuickUpdateCheckOn;
        const uint32_t state = quiet ? stateflag::QuietStart : 0u;
        // Arguments are flags, today as 1000, last date as 1000 minus the difference, an interval
        // of 7, and state. For the six-day row the last date is 994.
        QCOMPARE(QuickUpdateCheckDue(flags4, 1000, 1000 - difference, 7, state), due);
        // The program object's form reads the same settings and today's date.
        program->interfaceinfo->flags4 = flags4;
        program->interfaceinfo->quickupdatecheckdays = 7;
        program->interfaceinfo->quickupdatechecklastdate = today - difference;
        program->volatileinfo->stateflags = state;
        // The program-object form must reach the same answer from the fields set above and the
        // clock's date.
        QCOMPARE(QuickUpdateCheckDue(*program), due);
    }

    void address_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("url");
        const QString path = QString::fromLatin1(kPath);
        // The default server constant expands to its https base with the path appended.
        QTest::newRow("default server")
            << QString::fromUtf16(kDefaultUpdateServer) << QStringLiteral("https://www.orvane.com") + path;
        // A trailing slash on the server is dropped before the path is added, so no double slash
        // appears.
        QTest::newRow("trailing slash")
            << QStringLiteral("https://updates.example/") << QStringLiteral("https://updates.example") + path;
        // A folder in the server address is kept, and the path follows it.
        QTest::newRow("under a folder")
            << QStringLiteral("https://h.example/q") << QStringLiteral("https://h.example/q") + path;
        QTest::newRow("http to loopback")
            << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("http://127.0.0.1:8080") + path;
        // Plain http only to this machine, however its address is written.
        const struct { const char* name; const char* server; bool loopback; } hosts[] = {
            {"http to localhost", "http://LocalHost:8080", true},
            {"http to another loopback address", "http://127.1.2.3", true},
            {"http to the IPv6 loopback", "http://[::1]:8080", true},
            {"http to a mapped IPv4 loopback", "http://[::ffff:127.0.0.1]", true},
            {"http to an address outside loopback", "http://128.0.0.1", false},
            {"http to another IPv6 address", "http://[::2]", false},
            {"http to a mapped other address", "http://[::ffff:10.0.0.1]", false},
            {"http to a name that starts like one", "http://127.0.0.1.example.org", false},
        };
        // For loopback rows, the expected URL is QUrl's fully-encoded form of the base, for
        // example with the host lower-cased. Other rows expect an empty string, which means
        // rejection.
        for (const auto& h : hosts) {
            const QUrl base(QString::fromLatin1(h.server));
            QTest::newRow(h.name) << QString::fromLatin1(h.server)
                                  << (h.loopback ? base.toString(QUrl::FullyEncoded) + path : QString());
        }
        // Plain http to any other host, other schemes, a missing host and an empty setting all
        // give an invalid URL.
        QTest::newRow("plain http elsewhere") << QStringLiteral("http://www.orvane.com") << QString();
        QTest::newRow("other scheme") << QStringLiteral("ftp://www.orvane.com") << QString();
        QTest::newRow("no host") << QStringLiteral("https://") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void address() {
        QFETCH(QString, server);
        QFETCH(QString, url);
        const QUrl made = QuickUpdateCheckAddress(server);
        // An invalid URL is mapped to an empty string, so rejected rows can expect QString().
        QCOMPARE(made.isValid() ? made.toString(QUrl::FullyEncoded) : QString(), url);
    }

    void reply_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::newRow("plain notice")
            << QByteArray("::Version 9.1 is out") << true << QStringLiteral("Version 9.1 is out") << 0x68;
        QTest::newRow("beep") << QByteArray(":BEEP::hi") << true << QStringLiteral("hi") << 0x78;
        QTest::newRow("beep and box")
            << QByteArray(":BEEP:MSGBOX::hi") << true << QStringLiteral("hi") << 0xF8;
        // A word between the markers does not stop MSGBOX from being seen.
        QTest::newRow("box with a word between")
            << QByteArray(":MSGBOX:x::y") << true << QStringLiteral("y") << 0xE8;
        // Markers are matched case-sensitively, so lower-case ones leave the plain 0x68.
        QTest::newRow("lower-case markers")
            << QByteArray(":beep:msgbox::hi") << true << QStringLiteral("hi") << 0x68;
        // Only text before the first double colon is read as markers; anything after it is notice
        // text.
        QTest::newRow("markers behind the notice")
            << QByteArray("::hi :BEEP:") << true << QStringLiteral("hi :BEEP:") << 0x68;
        QTest::newRow("first double colon counts")
            << QByteArray("a::b::c") << true << QStringLiteral("b::c") << 0x68;
        // Without a double colon there is no notice, and an empty body gives none either.
        QTest::newRow("no double colon") << QByteArray("hello: there") << false << QString() << 0;
        QTest::newRow("empty") << QByteArray() << false << QString() << 0;
        // The byte 0xE9 alone is not valid UTF-8, so it is read in the legacy code page. The same
        // letter in UTF-8 is decoded as UTF-8.
        QTest::newRow("legacy code page")
            << QByteArray("::caf\xe9") << true << QStringLiteral("caf\u00e9") << 0x68;
        QTest::newRow("utf-8") << QByteArray("::caf\xc3\xa9") << true << QStringLiteral("caf\u00e9") << 0x68;
        // Only the first 512 bytes are read; a UTF-8 sequence cut there is dropped, not garbled.
        QTest::newRow("long reply") << QByteArray("::") + QByteArray(600, 'a') << true << QString(510, u'a')
                                    << 0x68;
        // 2 + 509 = 511 bytes, so the first two-byte sequence starts on byte 512 and is cut. It is
        // dropped, and 509 letters remain.
        QTest::newRow("cut sequence") << QByteArray("::") + QByteArray(509, 'a') + "\xc3\xa9\xc3\xa9" << true
                                      << QString(509, u'a') << 0x68;
        // The double colon begins at byte 521, past the limit, so no notice is found.
        QTest::newRow("marker past the limit") << QByteArray(520, 'a') + "::late" << false << QString() << 0;
    }
    void reply() {
        QFETCH(QByteArray, body);
        QFETCH(bool, notice);
        QFETCH(QString, text);
        QFETCH(int, flags);
        const std::optional<QuickUpdateNotice> parsed = ParseQuickUpdateReply(body);
        QCOMPARE(parsed.has_value(), notice);
        if (parsed) {
            QCOMPARE(parsed->text, text);
            QCOMPARE(parsed->flags, flags);
        }
    }

    // One request object is reused across the calls, so each call must set or clear every proxy
    // field itself.
    void proxySettings() {
        NetworkConfigClassW config;
        config.useragent = StrStoreW(u"Agent/1");
        config.proxyhost = StrStoreW(u"proxy.example");
        config.proxyport = StrStoreW(u"3128");
        config.proxyuser = StrStoreW(u"u");
        config.proxypassword = StrStoreW(u"p");
        platform::HttpRequestOptions request;
        // Proxy fields without the flag are not used: a direct connection, not the system's proxy.
        QVERIFY(ApplyToHttpClient(config, request));
        QVERIFY(!request.proxy.use);
        QCOMPARE(request.userAgent, QStringLiteral("Agent/1"));
        config.flags = NetworkConfigClassW::UseProxy;
        QVERIFY(ApplyToHttpClient(config, request));
        QVERIFY(request.proxy.use);
        QCOMPARE(request.proxy.host, QStringLiteral("proxy.example"));
        QCOMPARE(request.proxy.port, quint16(3128));
        QCOMPARE(request.proxy.user, QStringLiteral("u"));
        QCOMPARE(request.proxy.password, QStringLiteral("p"));
        // A port that is not a number makes the call fail.
        config.proxyport = StrStoreW(u"eighty");
        QVERIFY(!ApplyToHttpClient(config, request));
        // Back to no proxy: nothing of the earlier proxy is left on the request.
        config.flags = 0;
        QVERIFY(ApplyToHttpClient(config, request));
        QVERIFY(!request.proxy.use);
        QVERIFY(request.proxy.host.isEmpty());
    }

    // A full run against the stub: one GET for the expected path with the fixed user agent, one
    // notice with the BEEP flags, and the last check date moved to today.
    void answerWithNotice() {
        StubServer stub;
        stub.response = StubServer::Answer(200, ":BEEP::Version 9.1 is out");
        QPointer<QuickUpdateCheckClient> client = RunCheck(stub);
        QVERIFY(client);
        QCOMPARE(stub.requests.size(), 1);
        const QByteArray request = stub.requests.first();
        QVERIFY2(request.startsWith(QByteArray("GET ") + kPath + " HTTP/1.1\r\n"), request.constData());
        QCOMPARE(Header(request, "User-Agent"), QByteArray("Tagsmith Update Check"));
        QCOMPARE(link.notices.size(), 1);
        QCOMPARE(link.notices.first().first, QStringLiteral("Version 9.1 is out"));
        QCOMPARE(link.notices.first().second, 0x78);
        QCOMPARE(program->interfaceinfo->quickupdatechecklastdate, today);
        // Once the transfer is over the idle clean-up frees the client.
        QPointer<QuickUpdateCheckClient> held = client;
        // The held pointer is cleared at once, while the object may go later, so the other pointer
        // is polled with the event loop running.
        QVERIFY(FreeQuickUpdateCheckClient(held));
        QVERIFY(!held);
        QTRY_VERIFY(!client);
    }

    void answersThatChangeNothing_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::newRow("not found") << StubServer::Answer(404, "::gone");
        QTest::newRow("server error") << StubServer::Answer(500, "::broken");
        QTest::newRow("no double colon") << StubServer::Answer(200, "nothing new");
        QTest::newRow("empty body") << StubServer::Answer(204, "");
        // Error statuses, a body without a double colon, an empty body and a reply that is not
        // HTTP each leave no notice and the date unchanged.
        QTest::newRow("not http") << QByteArray("garbage\r\n\r\n");
    }
    void answersThatChangeNothing() {
        QFETCH(QByteArray, response);
        StubServer stub;
        stub.response = response;
        QVERIFY(RunCheck(stub));
        QVERIFY(!stub.requests.isEmpty()); // a garbled answer may be asked again
        QVERIFY(link.notices.isEmpty());
        QCOMPARE(program->interfaceinfo->quickupdatechecklastdate, today - 30); // due again next start
    }

    void silentServerIsGivenUp() {
        StubServer stub; // answers nothing
        program->interfaceinfo->updateserveraddress = StrStoreW(stub.base());
        // A 300 ms timeout ends the wait on the stub, which never answers.
        QPointer<QuickUpdateCheckClient> client = StartQuickUpdateCheck(*program, this, 300);
        QVERIFY(client);
        QVERIFY(client->IsBusy());
        QPointer<QuickUpdateCheckClient> held = client;
        QVERIFY(!FreeQuickUpdateCheckClient(held)); // never while the transfer runs
        QVERIFY(held);
        QSignalSpy done(client.data(), &QuickUpdateCheckClient::requestDone);
        QVERIFY(done.wait(30000));
        QVERIFY(!client->IsBusy());
        // A status of 0 shows that no HTTP status line was ever received.
        QCOMPARE(client->StatusCode(), 0);
        QVERIFY(link.notices.isEmpty());
        QCOMPARE(program->interfaceinfo->quickupdatechecklastdate, today - 30);
        QVERIFY(FreeQuickUpdateCheckClient(held));
    }

    // The port is taken from a server that closes at the end of the block, so nothing listens
    // there and the connection is refused. requestDone must still arrive, with no notice.
    void refusedConnection() {
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        program->interfaceinfo->updateserveraddress =
            StrStoreW(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QPointer<QuickUpdateCheckClient> client = StartQuickUpdateCheck(*program, this, 5000);
        QVERIFY(client);
        QSignalSpy done(client.data(), &QuickUpdateCheckClient::requestDone);
        QVERIFY(done.wait(30000));
        QVERIFY(link.notices.isEmpty());
    }

    void unusableServerStartsNothing() {
        program->interfaceinfo->updateserveraddress = StrStoreW(u"http://updates.example");
        QVERIFY(!StartQuickUpdateCheck(*program, this));
        // The real server is never asked from a test, whatever the settings say.
        QVERIFY(qEnvironmentVariableIsSet("QUORIN_TEST_ROOT"));
        program->interfaceinfo->updateserveraddress = StrStoreW(kDefaultUpdateServer);
        QVERIFY(!StartQuickUpdateCheck(*program, this));
    }

    // The engine's proxy settings carry the request: the stub plays the proxy and sees the absolute
    // address of the update server.
    void throughTheEnginesProxy() {
        // A fake engine is loaded and its handle given to the program, so the check reads its
        // network settings from that engine.
        testsupport::TestEngine validator;
        QVERIFY(validator.loadFake());
        program->volatileinfo->enginehandle = validator.handle;
        StubServer proxy;
        // The configuration text carries the stub's port, so the stub receives the request as a
        // proxy.
        const QByteArray config =
            "integer.4003=1\nstring.7002=127.0.0.1\nstring.7003=" + QByteArray::number(proxy.port()) + "\n";
        QVERIFY(validator.configure(config));
        proxy.response = StubServer::Answer(200, "::via proxy");
        // Nothing in this test serves this loopback address. Getting an answer at all shows the
        // request went through the proxy, which sees the absolute URL in the request line.
        program->interfaceinfo->updateserveraddress = StrStoreW(u"http://127.0.0.2:9");
        QPointer<QuickUpdateCheckClient> client = StartQuickUpdateCheck(*program, this, 5000);
        QVERIFY(client);
        QSignalSpy done(client.data(), &QuickUpdateCheckClient::requestDone);
        QVERIFY(done.wait(30000));
        QCOMPARE(proxy.requests.size(), 1);
        const QByteArray request = proxy.requests.first();
        QVERIFY2(request.startsWith(QByteArray("GET http://127.0.0.2:9") + kPath + " HTTP/1.1\r\n"),
                 request.constData());
        QCOMPARE(Header(request, "User-Agent"), QByteArray("Tagsmith Update Check"));
        QCOMPARE(link.notices.size(), 1);
        QCOMPARE(link.notices.first().first, QStringLiteral("via proxy"));
        // The client is deleted directly, then the engine is unloaded and its handle on the
        // program reset to -1.
        delete client.data();
        validator.unload();
        program->volatileinfo->enginehandle = -1;
    }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because the test
// class uses Q_OBJECT.
QTEST_MAIN(QuickUpdateCheckTest)
#include "test_quickupdatecheck.moc"
