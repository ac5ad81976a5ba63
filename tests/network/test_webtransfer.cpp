// Open from the web, the transfer of one request record, against an HTTP server this test runs on
// 127.0.0.1: the charset and content type taken, redirect chains, every failure box (the 404 footer, the
// proxy hint, "[no reason given]"), the refusal of https, a second start, cancelling a 50 MB reply midway,
// a synchronous request with the main window disabled meanwhile, credentials that never show, and the
// progress window's states and life.
#include "Options.h"
#include "PointerArrayManagerW.h"
#include "WindowServices.h"
#include "fileinfoextraclass.h"
#include "updatecheckform.h"
#include "../support/LocalHttpServer.h"
#include "../support/Painted.h"

#include <HttpCodings.h>

#include <EditDocument.h>
#include <EditView.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using testsupport::LocalHttpServer;

namespace {

// The main window as the transfer sees it: boxes and notices recorded, finished records kept (with the
// body their file held when they arrived).
class Window : public WindowServices {
public:
    struct Box {
        QString text, caption, instruction, footer;
        int flags = 0;
    };
    QWidget main;
    QList<Box> boxes;
    QList<QPair<QString, int>> notices;
    std::vector<std::unique_ptr<fileinfoextraclass>> fetched;
    QList<QByteArray> bodies;
    std::function<void()> onBox;
    std::function<void()> onFetched;

    int ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                       const QString& footer) override {
        boxes.append({text, caption, instruction, footer, flags});
        if (onBox) onBox();
        return 1;
    }
    void ShowStatusMessage(const QString& text, int flags) override { notices.append({text, flags}); }
    int OpenFetchedDocument(fileinfoextraclass* request) override {
        QFile file(request->localfile.toQString());
        bodies << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>"));
        fetched.emplace_back(request);
        if (onFetched) onFetched();
        return request->result < 0 ? -2 : 0;
    }
    QWidget* MainWindow() override { return &main; }
};

QString LogOf(fileinfoextraclass& record) {
    TUpdateCheckForm* form = record.ProgressForm();
    return form ? form->LogText() : QString();
}

// A gzip stream of `data` (what a server sends as "Content-Encoding: gzip").
QByteArray Gzip(const QByteArray& data) {
    const QByteArray zlib = qCompress(data, 9).mid(4);  // a zlib stream after qCompress's length
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += zlib.mid(2, zlib.size() - 6);  // the raw deflate data between the zlib head and its checksum
    const uint32_t size = uint32_t(data.size());
    for (const uint32_t word : {crc, size})
        for (int b = 0; b < 4; ++b) out += char((word >> (8 * b)) & 0xFF);
    return out;
}

} // namespace

class WebTransferTest : public QObject {
    Q_OBJECT
    std::unique_ptr<prgclass> program;
    std::unique_ptr<Window> window;
    QTemporaryDir dir;

