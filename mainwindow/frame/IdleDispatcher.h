// Idle time for the main window: when the event queue drains after real activity (input, focus, a timer,
// a socket, a queued signal), the idle handler runs once, from a zero-time timer and never from inside
// the event dispatcher itself. Painting and layout do not count as activity, so the updates the handler
// makes never start it again; there is no busy loop. Nested loops (modal boxes, menus) get idle time too,
// but the handler never runs inside itself: a modal box it opens gets no idle run of its own.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class IdleDispatcher : public QObject {
    Q_OBJECT
public:
    explicit IdleDispatcher(std::function<void()> handler, QObject* parent = nullptr);
    ~IdleDispatcher() override;

    // Starts watching; before this the handler never runs.
    void start();
    void stop();
    bool running() const { return running_; }
    // Something happened that the handler should see (e.g. a command was queued).
    void requestIdle();
    // How often the handler ran (tests).
    int runs() const { return runs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void aboutToBlock();
    void run();

    std::function<void()> handler_;
    QTimer timer_;
    bool running_ = false;
    bool activity_ = false;
    bool inHandler_ = false;
    bool pending_ = false;
    int runs_ = 0;
};
