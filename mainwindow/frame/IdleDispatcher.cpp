// The idle dispatcher.
#include "IdleDispatcher.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

IdleDispatcher::IdleDispatcher(std::function<void()> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &IdleDispatcher::run);
}

IdleDispatcher::~IdleDispatcher() {
    stop();
}

void IdleDispatcher::start() {
    if (running_) return;
    running_ = true;
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &IdleDispatcher::aboutToBlock);
    requestIdle(); // the first idle time comes once the loop has nothing else to do
}

void IdleDispatcher::stop() {
    if (!running_) return;
    running_ = false;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        disconnect(d, &QAbstractEventDispatcher::aboutToBlock, this, &IdleDispatcher::aboutToBlock);
    timer_.stop();
}

void IdleDispatcher::requestIdle() {
    activity_ = true;
    // A loop that is already waiting would not reach aboutToBlock again by itself.
    if (running_ && !timer_.isActive()) timer_.start();
}

bool IdleDispatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Timer:
        if (watched != &timer_) activity_ = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::SockAct:
    case QEvent::MetaCall:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::Show:
        activity_ = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void IdleDispatcher::aboutToBlock() {
    if (running_ && activity_ && !timer_.isActive()) timer_.start();
}

void IdleDispatcher::run() {
    if (!running_) return;
    if (inHandler_) {
        // A nested loop inside the handler (a modal box): the handler does not run inside itself; one
        // more run follows once it is done.
        pending_ = true;
        activity_ = false;
        return;
    }
    activity_ = false;
    pending_ = false;
    inHandler_ = true;
    ++runs_;
    if (handler_) handler_();
    inHandler_ = false;
    if (pending_) {
        pending_ = false;
        requestIdle();
    }
}
