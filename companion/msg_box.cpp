// Message boxes of the companion on the shared dialog seam.
#include "msg_box.h"

#include "DialogSeam.h"
#include "TaskDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace mirex {

// Returns the id of the chosen button, using the same ids as the seam request. The seam answers
// first; a real QMessageBox is shown only when it does not.
int MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
               int defaultButton) {
    using namespace platform;
    std::vector<std::pair<int, QString>> list;
    switch (buttons) {
    case MsgButtons::Ok: list = {{IDOK, QStringLiteral("OK")}}; break;
    case MsgButtons::OkCancel: list = {{IDOK, QStringLiteral("OK")}, {IDCANCEL, QStringLiteral("Anuluj")}}; break;
    case MsgButtons::YesNo: list = {{IDYES, QStringLiteral("Tak")}, {IDNO, QStringLiteral("Nie")}}; break;
    case MsgButtons::YesNoCancel:
        list = {{IDYES, QStringLiteral("Tak")}, {IDNO, QStringLiteral("Nie")}, {IDCANCEL, QStringLiteral("Anuluj")}};
        break;
    }
    // A negative default falls to the first button of the set, for example IDYES for YesNoCancel.
    if (defaultButton < 0)
        defaultButton = list.front().first;
    // Yes/No has no cancelling choice, so Escape is off for it. Escape answers IDOK for Ok alone
    // and IDCANCEL for the other sets.
    const bool canEscape = buttons != MsgButtons::YesNo;
    const int escapeResult = buttons == MsgButtons::Ok ? IDOK : IDCANCEL;

    DialogRequest request;
    request.source = QStringLiteral("mirex2");
    request.caption = caption;
    request.text = text;
    request.icon = icon == MsgIcon::Error         ? MB_ICONERROR
                   : icon == MsgIcon::Question    ? MB_ICONQUESTION
                   : icon == MsgIcon::Warning     ? MB_ICONWARNING
                   : icon == MsgIcon::Information ? MB_ICONINFORMATION
                                                  : 0;
    request.buttons = list;
    request.defaultButton = defaultButton;
    request.escapeAllowed = canEscape;
    request.escapeResult = escapeResult;
    // An intercepted request returns the seam's button at once, with no box built.
    if (const auto answer = DialogSeam::intercept(request))
        return answer->button;

    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    // Plain text, so characters that look like markup in a message show as they are.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    std::vector<std::pair<QPushButton*, int>> made;
    for (const auto& [id, text] : list) {
        // Yes and OK accept, No is destructive, the rest reject. The roles only place and style
        // the buttons; the returned id comes from the `made` table.
        const auto role = id == IDYES || id == IDOK ? QMessageBox::AcceptRole
                        : id == IDNO                ? QMessageBox::DestructiveRole
                                                    : QMessageBox::RejectRole;
        QPushButton* b = box.addButton(text, role);
        made.emplace_back(b, id);
        if (id == defaultButton)
            box.setDefaultButton(b);
        if (canEscape && id == escapeResult)
            box.setEscapeButton(b);
    }
    // The clicked button is looked up among the ones made here. If none matches, escapeResult is
    // returned.
    box.exec();
    for (const auto& [b, id] : made)
        if (box.clickedButton() == b)
            return id;
    return escapeResult;
}

} // namespace mirex
