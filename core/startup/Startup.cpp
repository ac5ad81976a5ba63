// Start-up steps, command line and single-instance hand-over of the main program.
#include "Startup.h"
#include "ValidationJobs.h"

#include "WindowServices.h"
#include "TextConversions.h"

#include "AccessControlW.h"
#include "KvexTDInfo.h"
#include "ResultImages.h"
#include "Settings.h"
#include "SpellCheck.h"
#include "WebLogins.h"
#include "WindowControl.h"

#include <CrashReport.h>
#include <SingleInstance.h>
#include <abi/EngineOptionsLock.h>

#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include <WideText.h>

#include <algorithm>
#include <cstdio>
#include <QFileInfo>
#include <QUrl>

namespace {

// Every hand-over message starts with this marker, and DecodeHandOver rejects any message that
// does not. Its length without the closing zero is where the working folder begins.
constexpr char kHandOverMagic[] = "quorin-handover-1\n";

// Shows a yes/no task box that carries the footer text in a KvexTDInfo, and returns the button it
// reports. PrepareStartup compares that result with platform::IDNO.
int AskQuestion(const char16_t* text, const char16_t* caption, const char16_t* instruction, const char16_t* footer)
{
    KvexTDInfo info;
    info.SetFooterInfo(footer);
    return TaskMessageBox(nullptr, text, caption,
                          platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                          instruction, &info);
}

// Only "-" starts a switch: a leading "/" is an absolute path here, and its line still needs resolving.
bool IsSwitchStart(QChar c) { return c == QLatin1Char('-'); }

}  // namespace

