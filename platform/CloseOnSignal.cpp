// Termination signals turned into a window close on the user-interface thread (see CloseOnSignal.h).
#include "CloseOnSignal.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

class SignalCloser : public QObject {
public:
    SignalCloser(std::function<void()> close, QObject* parent)
        : QObject(parent), close_(std::move(close)), notifier_(signalPipe[0], QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] {
            char bytes[64];
            while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            request();
        });
        retry_.setInterval(200);
        connect(&retry_, &QTimer::timeout, this, [this] { request(); });
    }

private:
    void request() {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
            // Asked again when the dialog is gone; one request stands for any number of signals.
            retry_.start();
            return;
        }
        retry_.stop();
        if (close_) close_();
    }

    std::function<void()> close_;
    QSocketNotifier notifier_;
    QTimer retry_;
};

} // namespace

void closeOnTerminationSignals(std::function<void()> close) {
    if (signalPipe[0] >= 0 || !qApp) return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    new SignalCloser(std::move(close), qApp);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A hang-up (the terminal that started the program closing) leaves the program running.
    ::signal(SIGHUP, SIG_IGN);
}

} // namespace platform
