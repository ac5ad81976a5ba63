// Building, running and finishing validation and tool jobs through the engine binding. A job handle
// lives only inside one call; a validation's results stay with its document, a tool's are freed at once.
#include "ValidationJobs.h"

#include "Htmlquick.h"
#include "WindowServices.h"
#include "Options.h"
#include "TextConversions.h"
#include "WindowControl.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"

#include "edit/EditDocument.h"
#include "edit/EditLock.h"
#include "edit/EditView.h"

#include <QEventLoop>
#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace {

void Notice(const QString& text, int flags)
{
    windowServices().ShowStatusMessage(text, flags);
}

// The busy cursor for one job, with the status-bar item the window names for long work.
struct BusyGuard {
    WindowControl control;
    BusyGuard()
        : control(WindowControl::GuardScreenCursor, windowServices().MainWindow(),
                  windowServices().StatusBarBusyItem())
    {
        control.SetBusyCursor();
    }
};

// Frees a job handle when the call ends, whatever way it ends.
struct JobHandle {
    int32_t handle = -1;
    // A new job handle from the engine; false when it gives none.
    bool create()
    {
        handle = GetNewHandle(quorinid::kKindJob);
        if (handle < 0)
            handle = -1;
        return handle >= 0;
    }
    ~JobHandle()
    {
        if (handle >= 0)
            FreeHandle(handle, 0);
    }
};

QString NameOf(fileinfoclass* document, int flags) { return document->DocumentName(flags); }

bool Set(int32_t job, int32_t id, const QString& text)
{
    const std::u16string wide = text.toStdU16String();
    return SetStringW(job, id, wide.c_str()) >= 0;
}

// The file-mode part of a job: the path and the three file bits.
bool PassJobFile(int32_t job, const StrStoreW& jobfile)
{
    return Set(job, quorinid::kJobName, jobfile.toQString()) &&
           SetFlag(job, quorinid::kGroupJob, quorinid::kJobFile10, 1) >= 0 &&
           SetFlag(job, quorinid::kGroupJob, quorinid::kJobFileMode, 1) >= 0 &&
           SetFlag(job, quorinid::kGroupJob, quorinid::kJobFile2, 1) >= 0;
}

bool ResultFlag(int32_t results, int32_t group, int32_t mask) { return GetFlag(results, group, mask) > 0; }

// Takes an Escape (no modifiers) pressed anywhere in the main window or the busy notice while a check
// runs, and asks the engine to stop; the key goes nowhere else.
class EscapeStopsValidation : public QObject {
public:
    EscapeStopsValidation(QWidget* owner, std::function<QWidget*()> notice)
        : owner_(owner ? owner->window() : nullptr), notice_(std::move(notice))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
            !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window != owner_ && (!notice_ || window != notice_()))
            return false;
        key->accept();
        if (event->type() == QEvent::KeyPress)
            StopRunningValidation();
        return true;
    }

private:
    QPointer<QWidget> owner_;
    std::function<QWidget*()> notice_;
};

bool validationRunning = false;
bool validationStopAsked = false;
bool lastValidationCancelled = false;
// The busy notice of the job that runs, while there is one.
std::function<QWidget*()> validationNotice;
std::vector<DocumentWatch*> watches;

