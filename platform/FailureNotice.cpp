// The failure-notice seam; see FailureNotice.h.
#include "FailureNotice.h"

#include "DialogSeam.h"
#include "StandardDialogs.h"
#include "TaskDialog.h"

#include <QApplication>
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
    MessageBoxSetup box;
    box.source = QStringLiteral("FailureNotice");
    box.caption = caption;
    box.text = text;
    box.icon = MB_OK | MB_ICONERROR;
    box.escapeResult = IDOK;
    // A window only on the GUI thread of a widget program; elsewhere the seam alone hears of it (a test
    // answers it or fails on it), and standard error has it already.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread()) {
        messageBox(nullptr, box);
        return;
    }
    DialogRequest request;
    request.source = box.source;
    request.caption = caption;
    request.text = text;
    request.type = MB_OK | MB_ICONERROR;
    request.icon = MB_ICONERROR;
    request.buttons = box.buttons;
    request.defaultButton = IDOK;
    request.escapeAllowed = true;
    request.escapeResult = IDOK;
    DialogSeam::intercept(request);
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
