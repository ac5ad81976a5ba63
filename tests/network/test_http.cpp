// The HTTP layer against a server the test runs on 127.0.0.1: headers sent, redirect chains with only the
// last body kept, credentials only in answer to the asked origin's challenge, silence, size caps, garbage,
// bad redirects and aborts; and the masking of what it reports.
#include "../support/LocalHttpServer.h"

#include <Http.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using platform::HttpOverflow;
using platform::HttpRequestOptions;
using platform::HttpTransfer;
using testsupport::LocalHttpServer;

namespace {

// Runs one transfer to its end.
bool Run(HttpTransfer& transfer, const HttpRequestOptions& options, QIODevice* sink = nullptr) {
    // The spy is attached before start so a finished signal is counted however soon it comes; the
    // final check also fails a transfer that reports finished more than once.
    QSignalSpy done(&transfer, &HttpTransfer::finished);
    // A refused start emits no finished signal, as nothingSentForUnusableRequests checks, so
    // waiting would only time out; Run returns false at once instead.
    if (!transfer.start(options, sink)) return false;
    // Fifteen seconds is far above the 300 ms inactivity timeout the failure rows set, so a false
    // here means the transfer did not end in that time at all.
    if (!done.wait(15000)) return false;
    return done.size() == 1;
}

// Builds options with only the URL set and every other field at its default, so each test changes
// just the options it checks.
HttpRequestOptions For(const QString& url) {
    HttpRequestOptions o;
    o.url = QUrl(url);
    return o;
}

} // namespace

class HttpTest : public QObject {
    Q_OBJECT
private slots:
    void headersSentAndBodyKept() {
        LocalHttpServer server;
        QVERIFY(server.isListening());
        server.on("/page", LocalHttpServer::Ok("<p>hi</p>", "text/html; charset=ISO-8859-1"));
        HttpTransfer transfer;
        QStringList sent, heard;
        connect(&transfer, &HttpTransfer::requestLine, this, [&](const QString& l) { sent << l; });
        connect(&transfer, &HttpTransfer::headerLine, this, [&](const QString& l) { heard << l; });
        // The fragment "#part" is in the URL given but must not reach the server: the recorded
        // path is "/page" and the request line below has no "#".
        HttpRequestOptions o = For(server.url("/page#part"));
        o.userAgent = QStringLiteral("Agent/7");
        o.acceptLanguage = QStringLiteral("en-gb");
        QVERIFY(Run(transfer, o));
        QCOMPARE(transfer.error(), HttpTransfer::NoError);
        QCOMPARE(transfer.statusCode(), 200);
        QCOMPARE(transfer.reasonPhrase(), QStringLiteral("OK"));
        QCOMPARE(transfer.takeBody(), QByteArray("<p>hi</p>"));
        QCOMPARE(transfer.header("content-type"), QByteArray("text/html; charset=ISO-8859-1"));
        QCOMPARE(server.paths, QList<QByteArray>{"/page"});  // the fragment stays here
        const QByteArray request = server.requests.first();
        QCOMPARE(LocalHttpServer::Header(request, "User-Agent"), QByteArray("Agent/7"));
        QCOMPARE(LocalHttpServer::Header(request, "Accept-Language"), QByteArray("en-gb"));
        QVERIFY(LocalHttpServer::Header(request, "Cookie").isEmpty());
        // The first request line and the first header line reported through the signals are the
        // request line sent and the status line received.
        QCOMPARE(sent.first(), QStringLiteral("GET /page HTTP/1.1"));
        QCOMPARE(heard.first(), QStringLiteral("HTTP/1.1 200 OK"));
        QVERIFY(heard.contains(QStringLiteral("Content-Type: text/html; charset=ISO-8859-1")));

        // No language asked for: none of the system's goes out in its place.
        HttpTransfer plain;
        // A second transfer with acceptLanguage left empty: the server must see "*" and not a
        // language taken from the system.
        QVERIFY(Run(plain, For(server.url("/page"))));
        QCOMPARE(LocalHttpServer::Header(server.requests.last(), "Accept-Language"), QByteArray("*"));
    }

