// The main window's side of validation: Validate (the current document, a chosen level, all open
// documents), the results summary in the status bar, the results list's selection, navigation, sorting,
// copying and popup, the Validate submenu, the colours of message lines, the engine's option toggles and
// the logging commands, and the quick update check of the first idle time. The validation itself (the
// engine job) and the document's messages are the core's; the results widgets are built with the form.
#include "QuorinQEForm.h"
#include "ValidationFlags.h"
#include "ValidationState.h"
#include "StatusBarState.h"
#include "FileCommandFlags.h"
#include "ProgramState.h"
#include "tipform.h"

#include "DateTimeHelpers.h"
#include "SafeFileWriter.h"
#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "WindowServices.h"
#include "WindowNotifications.h"
#include "Options.h"
#include "QuickUpdateCheck.h"
#include "ResultsListModel.h"
#include "ResultsViews.h"
#include "ValidationJobs.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"
#include "tabinfoclass.h"

#include <Exception.h>
#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTreeView>

#include <chrono>
#include <cstdlib>

namespace {

// Bits of the interface words used here.
constexpr uint32_t kSingleClickFocusesEditor = 0x200; // flags2v45
// Flipped by OptionsConfigurationShowAdvanced; controls the check of that item and the visibility
// of the export and import items.
constexpr uint32_t kShowAdvancedConfig = 0x4000;      // flags2v45
// Set: a 'validate all' pass ends with its results box; unticking the box's check clears it.
constexpr uint32_t kShowValidateAllBox = 0x800000;    // flags4
constexpr uint32_t kLoggingTip = 0x80;                // tipflags

// The engine's option items: group and mask of each.
struct EngineOption {
    // Action name; also used as the key to find the item when its check is reset or read.
    const char* name;
    // Engine flag group passed to QuorinSetFlag.
    int32_t group;
    // Bits within the group that the item switches together.
    int32_t mask;
};
// Used both to connect the items and to reset their checks when the menu opens, so an item added
// here gets both.
constexpr EngineOption kEngineOptions[] = {
    {"OptionsEnableAccessibilityChecking", quorinid::kGroupAccessibility, quorinid::kMaskAccessibility},
    {"OptionsEnableCSSChecking", quorinid::kGroupCss, 0x1},
    {"OptionsEnableHTMLTidy", quorinid::kGroupTidy, 0x1},
    {"OptionsEnableNsgmls", quorinid::kGroupSgml, 0x1},
    {"OptionsEnablePHP", quorinid::kGroupPhp, 0x1},
    {"OptionsEnableJavaScript", quorinid::kGroupJavaScript, quorinid::kMaskJavaScript},
};

const char* const kLoggingTipText = "To enable or disable logging, go to the 'General' tab in the Validator "
                                    "Engine Options. If logging has never "
                                    "been enabled, then the log file will not contain any logging "
                                    "information.\n\nLogging can be used to keep a "
                                    "record of validation activity in a text-based log file. The log file "
                                    "can include the number of errors and "
                                    "warnings generated for each document validated as well as the time and "
                                    "date of each validation (and more).";

// Needs theprogram to be set; callers check it first.
interfaceclass& Ui() {
    return *theprogram->interfaceinfo;
}

// -1 when there is no program object, so engine calls still get a handle value.
int32_t EngineHandle() {
    return theprogram ? theprogram->volatileinfo->enginehandle : -1;
}

// 0 when there is no program object or no document list.
int DocumentCount() {
    const PointerArrayManagerW* list = theprogram ? theprogram->volatileinfo->documents.get() : nullptr;
    return list ? int(list->getCount()) : 0;
}

// Appends "name nanoseconds" (the monotonic clock, shared by every process) to the benchmark's file.
void BenchTime(const QString& file, const char* name) {
    // An unset variable gives an empty name, and nothing is written.
    if (file.isEmpty()) return;
    // Steady clock time since its epoch in nanoseconds, e.g. the line "firstidle 123456789"; the
    // steady clock never goes back, so differences are valid.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    platform::AppendToFileSafely(file, QByteArray(name) + ' ' + QByteArray::number(qint64(ns)) + '\n');
}

void SelectResultRow(TQuorinQEForm& form, int row, int selected) {
    form.resultsviews->SelectRow(row);
    // Selecting the row goes to its message; a row that was selected already fires nothing, so go there.
    if (row == selected) form.ResultsListViewSelectItem(row);
}

} // namespace

ValidationState& TQuorinQEForm::Validation() {
    // Created on first use and kept in the shared pointer for the form's lifetime.
    if (!validationstate) validationstate = std::make_shared<ValidationState>();
    return *validationstate;
}

// --- set-up ---------------------------------------------------------------------------------------------

