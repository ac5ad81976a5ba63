// What the main window's update check keeps while a check runs: how many run (0 or 1), the client and
// its time limit. Only the update check's commands (and their tests) include it.
#pragma once

#include <QPointer>
#include <QTimer>

#include <memory>

struct UpdateCheckClientHolder;

struct UpdateCheckState {
    int updatecheckcount = 0;  // checks running: 0 or 1
    std::unique_ptr<UpdateCheckClientHolder> updatecheckclient;
    QPointer<QTimer> updatechecktimer;
    int updatechecktimeoutms = 20000;
};
