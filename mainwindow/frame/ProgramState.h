// The main window's one test of whether the program is still there to act for: commands, notices and
// handlers ask it before touching the run-time state. Start-up's end is the window's StartupComplete().
#pragma once

#include "Options.h"

#include <QCoreApplication>

// No program object, a shutdown under way, or the application ending.
inline bool ProgramGone() {
    return !theprogram || !theprogram->volatileinfo || theprogram->volatileinfo->shuttingdown ||
           QCoreApplication::closingDown();
}