// Joins the arguments with single blanks. For example {"a b", "c", ""} gives "a b" in quotes, then
// c, then a pair of empty quotes. An argument holding a double quote is skipped, but the rest are
// still joined.
QString BuildCommandLine(const QStringList& arguments, QStringList* refused)
{
    QStringList parts;
    for (const QString& a : arguments) {
        if (a.contains(QLatin1Char('"'))) {
            if (refused)
                *refused << a;
            continue;
        }
        // An empty argument is quoted too, so it stays a token instead of vanishing between two
        // blanks.
        const bool blank = a.isEmpty() || std::any_of(a.cbegin(), a.cend(), [](QChar c) {
                               return platform::isWideSpace(char16_t(c.unicode()));
                           });
        parts << (blank ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    }
    return parts.join(QLatin1Char(' '));
}

// The loop ends only because each takeFirstToken call removes its token from rest. With
// kCommandLineTokenFlags the quotes are removed, so this undoes BuildCommandLine's quoting.
QStringList SplitCommandLine(const QString& line)
{
    QStringList tokens;
    StrStoreW rest(line);
    while (rest.getStringLength() > 0) {
        StrStoreW token;
        token.takeFirstToken(rest, kCommandLineTokenFlags);
        // An empty token, such as a quoted empty argument, is dropped. So BuildCommandLine({""})
        // splits back into an empty list.
        if (token.getStringLength() > 0)
            tokens << token.toQString();
    }
    return tokens;
}

void PreprocessCommandLine(StartupContext& c)
{
    // "-quietstart" carries a value like any switch: both go, and a quiet start processes no line (a
    // launcher's "-quietstart 1" must not become a document named "1").
    if (HasSwitch(c.commandline.getString(), u"-quietstart")) {
        // The value after the switch goes too, and trimming follows. A line of only "-quietstart
        // 1" ends up empty, so hascommandline stays unset.
        c.commandline.removeSwitch(u"-quietstart");
        c.commandline.trim();
        *c.stateflags |= stateflag::QuietStart;
    }
    if (!c.commandline.isEmpty() && !(*c.stateflags & stateflag::QuietStart)) {
        *c.hascommandline = 1;
        // This case-insensitive substring test is only a cheap pre-filter. The switches "-b" and
        // "-b0" to "-b9" are looked up only when "-b" occurs somewhere in the line.
        if (c.commandline.toQString().contains(QLatin1String("-b"), Qt::CaseInsensitive)) {
            bool batch = HasSwitch(c.commandline.getString(), u"-b") != 0;
            // Each pass builds a zero-terminated switch such as "-b3". The loop stops at the first
            // one found.
            for (char16_t d = u'0'; d <= u'9' && !batch; ++d) {
                const char16_t sw[] = {u'-', u'b', d, 0};
                batch = HasSwitch(c.commandline.getString(), sw) != 0;
            }
            if (batch)
                *c.stateflags |= stateflag::QuietStart;
        }
    }
}

int ExitCodeForEngineResult(int result, bool& stop)
{
    // Any negative result ends start-up, even one that falls to the default case and maps to
    // Normal. Zero and positive results go on.
    stop = result < 0;
    switch (result) {
    case kEngineNoLibrary: return exitcode::NoEngineLibrary;
    case kEngineExportMissing: return exitcode::EngineExportMissing;
    case kEngineTooOld: return exitcode::EngineTooOld;
    default: return exitcode::Normal;  // loaded, configuration failed (reported), or no session
    }
}

bool EngineWindowOpen(bool raise) { return quorinEngineOptionsWindowOpen(raise); }

// Only a secondary instance sends anything. An empty line becomes "-BringToFront", so the running
// instance still comes forward. The sender's current folder travels with the line so relative
// names can be resolved.
bool PassCommandLineToInstance(platform::SingleInstance* instance, const QString& line)
{
    if (!instance || instance->role() != platform::SingleInstance::Role::Secondary)
        return false;
    const QString text = line.isEmpty() ? QStringLiteral("-BringToFront") : line;
    return instance->sendMessage(EncodeHandOver(text, QDir::currentPath()));
}

int ProcessCommandLine(StartupContext& c, QWidget* owner, const QString& line)
{
    *c.hascommandline = 1;
    // Any line whose first two characters are "-x" or "-X" counts, so "-xyz" removes the
    // associations as well. The returned 0 makes PrepareStartup end with AssociationsRemoved.
    if (line.size() >= 2 && line[0] == QLatin1Char('-') && (line[1] == QLatin1Char('x') || line[1] == QLatin1Char('X'))) {
        windowServices().RemoveAssociations(owner);
        return 0;
    }
    // Queued at the front, so this start's own line runs before anything queued later.
    windowServices().QueueHandedOverLine(line, true);
    return 1;
}

int PrepareStartup(StartupContext& c, bool& stop)
{
    // stop stays set until the last step. Every early return (hand-over, engine window,
    // associations, settings) therefore ends start-up.
    stop = true;
    const QString line = c.commandline.toQString();
    if (c.instance && c.instance->role() == platform::SingleInstance::Role::Secondary) {
        // A secondary start that has a line hands it over without asking. If delivery fails, it
        // falls through and runs as a second instance.
        if (!line.isEmpty()) {
            if (PassCommandLineToInstance(c.instance, line))
                return exitcode::HandedOver;
        } else {
            // With no line, the ask flag is read before the settings. The question is asked only
            // when the read succeeds and the bit is set.
            uint32_t flags2v45 = 0;
            const bool read = c.readflags2v45 && c.readflags2v45(flags2v45);
            if (read && (flags2v45 & kAskRunAnotherInstance)) {
                const int answer = AskQuestion(
                    u"Another instance of Tagsmith is already running.\n\nNote that running another instance is "
                    u"not recommended due to potential conflicts among running instances when changing program "
                    u"options and/or disabling/enabling flags.\n\nDo you still want to run another instance?",
                    u"Tagsmith: Run Another Instance?", u"Run another instance?",
                    u"This question can be disabled in the 'General 1' tab at 'Options->Editor Options'.");
                // Declining hands over the empty line, which is sent as "-BringToFront". Accepting
                // shows the splash and this start goes on.
                if (answer == platform::IDNO) {
                    if (PassCommandLineToInstance(c.instance, line))
                        return exitcode::HandedOver;
                } else {
                    windowServices().ShowSplash();
                }
            } else if (PassCommandLineToInstance(c.instance, line)) {
                return exitcode::HandedOver;
            }
        }
        // Not delivered, or the user chose a second instance: this start goes on, without the socket.
    }

    // While the engine's options window or configuration editor is open, the user is told and that
    // window is raised. The process then exits with EngineWindowOpen.
    if (EngineWindowOpen(false)) {
        TaskMessageBox(nullptr,
                       u"Before running Tagsmith Lite, both the options dialog box and Configuration Editor "
                       u"must be closed.",
                       u"Tagsmith: Close Window First",
                       platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION, u"Please close window.");
        EngineWindowOpen(true);
        return exitcode::EngineWindowOpen;
    }

    // hascommandline was set by PreprocessCommandLine. ProcessCommandLine returns 1 whenever it
    // queued the line.
    if (*c.hascommandline && ProcessCommandLine(c, c.applicationwindow, line) != 1)
        return exitcode::AssociationsRemoved;

    windowServices().SetSplashStatus(QStringLiteral("Reading registry..."));
    if (c.readsettings && !c.readsettings())
        return exitcode::SettingsFailed;

    // Only starts that get past reading the settings are counted.
    ++*c.programruns;
    stop = false;
    return exitcode::Normal;
}

// The layout is marker, folder, a newline, then the line. For example, line "a.html" from folder
// "/tmp" gives the marker, "/tmp", a newline and "a.html".
QByteArray EncodeHandOver(const QString& line, const QString& workingFolder)
{
    QByteArray out(kHandOverMagic);
    out += workingFolder.toUtf8();
    out += '\n';
    out += line.toUtf8();
    return out;
}

// Returns false when the marker is wrong or no newline follows the folder. The line is everything
// after that first newline and may be empty; ReceiveHandOver drops empty lines.
bool DecodeHandOver(const QByteArray& message, QString& line, QString& workingFolder)
{
    if (!message.startsWith(kHandOverMagic))
        return false;
    const qsizetype start = qsizetype(sizeof(kHandOverMagic) - 1);
    const qsizetype nl = message.indexOf('\n', start);
    if (nl < 0)
        return false;
    workingFolder = QString::fromUtf8(message.mid(start, nl - start));
    line = QString::fromUtf8(message.mid(nl + 1));
    return true;
}

QString ResolveHandedOverLine(const QString& line, const QString& workingFolder)
{
    const QStringList tokens = SplitCommandLine(line);
    // Only the first token decides. "-x a.html" is returned whole, and so is any line when the
    // sender gave no folder.
    if (tokens.isEmpty() || IsSwitchStart(tokens[0].isEmpty() ? QChar() : tokens[0][0]) || workingFolder.isEmpty())
        return line;
    QStringList resolved;
    const QDir base(workingFolder);
    for (const QString& t : tokens) {
        const QUrl url(t);
        // A token with a scheme of more than one character, or an absolute path, is kept. Any
        // other token is joined to the folder and cleaned, so "b/../c.html" from "/tmp" becomes
        // "/tmp/c.html".
        const bool address = url.isValid() && url.scheme().size() > 1;  // "http:", "file:" (not a bare name)
        resolved << ((address || QDir::isAbsolutePath(t)) ? t : QDir::cleanPath(base.absoluteFilePath(t)));
    }
    // Tokens are re-quoted with BuildCommandLine, so a resolved path holding a blank stays one
    // token.
    return BuildCommandLine(resolved, nullptr);
}

void ReceiveHandOver(StartupContext& c, const QByteArray& message)
{
    QString line, folder;
    // The checks run in order: decoding, then shutting down, then a requested quit. Only after all
    // three pass is the line queued at the end, behind anything already waiting.
    if (!DecodeHandOver(message, line, folder) || line.isEmpty())
        return;
    if (c.shuttingdown && *c.shuttingdown)
        return;
    // A quit has been asked for: the program is on its way out and opens nothing more.
    if (theprogram && (theprogram->volatileinfo->stateflags & stateflag::QuitRequested))
        return;
    windowServices().QueueHandedOverLine(ResolveHandedOverLine(line, folder), false);
}

void FilterCrashReport(const platform::CrashRecord& record, bool& handled)
{
    // handled is cleared only for an exception whose message matches one of these two texts
    // exactly. Every other record leaves handled as the reporter set it.
    if (record.hasexception && (record.message == QLatin1String("There is no default printer currently selected.") ||
                                record.message == QLatin1String("Cannot open clipboard.")))
        handled = false;
}

void InstallCrashFilter() { platform::installCrashNotifyFilter(FilterCrashReport); }

int ConnectEngineCallbacks(prgclass& program, bool& stop)
{
    stop = true;
    engine::QuorinSetPointer(quorinid::kSpellCallback, reinterpret_cast<void*>(&SpellCheckCallback));
    LoadNetworkConfig(&program.volatileinfo->networkconfig, netconfigflag::UpdateCheckAgent);
    // Points into program.volatileinfo, so the access control and the run-time state share one
    // network configuration object.
    program.accesscontrol->networkconfig = &program.volatileinfo->networkconfig;
    stop = false;
    return 0;
}

int FinishStartup(prgclass& program, QWidget* mainwindow)
{
    volatileclass& v = *program.volatileinfo;
    WindowServices& window = windowServices();
    window.RefreshCaption(0);
    window.UpdateMenuChecks();
    // Without a window both lookups give null, and LoadResultImages receives nulls.
    LoadResultImages(mainwindow ? mainwindow->findChild<QTabWidget*>(QStringLiteral("ResultsPageControl")) : nullptr,
                     mainwindow ? mainwindow->findChild<QWidget*>(QStringLiteral("MessagesSheet")) : nullptr);
    window.ClearFormPointers();
    if (mainwindow)
        mainwindow->setAcceptDrops(true);
    if ((v.stateflags & stateflag::FirstRun) && mainwindow) {
        // Fired once: the question it leads to is asked only once, even while an earlier box is still open.
        auto* timer = new QTimer(mainwindow);
        timer->setObjectName(QStringLiteral("FirstRunTimer"));
        timer->setInterval(kFirstRunTimerInterval);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, mainwindow, [timer] { windowServices().OfferGettingStarted(timer); });
        timer->start();
    }
    // All three conditions are needed: a reminder is due, the ask flag is set, and the start is
    // not quiet.
    if ((v.stateflags & stateflag::UpdateReminderDue) && (program.prgconfig->configflags40 & kAskForUpdateChecks) &&
        !(v.stateflags & stateflag::QuietStart)) {
        window.QueueHandedOverLine(QStringLiteral("-CheckForUpdates"), false);
    }
    return 0;
}