void TQuorinQEForm::ConnectValidationCommands() {
    // Collects the results widgets built with the form so ResultsViews can drive them; the popup
    // items are looked up by name through the action set.
    ResultsWidgets widgets;
    widgets.ResultsPanel = ResultsPanel;
    widgets.ResultsPageControl = ResultsPageControl;
    widgets.MessagesSheet = MessagesSheet;
    widgets.ResultsListView = ResultsListView;
    widgets.MessagesPanel = MessagesPanel;
    widgets.LMDResultsMessageEdit = LMDResultsMessageEdit;
    widgets.ResultsPopupMenu = actions->menu(QStringLiteral("ResultsPopupMenu"));
    widgets.ResultsPopupItem = [this](const QString& name) { return actions->action(name); };
    // The factory lambda lets ResultsViews ask the form for a list view when it needs one.
    resultsviews = new ResultsViews(widgets, this, [this] { return MakeResultsListView(); });
    resultsmodel = new ResultsListModel(this);
    resultsviews->BindModel(resultsmodel);

    // Every document shows its messages in this window's results list.
    connect(&windowNotifications(), &WindowNotifications::documentCreated, this,
            [this](fileinfoclass* document) { AttachResultsViews(document); });

    connect(resultsviews, &ResultsViews::rowSelected, this, &TQuorinQEForm::ResultsListViewSelectItem);
    connect(resultsviews, &ResultsViews::rowClicked, this, &TQuorinQEForm::ResultsListViewClick);
    connect(resultsviews, &ResultsViews::rowDoubleClicked, this, &TQuorinQEForm::ResultsListViewDblClick);
    connect(resultsviews, &ResultsViews::columnClicked, this, &TQuorinQEForm::ResultsListViewColumnClick);
    connect(resultsviews, &ResultsViews::copyRequested, this, &TQuorinQEForm::ResultsListViewKeyPress);
    // A click on the placeholder validates the current document, as the Validate command does.
    connect(resultsviews, &ResultsViews::placeholderClicked, this,
            [this] { ToolsValidateClick(MessagesPanel); });
    connect(resultsviews, &ResultsViews::popupAboutToShow, this, &TQuorinQEForm::ResultsPopupMenuPopup);
    if (EditorResultsSplitter)
        connect(EditorResultsSplitter, &QSplitter::splitterMoved, this,
                [this] { EditorResultsSplitterMoved(); });

    // Shorthand: connects the named action to the handler.
    const auto on = [this](const char* name, std::function<void()> handler) {
        actions->Connect(QString::fromLatin1(name), std::move(handler));
    };
    if (!actions->IsBuilt(QStringLiteral("LineHighlight")))
        on("LineHighlight", [this] { LineHighlightButtonClick(); });
    // Sets the line highlight flag and the editor colours before any validation runs.
    ApplyLineColours();
    on("ToolsValidate", [this] { ToolsValidateClick(sender()); });
    on("ToolsValidateAll", [this] { ToolsValidateAllClick(sender()); });
    on("RevalidateLastDocument1", [this] { RevalidateLastDocument1Click(sender()); });
    on("ViewNextMessage", [this] { ViewNextMessageClick(sender()); });
    on("ViewPreviousMessage", [this] { ViewPreviousMessageClick(sender()); });
    on("ResultsListRefresh", [this] { ResultsListRefreshClick(); });
    on("ResultsListClear", [this] { ResultsListClearClick(); });
    on("ResultsPopupCopyToClipboard", [this] { CopyResults(sender(), copyflag::AllMessages); });
    on("ResultsPopupCopySelectedToClipboardInText",
       [this] { CopyResults(sender(), copyflag::SelectedMessage); });
    on("ResultsPopupQuickHelp",
       [this] { engine::QuorinDisplayMessage(EngineOwner(this), quorinid::kMessageQuickHelp, 0); });
    on("ResultsPopupHideResultsWindow", [this] { ResultsPopupHideResultsWindowClick(); });
    // Each toggle flips its interface bit, updates the interface for that button and re-syncs both
    // toolbar checks.
    on("ResultsWindowMsgSingleClickBtn", [this] {
        Ui().flags2v45 ^= kSingleClickFocusesEditor;
        UpdateInterface(uiflag::SingleClickButton);
        UpdateResultsToolbarChecks();
    });
    on("ResultsWindowSelectBtn", [this] {
        Ui().flags2v45 ^= interfaceflag::GoToSelectsText;
        UpdateInterface(uiflag::SelectButton);
        UpdateResultsToolbarChecks();
    });
    // Made checkable so the check can show the state of its bit.
    for (const char* name : {"ResultsWindowMsgSingleClickBtn", "ResultsWindowSelectBtn"})
        if (QAction* toggle = actions->action(QString::fromLatin1(name))) toggle->setCheckable(true);
    UpdateResultsToolbarChecks();
    on("OptionsValidatorEngineOptionsItem", [this] {
        if (StartupComplete()) OpenValidatorOptions(this, 0);
    });
    on("SettingsHTMLConfigLoad1", [this] {
        engine::QuorinHTMLConfiguration(EngineOwner(this), EngineHandle(), quorinid::kConfigLetUserLoad);
    });
    on("OptionsConfigurationShowAdvanced", [this] { Ui().flags2v45 ^= kShowAdvancedConfig; });
    on("OptionsLoggingEnable", [this] { OptionsLoggingEnableClick(); });
    on("OptionsLoggingView", [this] { OptionsLoggingViewClick(); });
    on("ToolsViewValidationLog", [this] { OptionsLoggingViewClick(); });
    on("OptionsLoggingDelete", [this] { OptionsLoggingDeleteClick(); });
    for (const EngineOption& option : kEngineOptions) {
        const QString name = QString::fromLatin1(option.name);
        // The item's check state after the click is sent to the engine: checked sets the mask in
        // its group to 1, unchecked or a missing item to 0. name and option are copied into the
        // lambda, so the loop variables may end.
        on(option.name, [this, name, option] {
            QAction* item = actions->action(name);
            engine::QuorinSetFlag(EngineHandle(), option.group, option.mask,
                                  item && item->isChecked() ? 1 : 0);
        });
    }
    if (QMenu* menu = actions->menu(QStringLiteral("OptionsValidatorEngineOptions")))
        connect(menu, &QMenu::aboutToShow, this, [this] { OptionsValidatorEngineOptionsPopup(); });
    if (QMenu* menu = actions->menu(QStringLiteral("OptionsHTMLConfigurationEditor")))
        connect(menu, &QMenu::aboutToShow, this, [this] { OptionsHTMLConfigurationEditorPopup(); });
    if (QMenu* menu = actions->menu(QStringLiteral("OptionsLogging")))
        connect(menu, &QMenu::aboutToShow, this, [this] { OptionsLoggingPopup(); });
    // Gives ValidateBigBtn a drop-down menu when it has none; the menu's contents are rebuilt each
    // time it opens.
    if (QAction* big = actions->action(QStringLiteral("ValidateBigBtn"))) {
        if (!big->menu()) {
            auto* menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("ValidateBigBtnMenu"));
            big->setMenu(menu);
        }
        connect(big->menu(), &QMenu::aboutToShow, this, [this] { ValidateBigBtnPopup(); });
    }

    // The quick update check, put off until the first screen is up and answering.
    quickupdatecheck = [this] {
        // QuickUpdateCheckDue decides whether a check runs; the client is kept so
        // FreeQuickUpdateCheck can release it.
        if (theprogram && QuickUpdateCheckDue(*theprogram))
            quickcheckclient = StartQuickUpdateCheck(*theprogram, qApp);
    };
    freequickcheckclient = [this] { FreeQuickUpdateCheck(); };
}

