// What the main window's web commands keep: for the update check while it runs, how many run (0 or 1),
// the client and its time limit; for pages opened in new tabs, the order they were asked for in. Only
// the web commands (and their tests) include it.
#pragma once

#include <QPointer>
#include <QTimer>

#include <deque>
#include <memory>

class fileinfoextraclass;
struct UpdateCheckClientHolder;

struct UpdateCheckState {
    int updatecheckcount = 0;  // checks running: 0 or 1
    std::unique_ptr<UpdateCheckClientHolder> updatecheckclient;
    QPointer<QTimer> updatechecktimer;
    int updatechecktimeoutms = 20000;
    int checkingnotice = 0;  // the "Checking for updates..." notice's work token
    // Downloads to open in new tabs, in the order they were started, each with whether its transfer has
    // ended: a page opens once every page asked for before it has opened (or failed), so pages named
    // together open in the order named, whatever order the server answers in.
    struct Waiting {
        fileinfoextraclass* request = nullptr;
        bool ended = false;
    };
    std::deque<Waiting> openorder;
    bool openingwaiting = false;  // the pages due are being opened
};