    void redirectChainKeepsOnlyTheLastBody() {
        LocalHttpServer server;
        server.on("/a", LocalHttpServer::Redirect(302, "/b"));
        // The middle hop answers 301 with a 5000-byte body of 'r' and a cookie; neither may end up
        // in the file or in a later request.
        server.on("/b", LocalHttpServer::Reply{LocalHttpServer::Answer(301, "Moved Permanently", QByteArray(5000, 'r'),
                                                                       "Location: " + server.url("/c").toLatin1() +
                                                                           "\r\nSet-Cookie: session=secret42; Path=/\r\n")});
        server.on("/c", LocalHttpServer::Ok("final"));
        QTemporaryDir dir;
        QFile file(dir.filePath("body"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        HttpTransfer transfer;
        QList<QUrl> redirects;
        QStringList cookies;
        connect(&transfer, &HttpTransfer::redirected, this, [&](const QUrl& u) { redirects << u; });
        connect(&transfer, &HttpTransfer::cookieReceived, this, [&](const QString& c) { cookies << c; });
        // The file is the sink for the whole chain of three requests, so anything the redirects
        // wrote to it would show in the read below.
        QVERIFY(Run(transfer, For(server.url("/a")), &file));
        file.close();
        QCOMPARE(transfer.statusCode(), 200);
        QCOMPARE(transfer.redirectCount(), 2);
        QCOMPARE(redirects.size(), 2);
        QCOMPARE(transfer.finalUrl(), QUrl(server.url("/c")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only "final": the bodies of both redirects are kept out of the sink though it stayed
        // open from /a to /c.
        QCOMPARE(file.readAll(), QByteArray("final"));
        // The cookie is reported without its value and never sent back.
        QCOMPARE(cookies, QStringList{QStringLiteral("session=****; Path=/")});
        // The last recorded request is the one to /c, sent after /b set the cookie, so an empty
        // Cookie header there shows it was not sent back.
        QVERIFY(LocalHttpServer::Header(server.requests.last(), "Cookie").isEmpty());
    }

    void credentialsOnlyInAnswerToTheOriginsChallenge() {
        LocalHttpServer server;
        // Basic credentials are the base64 of "user:password", the exact value the handler
        // compares the Authorization header against.
        const QByteArray expected = "Basic " + QByteArray("me:pw").toBase64();
        server.on("/private", [&](const QByteArray& request) {
            if (LocalHttpServer::Header(request, "Authorization") == expected) return LocalHttpServer::Ok("secret page");
            return LocalHttpServer::Reply{LocalHttpServer::Answer(401, "Unauthorized", "no",
                                                                  "WWW-Authenticate: Basic realm=\"r\"\r\n")};
        });
        HttpRequestOptions o = For(server.url("/private"));
        o.username = QStringLiteral("me");
        o.password = QStringLiteral("pw");
        HttpTransfer transfer;
        QVERIFY(Run(transfer, o));
        QCOMPARE(transfer.statusCode(), 200);
        QCOMPARE(transfer.takeBody(), QByteArray("secret page"));
        // Two requests: the first, without credentials, drew the 401 challenge, and the second
        // answered it.
        QCOMPARE(server.requests.size(), 2);
        // Nothing unasked: the first request carried no credentials.
        QVERIFY(LocalHttpServer::Header(server.requests.first(), "Authorization").isEmpty());

        // Wrong credentials are offered once, then the 401 stands.
        o.password = QStringLiteral("wrong");
        server.requests.clear();
        HttpTransfer again;
        QVERIFY(Run(again, o));
        QCOMPARE(again.statusCode(), 401);
        QCOMPARE(again.error(), HttpTransfer::NoError);
        // At most two requests: a rejected answer is not retried again, and the 401 is reported as
        // an answer, with NoError, not as a failure.
        QVERIFY(server.requests.size() <= 2);
    }

    void noCredentialsToAnotherOrigin() {
        LocalHttpServer origin, other;
        origin.on("/go", LocalHttpServer::Redirect(302, other.url("/login").toLatin1()));
        other.on("/login", [&](const QByteArray& request) {
            // Any Authorization header at all gets a 200 with "leaked", so the 401 checked below
            // already shows none was sent; the loop then checks every request to that server.
            if (!LocalHttpServer::Header(request, "Authorization").isEmpty()) return LocalHttpServer::Ok("leaked");
            return LocalHttpServer::Reply{LocalHttpServer::Answer(401, "Unauthorized", "no",
                                                                  "WWW-Authenticate: Basic realm=\"r\"\r\n")};
        });
        HttpRequestOptions o = For(origin.url("/go"));
        o.username = QStringLiteral("me");
        o.password = QStringLiteral("pw");
        HttpTransfer transfer;
        QVERIFY(Run(transfer, o));
        QCOMPARE(transfer.statusCode(), 401);
        for (const QByteArray& request : other.requests)
            QVERIFY2(LocalHttpServer::Header(request, "Authorization").isEmpty(), request.constData());
    }

    void endsThatAreNotAnAnswer_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("error");
        QTest::newRow("silence") << QByteArray("/silent") << int(HttpTransfer::TimedOut);
        QTest::newRow("head, then silence") << QByteArray("/stall") << int(HttpTransfer::TimedOut);
        QTest::newRow("garbage") << QByteArray("/garbage") << int(HttpTransfer::NetworkFailure);
        QTest::newRow("redirect to a file") << QByteArray("/tofile") << int(HttpTransfer::BadRedirect);
        QTest::newRow("redirect loop") << QByteArray("/loop") << int(HttpTransfer::BadRedirect);
        QTest::newRow("too large") << QByteArray("/big") << int(HttpTransfer::TooLarge);
        QTest::newRow("too large, length unknown") << QByteArray("/bigstream") << int(HttpTransfer::TooLarge);
    }
    void endsThatAreNotAnAnswer() {
        QFETCH(QByteArray, path);
        QFETCH(int, error);
        LocalHttpServer server;
        server.on("/silent", LocalHttpServer::Reply{QByteArray(), true});
        LocalHttpServer::Reply stall;
        // The head promises 100 bytes but only 3 come before the server goes quiet, so the
        // inactivity timeout must also fire in the middle of a body, not only before the head.
        stall.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc";
        stall.headThenSilence = true;
        server.on("/stall", stall);
        server.on("/garbage", LocalHttpServer::Reply{"\x01\x02 this is no http\r\n\r\n"});
        // A redirect that leaves http for a file URL ends the transfer as BadRedirect.
        server.on("/tofile", LocalHttpServer::Redirect(302, "file:///etc/passwd"));
        // The path redirects to itself; with maxRedirects set to 3 below, the chain is stopped as
        // BadRedirect.
        server.on("/loop", LocalHttpServer::Redirect(302, "/loop"));
        // 4096 bytes is four times the 1024-byte sizeCap set below.
        server.on("/big", LocalHttpServer::Ok(QByteArray(4096, 'b')));
        LocalHttpServer::Reply stream;
        // No Content-Length and Connection: close, so the size is known only by counting; the cap
        // must stop the 1 << 20 = 1048576-byte stream while it arrives.
        stream.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
        stream.streamBytes = 1 << 20;
        server.on("/bigstream", stream);
        HttpRequestOptions o = For(server.url(QString::fromLatin1(path)));
        // 300 ms of quiet ends the two silent rows quickly, well inside Run's 15-second wait.
        o.inactivityTimeoutMs = 300;
        o.maxRedirects = 3;
        o.sizeCap = 1024;
        HttpTransfer transfer;
        QVERIFY(Run(transfer, o));
        QCOMPARE(int(transfer.error()), error);
        QVERIFY(!transfer.errorString().isEmpty());
        QVERIFY(!transfer.isRunning());
        // Whatever the failure, the body kept in memory never exceeds the 1024-byte cap.
        QVERIFY(transfer.takeBody().size() <= 1024);
    }

    // A body comes whole into memory or a file, however long, and whatever length the head announced:
    // a length claimed far beyond what comes neither reserves that much nor is taken for the body.
    void bodiesWhateverTheirHeadSays_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("whole");
        const QByteArray ok = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        // 9 << 20 is 9437184 bytes, the same number the first two rows announce in Content-Length.
        const qint64 big = 9 << 20;  // more than the reply reads ahead
        QTest::newRow("length as sent, memory") << ok + "Content-Length: 9437184\r\n\r\n" << big << false << true;
        QTest::newRow("length as sent, file") << ok + "Content-Length: 9437184\r\n\r\n" << big << true << true;
        QTest::newRow("no length, memory") << ok + "\r\n" << big << false << true;
        // 400000000000 bytes announced but only 5000 sent: the transfer must end with an error,
        // and any body it keeps is no longer than the 5000 bytes that came.
        QTest::newRow("a length far beyond what comes") << ok + "Content-Length: 400000000000\r\n\r\n" << qint64(5000)
                                                        << false << false;
    }
    void bodiesWhateverTheirHeadSays() {
        QFETCH(QByteArray, head);
        QFETCH(qint64, sent);
        QFETCH(bool, toFile);
        QFETCH(bool, whole);
        LocalHttpServer server;
        LocalHttpServer::Reply reply;
        reply.bytes = head;
        reply.streamBytes = sent;
        server.on("/body", reply);
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("body")));
        if (toFile) QVERIFY(file.open(QIODevice::WriteOnly));
        HttpTransfer transfer;
        qint64 lastProgress = 0;
        connect(&transfer, &HttpTransfer::progress, this, [&](qint64 received, qint64) { lastProgress = received; });
        QVERIFY(Run(transfer, For(server.url("/body")), toFile ? &file : nullptr));
        // A file sink leaves nothing to take from memory, so takeBody is read only for the memory
        // rows.
        const QByteArray body = toFile ? QByteArray() : transfer.takeBody();
        if (!whole) {
            QVERIFY(transfer.error() != HttpTransfer::NoError);
            QVERIFY(body.size() <= sent);
            return;
        }
        QCOMPARE(transfer.error(), HttpTransfer::NoError);
        // The byte count and the last progress report must both equal what was sent, 9437184 in
        // each whole row.
        QCOMPARE(transfer.bytesReceived(), sent);
        QCOMPARE(lastProgress, sent);
        if (toFile) {
            file.close();
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The server's streamed body is all 'x', so the file must hold exactly sent bytes of
            // 'x'.
            QCOMPARE(file.readAll(), QByteArray(qsizetype(sent), 'x'));
        } else {
            QCOMPARE(body, QByteArray(qsizetype(sent), 'x'));
        }
    }

