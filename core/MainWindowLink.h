// What the core may ask of the main window, without knowing the window's class: the message box, the
// status-bar notice and the splash status. The main window installs itself here once it exists and
// removes itself when it goes; before that (and in tests without a window) the pointer is null.
#pragma once

#include <QString>

#include <functional>

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // Flags: 1 error (also echoed in red on the status bar), 2 information, 0x400 return the button.
    virtual int ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                               const QString& footer) = 0;
    // Flags: 1 clear, 2 red, 4 green, 8 navy, 0x10 beep, 0x20 pop-up note, 0x40 remember as update notice.
    virtual void ShowStatusMessage(const QString& text, int flags) = 0;
};

// The main window once it exists, else null.
extern MainWindowLink* mainwindowlink;
// Shows a start-up step on the splash while there is one; does nothing otherwise.
extern std::function<void(const QString&)> splashstatus;
void SetSplashStatus(const QString& text);
