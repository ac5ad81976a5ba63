// Idle processing: the first idle time finishes start-up (reopening the last session's documents, the
// menu hints); every idle time drains the command queue and enables the commands from cheap state
// (selection, emptiness, read-only, a cached "clipboard has text"). What the first screen does not need
// (the quick update check, the spelling dictionary, the first look at the clipboard) starts a moment
// after the first idle time has opened the documents, so that the window is painted and answers first.
#include "QuorinQEForm.h"
#include "ClipboardState.h"
#include "CommandQueue.h"
#include "StatusBar.h"
#include "StatusBarState.h"
#include "ProgramState.h"

#include "inserterclass.h"

#include "IdleDispatcher.h"
#include "ResultsListModel.h"
#include "Options.h"
#include "SpellChecker.h"
#include "fileinfoextraclass.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"

#include <edit/EditDocument.h>
#include <edit/EditView.h>
#include <edit/OpenProgress.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTimer>

namespace {

const char16_t* const kLastOpenFilesKey = u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\LastOpenFiles";

// How long after the first idle time (and the documents it opened) the put-off work starts: long enough
// for the first paint of the window and its first answers to input, short enough that nobody waits on it.
constexpr int kPutOffWorkMs = 1000;

} // namespace

void TQuorinQEForm::ApplicationEvents1Idle() {
    // 1. Nothing before the window is built, once shutting down, or after the close was accepted.
    if (ProgramGone() ||
        closeaccepted || (theprogram->volatileinfo->stateflags & stateflag::BuildingMainWindow))
        return;
    // A transfer that its caller waits for runs: nothing is queued or freed under that caller.
    if (WebTransferWaiting()) return;
    ++idleruns;
    // 2.
    const bool first = !StartupComplete();
    if (first) CompleteStartup();
    // 3.
    ProcessCommandQueue(theprogram->volatileinfo->commandqueue, *this);
    if (ProgramGone() || closeaccepted) return;
    // A long list of documents opens over several idle times.
    if (CommandQueueHasWork()) QueueChanged();
    // The put-off work counts its moment from here: opening a big document from the command line must
    // not leave it due at once, in front of the window's first paint.
    if (first && putoffwork && putoffwork->isActive()) putoffwork->start();
    // 5.
    EnableCommands();
    // 6: now and then, what finished network work leaves behind.
    if (random && random(100) == 0) {
        if (freequickcheckclient) freequickcheckclient();
        FreeDeferredObjects();
    }
}

namespace {
// Where the reopening of the last session stands between its slices.
constexpr const char* kReopeningNotice = "Reopening last opened documents...";

struct ReopenState {
    StringArrayStoreW list{-1};
    uint32_t next = 0;
    uint32_t before = 0;
    bool running = false;
    bool continued = false;
    // What the status bar said before "Reopening...": given back when nothing was reopened, so that the
    // notice of a document opened from the command line meanwhile is not wiped.
    QString earliernotice;
    int earlierflags = 0;
};
ReopenState& reopening() {
    static ReopenState state;
    return state;
}
} // namespace

