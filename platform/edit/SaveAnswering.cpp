// The window answering during a save in slices (SaveAnswering.h).
#include "SaveAnswering.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace platform {

namespace {
// Shared by every SaveAnswering and changed only through setAnswerAfterMsForTests, which clamps
// negative values to 0.
int g_answerAfterMs = 200;
}  // namespace

void SaveAnswering::setAnswerAfterMsForTests(int ms) { g_answerAfterMs = std::max(0, ms); }

SaveAnswering::SaveAnswering(QWidget *window, std::function<void(int percent)> progress)
    : window_(window), progress_(std::move(progress)), scope_([this](qint64 done, qint64 total) { step(done, total); })
{
    clock_.start();
}

SaveAnswering::~SaveAnswering()
{
    if (watching_)
        qApp->removeEventFilter(this);
    if (closeAsked_ && window_)
        QMetaObject::invokeMethod(window_, [window = window_] {
            if (window)
                window->close();
        }, Qt::QueuedConnection);
}

bool SaveAnswering::eventFilter(QObject *watched, QEvent *event)
{
    // Only the close of the given window is caught; step() never processes user input, so keys and
    // clicks need no filtering here.
    if (watched == window_ && event->type() == QEvent::Close) {
        closeAsked_ = true;
        event->ignore();
        return true;
    }
    return false;
}

void SaveAnswering::step(qint64 done, qint64 total)
{
    if (clock_.elapsed() < g_answerAfterMs || (pumped_.isValid() && pumped_.elapsed() < 50))
        return;
    if (!watching_) {
        qApp->installEventFilter(this);
        watching_ = true;
    }
    const int percent = total > 0 ? int(done * 100 / total) : 0;
    // From one second on, the callback runs only when the integer percent changes; two slices both
    // at 37 of 100 bytes give a single call.
    if (progress_ && clock_.elapsed() >= 1000 && percent != shown_) {
        progress_(percent);
        shown_ = percent;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    pumped_.start();
}

}  // namespace platform