void TQuorinQEForm::UpdateResultsToolbarChecks() {
    if (!theprogram) return;
    actions->SetChecked(QStringLiteral("ResultsWindowMsgSingleClickBtn"),
                        Ui().flags2v45 & kSingleClickFocusesEditor);
    actions->SetChecked(QStringLiteral("ResultsWindowSelectBtn"),
                        Ui().flags2v45 & interfaceflag::GoToSelectsText);
}

// Every document points at this window's one model and page control, so all documents show their
// messages in the same list.
void TQuorinQEForm::AttachResultsViews(fileinfoclass* document) {
    if (!document) return;
    document->resultslist = resultsmodel;
    document->resultspages = ResultsPageControl;
}

// The start-up benchmark hooks in at the first idle time, right after the last session's documents are
// open: QUORIN_VALIDATE_ALL_AT_START runs a validate-all, and QUORIN_BENCH_TIMES names a file that gets
// the monotonic times of both moments.
void TQuorinQEForm::StartupBenchHooks() {
    const QString times = qEnvironmentVariable("QUORIN_BENCH_TIMES");
    BenchTime(times, "firstidle");
    if (qEnvironmentVariableIsSet("QUORIN_VALIDATE_ALL_AT_START")) {
        ValidateAll(nullptr, kValidateAllNoBox);
        BenchTime(times, "validateall");
    }
    // QUORIN_BENCH_EXIT_AT_IDLE ends the process right here, so a whole start can be timed (perf stat,
    // paired runs) without the queued quit's wait.
    if (qEnvironmentVariableIsSet("QUORIN_BENCH_EXIT_AT_IDLE")) std::_Exit(0);
}

void TQuorinQEForm::FreeQuickUpdateCheck() {
    FreeQuickUpdateCheckClient(quickcheckclient);
}

// --- validating -------------------------------------------------------------------------------------------

