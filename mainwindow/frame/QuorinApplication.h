// The program's application object. An exception must not cross the event loop: one that reaches it is
// reported to the user as an internal failure of the event's handler, after that event has ended, and the
// program goes on.
#pragma once

#include <QApplication>
#include <QString>

class QuorinApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;

    // Writes an exception to the crash record and the error output.
    static void DropException(const QString& what);
    // The report of an exception that escaped an event's handler: the failed-call box naming the handler,
    // shown once the event loop is back (never inside the event that failed). While one report waits or
    // shows, later ones only go to the error output.
    static void ReportEscapedException(const QString& handler, const QString& what);
    // An exception that ends the start-up is shown at once.
    static void ShowException(const QString& what);
};
