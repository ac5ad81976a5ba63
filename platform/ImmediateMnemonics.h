// A button's Alt+letter acts at once, as a click would. Left to itself the widget library shows the
// button pressed and acts a tenth of a second later, on a timer: keys typed in that tenth (Alt+C then
// Enter in a find window, or a busy machine that reads both at once) are handled first, so the search
// ran without the option just ticked, and the box ticked itself after the window had closed.
#pragma once

class QApplication;

namespace platform {

// Once per program, before any window shows.
void actOnMnemonicsAtOnce(QApplication& app);

} // namespace platform