int TQuorinQEForm::ValidateIt(QObject* sender, fileinfoclass* document, int flags, int level) {
    if (ProgramGone() || CloseAccepted()) return -2;
    // The window answers while a validation runs; another one waits until it is done.
    if (RefuseWhileValidating(false)) return 1;
    // JobFlag from the caller becomes Clear40000 for the engine job.
    const int32_t jobflags = (flags & validateitflag::JobFlag) ? validateflag::Clear40000 : 0;
    if (flags & validateitflag::Current) {
        fileinfoclass* current = GetCurrentDocument();
        if (!current) return 0;
        if (IsEditDocumentEmpty(current->editdocument.get())) {
            // With one document or none, the user is offered the Open command; with more, they are
            // told to pick another.
            if (DocumentCount() <= 1) {
                const int answer = ShowMessageBox(
                    QStringLiteral(
                        "The current document is empty and cannot be validated. Would you like to open a "
                        "document to validate now?"),
                    QStringLiteral("Tagsmith: Open Document Now?"), boxflag::Question | boxflag::ReturnButton,
                    QStringLiteral("Open a document now?"), QString());
                // Triggering the FileOpen action runs the normal open command.
                if (answer == platform::IDYES)
                    if (QAction* open = actions->action(QStringLiteral("FileOpen"))) open->trigger();
            } else {
                ShowMessageBox(
                    QStringLiteral("The current document is empty and cannot be validated. Please select "
                                   "a different document or open or create a new document in the editor "
                                   "and try again."),
                    QStringLiteral("Tagsmith: Empty Document"), boxflag::Information,
                    QStringLiteral("Document is empty."), QString());
            }
            return 1;
        }
        AttachResultsViews(current);
        SetResultsPlaceholderCaption(nullptr, placeholderflag::AllPanels);
        // The watch tells whether the document still exists after the engine call, during which
        // the window keeps answering.
        DocumentWatch watch(current);
        // Level -1 is the document's own: the one last chosen for it in the Validate button's menu, so
        // F6, the menu and Validate All check it alike.
        if (level < 0) level = Validation().validationlevels.value(current->documentnumber, -1);
        Validation().lastvalidateresult = ValidateDocument(current, level, jobflags);
        // The document, or the whole program, may have been closed while the engine worked.
        if (!watch.alive() || ProgramGone() || CloseAccepted()) return 1;
        // Only levels 0 and up are stored, so a run with no known level never overwrites the
        // choice from the menu.
        if (level >= 0) Validation().validationlevels.insert(current->documentnumber, level);
        if (current != GetCurrentDocument()) {
            // The user went to another document meanwhile: the results stay with the one validated (its
            // tab shows them when chosen again); the shown document keeps its own list and caret.
            if (fileinfoclass* shown = GetCurrentDocument()) shown->UpdateResultsView(4);
            ApplyLineColours();
            return 0;
        }
        if (Validation().lastvalidateresult < 0) {
            // The placeholder says so, in place of results the document may still hold from before.
            SetResultsPlaceholderCaption(nullptr, placeholderflag::AllPanels | placeholderflag::Problem);
            if (MessagesPanel) resultsviews->ShowPlaceholder(MessagesPanel->text());
            return 0;
        }
        // A hidden results window is shown first, so the jump to the first message has a list to
        // move in.
        if (!(Ui().interfaceflags40 & interfaceflag::ResultsShown)) ShowResultsWindow();
        if (EditorResultsSplitter && EditorResultsSplitter->isVisible()) current->UpdateResultsView(4);
        ApplyLineColours();
        // When the count read here is positive, the first jump goes to errors and warnings only;
        // otherwise to any message.
        const int first = current->GetInteger(4096) > 0
                              ? nextflag::AfterValidation | nextflag::ErrorsAndWarnings
                              : nextflag::AfterValidation | nextflag::AllMessages;
        // The caller's NoFocus bit is passed on, so a validation asked not to move focus does not.
        GoToNextMessage(sender, first | (flags & validateitflag::NoFocus));
        return 0;
    }
    if (flags & validateitflag::Given) {
        // Given with a null document is a caller error and throws.
        if (!document) throw Exception("TQuorinQEForm::ValidateIt(): ficptr is NULL");
        // The current document goes through the Current path so it gets the placeholder, results
        // window and first-message jump; it runs with level -1, its stored level, and keeps the
        // NoFocus bit.
        if (document == GetCurrentDocument())
            return ValidateIt(sender, nullptr,
                              (flags & validateitflag::NoFocus)
                                  ? validateitflag::NoFocus | validateitflag::Current
                                  : validateitflag::Current,
                              -1);
        AttachResultsViews(document);
        if (level < 0) level = Validation().validationlevels.value(document->documentnumber, -1);
        // Another document is validated with NoSummary; the status bar summary stays with the one
        // shown.
        Validation().lastvalidateresult = ValidateDocument(document, level, jobflags | validateflag::NoSummary);
    }
    return 0;
}

void TQuorinQEForm::ValidateAll(QObject* sender, int flags) {
    if (!theprogram) return;
    // Decided before anything runs: the box appears only when the caller did not pass
    // kValidateAllNoBox and the interface bit is set.
    const bool box = !(flags & kValidateAllNoBox) && (Ui().flags4 & kShowValidateAllBox);
    if (RefuseWhileValidating(false)) return;
    ValidateAllCounts counts;
    bool cancelled = false;
    // The list is copied first, each document watched: while the engine works the window answers, and
    // the user may close documents (or the program) in the meantime.
    std::vector<fileinfoclass*> documents;
    std::vector<std::unique_ptr<DocumentWatch>> watches;
    if (PointerArrayManagerW* list = theprogram->volatileinfo->documents.get())
        for (uint32_t i = 0; i < list->getCount(); ++i) {
            documents.push_back(list->item<fileinfoclass>(int32_t(i)));
            watches.push_back(std::make_unique<DocumentWatch>(documents.back()));
        }
    // Each document is handled in list order; only HTML or PHP documents are validated, the rest
    // are counted as not validated.
    for (size_t k = 0; k < documents.size(); ++k) {
        if (ProgramGone() || CloseAccepted()) return;
        fileinfoclass* document = documents[k];
        if (!watches[k]->alive()) continue;  // closed during an earlier document's validation
        document->GetFileType(filetypeflag::IfNone); // a type not yet worked out is worked out now
        if (!document->IsHtmlOrPhp()) {
            ++counts.notvalidated;
            continue;
        }
        // repaint() draws the window at once, before the engine call keeps the event loop busy.
        repaint();
        Validation().lastvalidateresult = 0;
        if (document == GetCurrentDocument()) {
            // The current document goes through ValidateIt so it is handled like a Validate click;
            // a nonzero return means it was empty, refused or closed, and counts as failed.
            if (ValidateIt(sender, nullptr, validateitflag::Current | validateitflag::JobFlag, -1) != 0)
                Validation().lastvalidateresult = -1; // empty: it was not validated
        } else {
            AttachResultsViews(document);
            Validation().lastvalidateresult =
                ValidateDocument(document, Validation().validationlevels.value(document->documentnumber, -1),
                                 validateflag::NoSummary | validateflag::Clear40000);
        }
        if (ProgramGone() || CloseAccepted()) return;
        // Escape (or the busy notice's Cancel) ends the pass, not only the document it came during: that
        // one and those after it are left as they were, and counted nowhere.
        if (LastValidationCancelled()) {
            cancelled = true;
            break;
        }
        if (!watches[k]->alive()) continue;
        // A document whose validation failed keeps no counts of its own: it cannot be counted as validated.
        if (Validation().lastvalidateresult < 0) {
            ++counts.notvalidated;
            continue;
        }
        ++counts.validated;
        // Example: A with 2 errors and no warnings, B with 5 warnings, C not HTML or PHP:
        // validated 2, witherrors 1, errors 2, withwarnings 1, warnings 5, notvalidated 1.
        const int32_t errors = document->GetInteger(1);
        const int32_t warnings = document->GetInteger(2);
        if (errors > 0) {
            ++counts.witherrors;
            counts.errors += errors;
        }
        if (warnings > 0) {
            ++counts.withwarnings;
            counts.warnings += warnings;
        }
    }
    // Tells the engine the pass has ended, whether finished or cancelled.
    engine::QuorinSetInteger3(quorinid::kAfterValidateAll, 1);
    // The summary is for the document shown, not the pass as a whole.
    ShowResultsSummary(0);
    if (!box) return;
    KvexTDInfo info;
    info.SetVerification(u"Show these results", true);
    const QString text = cancelled ? QStringLiteral("The 'validate all' pass was cancelled: the document being "
                                                    "validated and those after it were not validated.\n\n") +
                                         ValidateAllResultsText(counts)
                                   : ValidateAllResultsText(counts);
    TaskMessageBox(this, StrStoreW(text), u"Tagsmith: Validate All Results",
                   platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION,
                   cancelled ? u"The 'validate all' pass was cancelled." : u"The 'validate all' results are...",
                   &info);
    // Unticking "Show these results" clears the bit, so later passes show no box; a ticked box
    // leaves the bit as it was.
    if (!(info.state & 1)) Ui().flags4 &= ~kShowValidateAllBox;
}

