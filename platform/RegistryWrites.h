// How the settings database's writes wait for other processes, for the moments when a program cannot
// wait long (its exit): a bounded wait for another process's write lock, the wait of every later write,
// and a switch that makes writes fail at once. Beside Registry.h, implemented with it.
#pragma once

#include "Registry.h"

namespace platform {

class RegistryWrites {
public:
    // Waits at most waitMs for another process to release its write lock on the user's database (taking
    // the lock and giving it back at once). ERROR_SUCCESS when a write could go now; ERROR_CANTWRITE when
    // the database stayed locked (Registry::lastErrorText says so), or the code of another failure.
    static RegResult waitUntilWritable(int waitMs);
    // How long each write waits for another process's lock from now on (10 seconds at start).
    static void setWriteWait(int waitMs);
    static int writeWait();
    // While set, every write of this process fails at once with ERROR_CANTWRITE and waits for nothing:
    // for an exit that the user lets go on without saving the settings.
    static void refuseWrites(bool refuse);
    static bool writesRefused();
};

} // namespace platform
