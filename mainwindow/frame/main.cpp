// The entry of quorin: the ordered start-up (command line, running instance, the engine's windows,
// settings, the validator engine, the main window), the message loop, and the shutdown order in which
// every window is gone before the engine library is released. The process ends with the exit codes
// the program documents (0, 1, 6, 7, 8, 9, 10, 11).
#include "SafeFileWriter.h"
#include "AccessControlW.h"
#include "CommandQueue.h"
#include "FontsAhead.h"
#include "Htmlquick.h"
#include "inserterclass.h"
#include "KvexRegistryExW.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "QuorinApplication.h"
#include "QuorinQEForm.h"
#include "ResourceIconStyle.h"
#include "Settings.h"
#include "Startup.h"
#include "WindowServices.h"
#include "WindowHelpers.h"
#include "splashform.h"

#include <CloseOnSignal.h>
#include <ImmediateMnemonics.h>
#include <CrashReport.h>
#include <DialogSeam.h>
#include <HeapReserve.h>
#include <Registry.h>
#include <SafeFileWriter.h>
#include <SingleInstance.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Under the test runner, boxes that the process shows are written to $QUORIN_DIALOG_LOG and answered
// with the buttons listed in $QUORIN_DIALOG_ANSWERS (then Cancel), so process tests never block.
std::unique_ptr<platform::ScriptedDialogs> InstallDialogLog()
{
    const QString log = qEnvironmentVariable("QUORIN_DIALOG_LOG");
    if (log.isEmpty() || !platform::DialogSeam::underTest())
        return nullptr;
    auto seam = std::make_unique<platform::ScriptedDialogs>(
        [log](const QString& why) { platform::AppendToFileSafely(log, why.toUtf8() + '\n'); });
    for (const QString& a : qEnvironmentVariable("QUORIN_DIALOG_ANSWERS").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int button = a.toInt();
        seam->answerIf([log](const platform::DialogRequest& r) {
            platform::AppendToFileSafely(log, r.describe().toUtf8() + '\n');
            return true;
        }, platform::DialogAnswer{button, {}, {}});
    }
    return seam;
}

