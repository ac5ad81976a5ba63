// The main window's one test of whether the program is still there to act for: commands, notices and
// handlers ask it before touching the run-time state; and its one test of whether the first idle event
// has finished start-up, before which nearly every command does nothing.
#pragma once

#include "Options.h"

#include <QCoreApplication>

// No program object, a shutdown under way, or the application ending.
inline bool ProgramGone() {
    return !theprogram || !theprogram->volatileinfo || theprogram->volatileinfo->shuttingdown ||
           QCoreApplication::closingDown();
}

// The first idle event has marked start-up as finished (false while there is no program object).
inline bool StartupComplete() {
    return theprogram && theprogram->volatileinfo && theprogram->volatileinfo->startupcomplete;
}
