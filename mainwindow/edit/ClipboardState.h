// What the editing commands keep of the clipboard: the operation they run (tests stand in for a
// clipboard another program holds), the wait between two attempts, and whether the clipboard holds text
// as last asked. Only the editing commands, the idle processing that enables Paste (and their tests)
// include it.
#pragma once

#include <functional>

class QWidget;

struct ClipboardState {
    // The clipboard operation on a control (0 cut, 1 copy, 2 paste); throws when the clipboard cannot be
    // had. Empty: the real clipboard.
    std::function<void(int, QWidget*)> clipboardoperation;
    // Waits between two clipboard attempts (milliseconds).
    int clipboardretrywait = 100;
    bool clipboardhastext = false;
    // Until the clipboard is first asked (after the first screen), Paste stays offered: a paste of an
    // empty clipboard does nothing, where a disabled Paste would swallow the user's key.
    bool clipboardasked = false;

    // Whether Paste is offered: the clipboard holds text, or it was not asked yet.
    bool MayHoldText() const { return clipboardhastext || !clipboardasked; }
};