void TQuorinQEForm::ShowResultsSummary(int flags) {
    ShowResultsSummaryNow(flags);
}

// Returns 1 when the program is gone or closing, 2 with no current document, 0 otherwise; the
// flags are not used.
int TQuorinQEForm::ShowResultsSummaryNow(int) {
    if (ProgramGone() || CloseAccepted()) return 1;
    fileinfoclass* document = GetCurrentDocument();
    if (!document) return 2;
    const int32_t results = document->resulthandle;
    // The summary speaks of the document shown: another's goes now (a quick switch between tabs does
    // not leave it up for the hold), and one without results shows none, not even its own old one.
    DropSummariesExcept(results < 0 ? -1 : int64_t(document->documentnumber));
    if (results < 0) return 0;
    const QString summary = ResultsSummaryText(engine::QuorinGetIntegerEZ(results, quorinid::kErrorCount),
                                         engine::QuorinGetIntegerEZ(results, quorinid::kWarningCount),
                                         engine::QuorinGetIntegerEZ(results, quorinid::kMessageCount),
                                         engine::QuorinGetIntegerEZ(results, quorinid::kCommentCount)) +
                          MessageCapText(engine::QuorinGetIntegerEZ(results, quorinid::kShownMessageCount),
                                         engine::QuorinGetIntegerEZ(results, quorinid::kFoundMessageCount));
    ShowSummaryNotice(summary, document->documentnumber);
    return 0;
}

void TQuorinQEForm::ToolsValidateClick(QObject* sender) {
    if (StartupComplete())
        ValidateIt(sender, nullptr, validateitflag::Current, -1);
}

void TQuorinQEForm::ToolsValidateAllClick(QObject* sender) {
    ValidateAll(sender, 0);
}

void TQuorinQEForm::RevalidateLastDocument1Click(QObject* sender) {
    if (StartupComplete()) RevalidatePreviousDocument(sender, nullptr);
}

// --- moving through the messages
// ------------------------------------------------------------------------------

int TQuorinQEForm::GoToNextMessage(QObject* sender, int flags) {
    fileinfoclass* document = GetCurrentDocument();
    if (!document) return 2;
    // When this reads -1 the document is validated instead; on success ValidateIt itself jumps to
    // the first message.
    if (document->GetInteger(8) == -1) {
        ValidateIt(sender, nullptr,
                   (flags & nextflag::NoFocus) ? validateitflag::NoFocus | validateitflag::Current
                                               : validateitflag::Current,
                   -1);
        return 1;
    }
    // The Message sheet is shown once; if it cannot be, there is nothing to move through.
    if (!resultsviews->IsMessagesSheetShown() && !resultsviews->ShowMessagesSheet()) return 2;
    const int rows = resultsviews->RowCount();
    if (rows <= 0) {
        ShowNotice(noticebox::NoMessages);
        // Once the box is answered, the keyboard is back in the text.
        if (!(flags & nextflag::NoFocus)) SafeSetFocus(activeview.data());
        return 2;
    }
    const int selected = resultsviews->SelectedRow();
    // NextMessageRow looks from the selected row onward, filtered to errors and warnings when that
    // bit is set, using each row's type from the model; a missing row has type 0. A negative
    // answer means no row matched.
    const int target = NextMessageRow(rows, selected, flags & nextflag::ErrorsAndWarnings, [this](int row) {
        const ResultsListModel::Row* r = resultsmodel->row(row);
        return r ? r->type : 0;
    });
    if (target < 0) return 0;
    SelectResultRow(*this, target, selected);
    if (!(flags & nextflag::NoFocus)) SafeSetFocus(activeview.data());
    return 0;
}

