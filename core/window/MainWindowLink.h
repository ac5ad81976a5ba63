// What the core may ask of the main window, without knowing the window's class: the message box, the
// status-bar notice and the splash status. The main window installs itself here once it exists and
// removes itself when it goes; before that (and in tests without a window) the pointer is null.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QObject;
class QTabBar;
class fileinfoclass;
class msginfoclass;
namespace platform {
class EditView;
}

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // Flags: 1 error (also echoed in red on the status bar), 2 information, 0x400 return the button.
    virtual int ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                               const QString& footer) = 0;
    // Flags: 1 clear, 2 red, 4 green, 8 navy, 0x10 beep, 0x20 pop-up note, 0x40 remember as update notice.
    virtual void ShowStatusMessage(const QString& text, int flags) = 0;

    // Documents, tabs and results, for the document, tab and job code of the core (which asks through
    // DocumentCurrentDocument and DocumentActiveView, fileinfoclass.h). The defaults stand for a window
    // without tabs: no current document, selections answer 6 ("tabs not ready").
    virtual fileinfoclass* GetCurrentDocument() { return nullptr; }
    virtual int SelectTab(QTabBar* /*tabcontrol*/, fileinfoclass* /*document*/, int /*flags*/) { return 6; }
    virtual int SelectTabWithIndex(QTabBar* /*tabcontrol*/, int /*index*/, int /*flags*/) { return 6; }
    virtual void ShowResultsSummary(int /*flags*/) {}
    // The window's `bringtofront` and `tabsready` bytes; null when it has none.
    virtual uint8_t* BringToFrontByte() { return nullptr; }
    virtual uint8_t* TabsReadyByte() { return nullptr; }
    // The edit view that last had the focus.
    virtual platform::EditView* ActiveEditView() { return nullptr; }
    // The placeholder panels shown in the results pages while a validation runs.
    virtual QList<QLabel*> ResultsPlaceholderPanels() { return {}; }
    // The status-bar item the busy guard writes to during long work; null for none.
    virtual QObject* StatusBarBusyItem() { return nullptr; }
    // For a document's validator messages: the editor page becomes the shown page of the main page
    // control, and TQuorinQEForm::GoToMessage (a null message with flags 0x10 | 0x02: the selected row).
    virtual void ShowEditorPage() {}
    virtual int GoToMessage(msginfoclass* /*message*/, int /*flags*/) { return 0; }
};

// The main window once it exists, else null.
extern MainWindowLink* mainwindowlink;
// Shows a start-up step on the splash while there is one; does nothing otherwise.
extern std::function<void(const QString&)> splashstatus;
void SetSplashStatus(const QString& text);
