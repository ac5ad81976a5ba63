// The deferred command queue: lines from the program's own command line, from later starts and from the
// program itself, carried out on the main window's idle time. A line's first token is a command, or, when
// it is none, every token of the line is a document to open. The queue reaches the window only through
// CommandQueueHost, so the token table is tested without a window.
#pragma once

#include "StrStoreW.h"

#include <QString>
#include <cstdint>

class QWidget;
class StringArrayStoreW;

// What the queue's commands ask of the main window. Every operation does nothing by default, so a host
// offers only what exists.
class CommandQueueHost {
public:
    virtual ~CommandQueueHost() = default;
    // The owner of the queue's own boxes (the main window), null for none.
    virtual QWidget* QueueOwnerWindow() { return nullptr; }
    // The window that has the foreground now, and giving it back afterwards.
    virtual QWidget* ForegroundWindow() { return nullptr; }
    virtual void RestoreForeground(QWidget* window) { (void)window; }
    virtual void BringToFront() {}
    // "-1": the engine's options window at a page, with no owner.
    virtual void OpenEngineOptions(int32_t page) { (void)page; }
    virtual void EditConfiguration() {} // "-2"
    virtual void EditorOptions() {}     // "-4"
    virtual void AddAssociations() {}   // "-6"
    // "-x": the shell associations removed and the browser's view-source editor restored.
    virtual void RemoveAssociations() {}
    // The main window's message box (flags as ShowMessageBox: 1 error, 2 information).
    virtual int ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                               const QString& footer)
    {
        (void)text, (void)caption, (void)flags, (void)instruction, (void)footer;
        return 0;
    }
    // A one-time notice for a bit of the interface tip flags.
    virtual void ShowTipOnce(const QString& text, uint32_t bit) { (void)text, (void)bit; }
    virtual void ShowStartupTips(int flags) { (void)flags; }
    virtual void CheckForUpdates(int flags) { (void)flags; }
    virtual int CheckFilesChangedOnDisk(int flags) { (void)flags; return 0; }
    // Opens a document in a new tab (the name as queued, a "file:" address already made a path).
    virtual int OpenDocument(const StrStoreW& name, int flags) { (void)name, (void)flags; return 0; }
    // A random number in [0, n).
    virtual int Random(int n);
};

// Queue tokens the program itself produces.
namespace queuetoken {
inline constexpr const char16_t* BringToFront = u"-BringToFront";
inline constexpr const char16_t* Quit = u"-Quit";
inline constexpr const char16_t* ShowStartupTips = u"-ShowStartupTips";
inline constexpr const char16_t* FullScreenTip = u"-IFACETIPFLAGFULLSCREEN";
inline constexpr const char16_t* CheckForUpdates = u"-CheckForUpdates";
inline constexpr const char16_t* CheckForFileTimeChange = u"-CheckForFileTimeChange";
} // namespace queuetoken

// Bits of interfaceclass::tipflags the queue's notices use.
namespace tipflag {
inline constexpr uint32_t FullScreen = 0x20;
inline constexpr uint32_t BrowserModes = 0x40;
inline constexpr uint32_t BrowserDocking = 0x100;
inline constexpr uint32_t PhpSyntaxCheck = 0x4000;
} // namespace tipflag

// Flags the open of a queued document passes to the new-tab operation.
inline constexpr int kQueuedOpenFlags = 0x10;

// Drains the queue of the program object. 0 without a program object, 1 when the queue is empty or a
// drain is already running (a command's modal box may reach the idle handler again), else 0.
int ProcessCommandQueue(StringArrayStoreW& queue, CommandQueueHost& host);

// Adds a line to the program's queue: at the front (the program's own command line), or at the end,
// dropping an equal entry first when removeEqual is set.
void QueueCommandLine(const QString& line, bool atFront, bool removeEqual = false);

// True while a drain runs (tests).
bool CommandQueueDraining();