void TQuorinQEForm::ViewNextMessageClick(QObject* sender) {
    if (StartupComplete())
        GoToNextMessage(sender, nextflag::AllMessages);
}

void TQuorinQEForm::ViewPreviousMessageClick(QObject* sender) {
    if (!StartupComplete()) return;
    fileinfoclass* document = GetCurrentDocument();
    if (!document) return;
    // Same check as in GoToNextMessage: a -1 here means validate the document instead of moving.
    if (document->GetInteger(8) == -1) {
        ToolsValidateClick(sender);
        return;
    }
    if (!resultsviews->IsMessagesSheetShown() && !resultsviews->ShowMessagesSheet()) return;
    const int rows = resultsviews->RowCount();
    if (rows <= 0) {
        ShowNotice(noticebox::NoMessages);
        SafeSetFocus(activeview.data());
        return;
    }
    const int selected = resultsviews->SelectedRow();
    // PreviousMessageRow picks the row before the selected one among all rows.
    SelectResultRow(*this, PreviousMessageRow(rows, selected), selected);
    SafeSetFocus(activeview.data());
}

void TQuorinQEForm::ResultsListViewSelectItem(int row) {
    // selectingresult is set while SelectClickedResult re-selects the remembered row, so that
    // re-selection does not jump to the message again.
    if (ProgramGone() || CloseAccepted() ||
        theprogram->volatileinfo->selectingresult)
        return;
    // A persistent index follows its row when the model sorts or removes rows, so the remembered
    // message stays the same one.
    if (resultsmodel)
        theprogram->volatileinfo->lastresultsitem = QPersistentModelIndex(resultsmodel->index(row, 0));
    GoToMessage(resultsmodel ? resultsmodel->message(row) : nullptr, gotoflag::SelectedRow);
}

int TQuorinQEForm::GoToMessage(msginfoclass* message, int flags) {
    fileinfoclass* document = GetCurrentDocument();
    if (!document) return 0;
    // With no message given and both of these flag bits set, the selected row's message is used.
    if (!message && (flags & 0x10) && (flags & 0x02) && resultsviews && resultsmodel)
        message = resultsmodel->message(resultsviews->SelectedRow());
    if (message) document->GoToMessage(message, (flags & gotoflag::MakeCurrent) ? 1 : 0);
    return 0;
}

// The catch resets selectingresult if anything throws while it is set, so later row selections are
// not ignored. The view parameter is not used.
int TQuorinQEForm::SelectClickedResult(QAbstractItemView*) {
    try {
        volatileclass& v = *theprogram->volatileinfo;
        const int row = resultsviews->SelectedRow();
        if (row >= 0) {
            v.lastresultsitem = QPersistentModelIndex(resultsmodel->index(row, 0));
        } else if (v.lastresultsitem.isValid() && v.lastresultsitem.model() == resultsmodel) {
            // A click on empty space keeps the current message.
            v.selectingresult = 1;
            resultsviews->SelectRow(v.lastresultsitem.row());
            v.selectingresult = 0;
        }
    } catch (...) {
        if (theprogram) theprogram->volatileinfo->selectingresult = 0;
    }
    return 0;
}

void TQuorinQEForm::ResultsListViewClick() {
    if (!theprogram) return;
    SelectClickedResult(ResultsListView);
    // A single click moves focus to the editor only when that option bit is set; a double click
    // always does.
    if (Ui().flags2v45 & kSingleClickFocusesEditor) SafeSetFocus(activeview.data());
}

void TQuorinQEForm::ResultsListViewDblClick() {
    if (!theprogram) return;
    SelectClickedResult(ResultsListView);
    SafeSetFocus(activeview.data());
}

void TQuorinQEForm::ResultsListViewColumnClick(int column) {
    if (fileinfoclass* document = GetCurrentDocument()) document->SortResults(column, kSortByColumn);
}

void TQuorinQEForm::ResultsListViewKeyPress() {
    CopyResults(ResultsListView, copyflag::SelectedMessage);
}

// Returns -1 without a current document and 0 otherwise; copying all messages returns focus to the
// editor, copying the selected one does not.
int TQuorinQEForm::CopyResults(QObject*, int flags) {
    fileinfoclass* document = GetCurrentDocument();
    if (!document) return -1;
    if (flags & copyflag::AllMessages) {
        document->ExportMessagesToClipboard(exportflag::Messages);
        SafeSetFocus(activeview.data());
    } else if (flags & copyflag::SelectedMessage) {
        document->ExportMessagesToClipboard(exportflag::Messages | exportflag::CurrentOnly);
    }
    return 0;
}

// --- results views
// ------------------------------------------------------------------------------------------

void TQuorinQEForm::ResultsListRefreshClick() {
    if (!StartupComplete()) return;
    if (fileinfoclass* document = GetCurrentDocument()) document->UpdateResultsView(39);
    SafeSetFocus(activeview.data());
}

void TQuorinQEForm::ResultsListClearClick() {
    if (fileinfoclass* document = GetCurrentDocument())
        document->ClearResults(clearflag::Results | clearflag::RefreshView);
    SafeSetFocus(activeview.data());
}

void TQuorinQEForm::ResultsPopupHideResultsWindowClick() {
    if (!theprogram) return;
    // The bit is cleared and the layout marked pending before the view options are applied; the
    // document then refreshes its results view.
    Ui().interfaceflags40 &= ~interfaceflag::ResultsShown;
    theprogram->volatileinfo->layoutpending = 1;
    ApplyViewOptions(0);
    if (fileinfoclass* document = GetCurrentDocument()) document->UpdateResultsView(0);
}