// Runs the engine's job on a thread of its own and lets the window's events run until it is done, so a
// big document's check never freezes the window. A check that takes longer than a moment shows a busy
// notice whose Cancel (or Escape) asks the engine to stop. The loop also ends when the program quits;
// the engine is then asked to stop and waited for here, so it never works on after its caller has gone.
int32_t RunJobOffTheWindowThread(QWidget* owner, int32_t session, int32_t job, const QString& shown)
{
    std::atomic<int32_t> result{-3};
    const intptr_t engineOwner = EngineOwner(owner);
    // An Escape taken while the job was being prepared stops it as soon as it runs.
    engine::QuorinSetInteger3(quorinid::kStopRunningValidation, validationStopAsked ? 1 : 0);
    std::unique_ptr<QThread> worker(QThread::create([&result, engineOwner, session, job] {
        result = engine::QuorinRunJob(engineOwner, session, job, 0);
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Not modal: the window goes on answering, and closing it ends the check and the program.
    std::unique_ptr<QProgressDialog> notice;
    QTimer noticeTimer;
    noticeTimer.setSingleShot(true);
    noticeTimer.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early: the notice waits its whole delay
    QObject::connect(&noticeTimer, &QTimer::timeout, [&] {
        if (validationStopAsked || (theprogram && theprogram->volatileinfo->shuttingdown))
            return;
        notice = std::make_unique<QProgressDialog>(QStringLiteral("Validating %1...").arg(shown),
                                                   QStringLiteral("Cancel"), 0, 0, owner);
        notice->setObjectName(QStringLiteral("ValidationBusyNotice"));
        notice->setWindowTitle(QStringLiteral("Tagsmith: Validating"));
        notice->setWindowModality(Qt::NonModal);
        // The notice never takes the keyboard from the text: typed keys stay with the view that has them
        // (where edits are refused while the check runs), and no Return presses its Cancel by chance.
        notice->setAttribute(Qt::WA_ShowWithoutActivating);
        notice->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        cancel->setFocusPolicy(Qt::NoFocus);
        cancel->setAutoDefault(false);
        notice->setCancelButton(cancel);
        notice->setMinimumDuration(0);
        notice->setAutoClose(false);
        notice->setAutoReset(false);
        QObject::connect(notice.get(), &QProgressDialog::canceled, [] { StopRunningValidation(); });
        QObject::connect(notice.get(), &QDialog::rejected, [] { StopRunningValidation(); });
        notice->show();
    });
    validationNotice = [&notice]() -> QWidget* { return notice.get(); };
    const QMetaObject::Connection quitting =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { StopRunningValidation(); });
    worker->start();
    noticeTimer.start(kValidationNoticeDelayMs);
    loop.exec();
    noticeTimer.stop();
    notice.reset();
    validationNotice = nullptr;
    if (!worker->isFinished())
        StopRunningValidation();  // the loop ended for the program's quit
    worker->wait();
    QObject::disconnect(quitting);
    // Reported here, on the window's thread, as RunJob reports it.
    const int32_t r = result;
    if (r < 0 && r != quorinid::kRunCancelled && r != quorinid::kRunFailedShown)
        ReportEngineError(engineerror::RunJob);
    return r;
}

}  // namespace

bool IsValidationRunning() { return validationRunning; }

bool LastValidationCancelled() { return lastValidationCancelled; }

void StopRunningValidation()
{
    if (!validationRunning || validationStopAsked)
        return;
    validationStopAsked = true;
    engine::QuorinSetInteger3(quorinid::kStopRunningValidation, 1);
}

bool RefuseWhileValidating(bool quiet)
{
    if (!validationRunning)
        return false;
    if (!quiet)
        Notice(QStringLiteral("A validation is still running. Please wait until it has finished."),
               noticeflag::Red);
    return true;
}

DocumentWatch::DocumentWatch(fileinfoclass* document) : document_(document)
{
    watches.push_back(this);
}

DocumentWatch::~DocumentWatch()
{
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
}

void DocumentGone(fileinfoclass* document)
{
    for (DocumentWatch* w : watches)
        if (w->document_ == document)
            w->document_ = nullptr;
}

int ValidateDocument(fileinfoclass* document, int32_t level, int32_t flags)
{
    const bool fileMode = flags & validateflag::JobFile;
    const bool quiet = flags & validateflag::Quiet;
    if (!fileMode && !document)
        return -7;
    // One validation at a time: a second one asked for while the first runs is refused, never nested.
    if (RefuseWhileValidating(quiet))
        return -8;
    validationRunning = true;
    validationStopAsked = false;
    lastValidationCancelled = false;
    if (engine::QuorinSetInteger3)
        engine::QuorinSetInteger3(quorinid::kStopRunningValidation, 0);  // no stop left from an earlier run
    struct Running {
        ~Running() { validationRunning = false; }
    } running;
    // Escape cancels from the window too, where the focus stays, from the first moment: while the job is
    // prepared (a long page takes a while), before the notice shows, and in the text, whose editor would
    // otherwise take the key for itself.
    EscapeStopsValidation escape(windowServices().MainWindow(),
                                 [] { return validationNotice ? validationNotice() : nullptr; });
    qApp->installEventFilter(&escape);
    struct RemoveFilter {
        EscapeStopsValidation& filter;
        ~RemoveFilter() { qApp->removeEventFilter(&filter); }
    } removefilter{escape};
    volatileclass& state = *theprogram->volatileinfo;
    const QString shown =
        fileMode ? state.jobfile.toQString() : NameOf(document, docname::WebAddress | docname::FullName);
    // The notice goes with the validation, however it ends, whichever document is shown by then.
    std::optional<WorkNotice> working;
    if (!quiet)
        working.emplace(QStringLiteral("Validating ") + shown + QStringLiteral("..."), noticeflag::Green);
    BusyGuard busy;

    JobHandle job;
    if (!job.create())
        return -1;
    if (document)
        document->PassSettingsToEngine(job.handle);

    int failure = 0;
    int32_t kind = quorinid::kJobValidate;
    if (level == kValidateQuick) {
        kind = quorinid::kJobValidateQuick;
    } else if (document) {
        const int type = document->GetFileType(filetypeflag::IfNone | filetypeflag::IfUnknown);
        if (type == 11)
            kind = quorinid::kJobCss;
        else if (type == 13)
            kind = quorinid::kJobJavaScript;
    }
    if (SetInteger(job.handle, quorinid::kJobKind, kind) < 0)
        failure = -2;
    if (!failure && level >= 0 && SetInteger(job.handle, quorinid::kJobLevel, level) < 0)
        failure = -2;

    if (!failure) {
        bool ok = true;
        if (flags & validateflag::Clear40000)
            ok = SetFlag(job.handle, quorinid::kGroupJob, quorinid::kJob40000, 0) >= 0;
        ok = ok && SetFlag(job.handle, quorinid::kGroupJob, quorinid::kJobValidate4000, 1) >= 0;
        ok = ok && SetFlag(job.handle, quorinid::kGroupJob, quorinid::kJobValidate8000, 1) >= 0;
        if (ok && !fileMode) {
            ok = document->PassTextLines(job.handle) >= 0 &&
                 SetFlag(job.handle, quorinid::kGroupJob, quorinid::kJobText, 1) >= 0;
            if (ok) {
                // "[Untitled]" is no name to report messages under: an untitled document goes as "Not
                // Available" (hence 0x400 beside the name-or-address flags).
                const QString name = NameOf(document, docname::NoModifiedMark | docname::WebAddress |
                                                          docname::FullName | docname::NoUntitled);
                ok = Set(job.handle, quorinid::kJobName, name.isEmpty() ? QStringLiteral("Not Available") : name);
            }
        } else if (ok) {
            ok = PassJobFile(job.handle, state.jobfile);
        }
        if (!ok)
            failure = -6;
    }
    if (failure)
        return failure;

    DocumentWatch watch(document);
    // The window stays live while the engine works, but the text does not change under it: the messages
    // name lines of the text as it was sent. Edits are refused, with a notice, until the results are in.
    const platform::EditLock lock(fileMode ? nullptr : document->editdocument.get(), [] {
        Notice(QStringLiteral("The document cannot be changed while it is being validated."),
               noticeflag::Red | noticeflag::Beep);
    });
    const int32_t results =
        fileMode ? RunJob(windowServices().MainWindow(), state.enginehandle, job.handle, 0)
                 : RunJobOffTheWindowThread(windowServices().MainWindow(), state.enginehandle, job.handle, shown);
    if (!fileMode && (!watch.alive() || state.shuttingdown)) {
        // Closed meanwhile (the document, or the program): the results have no one to go to.
        if (results >= 0)
            FreeHandle(results, 0);
        if (!quiet && !state.shuttingdown)
            Notice(QStringLiteral("The document was closed before its validation finished."), noticeflag::Red);
        return -3;
    }
    if (results == quorinid::kRunCancelled && validationStopAsked) {
        lastValidationCancelled = true;
        if (!quiet)
            Notice(QStringLiteral("Validation cancelled."), noticeflag::Red);
        return -3;
    }
    if (results < 0) {
        if (!quiet)
            Notice(QStringLiteral("Validation failed."), noticeflag::Red);
        return -3;
    }

    if (fileMode)
        theprogram->tools->lastvalidatetoolfile = state.jobfile;
    else if (document->hasfilename)
        theprogram->tools->lastvalidatetoolfile = document->filename;
    if (!fileMode)
        document->SetEngineHandle(results, kTakeNewHandle);
    else
        FreeHandle(results, 0);
    FreeHandle(job.handle, 0);
    job.handle = -1;
    // The summary speaks of the document shown; one validated while another is shown keeps its results
    // without a word about them under that other one.
    if (!(flags & (validateflag::Quiet | validateflag::NoSummary)) &&
        (fileMode || document == windowServices().GetCurrentDocument()))
        windowServices().ShowResultsSummary(0);
    // Taking the new results already applied the file type (and coloured the message lines); a second
    // pass would change nothing and only cost time on a big document.
    return 0;
}

namespace {

// Makes the tool's output a new version of the document, which replaces it in its list and tabs and keeps
// it as its undo copy. -4 when no new version could be made; -7 when the output could not be read (the
// document then stays as it was).
int ApplyToolOutput(fileinfoclass* document, int32_t results, int32_t type, const QString& toolname)
{
    std::unique_ptr<fileinfoclass> version;
    try {
        version = std::make_unique<fileinfoclass>(nullptr);
    } catch (const std::bad_alloc&) {
        return -4;
    }

    platform::EditView* view = windowServices().ActiveEditView();
    const bool keepView = view && view->editDocument() == document->editdocument.get() &&
                          (type == tooltype::LowerCase || type == tooltype::UpperCase ||
                           type == tooltype::Template || type == tooltype::QuoteValues);
    platform::EditViewState viewState;
    if (keepView) {
        viewState = view->saveState();
        view->setUpdatesEnabled(false);
    }
    struct ResumeUpdates {
        platform::EditView* view;
        ~ResumeUpdates()
        {
            if (view)
                view->setUpdatesEnabled(true);
        }
    } resume{keepView ? view : nullptr};

    version->TakeStateFrom(document, takestate::OwnResultsCleared | takestate::KeepList);
    if (version->LoadToolOutput(results, tooloutput::ReportModified) < 0) {
        // A text cut short must never take the document's place: the new version goes, the old one stays
        // where it was, with its results.
        return -7;
    }
    fileinfoclass* made = version.release();
    const std::u16string description = toolname.toStdU16String();
    made->SetUndoCopy(document, description.c_str());
    made->UpdateModifiedState(modstate::Modified | modstate::AtSave);
    tabinfoclass::UpdateForFileInfoChange(theprogram->volatileinfo->tabinfos.get(), made, document, made->filearray,
                                          tabchange::ReplaceInList | tabchange::RefreshCaption | tabchange::NoSelect);
    made->ApplyFileType();
    windowServices().SelectTab(nullptr, made, 0);
    if (keepView && view->editDocument() == made->editdocument.get())
        view->restoreState(viewState);
    return 0;
}

}  // namespace

int RunDocumentTool(int32_t type, int32_t flags)
{
    const bool quiet = flags & toolflag::Quiet;
    const bool fileMode = flags & toolflag::JobFile;
    const QString toolname = EngineText(engine::QuorinGetString6W(quorinid::kToolName, type)).toQString();
    std::optional<WorkNotice> working;
    if (!quiet)
        working.emplace(QStringLiteral("Processing..."), noticeflag::Green);

    fileinfoclass* document = windowServices().GetCurrentDocument();
    if (!document)
        return -5;

    if ((type == tooltype::RemoveComments || type == tooltype::RemoveBlankLines) && !fileMode &&
        engine::QuorinDisplayMessage(0, quorinid::kMessageConfirmRewrite, 0) != 1) {
        if (!quiet)
            Notice(QStringLiteral("Processing not done."), noticeflag::Red);
        return 1;
    }

    volatileclass& state = *theprogram->volatileinfo;
    BusyGuard busy;
    JobHandle job;
    if (!job.create())
        return -1;
    if (SetInteger(job.handle, quorinid::kJobKind, type) < 0)
        return -2;

    document->PassSettingsToEngine(job.handle);
    bool ok;
    if (!fileMode) {
        ok = document->PassTextLines(job.handle) >= 0;
        if (ok && document->hasfilename == 1) {
            ok = Set(job.handle, quorinid::kJobName,
                     NameOf(document, docname::NoUntitled | docname::FullName));
        } else if (ok) {
            const char16_t* address = document->GetInfoText(infotext::Url);
            ok = Set(job.handle, quorinid::kJobAddress, address ? QString::fromUtf16(address) : QString());
        }
    } else {
        ok = PassJobFile(job.handle, state.jobfile);
    }
    if (!ok)
        return -6;

    const int32_t results = RunJob(windowServices().MainWindow(), state.enginehandle, job.handle, 0);
    if (results < 0) {
        if (!quiet)
            Notice(QStringLiteral("Processing not done."), noticeflag::Red);
        return -3;
    }
    JobHandle resultsHandle;
    resultsHandle.handle = results;

    if (fileMode && type == tooltype::ConvertFile)
        theprogram->tools->lasttoolfile = state.jobfile;

    int result = 0;
    bool outputLost = false;
    const bool unchanged = ResultFlag(results, quorinid::kResultToolFlags, 1) ||
                           ResultFlag(results, quorinid::kResultToolFlags, 16);
    if ((flags & toolflag::Apply) && !unchanged) {
        result = ApplyToolOutput(document, results, type, toolname);
        if (result == -4)
            return -4;
        outputLost = result == -7;
    }
    if (ResultFlag(results, quorinid::kResultToolError, 2))
        result = -7;

    if (!quiet) {
        if (result == -7 || outputLost) {
            Notice(toolname + QStringLiteral(" processing encountered an error."), noticeflag::Red);
        } else if (ResultFlag(results, quorinid::kResultToolFlags, 16)) {
            Notice(toolname + QStringLiteral(" did not change anything."), noticeflag::Green);
        } else if (type == tooltype::QuoteValues) {
            const int32_t n = engine::QuorinGetInteger2EZ(results, quorinid::kQuotedCount, 0);
            Notice(QString::number(n) + QStringLiteral(" attribute ") + MakePlural(u"value", n).toQString() +
                       QStringLiteral(" quoted."),
                   noticeflag::Green);
        } else {
            Notice(toolname + QStringLiteral(" processing completed successfully."), noticeflag::Green);
        }
    }
    return result;
}

int RevalidatePreviousDocument(QObject*, void*)
{
    StrStoreW& last = theprogram->tools->lastvalidatetoolfile;
    if (!last.isEmpty()) {
        theprogram->volatileinfo->jobfile = last;
        ValidateDocument(nullptr, 0, validateflag::JobFile);
        return 0;
    }
    windowServices().ShowMessageBox(
        QStringLiteral("There is no previous document to validate. Please validate a document first."),
        QStringLiteral("Tagsmith: No Previous Document"), boxflag::Information,
        QStringLiteral("Validate a document first."), QString());
    return 1;
}

int SetResultsPlaceholderCaption(QLabel* panel, int32_t flags)
{
    if (flags & placeholderflag::AllPanels) {
        for (QLabel* p : windowServices().ResultsPlaceholderPanels())
            SetResultsPlaceholderCaption(p, flags & placeholderflag::Problem);
        return 0;
    }
    if (!panel)
        return -1;
    panel->setText((flags & placeholderflag::Problem) ? QStringLiteral("A problem occurred.")
                                                      : QStringLiteral("Validating..."));
    panel->repaint();
    return 1;
}
