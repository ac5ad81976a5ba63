// Helpers shared by the main window's file and tab commands (FileCommands*.cpp, TabCommands.cpp): the
// tab records of the run-time state and the button ids of the boxes the commands ask (the boxes
// themselves are the program's one TaskMessageBox).
// Nothing outside those files includes this.
#pragma once

#include "EditView.h"
#include "FileDialogs.h"
#include "KvexTDInfo.h"
#include "OpenProgressNotice.h"
#include "Options.h"
#include "ProgramState.h"
#include "StrStoreW.h"

#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>

class QTabBar;
class fileinfoclass;
class tabinfoclass;

namespace filecommands {

inline const char16_t* W(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// The tab record of a tab control, null when it has none.
tabinfoclass* TabInfoOf(QTabBar* tabcontrol);
// The document list of the program (the tab records' list), null before it exists.
PointerArrayManagerW* DocumentList();

// What the file commands keep beside the window's members.
struct State {
    std::unique_ptr<TFileDialog> savedialog;
    // Hands the pending texts of documents opened behind the others to the editor, one a turn.
    QPointer<QTimer> handovertimer;
};

// Button ids of the custom pairs.
inline constexpr int kButtonSave = 100;     // also Reload
inline constexpr int kButtonDontSave = 101; // also Don't Reload
inline constexpr int kButtonSaveAll = 102;

// The words of the notice a long open or reload shows (OpenProgressNotice).
inline platform::OpenNoticeTexts OpenNoticeWords() {
    return {QStringLiteral("Tagsmith: Opening"), QStringLiteral("Reading %1... %2%"),
            QStringLiteral("Checking the encoding of %1..."), QStringLiteral("Loading %1 into the editor... %2%"),
            QStringLiteral("Cancel")};
}

} // namespace filecommands