bool TQuorinQEForm::ReopenLastDocumentsStep() {
    ReopenState& r = reopening();
    if (!r.running) return true;
    if (!theprogram || closeaccepted || ProgramGone()) {
        r.running = false;
        r.list.clear(true);
        return true;
    }
    // A box or a long open's notice is up: its end first.
    if (r.continued && (QApplication::activeModalWidget() || platform::openProgressRunning())) {
        QTimer::singleShot(50, this, [this] { ReopenLastDocumentsStep(); });
        return false;
    }
    volatileclass& v = *theprogram->volatileinfo;
    QElapsedTimer slice;
    slice.start();
    const uint32_t count = r.list.getCount();
    while (r.next < count) {
        const uint32_t i = r.next++;
        const int32_t cp = r.list.getIntValue(int32_t(i), 0);
        const StrStoreW name(r.list.getText(int32_t(i)));
        if (OpenDocumentInNewTab(name, cp > 0 ? cp : 0,
                                 openflag::NoTypeQuestion | openflag::NoValidation | openflag::MoreFollow |
                                     openflag::NotSelected | openflag::NoRecent) == 2)
            r.next = count;
        if (!theprogram || closeaccepted) {
            r.running = false;
            return true;
        }
        if (r.next < count && (slice.elapsed() >= OpeningSliceMs() || QApplication::activeModalWidget())) {
            ShowStatusMessage(QStringLiteral("Reopening last opened documents: %1 of %2...").arg(r.next).arg(count),
                              noticeflag::Green);
            r.continued = true;
            QTimer::singleShot(0, this, [this] { ReopenLastDocumentsStep(); });
            return false;
        }
    }
    r.running = false;
    r.list.clear(true);
    // Every tab record whose tab control has a tab shows its first one.
    PointerArrayManagerW* records = v.tabinfos.get();
    for (uint32_t i = 0; records && i < records->slotsInUse(); ++i)
        if (auto* info = records->item<tabinfoclass>(int32_t(i));
            info && info->tabcontrol && info->tabcontrol->count() > 0)
            SelectTabWithIndex(info->tabcontrol, 0, selectflag::Batch);
    UpdateInterface(uiflag::FontsAndColours | uiflag::ResetFonts);
    const uint32_t reopened = (v.documents ? v.documents->getCount() : 0) - std::min(r.before, v.documents ? v.documents->getCount() : 0);
    // Nothing reopened (none listed, or none there any more): the notice has nothing to go on about. A
    // list opened over several turns says how many it opened, as the command line's does.
    if (reopened == 0) {
        const StatusBarState& bar = StatusBarRecord();
        if (bar.showntext.startsWith(QLatin1String(kReopeningNotice).chopped(3))) {
            if (r.earliernotice.isEmpty())
                ShowStatusMessage(nullptr, noticeflag::Clear);
            else
                ShowStatusMessage(r.earliernotice, r.earlierflags);
        }
    }
    else if (r.continued)
        ShowStatusMessage(QStringLiteral("Opened %1 documents.").arg(reopened), noticeflag::Green);
    return true;
}

void TQuorinQEForm::CompleteStartup() {
    volatileclass& v = *theprogram->volatileinfo;
    // 1: set first, so that nothing below runs it twice.
    v.startupcomplete = 1;
    // 2, 3.
    UpdateDragDropWindow();
    if (splashwindow) splashwindow->close();
    // 4.
    if (theprogram->prgconfig->configflags40 & configflag::ReopenLastFiles) {
        ReopenState& r = reopening();
        r.earliernotice = StatusBarRecord().showntext;
        r.earlierflags = StatusBarRecord().shownflags;
        ShowStatusMessage(QString::fromLatin1(kReopeningNotice), noticeflag::Green);
        r.list.clear(true);
        r.list.loadStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored);
        r.next = 0;
        r.before = v.documents ? v.documents->getCount() : 0;
        r.running = true;
        r.continued = false;
        ReopenLastDocumentsStep();
        if (!theprogram || closeaccepted) return;
    }
    // 5.
    UpdateTabControls();
    // 6: the start-up benchmark's moment; the quick update check itself is put off (below).
    StartupBenchHooks();
    // 7.
    SetMenuHints();
    // 8.
    SafeSetFocus(LMDEdit1);
    // 9.
    if (platform::EditDocument* doc = CurrentEditDocument())
        UpdateStatusBar(statusflag::ModifiedState | statusflag::InsertMode | statusflag::Position,
                        !doc->isModified(), doc->isReadOnly());
    if (!putoffwork) {
        putoffwork = new QTimer(this);
        putoffwork->setSingleShot(true);
        putoffwork->setInterval(kPutOffWorkMs);
        connect(putoffwork, &QTimer::timeout, this, &TQuorinQEForm::StartPutOffWork);
    }
    putoffwork->start();
}

bool TQuorinQEForm::PutOffWorkPending() const {
    return putoffwork && putoffwork->isActive();
}

void TQuorinQEForm::StartPutOffWork() {
    if (putoffdone || ProgramGone() || closeaccepted) return;
    putoffdone = true;
    if (putoffwork) putoffwork->stop();
    // The quick update check: its answer comes whenever it comes, and asking the server over TLS loads
    // and sets up the TLS library, which the first screen has no use for.
    if (quickupdatecheck) quickupdatecheck();
    // Live spelling put off reading the dictionary until now; it is read on a thread of its own, so that
    // the window answers meanwhile, and live spelling starts once it is in. Read after the documents are
    // open, its tables and a document being opened are never in memory at once on top of each other.
    if (AddictSpell) AddictSpell->readPutOffInBackground();
    auto* spelling = new QTimer(this);
    spelling->setInterval(15);
    connect(spelling, &QTimer::timeout, this, [this, spelling] {
        if (AddictSpell && AddictSpell->isReadingInBackground()) return;
        spelling->stop();
        spelling->deleteLater();
        if (!ProgramGone()) ApplyLiveSpelling();
    });
    spelling->start();
    // The clipboard too waited: on X, the first question of what it holds makes Qt load every
    // image-format plugin (to list the picture formats it could offer), which the first screen does not need.
    UpdateClipboardCache();
    EnableCommands();
}

