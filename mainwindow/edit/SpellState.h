// What the spelling commands keep beside the main window: the live spelling of the two edit views, the
// check that runs now, and whether a missing dictionary was already reported. Only the spelling commands
// (and their tests) include it, so a change here rebuilds them alone.
#pragma once

#include <QString>

#include <memory>

namespace platform {
class LiveSpelling;
class SpellCheckRun;
} // namespace platform

struct SpellState {
    std::unique_ptr<platform::LiveSpelling> livespelling1;
    std::unique_ptr<platform::LiveSpelling> livespelling2;
    platform::SpellCheckRun* spellrun = nullptr;
    bool spellcancelled = false;
    bool spellmissingtold = false;
    QString userwordstold;  // the user word list's problem last told (each new one is told once)
};
