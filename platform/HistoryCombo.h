// The one way both programs make an editable combo box: a field whose drop-down offers what was used
// before (a history, a list of suggestions). What the user types is the field's text, letter for letter:
// nothing of the list is filled in ahead of the caret, and Return takes the typed text, not an entry that
// merely starts with it. An entry comes into the field only when the user chooses it: from the drop-down
// (Alt+Down, F4, the arrow) or with Up and Down, which step through the list.
//
// The build checks that no other source makes a combo box editable or gives one a completer
// (cmake/CheckHistoryFields.cmake), so the rule holds for every field of both programs.
#pragma once

#include <QComboBox>

namespace platform {

// Makes `combo` editable without completion. `policy` says where a text confirmed with Return goes in
// the list (the default: nowhere; the caller keeps the history).
void makeHistoryCombo(QComboBox* combo, QComboBox::InsertPolicy policy = QComboBox::NoInsert);

} // namespace platform
