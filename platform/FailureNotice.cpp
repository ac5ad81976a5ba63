// The failure-notice seam; see FailureNotice.h.
#include "FailureNotice.h"

#include "DialogSeam.h"
#include "TaskDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
FailureNoticeHandler& handlerSlot() {
    static FailureNoticeHandler h;
    return h;
}

void defaultNotice(const QString& caption, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    // Like every box, the notice asks the dialog seam first: a test answers it (or fails on it).
    DialogRequest request;
    request.source = QStringLiteral("FailureNotice");
    request.caption = caption;
    request.text = text;
    request.type = MB_OK | MB_ICONERROR;
    request.icon = MB_ICONERROR;
    request.buttons = {{IDOK, QStringLiteral("OK")}};
    request.defaultButton = IDOK;
    request.escapeAllowed = true;
    request.escapeResult = IDOK;
    if (DialogSeam::intercept(request)) return;
    // A box only where someone can answer it: never offscreen and never off the GUI thread.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread() &&
        QGuiApplication::platformName() != QLatin1String("offscreen") &&
        QGuiApplication::platformName() != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, caption, text);
}
} // namespace

FailureNoticeHandler setFailureNoticeHandler(FailureNoticeHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FailureNoticeHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void showFailureNotice(const QString& caption, const QString& text) {
    FailureNoticeHandler h;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        h = handlerSlot();
    }
    if (h)
        h(caption, text);
    else
        defaultNotice(caption, text);
}

} // namespace platform