namespace {

void ShowNotice(const QString& text, int flags)
{
    windowServices().ShowStatusMessage(text, flags);
}

// A list saved at shutdown that cannot be written is named once on the console; the settings write that
// follows tells the user when the registry itself fails.
void SaveShutdownList(StringArrayStoreW& list, const QString& subkey, int32_t count)
{
    // The path is the settings key, then "\Editor\", then the subkey. A failed write is printed
    // once to stderr and shutdown goes on.
    const std::u16string path = (QString::fromStdU16String(kSettingsKey) + QStringLiteral("\\Editor\\") + subkey).toStdU16String();
    if (!list.saveStringArray(platform::HKEY_CURRENT_USER, path.c_str(), count))
        std::fprintf(stderr, "quorin: the list \"%s\" could not be saved\n", subkey.toLocal8Bit().constData());
}

}  // namespace

int ShutDownEditor(prgclass& program, QWidget* mainwindow)
{
    WindowServices& steps = windowServices();
    volatileclass& v = *program.volatileinfo;
    interfaceclass& ui = *program.interfaceinfo;
    const bool quit = (v.stateflags & stateflag::QuitRequested) != 0;

    if (quit)
        ShowNotice(QStringLiteral("Quit signal received--exiting--unsaved changes will be lost."), noticeflag::Red);
    // The list is emptied before the close that uses Remember. It is saved later only when
    // ReopenLastFiles is set.
    v.lastopenfiles.clear(true);
    // A result of 1 means the user cancelled, and nothing else has changed yet. On a quit,
    // NeverAsk is passed so no question can stop the exit.
    if (steps.CloseALLFiles(closeallflag::Remember | closeallflag::NoPlaceholders |
                            (quit ? closeallflag::NeverAsk : 0)) == 1)
        return 0;
    // A check still running would only hold the exit up: its results have no document to go to.
    StopRunningValidation();
    // Another process holding the settings database would otherwise hold up every write of the exit.
    const bool savesettings = WaitForSettingsDatabase(mainwindow);

    WindowControl busy(WindowControl::GuardScreenCursor, mainwindow);
    busy.SetBusyCursor();

    // The search options are written only when the services return values.
    if (const std::optional<std::array<int32_t, 4>> values = steps.SearchOptions()) {
        IntStoreW list;
        for (int32_t value : *values)
            list.append(value);
        ui.editorsearchdlgoptions.writeIntegerList(list);
    }
    steps.SaveToolbarLayout(layoutflag::KeepDocksUnlocked);

    // The flag is set before deferred objects and window objects are freed.
    v.shuttingdown = 1;
    steps.FreeDeferredObjects();
    steps.SavePrinterOptions();

    ShowNotice(QStringLiteral("Exiting..."), noticeflag::Green);
    if (mainwindow) {
        mainwindow->setWindowTitle(QStringLiteral("Tagsmith - Exiting..."));
        mainwindow->setEnabled(false);
    }
    steps.DetachWindow();
    steps.FreeWindowObjects();
    steps.FreeMajorChangeCopies();

    if (program.prgconfig->configflags40 & configflag::ReopenLastFiles)
        SaveShutdownList(v.lastopenfiles, QStringLiteral("LastOpenFiles"), StringArrayStoreW::CountStored);
    if (const std::optional<int32_t> height = steps.ResultsPanelHeight())
        ui.horzsplit1position = *height;
    if (ui.flags3 & interfaceflag::KeepNoPasswords)
        DeleteStoredWebLogins(mainwindow, 2, 0);

    if (const std::optional<QFont> font = steps.EditViewFont()) {
        if (program.prgconfig->editorfont)
            *program.prgconfig->editorfont = *font;
        else
            program.prgconfig->editorfont = std::make_unique<QFont>(*font);
    }
    steps.SaveNormalWindowBounds();

    if (mainwindow) {
        const bool maximized = mainwindow->isMaximized();
        // A maximized or full-screen window keeps the bounds read at start, when they were read,
        // so the stored size is not the enlarged one. Otherwise its current position and size are
        // stored.
        if (maximized || (ui.interfaceflags40 & interfaceflag::FullScreen)) {
            if (v.geometryread == 1) {
                ui.mainformleft = v.initialgeometry[0];
                ui.mainformtop = v.initialgeometry[1];
                ui.mainformwidth = v.initialgeometry[2];
                ui.mainformheight = v.initialgeometry[3];
            }
        } else {
            ui.mainformleft = mainwindow->x();
            ui.mainformtop = mainwindow->y();
            ui.mainformheight = mainwindow->height();
            ui.mainformwidth = mainwindow->width();
        }
        if (maximized)
            ui.interfaceflags40 |= interfaceflag::Maximized;
        else
            ui.interfaceflags40 &= ~interfaceflag::Maximized;
    }
    if (ui.interfaceflags40 & interfaceflag::KeepDragDropPosition)
        if (QWidget* dragdrop = steps.DragDropWindow()) {
            ui.dragdropwindowtop = dragdrop->y();
            ui.dragdropwindowleft = dragdrop->x();
        }

    // Each list is saved with 15 as its count; LastOpenFiles uses CountStored instead.
    SaveShutdownList(ui.reopenfiles, QStringLiteral("Reopen"), 15);
    SaveShutdownList(ui.reopenfolders, QStringLiteral("ReopenFolders"), 15);
    // The inserters go before the settings are written, so their toolbar values are not stored.
    if (v.inserters)
        v.inserters->clear(true);
    WriteSettingsAtShutdown(program, mainwindow);
    // The engine writes through its own copy of the database layer, which would wait for the lock again.
    if (savesettings && v.enginehandle >= 0 && engine::QuorinWriteToRegistry)
        engine::QuorinWriteToRegistry(EngineOwner(mainwindow), v.enginehandle, 0);

    steps.FreeEditorOptionsForm();
    steps.EndSpellSession();
    v.ClearDocuments(volatileclass::DeleteDocuments | volatileclass::AtShutdown);
    if (v.enginelibrary && engine::QuorinGetInteger3EZ) {
        const int32_t cookie = engine::QuorinGetInteger3EZ(quorinid::kHelpCookie);
        // A nonzero help cookie is handed to EndHelp.
        if (cookie != 0)
            steps.EndHelp(cookie);
    }
    return 1;
}
