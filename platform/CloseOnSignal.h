// SIGTERM and SIGINT (the session ending, `kill`, Ctrl+C in a terminal) close the program the way its
// window's close button does, so the unsaved-changes question comes first and the user may stay. The
// signal handler only writes a byte to a pipe; the close runs on the user-interface thread, once no modal
// dialog or menu is up (a close under a running dialog would pull the ground from under it). SIGHUP is
// left ignored: a terminal that goes away is no request to quit.
#pragma once

#include <functional>

namespace platform {

// Installs the handlers; `close` is what the window's close button does. Once per program.
void closeOnTerminationSignals(std::function<void()> close);

} // namespace platform