    // A body that ends before its head said it would (fewer bytes than Content-Length) is a transfer cut
    // short, into memory or a file, sent in one piece or in two; whole bodies are not. (A chunked body cut
    // by a closed connection is not here: the network library reports some of those as complete, which
    // nothing above it can tell.)
    void bodiesCutShortAreFailures_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("whole");
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray sized = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 256\r\n\r\n";
        const QByteArray ten = "<p>cut</p>";
        for (const bool toFile : {false, true}) {
            const char* sink = toFile ? ", file" : ", memory";
            // 256 bytes announced and only 10 sent ("<p>cut</p>" is 10 bytes), so both sinks must
            // report CutShort.
            QTest::addRow("length 256 with 10 sent%s", sink) << sized << ten << toFile << false;
            // "a" is the hex length of the 10-byte chunk, followed by the zero-length last chunk
            // that ends a whole chunked body.
            QTest::addRow("chunked whole%s", sink) << chunked << "a\r\n" + ten + "\r\n0\r\n\r\n" << toFile << true;
            QTest::addRow("length whole%s", sink)
                << sized << QByteArray(256, 'w') << toFile << true;
        }
    }
    void bodiesCutShortAreFailures() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(bool, toFile);
        QFETCH(bool, whole);
        LocalHttpServer server;
        server.on("/cut", LocalHttpServer::Reply{head + body});
        // The head first, the body after it: the close then comes while the body is being read.
        server.on("/cutlater", [head, body](const QByteArray&) {
            LocalHttpServer::Reply r{head + body};
            // Splitting at the head's length sends the head and the body separately, so the
            // connection closes while the body is being read.
            r.splitAt = head.size();
            return r;
        });
        // Each path gets its own folder, file and transfer, so nothing written by the first run is
        // seen by the second.
        for (const char* path : {"/cut", "/cutlater"}) {
            QTemporaryDir folder;
            QFile file(folder.filePath(QStringLiteral("body")));
            if (toFile) QVERIFY(file.open(QIODevice::WriteOnly));
            HttpTransfer transfer;
            QVERIFY(Run(transfer, For(server.url(QString::fromLatin1(path))), toFile ? &file : nullptr));
            if (whole) {
                QCOMPARE(transfer.error(), HttpTransfer::NoError);
                continue;
            }
            QCOMPARE(transfer.error(), HttpTransfer::CutShort);
            QVERIFY(!transfer.errorString().isEmpty());
            // The status from the head stays 200 even though the body was cut short.
            QCOMPARE(transfer.statusCode(), 200);
        }
    }

    void keepHeadReadsOnAndDropsTheRest() {
        LocalHttpServer server;
        server.on("/long", LocalHttpServer::Ok(QByteArray(600, 'a') + "tail"));
        HttpRequestOptions o = For(server.url("/long"));
        o.sizeCap = 512;
        o.overflow = HttpOverflow::KeepHead;
        HttpTransfer transfer;
        QVERIFY(Run(transfer, o));
        QCOMPARE(transfer.error(), HttpTransfer::NoError);
        // The first 512 of the 604 bytes sent, all 'a'; "tail" lies beyond the cap, is dropped,
        // and dropping it is no error under KeepHead.
        QCOMPARE(transfer.takeBody(), QByteArray(512, 'a'));
    }

    void abortEndsOnceWithAborted() {
        LocalHttpServer server;
        LocalHttpServer::Reply stream;
        stream.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 52428800\r\n\r\n";
        stream.streamBytes = 50 << 20;
        server.on("/huge", stream);
        QBuffer sink;
        QVERIFY(sink.open(QIODevice::WriteOnly));
        HttpTransfer transfer;
        QSignalSpy done(&transfer, &HttpTransfer::finished);
        QSignalSpy progress(&transfer, &HttpTransfer::progress);
        QVERIFY(transfer.start(For(server.url("/huge")), &sink));
        // Waits until over 100000 bytes have arrived, so the abort hits a transfer in mid-body
        // rather than one not yet started or already done.
        QTRY_VERIFY_WITH_TIMEOUT(transfer.bytesReceived() > 100000, 15000);
        // 52428800 is 50 << 20, so the total passed as the second progress argument equals the
        // announced Content-Length.
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(50 << 20));
        transfer.abort();
        // Checked right after abort with no waiting: finished has already been emitted, exactly
        // once.
        QCOMPARE(done.size(), 1);
        QCOMPARE(transfer.error(), HttpTransfer::Aborted);
        QVERIFY(!transfer.isRunning());
        QVERIFY(sink.size() < (50 << 20));
        // A second abort on an ended transfer emits nothing and leaves the count at one.
        transfer.abort();  // nothing more
        QCOMPARE(done.size(), 1);
    }

    void nothingSentForUnusableRequests_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("proxy");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x") << false;
        QTest::newRow("no host") << QStringLiteral("http://") << false;
        // The proxy is enabled with a host but no port set, which makes the request unusable
        // before any connection is tried.
        QTest::newRow("proxy without port") << QStringLiteral("http://127.0.0.1:9/") << true;
    }
    void nothingSentForUnusableRequests() {
        QFETCH(QString, url);
        QFETCH(bool, proxy);
        HttpRequestOptions o = For(url);
        o.proxy.use = proxy;
        o.proxy.host = QStringLiteral("127.0.0.1");
        HttpTransfer transfer;
        QSignalSpy done(&transfer, &HttpTransfer::finished);
        // start returns false, sets CannotStart and emits no finished signal, which is why Run
        // returns at once on a refused start.
        QVERIFY(!transfer.start(o));
        QCOMPARE(transfer.error(), HttpTransfer::CannotStart);
        QCOMPARE(done.size(), 0);
    }

    void freedWhileReportingIsSafe() {
        LocalHttpServer server;
        server.on("/x", LocalHttpServer::Ok("x"));
        platform::HttpTransferPtr transfer(new HttpTransfer);
        QPointer<HttpTransfer> watch = transfer.get();
        bool ended = false;
        connect(transfer.get(), &HttpTransfer::finished, this, [&] {
            ended = true;
            // Resetting the owning pointer inside the finished slot destroys the transfer during
            // its own signal; the test passes only if nothing touches it after that.
            transfer.reset();  // from inside its own report
        });
        QVERIFY(transfer->start(For(server.url("/x"))));
        QTRY_VERIFY(ended);
        // QTRY_VERIFY keeps the event loop running, so the QPointer may turn null once the slot
        // has returned.
        QTRY_VERIFY(!watch);
    }

    void masking_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown");
        // Only the credential after the scheme word is masked; "Basic" itself stays visible.
        QTest::newRow("basic") << QByteArray("Authorization") << QByteArray("Basic bWU6cHc=")
                               << QStringLiteral("Authorization: Basic ****");
        // The header name matches in any letter case: lower-case proxy-authorization is masked as
        // well, keeping "Digest".
        QTest::newRow("proxy") << QByteArray("proxy-authorization") << QByteArray("Digest abc")
                               << QStringLiteral("proxy-authorization: Digest ****");
        // For a cookie only the value after "=" up to ";" is masked; the name and its attributes
        // stay.
        QTest::newRow("cookie") << QByteArray("Set-Cookie") << QByteArray("id=42; HttpOnly")
                                << QStringLiteral("Set-Cookie: id=****; HttpOnly");
        // A header that carries no credential is shown unchanged.
        QTest::newRow("other") << QByteArray("Server") << QByteArray("x/1") << QStringLiteral("Server: x/1");
    }
    void masking() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        QCOMPARE(HttpTransfer::maskedHeaderLine(name, value), shown);
        // displayAddress keeps the user name but drops the password from the URL it reports.
        QCOMPARE(HttpTransfer::displayAddress(QUrl("http://me:pw@host.example/p")),
                 QStringLiteral("http://me@host.example/p"));
    }
};

// QTEST_MAIN supplies the application and event loop that the signals, QSignalSpy::wait and QTRY_
// macros above rely on.
QTEST_MAIN(HttpTest)
#include "test_http.moc"