    // A record for an address, written into the temporary folder.
    fileinfoextraclass* Record(const QString& url, int32_t requestflags = webrequest::OpenAsDocument) {
        auto* record = new fileinfoextraclass;
        record->url = StrStoreW(url);
        record->localfile = StrStoreW(dir.filePath(QStringLiteral("QuorinOpenFromWeb.txt")));
        record->requestflags = requestflags;
        return record;
    }
    // Starts a record and waits until the window has it back.
    fileinfoextraclass* Fetch(const QString& url) {
        const size_t before = window->fetched.size();
        fileinfoextraclass* record = Record(url);
        if (record->OpenFromWeb() != 0) {
            delete record;
            return nullptr;
        }
        if (!QTest::qWaitFor([&] { return window->fetched.size() > before; }, 15000)) return nullptr;
        return window->fetched.back().get();
    }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        program = std::make_unique<prgclass>();
        theprogram = program.get();
        program->interfaceinfo->flags4 &= ~(kProgressAutoClose | kProgressKeepOnTop);
        window = std::make_unique<Window>();
        SetWindowServices(window.get());
    }
    void cleanup() {
        SetWindowServices(nullptr);
        window.reset();
        program->volatileinfo->FreeDeferredObjects();
        theprogram = nullptr;
        program.reset();
    }

    void pageWithCharset() {
        LocalHttpServer server;
        server.on("/page", LocalHttpServer::Ok("caf\xe9", "text/html; charset=ISO-8859-1"));
        fileinfoextraclass* record = Fetch(server.url("/page#part"));
        QVERIFY(record);
        QCOMPARE(record->result, 0);
        QVERIFY(record->requestflags & webrequest::Done);
        QCOMPARE(window->bodies.last(), QByteArray("caf\xe9"));
        QCOMPARE(record->charset.toQString(), QStringLiteral("ISO-8859-1"));
        QCOMPARE(record->mimetype.toQString(), QStringLiteral("text/html"));
        QCOMPARE(record->contenttype.toQString(), QStringLiteral("text/html; charset=ISO-8859-1"));
        QCOMPARE(record->GetCharsetCodePage(0), 28591);
        QCOMPARE(record->url.toQString(), server.url("/page#part"));
        QCOMPARE(record->requesturl.toQString(), server.url("/page"));
        QCOMPARE(server.paths, QList<QByteArray>{"/page"});
        QVERIFY(LocalHttpServer::Header(server.requests.first(), "User-Agent").startsWith("Tagsmith Lite 9.03 ("));
        QVERIFY(window->boxes.isEmpty());
        QCOMPARE(window->notices.first(),
                 qMakePair(QStringLiteral("Opening \"%1\"...").arg(server.url("/page")), int(noticeflag::Green)));
        QCOMPARE(window->notices.last(),
                 qMakePair(QStringLiteral("Status: 200, Reason: OK, Charset: ISO-8859-1"), int(noticeflag::Green)));
        TUpdateCheckForm* form = record->ProgressForm();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Tagsmith: Open Progress - ") + server.url("/page"));
        QCOMPARE(form->MainLabel->text(), QStringLiteral("Opening \"%1\"... DONE").arg(server.url("/page")));
        const QStringList log = form->LogText().split(QRegularExpression(QStringLiteral("\r?\n")));
        for (const char* line : {"Proxy> No proxy being used", "Command> GET /page HTTP/1.1", "Header> HTTP/1.1 200 OK",
                                 "Header> Content-Type: text/html; charset=ISO-8859-1", "StatusCode   = 200",
                                 "ReasonPhrase = OK"})
            QVERIFY2(log.contains(QLatin1String(line)), line);
        QVERIFY(form->CloseBtn->isEnabled());
        QVERIFY(!form->CancelBtn->isEnabled());
        QCOMPARE(form->AdvProgressBar1->value(), 100);

        // A picture of the window as the user sees it after a transfer.
        form->resize(640, 420);
        const QImage shot = form->grab().toImage();
        const QString why = testsupport::whyNotPainted(shot);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
        if (!qEnvironmentVariable("QUORIN_BINARY_DIR").isEmpty() && QDir().mkpath(folder))
            QVERIFY(shot.save(folder + QStringLiteral("/open-progress-window.png")));
    }

    void redirectChain() {
        LocalHttpServer server;
        server.on("/a", LocalHttpServer::Redirect(302, "/b"));
        server.on("/b", LocalHttpServer::Redirect(302, server.url("/c").toLatin1()));
        server.on("/c", LocalHttpServer::Ok("last"));
        fileinfoextraclass* record = Fetch(server.url("/a"));
        QVERIFY(record);
        QCOMPARE(record->result, 0);
        QCOMPARE(window->bodies.last(), QByteArray("last"));
        QVERIFY(record->flags & webflag::Redirected);
        QCOMPARE(QString::fromUtf16(record->GetText(webtext::FinalAddress)), server.url("/c"));
        QCOMPARE(LogOf(*record).count(QStringLiteral("Location> Changing to: ")), 2);
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<int>("notice");
        const QString hint = QStringLiteral("; You may want to check your network connection and proxy settings.");
        auto status = [](int code, const QByteArray& reason) { return LocalHttpServer::Status(code, reason).bytes; };
        QTest::newRow("404") << status(404, "Not Found") << QStringLiteral("Failed: 404 Not Found") << true
                             << int(noticeflag::Red);
        QTest::newRow("401") << status(401, "Unauthorized") << QStringLiteral("Failed: 401 Unauthorized") << false
                             << int(noticeflag::Red);
        QTest::newRow("403") << status(403, "Forbidden") << QStringLiteral("Failed: 403 Forbidden") << false
                             << int(noticeflag::Red);
        QTest::newRow("500") << status(500, "Internal Server Error")
                             << QStringLiteral("Failed: 500 Internal Server Error") + hint << false
                             << int(noticeflag::Red);
        QTest::newRow("final 301") << LocalHttpServer::Redirect(301, QByteArray()).bytes
                                   << QStringLiteral("Failed: 301 Moved Permanently") + hint << false
                                   << int(noticeflag::Green);
        QTest::newRow("no reason") << QByteArray("HTTP/1.1 502 \r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                                   << QStringLiteral("Failed: 502 [no reason given]") + hint << false
                                   << int(noticeflag::Red);
        // A body that ends before its head said it would came incomplete, whatever its status says.
        QTest::newRow("length not reached")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 256\r\n\r\n<p>cut</p>")
            << QStringLiteral("Failed: the page came incomplete. The connection closed after 10 of 256 bytes. "
                              "Nothing of it was opened.")
            << false << int(noticeflag::Green);
    }
    void failures() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(bool, footer);
        QFETCH(int, notice);
        LocalHttpServer server;
        server.on("/x", LocalHttpServer::Reply{reply});
        fileinfoextraclass* record = Fetch(server.url("/x"));
        QVERIFY(record);
        QCOMPARE(record->result, -1);
        QCOMPARE(window->boxes.size(), 1);
        const Window::Box& box = window->boxes.first();
        QCOMPARE(box.text, text);
        QCOMPARE(box.caption, QStringLiteral("Tagsmith: Open From The Web Failed"));
        QCOMPARE(box.instruction, QStringLiteral("Failed."));
        QCOMPARE(box.flags, int(boxflag::Error));
        QCOMPARE(!box.footer.isEmpty(), footer);
        if (footer) QVERIFY(box.footer.startsWith(QStringLiteral("An HTTP 404 response code means")));
        QCOMPARE(window->notices.last().second, notice);
        // A failed body is no document: nothing of it stays behind.
        QVERIFY(!QFile::exists(record->localfile.toQString()));
        TUpdateCheckForm* form = record->ProgressForm();
        QVERIFY(form && form->IsDone() && form->isVisible());  // a failure leaves the window open
    }

    // Downloads that could never be opened as a document stop as soon as that shows (the announced
    // length or the bytes received), leave no file behind, and the box says why, not "check your network".
    void downloadsThatCannotBeOpened_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("text");
        QTest::newRow("announced 2 GB") << QByteArray("/announced") << qint64(-2)
                                        << QStringLiteral("Failed: the page is larger than 512 MB (the server announced "
                                                          "2147483648 bytes), and files over 512 MB are not opened. The "
                                                          "download was stopped and its file deleted.");
        QTest::newRow("endless body") << QByteArray("/endless") << qint64(1 << 20)
                                      << QStringLiteral("Failed: the page is larger than 1 MB, and files over 1 MB are not "
                                                        "opened. The download was stopped and its file deleted.");
        QTest::newRow("redirect loop") << QByteArray("/loop") << qint64(-2)
                                       << QStringLiteral("Failed: the server sent a redirect (302 Found) that was not "
                                                         "followed. Too many redirects: the server sent the request on "
                                                         "more than 10 times (a redirect loop?), last to %1.");
        QTest::newRow("redirect to a file: address")
            << QByteArray("/tofile") << qint64(-2)
            << QStringLiteral("Failed: the server sent a redirect (302 Found) that was not followed. Redirected to an "
                              "address that is not http or https: file:///etc/passwd.");
        QTest::newRow("packed in a coding not unpacked here")
            << QByteArray("/packed") << qint64(-2)
            << QStringLiteral("Failed: The server sent the page packed as \"x-squeeze\", which cannot be unpacked "
                              "here. The page was not opened.");
    }
    void downloadsThatCannotBeOpened() {
        QFETCH(QByteArray, path);
        QFETCH(qint64, limit);
        QFETCH(QString, text);
        LocalHttpServer server;
        LocalHttpServer::Reply announced;
        announced.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2147483648\r\n\r\n";
        announced.headThenSilence = true;
        server.on("/announced", announced);
        // No length, a body that never ends (until the server has sent 64 MB).
        LocalHttpServer::Reply endless;
        endless.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
        endless.streamBytes = 64 << 20;
        server.on("/endless", endless);
        server.on("/loop", LocalHttpServer::Redirect(302, "/loop"));
        server.on("/tofile", LocalHttpServer::Redirect(302, "file:///etc/passwd"));
        server.on("/packed", LocalHttpServer::Reply{LocalHttpServer::Answer(
                                 200, "OK", "\x1f\x8b packed bytes", "Content-Encoding: x-squeeze\r\nContent-Type: text/html\r\n")});
        fileinfoextraclass* record = Record(server.url(QString::fromLatin1(path)));
        if (limit != -2) record->downloadlimit = limit;
        QCOMPARE(record->OpenFromWeb(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window->fetched.size(), size_t(1), 20000);
        QCOMPARE(record->result, -1);
        QCOMPARE(window->boxes.size(), 1);
        if (text.contains(QLatin1String("%1"))) text = text.arg(server.url(QString::fromLatin1(path)));
        QCOMPARE(window->boxes.first().text, text);
        QCOMPARE(window->boxes.first().caption, QStringLiteral("Tagsmith: Open From The Web Failed"));
        QVERIFY(!QFile::exists(record->localfile.toQString()));
        // Stopped where the limit was passed, not at the end of what the server would send.
        QVERIFY(record->httpclient->bytesReceived() <= qMax<qint64>(limit, 0));
    }

    // A page packed in a coding the transfer asks for arrives unpacked.
    void packedPageArrivesUnpacked() {
        LocalHttpServer server;
        const QByteArray page = QByteArray("<p>unpacked</p>").repeated(100);
        // qCompress gives a zlib stream after a four-byte length: the "deflate" coding.
        server.on("/deflated", LocalHttpServer::Reply{LocalHttpServer::Answer(
                                   200, "OK", qCompress(page).mid(4), "Content-Encoding: deflate\r\nContent-Type: text/html\r\n")});
        fileinfoextraclass* record = Fetch(server.url("/deflated"));
        QVERIFY(record);
        QCOMPARE(record->result, 0);
        QCOMPARE(window->bodies.last(), page);
        QVERIFY(window->boxes.isEmpty());
        // What the transfer takes as unpacked is what the network library asked for, and no more.
        QStringList asked;
        for (const QByteArray& coding : LocalHttpServer::Header(server.requests.first(), "Accept-Encoding").split(','))
            if (!coding.trimmed().isEmpty()) asked << QString::fromLatin1(coding.trimmed().toLower());
        QVERIFY(asked.contains(QStringLiteral("deflate")));
        for (const QString& coding : asked) QVERIFY2(platform::IsDecodedCoding(coding.toLatin1()), qPrintable(coding));
        for (const char* coding : {"gzip", "deflate", "br", "zstd"})
            if (platform::IsDecodedCoding(coding)) QVERIFY2(asked.contains(QLatin1String(coding)), coding);
    }

    // A packed page is measured unpacked: one that unpacks past the limit is refused with the box that
    // names the limit, never opened as its packed bytes, and its file is gone before the box shows.
    void packedPageUnpacksPastTheLimit() {
        LocalHttpServer server;
        // 64 MB of one letter packs into some 64 KB; the limit is 1 MB.
        server.on("/bomb", LocalHttpServer::Reply{LocalHttpServer::Answer(
                               200, "OK", Gzip(QByteArray(64 << 20, 'a')),
                               "Content-Encoding: gzip\r\nContent-Type: text/html\r\n")});
        fileinfoextraclass* record = Record(server.url("/bomb"));
        record->downloadlimit = 1 << 20;
        bool filegone = false;
        window->onBox = [&] { filegone = !QFile::exists(record->localfile.toQString()); };
        QCOMPARE(record->OpenFromWeb(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window->fetched.size(), size_t(1), 20000);
        QCOMPARE(record->result, -1);
        QCOMPARE(window->boxes.size(), 1);
        QCOMPARE(window->boxes.first().text,
                 QStringLiteral("Failed: the page is larger than 1 MB, and files over 1 MB are not opened. The "
                                "download was stopped and its file deleted."));
        QVERIFY(filegone);
        QCOMPARE(window->bodies.last(), QByteArray("<no file>"));
    }

    // A disk that refuses the download's bytes (full, or over the user's file-size limit) stops the
    // transfer with a box that says so; the partial file goes.
    void fullDisk() {
        LocalHttpServer server;
        LocalHttpServer::Reply big;
        big.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4194304\r\n\r\n";
        big.streamBytes = 4 << 20;
        server.on("/big", big);
        fileinfoextraclass* record = Record(server.url("/big"));
        // Writes past 256 KB fail as on a full file system (the signal that would end the process is
        // ignored, as the programs do).
        struct rlimit before {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        small.rlim_cur = 256 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool filegone = false;
        window->onBox = [&] { filegone = !QFile::exists(record->localfile.toQString()); };
        const int32_t started = record->OpenFromWeb();
        const bool arrived = QTest::qWaitFor([&] { return window->fetched.size() == 1; }, 20000);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldhandler);
        QCOMPARE(started, 0);
        QVERIFY(arrived);
        QCOMPARE(record->result, -1);
        QCOMPARE(window->boxes.size(), 1);
        const QString text = window->boxes.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Failed: the page could not be written to \"%1\" (")
                                     .arg(record->localfile.toQString())),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("). The download was stopped and its file deleted.")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("network")));
        // The system's reason, not a shrug.
        QVERIFY2(text.contains(QLatin1String("File too large")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("Unknown error")));
        QVERIFY(filegone);
        QVERIFY(!QFile::exists(record->localfile.toQString()));
    }

    // A file system that is really full (a small one mounted for the test, where the test may mount):
    // the box says the disk is full, not "Unknown error".
    void reallyFullDisk() {
        const QString mountpoint = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mountpoint));
        const QByteArray native = QFile::encodeName(mountpoint);
        if (geteuid() != 0 || QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                          QStringLiteral("-o"), QStringLiteral("size=256k"),
                                                                          QStringLiteral("tmpfs"), mountpoint}) != 0)
            QSKIP("cannot mount a small file system here");
        auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountpoint}); });
        LocalHttpServer server;
        LocalHttpServer::Reply big;
        big.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4194304\r\n\r\n";
        big.streamBytes = 4 << 20;
        server.on("/big", big);
        fileinfoextraclass* record = Record(server.url("/big"));
        record->localfile = StrStoreW(mountpoint + QStringLiteral("/QuorinOpenFromWeb.txt"));
        QCOMPARE(record->OpenFromWeb(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window->fetched.size(), size_t(1), 20000);
        QCOMPARE(record->result, -1);
        QCOMPARE(window->boxes.size(), 1);
        const QString text = window->boxes.first().text;
        QVERIFY2(text.contains(QLatin1String("No space left on device")), qPrintable(text));
        QVERIFY(!QFile::exists(record->localfile.toQString()));
    }

    // The record goes to the window only after its transfer has finished reporting: the window may free
    // it (and the transfer with it) at once.
    void handOverAfterTheTransfersSignal() {
        LocalHttpServer server;
        server.on("/p", LocalHttpServer::Ok("page"));
        fileinfoextraclass* record = Record(server.url("/p"));
        QCOMPARE(record->OpenFromWeb(), 0);
        bool signalled = false;
        QObject::connect(record->httpclient.get(), &platform::HttpTransfer::finished, [&] { signalled = true; });
        QList<bool> signalledAtHandOver;
        window->onFetched = [&] { signalledAtHandOver << signalled; };
        QTRY_COMPARE_WITH_TIMEOUT(window->fetched.size(), size_t(1), 15000);
        QCOMPARE(signalledAtHandOver, QList<bool>{true});
        QCOMPARE(window->bodies.last(), QByteArray("page"));
    }

    void garbageAndRefusedConnections() {
        LocalHttpServer server;
        server.on("/g", LocalHttpServer::Reply{"\x01\x02 this is no http\r\n\r\n"});
        fileinfoextraclass* record = Fetch(server.url("/g"));
        QVERIFY(record);
        QCOMPARE(record->result, -1);
        QVERIFY(window->boxes.last().text.startsWith(QStringLiteral("Failed: 0 ")));
        QVERIFY(window->boxes.last().text.endsWith(QStringLiteral("proxy settings.")));
    }

    void httpsIsRefusedInAnyCase_data() {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("small") << QStringLiteral("https");
        QTest::newRow("capitals") << QStringLiteral("HTTPS");
    }
    void httpsIsRefusedInAnyCase() {
        QFETCH(QString, scheme);
        LocalHttpServer server;
        std::unique_ptr<fileinfoextraclass> record(Record(scheme + QStringLiteral("://127.0.0.1:%1/x").arg(server.port())));
        QCOMPARE(record->OpenFromWeb(), -3);
        QCOMPARE(record->result, -3);
        QCOMPARE(window->boxes.size(), 1);
        QCOMPARE(window->boxes.first().text, QStringLiteral("Cannot open an HTTPS link in Tagsmith Lite."));
        QCOMPARE(window->boxes.first().instruction, QStringLiteral("Can't open HTTPS links."));
        QTest::qWait(0);
        QVERIFY(server.requests.isEmpty());
        QVERIFY(!record->progresswindow);
    }

    void secondStartAndCancel() {
        LocalHttpServer server;
        server.on("/silent", LocalHttpServer::Reply{QByteArray(), true});
        fileinfoextraclass* record = Record(server.url("/silent"));
        QCOMPARE(record->OpenFromWeb(), 0);
        QVERIFY(record->IsTransferRunning());
        QCOMPARE(record->OpenFromWeb(), -4);
        QVERIFY(window->boxes.isEmpty());
        TUpdateCheckForm* form = record->ProgressForm();
        QVERIFY(form);
        // The title-bar close during a transfer is Cancel.
        QVERIFY(!form->close());
        QTRY_COMPARE(window->fetched.size(), size_t(1));
        QCOMPARE(record->requestflags & (webrequest::Aborted | webrequest::Done), webrequest::Aborted | webrequest::Done);
        QCOMPARE(record->result, -1);
        QCOMPARE(window->boxes.size(), 1);
        QCOMPARE(window->boxes.first().text,
                 QStringLiteral("Cancelled: the transfer of \"%1\" was stopped before it ended. Nothing was opened.")
                     .arg(server.url("/silent")));
        QCOMPARE(window->boxes.first().caption, QStringLiteral("Tagsmith: Open From The Web Cancelled"));
        QVERIFY(form->isVisible());
        QVERIFY(form->IsDone());
        // After the done state the same close closes, and hands the window on once.
        form->close();
        QVERIFY(!form->isVisible());
        form->close();
        QCOMPARE(program->volatileinfo->deferredfree.getCount(), 1u);
        QPointer<TUpdateCheckForm> watch = form;
        program->volatileinfo->FreeDeferredObjects();
        QVERIFY(!watch);
        QVERIFY(!record->progresswindow);
    }

    void cancelFiftyMegabytesMidway() {
        LocalHttpServer server;
        LocalHttpServer::Reply huge;
        huge.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 52428800\r\n\r\n";
        huge.streamBytes = 50 << 20;
        server.on("/huge", huge);
        fileinfoextraclass* record = Record(server.url("/huge"));
        QCOMPARE(record->OpenFromWeb(), 0);
        TUpdateCheckForm* form = record->ProgressForm();
        QVERIFY(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->AdvProgressBar1->value() > 0, 15000);
        QVERIFY(form->BytesLabel->text().contains(QStringLiteral("of 52")));
        QPointer<QObject> client = record->httpclient.get();
        window->notices.clear();
        QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        QTRY_COMPARE(window->fetched.size(), size_t(1));
        QVERIFY(record->requestflags & webrequest::Aborted);
        QCOMPARE(record->result, -1);
        QCOMPARE(window->boxes.size(), 1);
        // The reply had said 200 OK when the user stopped it: the box says it was cancelled, with no word
        // of the network and no status of a reply that did not fail.
        const Window::Box& box = window->boxes.first();
        QVERIFY2(box.text.startsWith(QStringLiteral("Cancelled: ")), qPrintable(box.text));
        QVERIFY(!box.text.contains(QLatin1String("200")));
        QVERIFY(!box.text.contains(QLatin1String("network connection")));
        QCOMPARE(box.instruction, QStringLiteral("Cancelled."));
        for (const auto& notice : window->notices) QVERIFY2(!notice.first.startsWith(QLatin1String("Status:")), qPrintable(notice.first));
        QVERIFY(!QFile::exists(record->localfile.toQString()));
        QVERIFY(form->CloseBtn->isEnabled());
        window->fetched.clear();  // the record goes: so does its client
        QTRY_VERIFY(!client);
    }

    // The log view has the keyboard while the transfer runs; Escape there is the window's Cancel, and after
    // the end its Close, as on the buttons (the editor would keep the key for itself).
    void escapeInTheLogCancelsThenCloses() {
        LocalHttpServer server;
        LocalHttpServer::Reply huge;
        huge.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 52428800\r\n\r\n";
        huge.streamBytes = 50 << 20;
        server.on("/huge", huge);
        fileinfoextraclass* record = Record(server.url("/huge"));
        QCOMPARE(record->OpenFromWeb(), 0);
        QPointer<TUpdateCheckForm> form = record->ProgressForm();
        QVERIFY(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->AdvProgressBar1->value() > 0, 15000);
        QWidget* log = form->ProgressEdit->focusProxy();
        QVERIFY(log);
        QTest::keyClick(log, Qt::Key_Escape);
        QVERIFY(record->requestflags & webrequest::Aborted);
        QCOMPARE(record->result, -1);
        // The cancelled request reaches the window after the transfer's own signal: wait for it here, so
        // that it does not arrive in the next test.
        QTRY_COMPARE(window->fetched.size(), size_t(1));
        QVERIFY(form->CloseBtn->isEnabled());
        QVERIFY(form->isVisible());
        QTest::keyClick(log, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        window->fetched.clear();
    }

    void synchronousRequest_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::newRow("success") << LocalHttpServer::Ok("fresh").bytes << 0;
        QTest::newRow("failure") << LocalHttpServer::Status(500, "Boom").bytes << -1;
    }
    void synchronousRequest() {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        LocalHttpServer server;
        QList<bool> enabled;
        server.on("/s", [&](const QByteArray&) {
            enabled << window->main.isEnabled();
            return LocalHttpServer::Reply{reply};
        });
        window->main.show();
        QList<bool> enabledAtBox;
        window->onBox = [&] { enabledAtBox << window->main.isEnabled(); };
        std::unique_ptr<fileinfoextraclass> record(Record(server.url("/s"), webrequest::Synchronous));
        QCOMPARE(record->OpenFromWeb(), result);
        QCOMPARE(enabled, QList<bool>{false});
        QVERIFY(window->main.isEnabled());
        QVERIFY(record->requestflags & webrequest::Done);
        QVERIFY(window->fetched.empty());  // nothing handed over
        if (result == 0) {
            QFile body(record->localfile.toQString());
            QVERIFY(body.open(QIODevice::ReadOnly));
            QCOMPARE(body.readAll(), QByteArray("fresh"));
            // A synchronous transfer's window closes itself on success, automatic closing off or not.
            QVERIFY(!record->progresswindow);
        } else {
            // The box can be answered: its window is enabled again first.
            QCOMPARE(enabledAtBox, QList<bool>{true});
            TUpdateCheckForm* form = record->ProgressForm();
            QVERIFY(form && form->isVisible());
            QVERIFY(form->AutoCloseCheckBox->isHidden());
            QVERIFY(form->KeepOnTopCheckBox->isHidden());
        }
    }

    void progressWindowEnd_data() {
        QTest::addColumn<bool>("autoclose");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("closed");
        QTest::newRow("auto close, success") << true << true << true;
        QTest::newRow("auto close, failure") << true << false << false;
        QTest::newRow("no auto close, success") << false << true << false;
    }
    void progressWindowEnd() {
        QFETCH(bool, autoclose);
        QFETCH(bool, ok);
        QFETCH(bool, closed);
        if (autoclose) program->interfaceinfo->flags4 |= kProgressAutoClose;
        LocalHttpServer server;
        server.on("/p", ok ? LocalHttpServer::Ok("x") : LocalHttpServer::Status(404, "Not Found"));
        fileinfoextraclass* record = Fetch(server.url("/p"));
        QVERIFY(record);
        QCOMPARE(!record->progresswindow, closed);
        QCOMPARE(program->volatileinfo->deferredfree.getCount(), closed ? 1u : 0u);
        if (!closed) {
            TUpdateCheckForm* form = record->ProgressForm();
            QVERIFY(form->AutoCloseCheckBox->isVisibleTo(form));
            QCOMPARE(form->AutoCloseCheckBox->isChecked(), autoclose);
            QCOMPARE(form->MainLabel->text().count(QStringLiteral(" DONE")), 1);
            form->SetDoneState();
            QCOMPARE(form->MainLabel->text().count(QStringLiteral(" DONE")), 1);
            // The auto-close box is the program's setting.
            form->AutoCloseCheckBox->click();
            QCOMPARE(bool(program->interfaceinfo->flags4 & kProgressAutoClose), !autoclose);
        }
    }

    // A progress window that is to stay on top is on top from its first showing, and the end of its
    // transfer neither hides nor remakes it: mapped again, it would rise above a box open at that moment.
    void progressWindowKeepsItsLayer() {
        program->interfaceinfo->flags4 |= kProgressKeepOnTop;
        LocalHttpServer server;
        LocalHttpServer::Reply page = LocalHttpServer::Ok("x");
        page.delayMs = 300;
        server.on("/p", page);
        fileinfoextraclass* record = Record(server.url("/p"));
        QCOMPARE(record->OpenFromWeb(), 0);
        TUpdateCheckForm* form = record->ProgressForm();
        QVERIFY(form && form->isVisible());
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        const WId native = form->winId();
        struct HideCounter : QObject {
            int hides = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                hides += e->type() == QEvent::Hide;
                return false;
            }
        } counter;
        form->installEventFilter(&counter);
        QTRY_COMPARE_WITH_TIMEOUT(window->fetched.size(), size_t(1), 15000);
        QCOMPARE(record->result, 0);
        QCOMPARE(counter.hides, 0);
        QCOMPARE(form->winId(), native);
        QVERIFY(form->isVisible());
        form->removeEventFilter(&counter);
    }

    void windowOutlivesItsRecord() {
        LocalHttpServer server;
        server.on("/gone", LocalHttpServer::Status(404, "Not Found"));
        fileinfoextraclass* record = Fetch(server.url("/gone"));
        QVERIFY(record);
        QPointer<TUpdateCheckForm> form = record->ProgressForm();
        QVERIFY(form && form->isVisible());
        window->fetched.clear();  // the record is freed while its window stays open
        QVERIFY(form && !form->request);
        QTest::mouseClick(form->CloseBtn, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(program->volatileinfo->deferredfree.getCount(), 1u);
    }

    void placementIsKeptForTheNextWindow() {
        QPointer<TUpdateCheckForm> first = new TUpdateCheckForm(nullptr);
        first->show();
        first->resize(611, 377);
        first->SetDoneState();
        first->CloseBtnClick();
        QVERIFY(!first->isVisible());
        QTRY_VERIFY(!first);  // a window of no list frees itself
        TUpdateCheckForm second(nullptr);
        QCOMPARE(second.size(), QSize(611, 377));
    }

    void credentialsNeverShow() {
        LocalHttpServer server;
        const QByteArray expected = "Basic " + QByteArray("me:s3cr3t").toBase64();
        server.on("/private", [&](const QByteArray& request) {
            if (LocalHttpServer::Header(request, "Authorization") == expected) return LocalHttpServer::Ok("inside");
            return LocalHttpServer::Reply{LocalHttpServer::Answer(401, "Unauthorized", "no",
                                                                  "WWW-Authenticate: Basic realm=\"r\"\r\n")};
        });
        // Typed into the record but not to be sent: nothing goes.
        fileinfoextraclass* unsent = Record(server.url("/private"));
        unsent->username = StrStoreW(u"me");
        unsent->password = StrStoreW(u"s3cr3t");
        QCOMPARE(unsent->OpenFromWeb(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window->fetched.size(), size_t(1), 15000);
        QCOMPARE(unsent->result, -1);
        for (const QByteArray& r : server.requests) QVERIFY(LocalHttpServer::Header(r, "Authorization").isEmpty());

        fileinfoextraclass* record = Record(QStringLiteral("http://me:s3cr3t@127.0.0.1:%1/private").arg(server.port()));
        record->username = StrStoreW(u"me");
        record->password = StrStoreW(u"s3cr3t");
        record->flags = webflag::SendLogin;
        QCOMPARE(record->OpenFromWeb(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window->fetched.size(), size_t(2), 15000);
        QCOMPARE(record->result, 0);
        QCOMPARE(window->bodies.last(), QByteArray("inside"));
        const QString log = LogOf(*record);
        QVERIFY(!log.contains(QStringLiteral("s3cr3t")));
        QVERIFY(!log.contains(QString::fromLatin1(expected)));
        QVERIFY(!record->ProgressForm()->windowTitle().contains(QStringLiteral("s3cr3t")));
        for (const auto& notice : window->notices) QVERIFY(!notice.first.contains(QStringLiteral("s3cr3t")));
    }

    void fileNeverWrittenThroughALink() {
        LocalHttpServer server;
        server.on("/p", LocalHttpServer::Ok("page"));
        const QString victim = dir.filePath(QStringLiteral("victim"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("keep me");
        v.close();
        QFile::remove(dir.filePath(QStringLiteral("QuorinOpenFromWeb.txt")));
        QVERIFY(QFile::link(victim, dir.filePath(QStringLiteral("QuorinOpenFromWeb.txt"))));
        QVERIFY(Fetch(server.url("/p")));
        QCOMPARE(window->bodies.last(), QByteArray("page"));
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("keep me"));
    }
};

QTEST_MAIN(WebTransferTest)
#include "test_webtransfer.moc"
