// What the core asks of the main window, in one place: boxes and notices, the documents and tabs it
// shows, the start-up and shutdown steps that belong to the window, and the command queue's commands.
// Every operation has a harmless default (nothing shown, nothing selected, no document), so the core runs
// the same without a window (start-up before the window exists, tests) and never checks for one. The main
// window implements the operations it has and installs itself; tests subclass and install their own.
// Notices that any number of parts listen to go through WindowNotifications instead.
#pragma once

#include "StrStoreW.h"
#include "WindowFlags.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QAction;
class QLabel;
class QObject;
class QToolBar;
class QTabBar;
class QWidget;
class fileinfoclass;
class fileinfoextraclass;
class msginfoclass;
namespace platform {
class EditDocument;
class EditView;
}

class WindowServices {
public:
    virtual ~WindowServices() = default;

    // --- boxes, notices, splash ----------------------------------------------------------------------
    // Flags: boxflag. Default: the box without an owner, through the dialog seam.
    virtual int ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                               const QString& footer);
    // Flags: noticeflag.
    virtual void ShowStatusMessage(const QString& text, int flags);
    // The notice of work under way: it goes when the work ends (EndWorkNotice with the token returned),
    // unless another notice has taken its place. Default: an ordinary notice, token 0.
    virtual int BeginWorkNotice(const QString& text, int flags);
    virtual void EndWorkNotice(int token);
    // The window's short notices (noticebox).
    virtual void ShowNotice(int flags);
    // A one-time notice for a bit of the interface tip flags.
    virtual void ShowTipOnce(const QString& text, uint32_t bit);
    virtual void ShowStartupTips(int flags);
    // A start-up step on the splash while there is one.
    virtual void SetSplashStatus(const QString& text);
    // Shows the splash (a second instance the user chose to run shows it late).
    virtual void ShowSplash();

    // --- documents, tabs, results ---------------------------------------------------------------------
    // The window's current document; null without tabs.
    virtual fileinfoclass* GetCurrentDocument();
    // Selections answer 6 ("tabs not ready") without tabs.
    virtual int SelectTab(QTabBar* tabcontrol, fileinfoclass* document, int flags);
    virtual int SelectTabWithIndex(QTabBar* tabcontrol, int index, int flags);
    virtual void ShowResultsSummary(int flags);
    // The window's `bringtofront` and `tabsready` bytes; null when it has none.
    virtual uint8_t* BringToFrontByte();
    virtual uint8_t* TabsReadyByte();
    // The edit view that last had the focus (its caret and scroll position survive a reload of its text).
    virtual platform::EditView* ActiveEditView();
    // The edit document whose scheme collections every new document copies.
    virtual platform::EditDocument* MasterDocument();
    // Before an edit document is freed: the views that show it show the master document instead.
    virtual void DetachViews(platform::EditDocument* document);
    // Before a document's text is replaced: its flashed lines go.
    virtual void RemoveFlashLines(platform::EditDocument* document);
    // The placeholder panels shown in the results pages while a validation runs.
    virtual QList<QLabel*> ResultsPlaceholderPanels();
    // The status-bar item the busy guard writes to during long work; null for none.
    virtual QObject* StatusBarBusyItem();
    // For a document's validator messages: the editor page becomes the shown page of the main page
    // control, and GoToMessage (flags: gotoflag).
    virtual void ShowEditorPage();
    virtual int GoToMessage(msginfoclass* message, int flags);
    // Fetches a web document again and waits for it: the record's url into its localfile, with the request
    // flag Synchronous set by the caller. 0 on success, else the record's failure result; -1 when the window
    // has no transfer.
    virtual int FetchFromWeb(fileinfoextraclass& record);
    // A finished web request (not a synchronous one): opens its local file in a tab and takes the record
    // over (a document, or the finished list). 0, or -2 when the download failed. Default: the record goes
    // to the run-time state's finished list.
    virtual int OpenFetchedDocument(fileinfoextraclass* request);
    // The open-from-the-web window's "use user name and password" box while that window exists.
    virtual std::optional<bool> WebLoginChecked();

    // --- start-up -----------------------------------------------------------------------------------
    virtual int RefreshCaption(int flags);
    virtual void UpdateMenuChecks();
    // The editor-options and drag-and-drop window pointers cleared.
    virtual void ClearFormPointers();
    // The first-run ("Getting Started") timer's handler, given the timer that fired.
    virtual void OfferGettingStarted(QObject* timer);
    // A line for the command queue, at its front or its end. Default: straight into the program's queue.
    virtual void QueueHandedOverLine(const QString& line, bool atFront);

    // --- shutdown -----------------------------------------------------------------------------------
    // Closes every document (closeallflag: Remember | NoPlaceholders, plus NeverAsk when a quit was
    // requested). 1 when the user cancelled, which stops the shutdown with nothing written.
    virtual int CloseALLFiles(int flags);
    // The search dialog's four option values, in its order; none without the dialog's options.
    virtual std::optional<std::array<int32_t, 4>> SearchOptions();
    virtual void SaveToolbarLayout(int flags);
    // Finished web requests, closed progress windows. Default: the run-time state's lists.
    virtual void FreeDeferredObjects();
    virtual void SavePrinterOptions();
    // The window's part of "Exiting...": its main menu disabled and its handlers detached from the edit
    // views (the notice, the caption and the disabled window are the core's).
    virtual void DetachWindow();
    // Flash lines, the tip window, the update checks' clients and their timer.
    virtual void FreeWindowObjects();
    // The undo and redo copies of every document.
    virtual void FreeMajorChangeCopies();
    // The results panel's height while it is visible, else none.
    virtual std::optional<int32_t> ResultsPanelHeight();
    // The edit view's font, copied into the options; none without a view.
    virtual std::optional<QFont> EditViewFont();
    virtual void SaveNormalWindowBounds();
    // Null when there is none.
    virtual QWidget* DragDropWindow();
    virtual void FreeEditorOptionsForm();
    // Ends the spell-check session. Default: the engine's callback is told with a null text and
    // spellflag::EndText.
    virtual void EndSpellSession();
    // Ends the help system with the engine's cookie (called only when the cookie is not 0).
    virtual void EndHelp(intptr_t cookie);

    // The main window itself, for boxes that need an owner and the window helpers; null before it
    // exists and after it goes.
    virtual QWidget* MainWindow();

    // --- the command queue's commands ------------------------------------------------------------------
    // The owner of the queue's own boxes (the main window), null for none.
    virtual QWidget* QueueOwnerWindow();
    // The window that has the foreground now, and giving it back afterwards.
    virtual QWidget* ForegroundWindow();
    virtual void RestoreForeground(QWidget* window);
    virtual void BringToFront();
    // "-1": the engine's options window at a page, with no owner.
    virtual void OpenEngineOptions(int32_t page);
    virtual void EditConfiguration(); // "-2"
    virtual void EditorOptions();     // "-4"
    // "-6": the shell associations added after the question, owned by the main window, without the
    // result box (unless the program's path cannot be found).
    virtual void AddAssociations();
    // "-v" before documents: the current document validated once they are open.
    virtual void ValidateCurrentDocument();
    // "-x": the shell associations removed and the browser's view-source editor restored, silently,
    // boxes owned by owner.
    virtual void RemoveAssociations(QWidget* owner);
    // Flags: the request's flag word (updatecheckflag), sent on to the update server.
    virtual void CheckForUpdates(int flags);
    virtual int CheckFilesChangedOnDisk(int flags);
    // Opens a document in a new tab (the name as queued, a "file:" address already made a path).
    virtual int OpenDocument(const StrStoreW& name, int flags);
    // A random number in [0, n).
    virtual int Random(int n);

    // --- the inserter toolbars ------------------------------------------------------------------------
    // Puts the saved toolbar layout back (a toolbar just built goes where the user left it).
    virtual void LoadToolbarLayout(int flags);
    // An inserter menu item was clicked, or highlighted (selecting) and left again.
    virtual void InserterItemClick(QAction* item);
    virtual void InserterItemSelect(QAction* item, bool selecting);
    // The user closed an inserter toolbar (its close button or the window's toolbar menu).
    virtual void InserterToolbarClose(QToolBar* toolbar);
    // The icon of a main-window item by name (inserter items borrow them); empty for none.
    virtual QIcon MenuItemIcon(const QString& name);
    // The common setup every edit view gets from the settings (kind: editviewkind), for views of the
    // core's own windows. Default: nothing.
    virtual void SetupEditView(platform::EditView* view, int32_t kind);
};

// A work notice for the length of a scope: it goes when the scope ends, however the work ends.
class WorkNotice {
public:
    WorkNotice(const QString& text, int flags);
    ~WorkNotice();
    WorkNotice(const WorkNotice&) = delete;
    WorkNotice& operator=(const WorkNotice&) = delete;

private:
    int token_;
};

// The installed services, or the defaults when none is installed: never null.
WindowServices& windowServices();
// Installs services (null: back to the defaults). The caller keeps ownership and uninstalls them before
// they go.
void SetWindowServices(WindowServices* services);
