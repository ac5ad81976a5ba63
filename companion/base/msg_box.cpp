// Message boxes of the companion: the platform's message box with Polish buttons.
#include "msg_box.h"

#include "StandardDialogs.h"
#include "TaskDialog.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstdio>

namespace mirex {

// Maps the icon to the platform constant (0 for None), builds the button list from the button set
// and returns platform::messageBox's answer as is.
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
    // A negative default picks the first button listed: OK for Ok and OkCancel, Yes for the Yes
    // sets. Any other value is passed on unchanged.
    box.defaultButton = defaultButton < 0 ? box.buttons.front().first : defaultButton;
    // Yes/No must be answered; the others close with Escape as Cancel (or OK, when that is all there is).
    box.escapeAllowed = buttons != MsgButtons::YesNo;
    // Escape answers IDOK only in a box whose one button is OK; in every other box it answers
    // IDCANCEL.
    box.escapeResult = buttons == MsgButtons::Ok ? IDOK : IDCANCEL;
    return messageBox(parent, box);
}

// Several error numbers share one text; any other number is shown by its value. Example: ENOSPC
// with a system text gives "Brak wolnego miejsca na dysku." and the system text in brackets on the
// next line.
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

QString ReadFailureText(const platform::WholeFile& read) {
    using platform::ReadProblem;
    switch (read.problem) {
    case ReadProblem::None: return QString();
    case ReadProblem::Missing: return QStringLiteral("Plik nie istnieje.");
    case ReadProblem::Folder: return QStringLiteral("Pod tą nazwą jest folder, a nie plik.");
    case ReadProblem::NotAFile: return QStringLiteral("To nie jest zwykły plik, lecz urządzenie, potok lub gniazdo.");
    case ReadProblem::TooBig:
    {
        // When the size and the limit print alike, the "more than" wording is used, so the text
        // does not read as if the size equals the limit.
        const QString size = platform::byteSizeText(read.size), limit = platform::byteSizeText(read.limit);
        return size == limit ? QStringLiteral("Plik ma ponad %1, a plik tego rodzaju może mieć najwyżej tyle.").arg(limit)
                             : QStringLiteral("Plik ma %1, a plik tego rodzaju może mieć najwyżej %2.").arg(size, limit);
    }
    case ReadProblem::CannotRead: return QStringLiteral("Nie można go odczytać (%1).").arg(read.why);
    case ReadProblem::Stopped: return QStringLiteral("Wczytywanie przerwano.");
    }
    // Reached only for a problem value none of the cases names.
    return QString();
}

void ReportUnreadFile(QWidget* parent, const QString& path, const platform::WholeFile& read,
                      const QString& consequence) {
    // A successful read and a missing file say nothing; the caller goes on with its defaults.
    if (read.ok() || read.problem == platform::ReadProblem::Missing)
        return;
    const QString why = ReadFailureText(read);
    // Every report reaches standard error, shown at once or queued.
    std::fprintf(stderr, "mirex2: nie wczytano pliku %s: %s\n", qPrintable(path), qPrintable(why));
    const QString text = QStringLiteral("Nie wczytano pliku\n%1\n\n%2").arg(path, why) +
                         (consequence.isEmpty() ? QString() : QStringLiteral("\n\n") + consequence);
    const QString caption = QStringLiteral("Błąd odczytu pliku");
    // Found while the window is still being made (the start's files): told once it shows, over it, one
    // box after the other (never one box inside another's wait).
    if (parent && !parent->window()->isVisible() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The queue is shared by all calls. Only the call that makes it one long arms the timer;
        // later calls just append. The loop reads the front before its box and removes it only
        // after, so the queue never empties while a box is open. Texts added meanwhile are shown
        // afterwards, one by one, over the first caller's window. The timer is tied to that
        // window, so nothing runs if the window goes first.
        static QStringList waiting;
        waiting << text;
        if (waiting.size() == 1) {
            QWidget* owner = parent->window();
            QTimer::singleShot(0, owner, [owner, caption] {
                while (!waiting.isEmpty()) {
                    const QString next = waiting.front();
                    MessageBox(owner, next, caption, MsgIcon::Error);
                    waiting.removeFirst();
                }
            });
        }
        return;
    }
    // With no parent or a visible window, the box is shown at once.
    MessageBox(parent, text, caption, MsgIcon::Error);
}

} // namespace mirex
