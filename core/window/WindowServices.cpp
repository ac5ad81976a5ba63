// The window services' defaults and the one installed instance (WindowServices.h).
#include "WindowServices.h"

#include "CommandQueue.h"
#include "FlashLines.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "fileinfoextraclass.h"
#include "ShellRegistration.h"
#include "SpellCheck.h"

#include <QRandomGenerator>

// The first of Question, Information and Error that is set picks the icon and buttons, so Question
// | Error gives a yes/no question box; any other flags give a box with no icon that still comes to
// the foreground.
int WindowServices::ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                                   const QString& footer)
{
    // Without a window the box still reaches the user, owned by nothing; the flags mean what they mean
    // to the window's box.
    if (flags & boxflag::NoDialog)
        return 0;
    // The footer, title and instruction strings are locals that live until TaskMessageBox returns,
    // so the c_str() pointers handed to it and to info stay valid for the whole call.
    KvexTDInfo info;
    const std::u16string footertext = footer.toStdU16String();
    if (!footer.isEmpty())
        info.SetFooterInfo(footertext.c_str(), KvexTDInfo::TextLinks);
    // An empty caption falls back to the program's name as the box title.
    const std::u16string title = (caption.isEmpty() ? QStringLiteral("Tagsmith Lite") : caption).toStdU16String();
    const std::u16string instructiontext = instruction.toStdU16String();
    using namespace platform;
    const uint32_t type = (flags & boxflag::Question)      ? MB_SETFOREGROUND | MB_ICONQUESTION | MB_YESNO
                          : (flags & boxflag::Information) ? MB_SETFOREGROUND | MB_ICONINFORMATION
                          : (flags & boxflag::Error)       ? MB_SETFOREGROUND | MB_ICONERROR
                                                           : MB_SETFOREGROUND;
    // An empty instruction is passed as null, not as an empty string.
    const int button = TaskMessageBox(nullptr, StrStoreW(text), title.c_str(), type,
                                      instruction.isEmpty() ? nullptr : instructiontext.c_str(), &info);
    // The pressed button is answered only for ReturnButton or Question; any other box answers 0
    // whatever the user pressed.
    return (flags & (boxflag::ReturnButton | boxflag::Question)) ? button : 0;
}
// The default notices, tips and splash calls show nothing; a window that has them overrides these.
void WindowServices::ShowStatusMessage(const QString&, int) {}
void WindowServices::ShowNotice(int) {}
void WindowServices::ShowTipOnce(const QString&, uint32_t) {}
void WindowServices::ShowStartupTips(int) {}
void WindowServices::SetSplashStatus(const QString&) {}
void WindowServices::ShowSplash() {}

// Without a window there is no current document, and both selections answer 6 whatever their
// flags.
fileinfoclass* WindowServices::GetCurrentDocument() { return nullptr; }
int WindowServices::SelectTab(QTabBar*, fileinfoclass*, int) { return 6; }
int WindowServices::SelectTabWithIndex(QTabBar*, int, int) { return 6; }
void WindowServices::ShowResultsSummary(int) {}
uint8_t* WindowServices::BringToFrontByte() { return nullptr; }
uint8_t* WindowServices::TabsReadyByte() { return nullptr; }
platform::EditView* WindowServices::ActiveEditView() { return nullptr; }
platform::EditDocument* WindowServices::MasterDocument() { return nullptr; }
void WindowServices::DetachViews(platform::EditDocument*) {}
// Flash lines are removed from the program-wide FlashLineList even with the defaults, so a
// replaced text never keeps stale flashes.
void WindowServices::RemoveFlashLines(platform::EditDocument* document) { RemoveFlashLinesOfDocument(FlashLineList, document); }
QList<QLabel*> WindowServices::ResultsPlaceholderPanels() { return {}; }
QObject* WindowServices::StatusBarBusyItem() { return nullptr; }
void WindowServices::ShowEditorPage() {}
int WindowServices::GoToMessage(msginfoclass*, int) { return 0; }
int WindowServices::FetchFromWeb(fileinfoextraclass&) { return -1; }
// A null request answers -2 and goes to no list. Any other record goes to the finished list
// whether or not its download failed; the outcome is read from result before the record is handed
// over. Without the run-time state the record is not listed, but the answer still follows its
// result.
int WindowServices::OpenFetchedDocument(fileinfoextraclass* request) {
    if (!request) return -2;
    const bool failed = request->result < 0;
    if (theprogram && theprogram->volatileinfo)
        theprogram->volatileinfo->finishedwebdata.addItem(request);
    return failed ? -2 : 0;
}

