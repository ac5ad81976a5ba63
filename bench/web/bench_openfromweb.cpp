// Opening a 20 MB page from a web server on this machine until its tab is shown, beside opening the same
// bytes from a file, on the real main window (offscreen). Each way runs in a process of its own, so its
// peak memory is its own; the figures are the time and the growth of the peak resident size over the
// window's own, and their ratios. Prints figures only.
#include "CommandQueue.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "Settings.h"
#include "SpellChecker.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"
#include "../support/PageGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <sys/resource.h>

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Serves one file to every request from a thread of its own, so the server's work is not the client's.
class FileServer : public QThread {
public:
    explicit FileServer(QByteArray body) : body_(std::move(body)) {}
    quint16 port = 0;
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port = server.serverPort();
        ready_.release();
        while (!isInterruptionRequested()) {
            if (!server.waitForNewConnection(100)) continue;
            QTcpSocket* s = server.nextPendingConnection();
            s->waitForReadyRead(5000);
            s->readAll();
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                     QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
            for (qsizetype at = 0; at < body_.size(); at += 1 << 20) {
                s->write(body_.mid(at, 1 << 20));
                while (s->bytesToWrite() > 0) s->waitForBytesWritten(5000);
            }
            s->disconnectFromHost();
            if (s->state() != QAbstractSocket::UnconnectedState) s->waitForDisconnected(5000);
            delete s;
        }
    }
    void WaitReady() { ready_.acquire(); }

private:
    QByteArray body_;
    QSemaphore ready_;
};

int Child(const QString& mode, const QString& path) {
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    // The window's transfers load the HTTP module from the program folder, not from the benchmark's.
    qputenv("QUORIN_HTTP_MODULE_DIR", QUORIN_PROGRAM_DIR);
    int argc = 1;
    char arg0[] = "bench_openfromweb";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    FolderSources sources;
    sources.programfolder = QStringLiteral(QUORIN_PROGRAM_DIR);
    sources.appdataroot = home.filePath(QStringLiteral("data"));
    sources.temproot = home.filePath(QStringLiteral("tmp"));
    theprogram = new prgclass(sources);
    ReadSettings();
    theprogram->interfaceinfo->flags4 |= 0x8;        // the progress window closes itself
    theprogram->interfaceinfo->flags2v45 &= ~0x2u;  // no validation on open
    auto form = std::make_unique<TQuorinQEForm>();
    theprogram->volatileinfo->startupcomplete = 1;
    form->UpdateTabControls();
    form->show();

    QByteArray body;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) body = f.readAll();
    }
    std::unique_ptr<FileServer> server;
    if (mode == QLatin1String("web")) {
        server = std::make_unique<FileServer>(body);
        server->start();
        server->WaitReady();
    }
    body.clear();
    body.squeeze();
    // A window just up reads its spelling dictionary at its first idle moment; a user's window did that
    // long before. Read here, before the clock: else the web way pays for it during the transfer (the
    // event loop runs), while the file way's open blocks the loop and leaves it for after the clock.
    if (form->AddictSpell) form->AddictSpell->isReady();
    QCoreApplication::processEvents();
    const long before = PeakKilobytes();
    QElapsedTimer timer;
    timer.start();
    if (server)
        form->OpenDocument(StrStoreW(QStringLiteral("http://127.0.0.1:%1/page.html").arg(server->port)),
                           kQueuedOpenFlags);
    else
        form->OpenDocument(StrStoreW(path), 0);
    // The first page may take the place of the empty document the window starts with, so the number of
    // documents need not grow: wait for the page itself to be the current document.
    const auto shown = [&] {
        fileinfoclass* doc = form->GetCurrentDocument();
        if (!doc) return false;
        if (server) return doc->webdata != nullptr;
        return doc->filename.toQString() == path;
    };
    while (!shown() && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.1f %ld\n", ms, PeakKilobytes() - before);
    std::fflush(stdout);
    if (server) {
        server->requestInterruption();
        server->wait();
    }
    form.reset();
    delete theprogram;
    theprogram = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1");  // a box ends the run at once instead of waiting unseen
    if (argc == 4 && QByteArray(argv[1]) == "--child") return Child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.html"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(benchsupport::MakePage(400000)) < 0) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 0;
        }
    }
    const double megabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    auto run = [&](const char* mode, double& ms, double& mb) {
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child"), QLatin1String(mode), path});
        child.waitForFinished(180000);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        ms = parts.size() == 2 ? parts[0].toDouble() : -1;
        mb = parts.size() == 2 ? parts[1].toDouble() / 1024.0 : -1;
    };
    // Rounds interleaved, medians: a single run moves with the load of a shared machine.
    constexpr int kRounds = 9;
    std::vector<double> fileTimes, fileMbs, webTimes, webMbs;
    for (int round = 0; round < kRounds; ++round) {
        double ms = 0, mb = 0;
        run("file", ms, mb);
        fileTimes.push_back(ms);
        fileMbs.push_back(mb);
        run("web", ms, mb);
        webTimes.push_back(ms);
        webMbs.push_back(mb);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double fileMs = median(fileTimes), fileMb = median(fileMbs), webMs = median(webTimes), webMb = median(webMbs);
    std::printf("open a %.1f MB page until its tab shows (medians of %d interleaved rounds):\n", megabytes, kRounds);
    std::printf("  from the file        %8.1f ms   peak memory +%7.1f MB\n", fileMs, fileMb);
    std::printf("  from a local server  %8.1f ms   peak memory +%7.1f MB\n", webMs, webMb);
    if (fileMs > 0 && fileMb > 0)
        std::printf("  web / file           %8.2fx time        %7.2fx peak memory (aim: at most 1.3x and 2x)\n",
                    webMs / fileMs, webMb / fileMb);
    if (megabytes > 0 && webMb >= 0)
        std::printf("  web peak / page size %8.2fx\n", webMb / megabytes);
    return 0;
}