bool ReadFlags2V45(uint32_t& value)
{
    KvexRegistryExW registry(KvexRegistryExW::UseDefaultUser);
    if (!registry.OpenKeyReadOnlyEx(u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\Interface"))
        return false;
    if (!registry.ValueExists(QStringLiteral("Flags2V45")))
        return false;
    return registry.ReadIntegerEx(u"Flags2V45", value);
}

// The settings; a registry that cannot be read is named to the user (the damaged file is left alone).
bool ReadAllSettings()
{
    QString why;
    if (platform::Registry::checkDatabases(&why) != platform::ERROR_SUCCESS) {
        std::fprintf(stderr, "quorin: the settings cannot be read: %s\n", why.toLocal8Bit().constData());
        const std::u16string text = (QStringLiteral("The settings cannot be read:\n\n") + why).toStdU16String();
        TaskMessageBox(nullptr, text.c_str(), u"Tagsmith: Settings Error",
                       platform::MB_SETFOREGROUND | platform::MB_ICONERROR, u"Can't read the settings.");
        return false;
    }
    // Some hundreds of values: read in one read transaction rather than a lock round each.
    platform::RegReadScope reading;
    return ReadSettings();
}

// What the start-up asks of the window before the main window exists: the splash (shown late when the
// user chose to run a second instance) and its notices. Lines for the command queue go straight into the
// program's queue (the default). The main window takes over once it is built.
class StartupServices : public WindowServices {
public:
    void ShowSplash() override
    {
        if (!splashwindow)
            ::ShowSplash(kShowSplash);
    }
    void SetSplashStatus(const QString& text) override { ShowSplashMessage(text); }
};

}  // namespace

int main(int argc, char** argv)
{
    // A file-size limit makes a write fail, never ends the program with the user's edits in it.
    platform::keepFileSizeLimitAnError();
    // The start allocates and first touches about 8 MB; on huge pages that is a few page faults, not
    // two thousand. (A larger reserve would also keep a document's buffers of up to its size on the heap
    // after use, where the allocator otherwise maps them apart and gives them back: 8 MB leaves the
    // memory of an open as it was.)
    platform::ReserveHeapOnHugePages(std::size_t(8) << 20);
    // The font configuration is read on a thread of its own from the first moment; the splash's first
    // show would wait for it otherwise.
    FontsAhead fonts;
    QuorinApplication app(argc, argv);
    // Its thread ends before the application object, whose font database it uses, goes.
    struct FinishFonts {
        FontsAhead& fonts;
        ~FinishFonts() { fonts.Finish(); }
    } finishfonts{fonts};
    fonts.ApplicationReady();
    InstallCrashFilter();
    QApplication::setApplicationName(QStringLiteral("quorin"));
    // Before any window: the menu bar and the tool bars take their pictures from the style as they are made.
    QApplication::setStyle(new ResourceIconStyle(QApplication::style()->name()));
    // The program ends when the main window's close is accepted, not when its last window goes: a tool
    // window left open must not keep it running.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::actOnMnemonicsAtOnce(app);
    std::unique_ptr<platform::ScriptedDialogs> dialoglog = InstallDialogLog();

    // The program object comes after the application: its defaults ask the screen and the fonts.
    {
        platform::RegReadScope reading;
        theprogram = new prgclass();
    }
    volatileclass& v = *theprogram->volatileinfo;
    QPointer<TQuorinQEForm> form;

    StartupContext context;
    QStringList refused;
    context.commandline = StrStoreW(BuildCommandLine(QCoreApplication::arguments().mid(1), &refused));
    context.stateflags = &v.stateflags;
    context.hascommandline = &v.hascommandline;
    context.programruns = &v.programruns;
    context.shuttingdown = &v.shuttingdown;
    context.readsettings = ReadAllSettings;
    context.readflags2v45 = [](uint32_t& value) {
        if (!ReadFlags2V45(value))
            return false;
        theprogram->interfaceinfo->flags2v45 = value;
        return true;
    };

    int exitCode = exitcode::Normal;
    StartupServices startup;
    SetWindowServices(&startup);
    std::unique_ptr<platform::SingleInstance> instance;
    bool loopRan = false;
    try {
        if (!refused.isEmpty())
        {
            const std::u16string text = (QStringLiteral("These command-line arguments hold a double quote and were "
                                                        "left out:\n\n") + refused.join(QLatin1Char('\n'))).toStdU16String();
            TaskMessageBox(nullptr, text.c_str(), u"Tagsmith: Command Line",
                           platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION, u"Arguments left out.");
        }
        PreprocessCommandLine(context);

        instance = std::make_unique<platform::SingleInstance>(QString::fromLatin1(kInstanceName));
        const platform::SingleInstance::Role role = instance->start();
        if (role == platform::SingleInstance::Role::Failed)
            std::fprintf(stderr, "quorin: no single-instance socket: %s\n", instance->errorString().toLocal8Bit().constData());
        QObject::connect(instance.get(), &platform::SingleInstance::messageReceived, instance.get(),
                         [&](const QByteArray& message) { ReceiveHandOver(context, message); });
        context.instance = instance.get();

        // The engine comes only from the executable's own folder, whatever the settings name as the
        // program folder: a library is code, and nothing a setting says should choose it.
        const QString programfolder = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
        if (role != platform::SingleInstance::Role::Secondary) {
            // A start that will go on maps the engine library meanwhile; its load below takes it over.
            const EngineRuntime names = v.Engine();
            MapValidatorLibraryAhead(programfolder, names.firstname, names.secondname);
            // The splash and the settings are the first to ask for fonts.
            fonts.WaitUntilReady();
            startup.ShowSplash();
        }

        bool stop = true;
        exitCode = PrepareStartup(context, stop);
        // The files of the inserter toolbars that will show are read meanwhile on threads of their own:
        // the engine and most of the window are made before those toolbars are.
        if (!stop)
            ReadShownInserterConfigurationsAhead(v.inserters.get(), theprogram->interfaceinfo->textinserterflags);
        if (!stop) {
            // The settings are read; the splash catches up before the engine's load.
            LetSplashRepaint();
            EngineRuntime runtime = v.Engine();
            runtime.configversion = &theprogram->accesscontrol->configversion;
            runtime.folder = programfolder;
            const int loaded = LoadValidatorEngine(runtime, nullptr, 0);
            exitCode = ExitCodeForEngineResult(loaded, stop);
            if (loaded == kEngineNoSession) {
                // The program cannot validate without a session: say so rather than end without a word.
                TaskMessageBox(nullptr,
                               u"The validator engine refused to open a session, so Tagsmith cannot run. "
                               u"Reinstalling may help.",
                               u"Tagsmith: Validator Engine Error",
                               platform::MB_SETFOREGROUND | platform::MB_ICONERROR,
                               u"The validator engine could not start.");
            }
        }
        if (!stop)
            ConnectEngineCallbacks(*theprogram, stop);
        if (!stop) {
            LetSplashRepaint();
            windowServices().SetSplashStatus(QStringLiteral("Creating main editor form..."));
            form = new TQuorinQEForm;
            form->onclosed = [] { QCoreApplication::quit(); };
            FinishStartup(*theprogram, form);
            windowServices().SetSplashStatus(QStringLiteral("Running..."));
            form->show();
            // A termination signal asks as the close button does: unsaved work is never dropped unasked.
            platform::closeOnTerminationSignals([window = QPointer<TQuorinQEForm>(form)] {
                if (window) window->close();
            });
            // The splash goes once the main window is up.
            if (splashwindow)
                splashwindow->close();
            loopRan = true;
            // Idle time starts only now: nothing of the first-idle start-up may run on a half-built window.
            form->StartIdleProcessing();
            exitCode = QApplication::exec();
        }
    } catch (const std::exception& e) {
        QuorinApplication::ShowException(QString::fromLocal8Bit(e.what()));
    }
    (void)loopRan;
    // A start that ended before the engine's step lets go of the library mapped for it.
    DropValidatorLibraryAhead();

    if (splashwindow)
        delete splashwindow.data();
    SetWindowServices(nullptr);
    // Progress windows closed after shutdown's own clean-up wait in the run-time state's list, unparented
    // and hidden: they go from there first, or the window sweep below would delete them and the list a
    // second time.
    if (theprogram && theprogram->volatileinfo) theprogram->volatileinfo->FreeDeferredObjects();
    // Every window goes before the engine library: a window the engine made, or one it is connected to,
    // must never outlive the code behind it.
    delete form.data();
    // Held as guarded pointers first: a top-level window parented to another one goes with its parent, and
    // must not be deleted a second time from the list.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    instance.reset();
    if (v.enginelibrary && v.enginehandle >= 0 && engine::QuorinFreeHandle)
        engine::QuorinFreeHandle(v.enginehandle, 0);  // the engine closes what it still has open
    // The program object goes last; its run-time state releases the engine library.
    delete theprogram;
    theprogram = nullptr;
    dialoglog.reset();
    return exitCode;
}