void TQuorinQEForm::ShowResultsWindow() {
    Ui().interfaceflags40 |= interfaceflag::ResultsShown;
    theprogram->volatileinfo->layoutpending = 1;
    ApplyViewOptions(0);
    ClampResultsPanelHeight();
}

// Clamps the stored results height to what the splitter allows, then resizes the panes so the
// lower one matches it and the upper gets the rest, at least 1. Example: panes 500 and 200 with
// stored 150 become 550 and 150.
void TQuorinQEForm::ClampResultsPanelHeight() {
    if (!theprogram || !EditorResultsSplitter || !ResultsPanel || !ResultsPanel->isVisible()) return;
    int32_t& stored = Ui().horzsplit1position;
    stored = ClampResultsHeight(stored, EditorResultsSplitter->height());
    const QList<int> sizes = EditorResultsSplitter->sizes();
    if (sizes.size() == 2 && sizes[1] != stored)
        EditorResultsSplitter->setSizes({std::max(1, sizes[0] + sizes[1] - stored), stored});
}

void TQuorinQEForm::EditorResultsSplitterMoved() {
    if (ProgramGone() || CloseAccepted() || !EditorResultsSplitter ||
        !EditorResultsSplitter->isVisible() || !ResultsPanel)
        return;
    // The dragged height is stored first and then clamped, so a drag past the limits is pulled
    // back and the stored value stays in range.
    Ui().horzsplit1position = ResultsPanel->height();
    ClampResultsPanelHeight();
}

void TQuorinQEForm::ResultsPopupMenuPopup() {
    platform::EditView* view = activeview.data();
    const bool empty = !view || IsEditDocumentEmpty(view->editDocument());
    fileinfoclass* document = GetCurrentDocument();
    resultsviews->UpdatePopup(empty, document && document->resulthandle >= 0);
}

void TQuorinQEForm::ApplyLineColours() {
    // The line-highlight flag follows the "mark message lines" option while the program runs.
    bool& linehighlight = Validation().linehighlight;
    // False once the program is gone, whatever the option says.
    linehighlight = !ProgramGone() && (theprogram->prgconfig->configflags40 & linemarkflag::MarkLines);
    for (platform::EditView* view : {LMDEdit1, LMDEdit2})
        ApplyMessageLineColors(view, linehighlight);
}

void TQuorinQEForm::LineHighlightButtonClick() {
    if (!StartupComplete()) return;
    // Flips the option, then reapplies the colours, the button, every document's line marks and
    // the menu checks from the new value.
    theprogram->prgconfig->configflags40 ^= linemarkflag::MarkLines;
    ApplyLineColours();
    UpdateInterface(uiflag::LineHighlight);
    // Every document's line marks follow the option (none are set while it is off).
    UpdateAllDocuments(theprogram->volatileinfo->documents.get(), kUpdateAllLineMarks);
    UpdateMenuChecks();
}

// --- the Validate submenu
// -------------------------------------------------------------------------------------

void TQuorinQEForm::ValidateBigBtnPopup() {
    if (StartupComplete()) RebuildValidateSubmenu();
}

