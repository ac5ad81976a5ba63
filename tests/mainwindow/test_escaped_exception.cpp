// An exception that escapes an event's handler reaches the program's application object: the user gets the
// failed-call report naming the handler, shown after the failed event has ended, and the program goes on.
#include "DialogSeam.h"
#include "QuorinApplication.h"

#include <QEvent>
#include <QtTest>

#include <stdexcept>

class Thrower : public QObject {
    Q_OBJECT
public:
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++handled;
        throw std::runtime_error("the list was empty");
    }
};

class EscapedExceptionTest : public QObject {
    Q_OBJECT
private slots:
    void reportedOnceTheEventIsOver() {
        platform::ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
        script.answer(platform::IDOK);
        Thrower thrower;
        QEvent first(QEvent::User), second(QEvent::User);
        QCOMPARE(QCoreApplication::sendEvent(&thrower, &first), false);
        QVERIFY(script.seen().empty()); // not inside the failed event
        // A second failure while the first report waits adds no second box.
        QCoreApplication::sendEvent(&thrower, &second);
        QTRY_COMPARE(script.seen().size(), size_t(1));
        const platform::DialogRequest& box = script.seen().front();
        QCOMPARE(box.caption, QStringLiteral("Tagsmith Error"));
        QCOMPARE(box.text, QStringLiteral("Tagsmith error in function or function call for Thrower::event(User)(): "
                                          "the exception \"the list was empty\" stopped it; the program goes on."));
        QCoreApplication::processEvents();
        QCOMPARE(script.seen().size(), size_t(1));
        QCOMPARE(thrower.handled, 2);
        // The program goes on: the next failure is reported again.
        script.answer(platform::IDOK);
        QEvent third(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &third);
        QTRY_COMPARE(script.seen().size(), size_t(2));
    }
};

int main(int argc, char** argv) {
    QuorinApplication app(argc, argv);
    EscapedExceptionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_escaped_exception.moc"
