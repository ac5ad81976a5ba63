// Message boxes of the companion: the platform's message box with Polish buttons.
#include "msg_box.h"

#include "StandardDialogs.h"
#include "TaskDialog.h"

#include <cerrno>

namespace mirex {

int MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
               int defaultButton) {
    using namespace platform;
    MessageBoxSetup box;
    box.source = QStringLiteral("mirex2");
    box.caption = caption;
    box.text = text;
    box.icon = icon == MsgIcon::Error         ? MB_ICONERROR
               : icon == MsgIcon::Question    ? MB_ICONQUESTION
               : icon == MsgIcon::Warning     ? MB_ICONWARNING
               : icon == MsgIcon::Information ? MB_ICONINFORMATION
                                              : 0;
    // Each answer has its letter (Alt+T, Alt+N, Alt+A), as every other button of the program has.
    switch (buttons) {
    case MsgButtons::Ok: box.buttons = {{IDOK, QStringLiteral("OK")}}; break;
    case MsgButtons::OkCancel: box.buttons = {{IDOK, QStringLiteral("OK")}, {IDCANCEL, QStringLiteral("&Anuluj")}}; break;
    case MsgButtons::YesNo: box.buttons = {{IDYES, QStringLiteral("&Tak")}, {IDNO, QStringLiteral("&Nie")}}; break;
    case MsgButtons::YesNoCancel:
        box.buttons = {{IDYES, QStringLiteral("&Tak")}, {IDNO, QStringLiteral("&Nie")}, {IDCANCEL, QStringLiteral("&Anuluj")}};
        break;
    }
    box.defaultButton = defaultButton < 0 ? box.buttons.front().first : defaultButton;
    // Yes/No must be answered; the others close with Escape as Cancel (or OK, when that is all there is).
    box.escapeAllowed = buttons != MsgButtons::YesNo;
    box.escapeResult = buttons == MsgButtons::Ok ? IDOK : IDCANCEL;
    return messageBox(parent, box);
}

QString WriteFailureText(int error, const QString& systemText) {
    QString why;
    switch (error) {
    case EACCES:
    case EPERM: why = QStringLiteral("Brak uprawnień do zapisu w tym miejscu."); break;
    case EROFS: why = QStringLiteral("Dysk lub folder jest tylko do odczytu."); break;
    case ENOSPC:
    case EDQUOT: why = QStringLiteral("Brak wolnego miejsca na dysku."); break;
    case ENOENT:
    case ENOTDIR: why = QStringLiteral("Folder docelowy nie istnieje."); break;
    case EISDIR: why = QStringLiteral("Pod tą nazwą istnieje folder."); break;
    case ENAMETOOLONG: why = QStringLiteral("Nazwa pliku jest zbyt długa."); break;
    case EIO: why = QStringLiteral("Błąd wejścia/wyjścia dysku."); break;
    default: why = QStringLiteral("Zapis nie powiódł się (błąd systemu nr %1).").arg(error); break;
    }
    return systemText.isEmpty() ? why : why + QStringLiteral("\n(") + systemText + QLatin1Char(')');
}

} // namespace mirex