// The default work notice is an ordinary status message with the same flags, and its token is
// always 0.
int WindowServices::BeginWorkNotice(const QString& text, int flags)
{
    ShowStatusMessage(text, flags);
    return 0;
}

// Nothing is removed by default, so the notice stays until another takes its place.
void WindowServices::EndWorkNotice(int) {}

// The token comes from the services installed now, and the destructor asks windowServices() again.
// Services swapped within the scope would get a token they never issued.
WorkNotice::WorkNotice(const QString& text, int flags) : token_(windowServices().BeginWorkNotice(text, flags)) {}

WorkNotice::~WorkNotice()
{
    windowServices().EndWorkNotice(token_);
}
std::optional<bool> WindowServices::WebLoginChecked() { return std::nullopt; }

int WindowServices::RefreshCaption(int) { return 0; }
void WindowServices::UpdateMenuChecks() {}
void WindowServices::ClearFormPointers() {}
void WindowServices::OfferGettingStarted(QObject*) {}
// Forwards the line unchanged to the program's command queue.
void WindowServices::QueueHandedOverLine(const QString& line, bool atFront) { QueueCommandLine(line, atFront); }

int WindowServices::CloseALLFiles(int) { return 0; }
std::optional<std::array<int32_t, 4>> WindowServices::SearchOptions() { return std::nullopt; }
void WindowServices::SaveToolbarLayout(int) {}
// Both of these forward to the run-time state only when it exists, and otherwise do nothing.
void WindowServices::FreeDeferredObjects() {
    if (theprogram && theprogram->volatileinfo) theprogram->volatileinfo->FreeDeferredObjects();
}
void WindowServices::SavePrinterOptions() {
    if (theprogram && theprogram->volatileinfo) theprogram->volatileinfo->SavePrinterOptions();
}
void WindowServices::DetachWindow() {}
void WindowServices::FreeWindowObjects() {}
void WindowServices::FreeMajorChangeCopies() {}
std::optional<int32_t> WindowServices::ResultsPanelHeight() { return std::nullopt; }
std::optional<QFont> WindowServices::EditViewFont() { return std::nullopt; }
void WindowServices::SaveNormalWindowBounds() {}
QWidget* WindowServices::DragDropWindow() { return nullptr; }
void WindowServices::FreeEditorOptionsForm() {}
void WindowServices::EndSpellSession() { SpellCheckCallback(nullptr, spellflag::EndText); }
void WindowServices::EndHelp(intptr_t) {}

QWidget* WindowServices::MainWindow() { return nullptr; }
QWidget* WindowServices::QueueOwnerWindow() { return nullptr; }
QWidget* WindowServices::ForegroundWindow() { return nullptr; }
void WindowServices::RestoreForeground(QWidget*) {}
void WindowServices::BringToFront() {}
void WindowServices::OpenEngineOptions(int32_t) {}
void WindowServices::EditConfiguration() {}
void WindowServices::EditorOptions() {}
void WindowServices::ValidateCurrentDocument() {}
// The owner is MainWindow(), which the defaults answer with null.
void WindowServices::AddAssociations() { AddFileAssociations(MainWindow(), true, false); }
void WindowServices::RemoveAssociations(QWidget* owner)
{
    // The associations are removed first, then the view-source editor is restored, with the same
    // owner for both.
    RemoveFileAssociations(owner, false);
    RestoreSourceViewer(owner, 1);
}
void WindowServices::CheckForUpdates(int) {}
int WindowServices::CheckFilesChangedOnDisk(int) { return 0; }
int WindowServices::OpenDocument(const StrStoreW&, int) { return 0; }
// For n = 6 the answer is 0 to 5. An n of 0 or less answers 0 instead of failing.
int WindowServices::Random(int n) { return n > 0 ? int(QRandomGenerator::global()->bounded(n)) : 0; }

namespace {
// Null while nothing is installed; windowServices() then answers the defaults.
WindowServices* installed = nullptr;
}  // namespace

WindowServices& windowServices()
{
    // Built on first use and kept until the program ends, so the reference stays valid after any
    // later install or uninstall.
    static WindowServices defaults;
    return installed ? *installed : defaults;
}

// Only the pointer is kept; nothing is freed here, and null puts the defaults back.
void SetWindowServices(WindowServices* services) { installed = services; }

void WindowServices::LoadToolbarLayout(int) {}
void WindowServices::InserterItemClick(QAction*) {}
void WindowServices::InserterItemSelect(QAction*, bool) {}
void WindowServices::InserterToolbarClose(QToolBar*) {}
QIcon WindowServices::MenuItemIcon(const QString&) { return {}; }
void WindowServices::SetupEditView(platform::EditView*, int32_t) {}
