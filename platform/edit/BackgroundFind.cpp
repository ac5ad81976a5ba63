// The find thread of BackgroundFind.h, and the window's wait for it.
#include "BackgroundFind.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QShortcut>
#include <QThread>
#include <QTimer>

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

bool runFindAnswering(QWidget* window, std::shared_ptr<FindJob> job, const FindNoticeTexts& texts) {
    QThread* worker = makeFindThread(job);
    worker->start();
    if (worker->wait(100))
        return true;

    // Only the thread's end counts as done: the loop also ends when the program is told to quit, and
    // then the job is still being written.
    bool ended = false;
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    // Ended between the wait and the connection: its finished signal has gone by.
    if (worker->isFinished())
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
    later.start(600);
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
    if (ended)
        return true;
    job->control.stop = true;
    return false;
}

} // namespace searchengine
