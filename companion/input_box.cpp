// The input box on the dialog seam; see the header.
#include "input_box.h"

#include "DialogSeam.h"

#include <QInputDialog>

namespace mirex {

// Returns the typed text, or nothing on Cancel. When the dialog seam intercepts the request, its
// answer is used and no dialog is shown.
std::optional<QString> InputQuery(QWidget *parent, const QString &caption, const QString &prompt,
                                  const QString &preset)
{
    using namespace platform;
    DialogRequest request;
    request.source = QStringLiteral("mirex2");
    request.caption = caption;
    request.text = prompt;
    request.buttons = {{IDOK, QStringLiteral("OK")}, {IDCANCEL, QStringLiteral("Anuluj")}};
    request.defaultButton = IDOK;
    request.escapeAllowed = true;
    request.escapeResult = IDCANCEL;
    request.inputType = 0;
    request.inputText = preset;
    if (const auto answer = DialogSeam::intercept(request)) {
        // If the intercepted answer is OK but carries no text, the preset comes back, just as an
        // untouched dialog would return it.
        if (answer->button != IDOK)
            return std::nullopt;
        return answer->inputText.value_or(preset);
    }
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(preset);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Anuluj"));
    // Only an accepted dialog (OK or Enter) yields its text; Escape and closing the window count
    // as Cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace mirex
