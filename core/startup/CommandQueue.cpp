// The command queue's drain and its token table.
#include "CommandQueue.h"
#include "Startup.h"

#include "AccessControlW.h"
#include "DateTimeHelpers.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "WindowServices.h"

#include <DialogSeam.h>
#include <OpenProgress.h>


#include <QApplication>
#include <QElapsedTimer>

#include <mutex>

namespace {

// Set only while ProcessCommandQueue runs, through DrainGuard. A call that comes in during a drain
// returns 1 at once. In the quit branch, such a call also leaves the queue and the continuation
// untouched.
bool draining = false;

// Clears the re-entry flag however the drain ends.
struct DrainGuard {
    DrainGuard() { draining = true; }
    ~DrainGuard() { draining = false; }
};

// Whole-token match, ignoring case. "-o" matches "-O", but it does not match "-open"; Begins is
// the one that accepts a longer token.
bool Is(const StrStoreW& token, const char16_t* command) {
    return QString::fromUtf16(token.getString()).compare(QString::fromUtf16(command), Qt::CaseInsensitive) ==
           0;
}

// Prefix match, ignoring case. Any token starting with "-b" counts as the batch command, and any
// token starting with the Quit token counts as quit.
bool Begins(const StrStoreW& token, const char16_t* command) {
    return QString::fromUtf16(token.getString()).startsWith(QString::fromUtf16(command), Qt::CaseInsensitive);
}

// The texts of the once-only tips. RunCommand shows each one through TipOnce, together with its
// tip flag.
const char16_t* const kFullScreenTip =
    u"The editor is starting in full screen mode. Because of this, the window title bar, status bar, and "
    u"other "
    u"components may not be visible. To toggle full screen mode, select 'View->Full Screen' or press F10.";
const char16_t* const kBrowserModesTip = u"It is important to know that the integrated web browser operates "
                                         u"in one of two modes, browse or preview. In "
                                         u"browse mode, you can browse the web and validate the HTML source "
                                         u"of the pages (useful for checking ASP and PHP "
                                         u"pages).\n\nIn preview mode, you can preview how the currently "
                                         u"selected document (the one being edited) will "
                                         u"look. You can toggle the mode from the options button on the "
                                         u"browser toolbar. See help for more information.";
const char16_t* const kBrowserDockingTip =
    u"The integrated web browser can be docked and undocked. Consider undocking it and making it larger for "
    u"a bigger "
    u"browser window.\n\nOn a multi-monitor system, it can be undocked and moved to another monitor.";
const char16_t* const kPhpTip =
    u"PHP syntax checking messages can be included in the validator messages with an optional free "
    u"download.\n\nSee "
    u"the 'Checks' tab in the 'Validator Engine Options' or the documentation for more information.";

// A Yes answer starts an agreed update check. Any other answer saves today's day number as the
// last check, when the access control object exists. In every case where theprogram exists, the
// reminder-due flag is cleared afterwards.
void AskCheckForUpdates(WindowServices& host) {
    KvexTDInfo info;
    info.SetFooterInfo(
        u"If you don't want to be asked this again, then you can disable the option to periodically "
        u"ask to check for a new version. This option is in the 'General 1' tab at "
        u"'Options->Editor Options'.");
    const int answer =
        TaskMessageBox(host.QueueOwnerWindow(),
                       u"It is recommended that you check for an update to Tagsmith Lite v9.03. An Internet "
                       u"connection is required.\n\nDo you want to check for an update (or new version) now? "
                       u"(Recommended)",
                       u"Tagsmith: Check For Updates?",
                       platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                       u"Check for updates?", &info);
    if (answer == platform::IDYES)
        host.CheckForUpdates(updatecheckflag::Agreed);
    else if (theprogram && theprogram->accesscontrol)
        theprogram->accesscontrol->SaveLastUpdateCheck(AccessControlW::StoreToday, GetDayNumber());
    if (theprogram) theprogram->volatileinfo->stateflags &= ~stateflag::UpdateReminderDue;
}

// Passes the tip bit along with the text; WindowServices::ShowTipOnce decides whether the tip
// appears.
void TipOnce(WindowServices& host, const char16_t* text, uint32_t bit) {
    host.ShowTipOnce(QString::fromUtf16(text), bit);
}

// Acts on a command token; false when the token is no command (it names a document).
bool RunCommand(const StrStoreW& token, WindowServices& host, QWidget* foreground, bool& quit) {
    // The tip flags are read once per token, before any command runs. Commands are tested in this
    // order, and the first match wins. A false return makes the caller open the token as a
    // document.
    uint32_t tipflags = theprogram->interfaceinfo->tipflags;
    if (Is(token, u"-LinkCheckMessage")) return true;
    // The option commands bring the window forward and show their dialog. They then give the
    // foreground back to the window captured before the drain loop began.
    if (Is(token, u"-1")) {
        host.BringToFront();
        host.OpenEngineOptions(1);
        host.RestoreForeground(foreground);
        return true;
    }
    if (Is(token, u"-2")) {
        host.BringToFront();
        host.EditConfiguration();
        host.RestoreForeground(foreground);
        return true;
    }
    if (Is(token, u"-4")) {
        host.BringToFront();
        host.EditorOptions();
        host.RestoreForeground(foreground);
        return true;
    }
    if (Is(token, u"-6")) {
        host.AddAssociations();
        return true;
    }
    if (Is(token, queuetoken::BringToFront)) {
        host.BringToFront();
        return true;
    }
    if (Is(token, u"-x")) {
        host.RemoveAssociations(host.QueueOwnerWindow());
        return true;
    }
    if (Begins(token, u"-b")) {
        host.ShowMessageBox(QStringLiteral("The Batch Wizard is not available in this edition."),
                            QStringLiteral("Tagsmith: Batch Wizard Not Available"), boxflag::Error,
                            QStringLiteral("The Batch Wizard is not available in this edition."), QString());
        return true;
    }
    // Sets QuitRequested and QuietStart, and sets quit so the drain loop stops. From then on,
    // ProcessCommandQueue drops whatever is queued.
    if (Begins(token, queuetoken::Quit)) {
        theprogram->volatileinfo->stateflags |= stateflag::QuitRequested | stateflag::QuietStart;
        quit = true;
        return true;
    }
    if (Is(token, queuetoken::FullScreenTip)) {
        TipOnce(host, kFullScreenTip, tipflag::FullScreen);
        return true;
    }
    // When the BrowserModes bit is set, the modes tip is shown only when Random(2) gives 0.
    // Otherwise, including whenever the bit is clear, the docking tip is shown.
    if (Is(token, u"-IFACETIPFLAGINTEGRATEDBROWSER")) {
        if ((tipflags & tipflag::BrowserModes) && host.Random(2) == 0)
            TipOnce(host, kBrowserModesTip, tipflag::BrowserModes);
        else
            TipOnce(host, kBrowserDockingTip, tipflag::BrowserDocking);
        return true;
    }
    if (Is(token, u"-IFACETIPFLAGPHPSYNTAXCHECK")) {
        if (tipflags & tipflag::PhpSyntaxCheck) TipOnce(host, kPhpTip, tipflag::PhpSyntaxCheck);
        return true;
    }
    if (Is(token, queuetoken::ShowStartupTips)) {
        host.ShowStartupTips(0);
        return true;
    }
    if (Is(token, queuetoken::CheckForUpdates)) {
        AskCheckForUpdates(host);
        return true;
    }
    if (Is(token, u"-CheckForUpdates2")) {
        host.CheckForUpdates(updatecheckflag::Queued2);
        return true;
    }
    if (Is(token, u"-CheckForUpdates3")) {
        host.CheckForUpdates(updatecheckflag::Queued3);
        return true;
    }
    if (Is(token, queuetoken::CheckForFileTimeChange)) {
        host.CheckFilesChangedOnDisk(0);
        return true;
    }
    return false;
}

// As the command line is joined (BuildCommandLine): a quoted name may hold any white space.
constexpr int32_t kTokenFlags = kCommandLineTokenFlags;

// Documents of one queued line still to open, with the counts for the progress notice: a long list
// opens a slice of time at a time, the window's events between the slices.
StrStoreW continuation;
// Progress counts for the status notice. A fresh OpenDocuments call resets them, and continued
// calls keep adding to them.
int continuationdone = 0;
int continuationtotal = 0;

// Takes the line by value, so the caller's text is not consumed. Only non-empty tokens are
// counted.
int CountTokens(StrStoreW rest) {
    int count = 0;
    while (rest.getStringLength() > 0) {
        StrStoreW token;
        token.takeFirstToken(rest, kTokenFlags);
        if (token.getStringLength() > 0) ++count;
    }
    return count;
}

// Opens `first` and the documents of `rest`; when the slice of time is over with documents left, they
// wait in the continuation for the next idle time.
void OpenDocuments(StrStoreW first, StrStoreW& rest, WindowServices& host, bool continued = false) {
    // The total is set only on a fresh call. For "-o a.htm b.htm c.htm", first is a.htm and rest
    // holds two names, so the total is 1 + 2 = 3.
    if (!continued) {
        host.BringToFront();
        continuationdone = 0;
        continuationtotal = (first.getStringLength() > 0 ? 1 : 0) + CountTokens(rest);
    }
    QElapsedTimer slice;
    slice.start();
    StrStoreW token = std::move(first);
    for (;;) {
        if (token.getStringLength() > 0) {
            // A file URL is turned into a native path before it is opened.
            if (QString::fromUtf16(token.getString())
                    .startsWith(QLatin1String("file:/"), Qt::CaseInsensitive))
                token.FileUrlToNativePath();
            host.OpenDocument(token, kQueuedOpenFlags);
            ++continuationdone;
        }
        if (rest.getStringLength() == 0) break;
        // The slice is checked only after a document has opened, so every call opens at least one.
        // If time is up or a modal box is showing, the remainder moves to the continuation and the
        // notice shows, for example, "3 of 10". The max keeps the shown total from falling below
        // the done count.
        if (slice.elapsed() >= OpeningSliceMs() || QApplication::activeModalWidget()) {
            continuation = std::move(rest);
            rest = StrStoreW();
            host.ShowStatusMessage(QStringLiteral("Opening documents: %1 of %2...")
                                       .arg(continuationdone)
                                       .arg(std::max(continuationtotal, continuationdone)),
                                   noticeflag::Navy);
            return;
        }
        token = StrStoreW();
        token.takeFirstToken(rest, kTokenFlags);
        // An empty token with text still left just loops on to the next token. Only an empty token
        // with nothing left ends the list.
        if (token.getStringLength() == 0 && rest.getStringLength() == 0) break;
    }
    // The closing notice appears only when the list needed more than one slice and held more than
    // one document. A list finished in its first slice shows nothing here.
    if (continued && continuationtotal > 1)
        host.ShowStatusMessage(QStringLiteral("Opened %1 documents.").arg(continuationdone), noticeflag::Green);
}

} // namespace

