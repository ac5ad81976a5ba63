// The window's side of a save written in slices (EditTextWriter.h), one for both programs: from a fifth of
// a second on, the window goes on answering (repaints, timers, the window manager's questions) while the
// text is written; keys and clicks wait until the save is done, so nothing changes the text while it is
// being written, and a close asked for meanwhile is asked again after it.
#pragma once

#include "EditTextWriter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

class SaveAnswering : public QObject {
public:
    // `progress` (may be empty) is told the percent written, from a second on, each time it grows.
    explicit SaveAnswering(QWidget *window, std::function<void(int percent)> progress = {});
    ~SaveAnswering() override;
    SaveAnswering(const SaveAnswering &) = delete;
    SaveAnswering &operator=(const SaveAnswering &) = delete;

    // For tests: how long a save runs before the window's events do (200 ms; 0: from its first slice).
    static void setAnswerAfterMsForTests(int ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(qint64 done, qint64 total);

    QPointer<QWidget> window_;
    std::function<void(int)> progress_;
    SaveProgressScope scope_;
    QElapsedTimer clock_, pumped_;
    bool watching_ = false, closeAsked_ = false;
    int shown_ = -1;
};

}  // namespace platform
