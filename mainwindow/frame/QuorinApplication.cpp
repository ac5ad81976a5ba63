/*
 * Catches any exception that leaves an event's handler at the application's notify, so it never
 * unwinds through Qt's event loop. Each one is written to the crash record and the error output.
 * At most one report box at a time is queued to run after the failed event has returned. An
 * exception that ends start-up is shown at once through ShowException.
 */
#include "QuorinApplication.h"

#include "KvexTDInfo.h"

#include <CrashReport.h>
#include <DialogSeam.h>

#include <QEvent>
#include <QMetaEnum>
#include <QMetaObject>

#include <cstdio>
#include <exception>

namespace {

// True from the moment a report is queued until ReportFunctionError has returned; while it is set,
// further exceptions are only logged.
bool reportwaiting = false;

// The handler that failed, as the report names it: the receiver's class and the event it handled.
QString HandlerOf(const QObject* receiver, const QEvent* event) {
    const QString cls = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("QObject");
    // The event's name comes from QEvent's meta enum "Type"; a value with no key in it gives a
    // null pointer, and the number is used instead.
    const char* type = QEvent::staticMetaObject.enumerator(QEvent::staticMetaObject.indexOfEnumerator("Type"))
                           .valueToKey(event ? int(event->type()) : 0);
    return cls + QStringLiteral("::event(") + (type ? QString::fromLatin1(type) : QString::number(int(event->type()))) +
           u')';
}

} // namespace

bool QuorinApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportEscapedException(HandlerOf(receiver, event), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportEscapedException(HandlerOf(receiver, event), QStringLiteral("unknown exception"));
    }
    // After an exception the event counts as not handled.
    return false;
}

void QuorinApplication::DropException(const QString& what) {
    platform::reportCrash({true, what});
    std::fprintf(stderr, "quorin: %s\n", what.toLocal8Bit().constData());
}

void QuorinApplication::ReportEscapedException(const QString& handler, const QString& what) {
    DropException(handler + QStringLiteral(": ") + what);
    // The report is queued, not shown here, so the box opens only after the failing event has
    // unwound.
    if (reportwaiting || !qApp) return;
    reportwaiting = true;
    QMetaObject::invokeMethod(
        qApp,
        [handler, what] {
            const std::u16string name = handler.toStdU16String();
            const std::u16string detail =
                (QStringLiteral("the exception \"") + what + QStringLiteral("\" stopped it; the program goes on."))
                    .toStdU16String();
            ReportFunctionError(-1, name.c_str(), detail.c_str());
            // Cleared only after the box has been dealt with, so exceptions raised while it shows
            // do not stack further boxes.
            reportwaiting = false;
        },
        Qt::QueuedConnection);
}

void QuorinApplication::ShowException(const QString& what) {
    // Unlike escaped exceptions, this box is shown synchronously, with no queued call and no
    // reportwaiting guard.
    DropException(what);
    const std::u16string text = what.toStdU16String();
    TaskMessageBox(nullptr, text.c_str(), u"Tagsmith Lite", platform::MB_SETFOREGROUND | platform::MB_ICONERROR);
}
