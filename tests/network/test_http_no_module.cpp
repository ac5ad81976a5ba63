// The HTTP layer when its module cannot be had (a damaged installation): a transfer starts and ends as
// one to a server that cannot be reached, once, with a reason that names the module, and sends nothing;
// the checks that need no network still answer as before. This process never finds the module: the
// folder it is told to look in is empty, and its own folder holds none.
#include "../support/LocalHttpServer.h"

#include <Http.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using platform::HttpRequestOptions;
using platform::HttpTransfer;
using testsupport::LocalHttpServer;

class HttpWithoutModuleTest : public QObject {
    Q_OBJECT
    QTemporaryDir empty;

private slots:
    void initTestCase() {
        QVERIFY(empty.isValid());
        qputenv("QUORIN_HTTP_MODULE_DIR", QFile::encodeName(empty.path()));
    }

    void transferFailsAsAnUnreachableServer_data() {
        QTest::addColumn<bool>("abortFirst");
        QTest::addRow("left to end") << false;
        QTest::addRow("aborted before it ends") << true;
    }
    void transferFailsAsAnUnreachableServer() {
        QFETCH(bool, abortFirst);
        LocalHttpServer server;
        QVERIFY(server.isListening());
        server.on("/page", LocalHttpServer::Ok("never"));
        for (int round = 0; round < 2; ++round) {  // the second asks again, and gets the same answer
            HttpTransfer transfer;
            QSignalSpy done(&transfer, &HttpTransfer::finished);
            HttpRequestOptions o;
            o.url = QUrl(server.url("/page"));
            QVERIFY(transfer.start(o));
            QVERIFY(transfer.isRunning());
            QCOMPARE(done.size(), 0);  // as with a real server: the end comes from the event loop
            if (abortFirst) {
                transfer.abort();
                QCOMPARE(transfer.error(), HttpTransfer::Aborted);
            } else {
                QVERIFY(done.wait(15000));
                QCOMPARE(transfer.error(), HttpTransfer::NetworkFailure);
                QVERIFY2(transfer.errorString().contains(QLatin1String("httpclient.so")),
                         qPrintable(transfer.errorString()));
            }
            QTest::qWait(0);
            QCOMPARE(done.size(), 1);
            QVERIFY(!transfer.isRunning());
            QCOMPARE(transfer.statusCode(), 0);
            QVERIFY(transfer.takeBody().isEmpty());
        }
        QVERIFY(server.requests.isEmpty());
    }

    // What is refused before anything is sent is refused as before, without the module.
    void badRequestsRefusedAtOnce() {
        HttpTransfer transfer;
        HttpRequestOptions o;
        o.url = QUrl(QStringLiteral("ftp://example.org/file"));
        QVERIFY(!transfer.start(o));
        QCOMPARE(transfer.error(), HttpTransfer::CannotStart);
        o.url = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        o.proxy.use = true;
        QVERIFY(!transfer.start(o));
        QCOMPARE(transfer.error(), HttpTransfer::CannotStart);
        QCOMPARE(HttpTransfer::maskedHeaderLine("Authorization", "Basic dXNlcjpwdw=="),
                 QStringLiteral("Authorization: Basic ****"));
    }
};

QTEST_GUILESS_MAIN(HttpWithoutModuleTest)
#include "test_http_no_module.moc"