bool CommandQueueDraining() {
    return draining;
}

// True while a sliced list waits in the continuation or the queue holds entries.
bool CommandQueueHasWork() {
    return continuation.getStringLength() > 0 || (theprogram && theprogram->volatileinfo->commandqueue.getCount() > 0);
}

// Returns 1 when a quit was requested, when there is nothing to do, or when called during a drain.
// It returns 0 when theprogram is missing, when it is waiting on an open in progress or a modal
// box, and after it has worked.
int ProcessCommandQueue(StringArrayStoreW& queue, WindowServices& host) {
    if (!theprogram) return 0;
    // After a quit nothing more is carried out: what was queued behind it (a document handed over while
    // a box held the close up) is dropped, never opened on the way out and remembered as open.
    if (theprogram->volatileinfo->stateflags & stateflag::QuitRequested) {
        if (!draining) {
            queue.clear(true);
            continuation = StrStoreW();
        }
        return 1;
    }
    if ((queue.getCount() == 0 && continuation.getStringLength() == 0) || draining) return 1;
    // A long open is going on between its slices: the queue waits until it has ended.
    if (platform::openProgressRunning()) return 0;
    // The lock is taken only when queuelock exists. The guard is declared after the lock, so
    // draining is cleared before the lock is released.
    std::unique_lock<std::recursive_mutex> lock;
    if (theprogram->queuelock) lock = std::unique_lock<std::recursive_mutex>(*theprogram->queuelock);
    DrainGuard guard;
    // A long list of documents goes on where the last slice stopped, before anything queued later.
    if (continuation.getStringLength() > 0) {
        // While a modal box is up, the continuation stays as it is for a later call.
        if (QApplication::activeModalWidget()) return 0;
        // The continuation is emptied before reopening because OpenDocuments refills it when this
        // slice also runs out.
        StrStoreW rest = std::move(continuation);
        continuation = StrStoreW();
        OpenDocuments(StrStoreW(), rest, host, true);
        // The list is still unfinished, so queued entries wait rather than overtake it.
        if (continuation.getStringLength() > 0) return 0;
    }
    QWidget* foreground = host.ForegroundWindow();
    bool quit = false;
    // The loop also stops when an open leaves a continuation. Later entries then wait for the next
    // call, behind those documents.
    while (queue.getCount() > 0 && !quit && theprogram && continuation.getStringLength() == 0) {
        // Each entry is copied and removed before it is processed. A command that runs nested
        // events therefore never sees it again.
        StrStoreW entry(queue.getText(0));
        queue.removeAt(0, true);
        StrStoreW token;
        token.takeFirstToken(entry, kTokenFlags);
        if (token.getStringLength() == 0) continue;
        // The desktop's Edit and Validate actions: "-o" or "-v" and the document.
        if (Is(token, u"-o") || Is(token, u"-v")) {
            const bool validate = Is(token, u"-v");
            StrStoreW first;
            first.takeFirstToken(entry, kTokenFlags);
            // "-o" or "-v" with no document does nothing. For "-v", the validation runs once,
            // after OpenDocuments returns, even when part of the list was left in the
            // continuation.
            if (first.getStringLength() > 0 || entry.getStringLength() > 0) {
                OpenDocuments(std::move(first), entry, host);
                if (validate) host.ValidateCurrentDocument();
            }
            continue;
        }
        // A token that is no command is the first document, and the rest of the line follows it.
        if (!RunCommand(token, host, foreground, quit)) OpenDocuments(std::move(token), entry, host);
    }
    return 0;
}

void QueueCommandLine(const QString& line, bool atFront, bool removeEqual) {
    if (!theprogram) return;
    const std::u16string text = line.toStdU16String();
    // Without atFront, AddAtEnd is passed; removeEqual adds AddRemoveEqual.
    int32_t flags = atFront ? 0 : StringArrayStoreW::AddAtEnd;
    if (removeEqual) flags |= StringArrayStoreW::AddRemoveEqual;
    theprogram->volatileinfo->commandqueue.addString(text.c_str(), nullptr, flags);
}

qint64 OpeningSliceMs()
{
    // A positive value of the variable replaces the slice; for example, "250" gives 250 ms. An
    // unset, unreadable, zero or negative value gives kOpeningSliceMs.
    const int forTests = qEnvironmentVariableIntValue("QUORIN_TEST_OPENING_SLICE_MS");
    return forTests > 0 ? forTests : kOpeningSliceMs;
}
