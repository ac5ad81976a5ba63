// What the validation commands remember between two commands: the level last chosen per document, the
// last validation's result, and whether message lines are highlighted now. Only the validation commands
// and the window's own edit-view set-up include it.
#pragma once

#include <QHash>

#include <cstdint>

struct ValidationState {
    // The level last chosen from the Validate submenu, per document (its check mark).
    QHash<uint32_t, int> validationlevels;
    int lastvalidateresult = 0;
    // Message lines are highlighted (follows the "mark message lines" option while the program runs).
    bool linehighlight = false;
};