// Rebuilt on each open so the levels, checks and names follow the current document and the engine.
// clear() removes the actions, but the action groups are the menu's children and are deleted
// separately.
void TQuorinQEForm::RebuildValidateSubmenu() {
    QAction* big = actions->action(QStringLiteral("ValidateBigBtn"));
    QMenu* menu = big ? big->menu() : nullptr;
    if (!menu || !theprogram) return;
    menu->clear();
    for (QActionGroup* old : menu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    fileinfoclass* document = GetCurrentDocument();
    // -1 when there is no document or no stored level; then "All" is checked.
    const int checked = document ? Validation().validationlevels.value(document->documentnumber, -1) : -1;
    auto* levels = new QActionGroup(menu);
    levels->setExclusive(true);
    const auto level = [this, menu, levels](const QString& caption, int tag, bool on) {
        QAction* a = menu->addAction(caption);
        a->setCheckable(true);
        a->setChecked(on);
        a->setData(tag);
        levels->addAction(a);
        // A level item validates the current document at its level, and ValidateIt stores that
        // level, so the check follows it next time.
        connect(a, &QAction::triggered, this, [this, tag] {
            if (StartupComplete())
                ValidateIt(sender(), nullptr, validateitflag::Current, tag);
        });
        return a;
    };
    QAction* all = level(QStringLiteral("All"), 0, checked == 0 || checked == -1);
    all->setStatusTip(QStringLiteral("Validate showing all validation messages (normal validation)."));
    menu->setDefaultAction(all);
    // The engine reports the count of levels; 1 to count - 1 are listed here, 0 being "All" above.
    const int32_t count = engine::QuorinGetIntegerEZ(EngineHandle(), quorinid::kLevelCount);
    for (int32_t i = 1; i < count; ++i) {
        const QString name =
            EngineText(engine::QuorinGetString2W(EngineHandle(), quorinid::kLevelName, i)).toQString();
        if (!name.isEmpty())
            level(QString(name).replace(QLatin1Char('&'), QLatin1String("&&")), i, i == checked);
    }
    menu->addSeparator();
    QAction* validateall = menu->addAction(QStringLiteral("Validate &All Open Documents"));
    if (QAction* tools = actions->action(QStringLiteral("ToolsValidateAll"))) {
        validateall->setIcon(tools->icon());
        validateall->setStatusTip(tools->statusTip());
    }
    connect(validateall, &QAction::triggered, this, [this] { ToolsValidateAllClick(sender()); });
    menu->addSeparator();
    QAction* showbox = menu->addAction(QStringLiteral("Display 'Validate All' Results Message"));
    showbox->setStatusTip(
        QStringLiteral("Displays a message dialog with the results of a 'validate all' operation."));
    showbox->setCheckable(true);
    showbox->setChecked(Ui().flags4 & kShowValidateAllBox);
    // Flips the same bit ValidateAll reads, so the next pass follows the new check.
    connect(showbox, &QAction::triggered, this, [] {
        if (theprogram) theprogram->interfaceinfo->flags4 ^= kShowValidateAllBox;
    });
    if (QMenu* engineoptions = actions->menu(QStringLiteral("OptionsValidatorEngineOptions")))
        menu->addMenu(engineoptions); // the same menu, so its items and their handlers are shared
}

// --- engine options and the configuration editor
// ----------------------------------------------------------------

void TQuorinQEForm::OptionsValidatorEngineOptionsPopup() {
    // The engine does not say which are on: the items start unchecked, and a click switches one on.
    for (const EngineOption& option : kEngineOptions)
        if (QAction* item = actions->action(QString::fromLatin1(option.name))) {
            item->setCheckable(true);
            item->setChecked(false);
        }
}

void TQuorinQEForm::OptionsHTMLConfigurationEditorPopup() {
    // The two export and import items show only while the advanced option is on.
    const bool advanced = Ui().flags2v45 & kShowAdvancedConfig;
    if (QAction* item = actions->action(QStringLiteral("OptionsConfigurationShowAdvanced"))) {
        item->setCheckable(true);
        item->setChecked(advanced);
    }
    for (const char* name : {"OptionsConfigurationExportPrograms", "OptionsConfigurationImportPrograms"})
        if (QAction* item = actions->action(QString::fromLatin1(name))) item->setVisible(advanced);
}

// --- logging ----------------------------------------------------------------------------------------------

void TQuorinQEForm::OptionsLoggingPopup() {
    if (QAction* item = actions->action(QStringLiteral("OptionsLoggingEnable"))) {
        item->setCheckable(true);
        // Any answer not above 0, an error included, shows the item unchecked.
        item->setChecked(
            engine::QuorinGetFlag(EngineHandle(), quorinid::kGroupLogging, quorinid::kMaskLogging) > 0);
    }
}

void TQuorinQEForm::OptionsLoggingEnableClick() {
    // An error answer (-1) counts as off, so the click switches logging on rather than flipping -1.
    const int32_t on =
        engine::QuorinGetFlag(EngineHandle(), quorinid::kGroupLogging, quorinid::kMaskLogging) > 0;
    // Example: the engine answers -1, on is false, and logging is set to 1.
    engine::QuorinSetFlag(EngineHandle(), quorinid::kGroupLogging, quorinid::kMaskLogging, on ? 0 : 1);
    UpdateMenuChecks();
}

QString TQuorinQEForm::LogFilePath() const {
    return EngineText(engine::QuorinGetStringW(EngineHandle(), quorinid::kLogFile)).toQString();
}

void TQuorinQEForm::OptionsLoggingViewClick() {
    if (!StartupComplete()) return;
    ::ShowTipOnce(QString::fromLatin1(kLoggingTipText), Ui().tipflags, kLoggingTip, 0);
    const QString path = LogFilePath();
    // Goes on only when CheckLogFileExists answers 1.
    if (CheckLogFileExists(path) != 1) return;
    // The program's own log: no question whether a ".log" file may be opened in the editor.
    OpenDocumentInNewTab(StrStoreW(path), 0, openflag::NoTypeQuestion);
}

void TQuorinQEForm::OptionsLoggingDeleteClick() {
    if (!theprogram) return;
    const QString path = LogFilePath();
    if (CheckLogFileExists(path) != 1) return;
    if (TaskMessageBox(this, u"Are you sure you want to delete the log file?", u"Tagsmith: Delete Log File?",
                       platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                       u"Delete log file?") != platform::IDYES)
        return;
    QTabBar* tabcontrol = nullptr;
    // An open log is closed first, after the user agrees; closing runs without a cancel choice and
    // without asking.
    if (fileinfoclass* open = FindOpenDocument(path, &tabcontrol)) {
        if (TaskMessageBox(
                this, u"The log file is currently open in the editor. Deleting the log file will close it.",
                u"Tagsmith: Log File Will Close",
                platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_OKCANCEL,
                u"The log file will close when deleted.") != platform::IDOK)
            return;
        CloseFileTab(tabcontrol, open, closeflag::NoCancel | closeflag::NeverAsk);
        // Checked again after closing; if the document is still open, the file is left in place.
        if (FindOpenDocument(path, &tabcontrol))
            return; // not closed: the file stays
    }
    // QFile::remove returns false when the file cannot be deleted, and only then is the error
    // shown.
    if (!QFile::remove(path))
        ShowMessageBox(
            QStringLiteral("An error occurred while attempting to delete the log file. The log file could "
                           "not be deleted."),
            QStringLiteral("Tagsmith: Error Deleting Log File"), boxflag::Error,
            QStringLiteral("Can't delete log file."), QString());
}
