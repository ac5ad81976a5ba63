#include "HistoryCombo.h"

#include <QLineEdit>

namespace platform {

void makeHistoryCombo(QComboBox* combo, QComboBox::InsertPolicy policy)
{
    if (!combo)
        return;
    combo->setEditable(true);
    combo->setInsertPolicy(policy);
    // Qt gives an editable combo box an inline completer: typed "Web" became "Website" with "site"
    // selected, and Return (or a search) used the entry instead of what was typed. Without a completer the
    // combo box also matches the typed text to its entries letter case included, so a typed "LINE" never
    // becomes a remembered "line" either.
    combo->setCompleter(nullptr);
    if (QLineEdit* edit = combo->lineEdit())
        edit->setCompleter(nullptr);
}

} // namespace platform
