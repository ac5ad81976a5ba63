// Counts the events of one type a widget receives while it lives (a window's layout requests, say), so a
// test can tell that something did or did not happen. Header only; include it as "../support/EventCounter.h".
#pragma once

#include <QEvent>
#include <QObject>

namespace testsupport {

class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type, int* count) : type_(type), count_(count) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++*count_;
        return false;
    }

private:
    QEvent::Type type_;
    int* count_;
};

} // namespace testsupport
