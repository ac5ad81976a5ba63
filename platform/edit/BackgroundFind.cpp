// The find thread of BackgroundFind.h, and the window's wait for it.
#include "BackgroundFind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace searchengine {

QThread* makeFindThread(std::shared_ptr<FindJob> job) {
    QThread* thread = QThread::create([job] {
        FindJob& j = *job;
        const auto once = [&j](int64_t from) {
            return j.skipEmpty ? findNonEmpty(j.pattern, j.text, from, j.forward, j.rangeStart, j.rangeEnd, &j.control)
                               : find(j.pattern, j.text, from, j.forward, j.rangeStart, j.rangeEnd, &j.control);
        };
        j.match = once(j.from);
        if (!j.match.found() && j.wrap && !j.control.stopped()) {
            j.match = once(j.forward ? j.rangeStart : j.rangeEnd);
            j.wrapped = j.match.found();
        }
        if (j.control.stopped()) {
            j.match = Match();
            j.wrapped = false;
        }
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    return thread;
}

namespace {

// The window's wait for work that ends by itself (`ended` is told when it has): its events run meanwhile;
// past a moment the notice shows with Cancel, and Cancel, Escape in the window, the notice or the window
// that was active when it started, and the program's end stop the wait. True when the work ended.
bool waitAnswering(QWidget* window, const FindNoticeTexts& texts, int noticeAfterMs,
                   const std::function<void(QEventLoop& loop, bool& ended)>& begin) {
    // Only the work's end counts as done: the loop also ends when the program is told to quit.
    bool ended = false;
    QEventLoop loop;
    begin(loop, ended);
    if (ended)
        return true;
    std::unique_ptr<QProgressDialog> notice;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, [&] {
        notice = std::make_unique<QProgressDialog>(texts.label, texts.cancel, 0, 0, window);
        notice->setObjectName(QStringLiteral("SearchBusyNotice"));
        notice->setWindowTitle(texts.title);
        notice->setWindowModality(Qt::NonModal);
        notice->setMinimumDuration(0);
        notice->setAutoClose(false);
        notice->setAutoReset(false);
        QObject::connect(notice.get(), &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        QObject::connect(notice.get(), &QDialog::rejected, &loop, &QEventLoop::quit);
        notice->show();
    });
    later.start(std::max(0, noticeAfterMs));
    QShortcut escape(QKeySequence(Qt::Key_Escape), window);
    escape.setContext(Qt::WindowShortcut);
    QObject::connect(&escape, &QShortcut::activated, &loop, &QEventLoop::quit);
    // A find window left open that started the search: Escape there stops the search first.
    // It is that window's child: a window closed meanwhile takes it along.
    QPointer<QShortcut> escapeThere;
    if (QWidget* active = QApplication::activeWindow(); active && active != window->window()) {
        escapeThere = new QShortcut(QKeySequence(Qt::Key_Escape), active);
        escapeThere->setContext(Qt::WindowShortcut);
        QObject::connect(escapeThere, &QShortcut::activated, &loop, &QEventLoop::quit);
    }
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    loop.exec();
    later.stop();
    notice.reset();
    // Null when its window went and took it along; else it goes now.
    const std::unique_ptr<QShortcut> shortcutThere(escapeThere.data());
    return ended;
}

constexpr int kNoticeAfterMs = 600;
int kQuickMs = 100; // settable for tests

} // namespace

bool runFindAnswering(QWidget* window, std::shared_ptr<FindJob> job, const FindNoticeTexts& texts) {
    QThread* worker = makeFindThread(job);
    worker->start();
    if (worker->wait(kQuickMs))
        return true;
    const bool ended = waitAnswering(window, texts, kNoticeAfterMs - kQuickMs, [worker](QEventLoop& loop, bool& ended) {
        QObject::connect(worker, &QThread::finished, &loop, [&] {
            ended = true;
            loop.quit();
        });
        // Ended between the wait and the connection: its finished signal has gone by.
        if (worker->isFinished())
            ended = true;
    });
    if (!ended)
        job->control.stop = true;
    return ended;
}

void setQuickMsForTests(int ms) { kQuickMs = std::max(0, ms); }

bool runSlicesAnswering(QWidget* window, const std::function<bool()>& slice, const FindNoticeTexts& texts,
                        int shownForMs) {
    // Work that is quickly done is done before the window's events run.
    QElapsedTimer quick;
    quick.start();
    while (quick.elapsed() < kQuickMs)
        if (slice())
            return true;
    return waitAnswering(window, texts, kNoticeAfterMs - kQuickMs - std::max(0, shownForMs),
                         [&slice](QEventLoop& loop, bool& ended) {
                             // One slice each time the loop has run the window's events; the timer is the
                             // loop's child and ends with it.
                             auto* next = new QTimer(&loop);
                             next->setInterval(0);
                             QObject::connect(next, &QTimer::timeout, &loop, [&slice, &loop, &ended, next] {
                                 if (slice()) {
                                     ended = true;
                                     next->stop();
                                     loop.quit();
                                 }
                             });
                             next->start();
                         });
}

} // namespace searchengine