void TQuorinQEForm::UpdateClipboardCache() {
    // Asking the clipboard can mean a round trip to another program: it is asked when it changes only.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ClipboardState& clipboard = Clipboard();
    clipboard.clipboardhastext = data && data->hasText();
    clipboard.clipboardasked = true;
}

bool TQuorinQEForm::ClipboardAsked() const { return Clipboard().clipboardasked; }

void TQuorinQEForm::EnableCommands() {
    auto* focused = platform::EditView::of(QApplication::focusWidget());
    const bool inview = focused && (focused == LMDEdit1 || focused == LMDEdit2);
    platform::EditView* view = inview ? focused : activeview.data();
    if (!view) return;
    platform::EditDocument* doc = view->editDocument();
    const bool S = view->hasSelectedText();
    const bool E = !doc || doc->isEmpty();
    const bool W = doc && !doc->isReadOnly();
    const bool C = Clipboard().MayHoldText();
    fileinfoclass* D = GetCurrentDocument();
    platform::EditDocument* Dtext = D ? D->editdocument.get() : CurrentEditDocument();

    // Each command gets its state once a run, the last rule for it winning. A pop-up item repeats its
    // menu item but has a rule of its own (Paste in the editor pop-up needs text on the clipboard, the
    // menu item not while the keyboard is outside the text): set one way and back the other, it changed
    // on every run, and each change is activity that brought the next run, for good.
    QHash<QString, bool> states;
    // An item and the buttons and pop-up items that repeat it.
    auto both = [this, &states](const char* name, bool on) {
        const QString n = QString::fromLatin1(name);
        states.insert(n, on);
        for (const QString& r : actions->Repeaters(n))
            states.insert(r, on);
    };
    auto one = [&states](const char* name, bool on) { states.insert(QString::fromLatin1(name), on); };

    both("FileSaveAll", AnyDocumentUnsaved());
    both("EditPaste", (C && W) || !inview);
    both("EditCut", (S && W) || !inview);
    both("EditCopy", S || !inview);
    one("EditorPopupCut", S && W);
    one("EditorPopupCopy", S);
    one("EditorPopupPaste", C && W);
    if (QMenu* m = actions->menu(QStringLiteral("EditorPopupSelection"))) m->menuAction()->setEnabled(S);
    one("IndentBtn", W);
    one("UnindentBtn", W);
    one("EditIndent", W);
    one("EditUnindent", W);
    if (QMenu* m = actions->menu(QStringLiteral("TagsMenu"))) m->menuAction()->setEnabled(W);
    both("FilePrint", !E);
    both("EditSelectAll", !E || !inview);
    if (view == activeview.data()) both("ViewExternal", !E);
    both("SearchFind", !E);
    one("SearchFindAgain", !E);
    one("SearchFindMatchingTag", !E);
    one("ResultsPopupValidate", !E);
    both("SearchReplace", !E && W);
    const bool validatable = Dtext && !Dtext->isEmpty();
    one("ToolsValidate", validatable);
    one("ValidateBtn", validatable);
    one("ValidateBigBtn", validatable);
    one("EditorPopupValidate", validatable);
    one("TidyBtn", validatable);
    if (view == activeview.data()) {
        both("EditUndo", view->isUndoAvailable() || (D && D->undocopy));
        both("EditRedo", view->isRedoAvailable() || (D && D->redocopy));
    } else {
        both("EditUndo", W && view->isUndoAvailable());
        both("EditRedo", W && view->isRedoAvailable());
    }
    if (D) {
        one("FileReload", D->HasFileOrUrl());
        one("EditorPopupReload", D->HasFileOrUrl());
        both("FileSave", D->IsWritable());
    } else if (Dtext) {
        both("FileSave", !Dtext->isReadOnly());
    }
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        actions->SetEnabled(it.key(), it.value());
    UpdateInterface(uiflag::WindowBounds);
    // The results list follows the lines of the shown document while its page is showing.
    if (D && D->editdocument && D->messagelinecount != D->editdocument->lineCount() && ResultsPageControl &&
        ResultsPageControl->currentWidget() == MessagesSheet && D->resultslist) {
        D->FillMessageList(fillflag::UpdateLines);
    }
    // The inserter toolbars follow their bits (a cheap show of what is shown already).
    SetInserterFileNames(theprogram ? theprogram->volatileinfo->inserters.get() : nullptr, kInserterUpdateToolbars);
}
