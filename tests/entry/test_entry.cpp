// The entry of quorin. Command-line joining, the quiet and batch switches, the hand-over message and
// the resolving of relative names are checked as functions; the exit codes are checked on the real
// executable, copied into a program folder of its own with the fake engine beside it.
#include "Startup.h"
#include "WindowServices.h"
#include "../support/TestEngine.h"

#include <DialogSeam.h>
#include <Registry.h>
#include <SingleInstance.h>
#include <StringArrayStoreW.h>
#include <abi/EngineOptionsLock.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The window's side of the start-up: the lines it is given for the queue and the shell removal.
class StartupWindow : public WindowServices {
public:
    QStringList queued;
    bool removeCalled = false;
    QWidget* removedFor = reinterpret_cast<QWidget*>(1);

    void QueueHandedOverLine(const QString& line, bool atFront) override
    {
        queued << (atFront ? "front:" : "end:") + line;
    }
    void RemoveAssociations(QWidget* owner) override
    {
        removeCalled = true;
        removedFor = owner;
    }
};

}  // namespace

class EntryTest : public QObject {
    Q_OBJECT

    // A program folder with the executable and, when asked, a fake engine under the first name (or under
    // the second, for a variant written "second:<variant>").
    struct ProgramFolder {
        QTemporaryDir dir;
        QString log() const { return dir.filePath("dialogs.log"); }
        QString exe() const { return dir.filePath("quorin"); }
        bool make(const char* variant, const QByteArray& config)
        {
            if (!QFile::copy(QStringLiteral(QUORIN_EXECUTABLE), exe()))
                return false;
            // The main window loads the shipped scheme files from its program folder.
            const QString schemes = QFileInfo(QStringLiteral(QUORIN_EXECUTABLE)).absolutePath() + "/ParserSchemes";
            if (!QFile::link(schemes, dir.filePath("ParserSchemes")))
                return false;
            // And the inserters' configuration files, which start-up copies to the per-user folder.
            for (const char* file : {"taginsertercfg.txt", "cssinsertercfg.txt", "userinsertercfg.txt",
                                     "javascriptinsertercfg.txt", "phpinsertercfg.txt"}) {
                const QString shipped = QFileInfo(QStringLiteral(QUORIN_EXECUTABLE)).absolutePath() + u'/' + QLatin1String(file);
                if (!QFile::link(shipped, dir.filePath(QLatin1String(file))))
                    return false;
            }
            QString name = QStringLiteral("quorinvalidatorliteV90.so");
            QString which = QString::fromLatin1(variant ? variant : "");
            // "cut:" and "cut+second:": the first library cut to half its length (a copy that stopped
            // short), alone or with a whole second library beside it.
            if (which.startsWith("cut:") || which.startsWith("cut+second:")) {
                const bool second = which.startsWith("cut+second:");
                which = which.mid(which.indexOf(u':') + 1);
                const QString cut = dir.filePath(name);
                if (!testsupport::TestEngine::copyFake(which, cut))
                    return false;
                QFile f(cut);
                if (!f.resize(f.size() / 2))
                    return false;
                if (!second)
                    variant = nullptr;
                name = QStringLiteral("quorinvalidator.so");
            }
            if (which.startsWith("second:")) {
                which = which.mid(7);
                name = QStringLiteral("quorinvalidator.so");
            }
            if (variant && !testsupport::TestEngine::copyFake(which, dir.filePath(name)))
                return false;
            QFile f(dir.filePath("fake.cfg"));
            return f.open(QIODevice::WriteOnly) && f.write(config) == config.size();
        }
        QProcessEnvironment environment(const QString& answers = QString()) const
        {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QUORIN_FAKE_ENGINE_CONFIG", dir.filePath("fake.cfg"));
            env.insert("QUORIN_DIALOG_LOG", log());
            env.insert("QUORIN_DIALOG_ANSWERS", answers);
            return env;
        }
        QString boxes() const
        {
            QFile f(log());
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }
    };

    static int run(const ProgramFolder& p, const QStringList& args, const QString& answers = QString(),
                   const QString& cwd = QString())
    {
        QProcess proc;
        proc.setProcessEnvironment(p.environment(answers));
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!cwd.isEmpty())
            proc.setWorkingDirectory(cwd);
        proc.start(p.exe(), args);
        if (!proc.waitForFinished(30000)) {
            proc.kill();
            proc.waitForFinished();
            return -100;
        }
        return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -200;
    }

    static QString socketPath()
    {
        return platform::SingleInstance::runtimeFolder() + QLatin1Char('/') + QLatin1String(kInstanceName) +
               QStringLiteral(".socket");
    }

    static bool instanceAnswers()
    {
        QLocalSocket s;
        s.connectToServer(socketPath());
        const bool up = s.waitForConnected(200);
        s.abort();
        return up;
    }

private slots:
    void commandLineJoining()
    {
        QStringList refused;
        QCOMPARE(BuildCommandLine({"-b3", "my page.htm", "x\ty", "a.htm"}, &refused),
                 QStringLiteral("-b3 \"my page.htm\" \"x\ty\" a.htm"));
        QVERIFY(refused.isEmpty());
        QCOMPARE(BuildCommandLine({"a\"b.htm", "c.htm"}, &refused), QStringLiteral("c.htm"));
        QCOMPARE(refused, QStringList{"a\"b.htm"});
        // Whatever white space a name holds, the line splits back into the names it was joined from.
        const QStringList names{"-b3", "tab\there.htm", "line\nbreak.htm", "cr\r\nlf.htm", "", "plain.htm",
                                "two  blanks.htm", "\u00a0nbsp.htm"};
        const QString line = BuildCommandLine(names, &refused);
        QCOMPARE(SplitCommandLine(line), QStringList(names).filter(QRegularExpression(".")));
    }

    void quietAndBatchSwitches_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("process");
        QTest::addRow("quiet start takes its value along") << "-quietstart \"a b.htm\"" << "" << true << false;
        QTest::addRow("quiet start in any case, after a name") << "a.htm -QuietStart 1" << "a.htm" << true << false;
        QTest::addRow("quiet start alone") << "-quietstart" << "" << true << false;
        QTest::addRow("quiet start inside a word is no switch") << "-quietstarted" << "-quietstarted" << false << true;
        QTest::addRow("batch switch keeps the line") << "-b3 page.htm" << "-b3 page.htm" << true << true;
        QTest::addRow("-b alone") << "-b" << "-b" << true << true;
        QTest::addRow("-b inside a word is no switch") << "-bx page.htm" << "-bx page.htm" << false << true;
        QTest::addRow("plain line") << "page.htm" << "page.htm" << false << true;
        QTest::addRow("empty") << "" << "" << false << false;
    }
    void quietAndBatchSwitches()
    {
        QFETCH(QString, line);
        QFETCH(QString, after);
        QFETCH(bool, quiet);
        QFETCH(bool, process);
        uint32_t flags = 0;
        uint8_t has = 0;
        StartupContext c;
        c.commandline = StrStoreW(line);
        c.stateflags = &flags;
        c.hascommandline = &has;
        PreprocessCommandLine(c);
        QCOMPARE(c.commandline.toQString().trimmed(), after);
        QCOMPARE((flags & stateflag::QuietStart) != 0, quiet);
        QCOMPARE(has != 0, process);
    }

    void processCommandLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("removed");
        QTest::addRow("-x") << "-x" << 0 << true;
        QTest::addRow("-X with more") << "-Xyz page.htm" << 0 << true;
        QTest::addRow("a lone dash is queued") << "-" << 1 << false;
        QTest::addRow("x without a dash") << "x.htm" << 1 << false;
        QTest::addRow("another switch") << "-Quit" << 1 << false;
        QTest::addRow("x later in the line") << "page.htm -x" << 1 << false;
    }
    void processCommandLine()
    {
        QFETCH(QString, line);
        QFETCH(int, result);
        QFETCH(bool, removed);
        uint8_t has = 0;
        StartupWindow window;
        SetWindowServices(&window);
        StartupContext c;
        c.hascommandline = &has;
        QWidget owner;
        QCOMPARE(ProcessCommandLine(c, &owner, line), result);
        SetWindowServices(nullptr);
        QCOMPARE(has, uint8_t(1));
        QCOMPARE(window.removeCalled, removed);
        if (removed)
            QCOMPARE(window.removedFor, &owner);
        QCOMPARE(window.queued, removed ? QStringList{} : QStringList{"front:" + line});
        // Without shell registration the removal has nowhere to go, and the answer stays the same.
        QCOMPARE(ProcessCommandLine(c, &owner, line), result);
    }

    void handOverCarriesTheWorkingFolder()
    {
        const QString longLine = QString(5000, QLatin1Char('a'));
        QString line, folder;
        QVERIFY(DecodeHandOver(EncodeHandOver(longLine, "/home/u/site"), line, folder));
        QCOMPARE(line, longLine);
        QCOMPARE(folder, QStringLiteral("/home/u/site"));
        QVERIFY(!DecodeHandOver("something else", line, folder));

        QCOMPARE(ResolveHandedOverLine("page.htm \"sub dir/b.htm\" /abs/c.htm http://x.org/d.htm", "/home/u/site"),
                 QStringLiteral("/home/u/site/page.htm \"/home/u/site/sub dir/b.htm\" /abs/c.htm http://x.org/d.htm"));
        QCOMPARE(ResolveHandedOverLine("-CheckForUpdates", "/home/u"), QStringLiteral("-CheckForUpdates"));
        QCOMPARE(ResolveHandedOverLine("../up.htm", "/home/u/site"), QStringLiteral("/home/u/up.htm"));
        // A line that begins with an absolute path is documents too: the names after it are still resolved.
        QCOMPARE(ResolveHandedOverLine("/abs/a.htm b.htm", "/home/u/site"),
                 QStringLiteral("/abs/a.htm /home/u/site/b.htm"));
    }

    void receiverQueuesUnlessShuttingDown()
    {
        StartupWindow window;
        SetWindowServices(&window);
        uint8_t shutting = 0;
        StartupContext c;
        c.shuttingdown = &shutting;
        ReceiveHandOver(c, EncodeHandOver("a.htm", "/w"));
        ReceiveHandOver(c, "not a hand-over");
        shutting = 1;
        ReceiveHandOver(c, EncodeHandOver("b.htm", "/w"));
        SetWindowServices(nullptr);
        QCOMPARE(window.queued, QStringList{"end:/w/a.htm"});
    }

    void engineResultsBecomeExitCodes()
    {
        struct {
            int result, code;
            bool stop;
        } cases[] = {{0, 0, false}, {1, 0, false}, {-1, 8, true}, {-2, 9, true}, {-3, 11, true}, {-4, 0, true}};
        for (const auto& c : cases) {
            bool stop = false;
            QCOMPARE(ExitCodeForEngineResult(c.result, stop), c.code);
            QCOMPARE(stop, c.stop);
        }
    }

    void exitCodes_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("box");
        QTest::addRow("normal end") << "full" << QByteArray() << QStringList{"-Quit"} << 0 << "";
        QTest::addRow("no engine library") << "" << QByteArray() << QStringList{"-Quit"} << 8
                                           << "Cannot load validator DLL";
        QTest::addRow("only the second library file") << "second:full" << QByteArray() << QStringList{"-Quit"} << 0
                                                      << "";
        QTest::addRow("first library cut short: the second is used") << "cut+second:full" << QByteArray()
                                                                    << QStringList{"-Quit"} << 0 << "";
        QTest::addRow("only library cut short: as missing") << "cut:full" << QByteArray() << QStringList{"-Quit"}
                                                            << 8 << "Cannot load validator DLL";
        QTest::addRow("export missing") << "no-QuorinSpellCheck2W" << QByteArray() << QStringList{"-Quit"} << 9
                                        << "Cannot initialize DLL pointers";
        QTest::addRow("called export missing") << "no-QuorinGetNewHandle" << QByteArray() << QStringList{"-Quit"} << 9
                                               << "Cannot initialize DLL pointers";
        QTest::addRow("engine too old") << "full" << QByteArray("version=90250\n") << QStringList{"-Quit"} << 11
                                        << "(9.0250) is too old";
        QTest::addRow("oldest engine accepted") << "full" << QByteArray("version=90251\n") << QStringList{"-Quit"} << 0
                                                << "";
        QTest::addRow("no session: told, exit 0") << "full" << QByteArray("session=-1\n") << QStringList{"-Quit"} << 0
                                                  << "refused to open a session";
        QTest::addRow("configuration fails: reported, runs") << "full" << QByteArray("config=-1\n")
                                                             << QStringList{"-Quit"} << 0
                                                             << "Error Opening Configuration File";
        QTest::addRow("-x removes associations") << "full" << QByteArray() << QStringList{"-x"} << 6 << "";
        QTest::addRow("-X with more") << "full" << QByteArray() << QStringList{"-Xyz", "page.htm"} << 6 << "";
    }
    void exitCodes()
    {
        QFETCH(QString, variant);
        QFETCH(QByteArray, config);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, box);
        ProgramFolder p;
        QVERIFY(p.make(variant.isEmpty() ? nullptr : variant.toLatin1().constData(), config));
        // Each row's program folder is new: an earlier row's stored folder would name its scheme files.
        platform::RegKey settings;
        if (platform::RegKey::openKey(platform::HKEY_CURRENT_USER, "Software\\Orvane\\Tagsmith Lite v6",
                                      platform::KEY_ALL_ACCESS, settings) == platform::ERROR_SUCCESS) {
            settings.deleteValue("InstallDirV90");
            settings.deleteTree("FileTypesAndParsers");
        }
        QCOMPARE(run(p, args), code);
        if (box.isEmpty())
            QVERIFY2(p.boxes().isEmpty(), qPrintable(p.boxes()));
        else
            QVERIFY2(p.boxes().contains(box), qPrintable(p.boxes()));
    }

    void realEngineLoadsAndIsReleasedAfterTheWindows()
    {
        // The build's own program folder holds the real engine under both names; a whole run with it ends
        // with 0 and no box, so its library goes only after every window it could have touched.
        QTemporaryDir dir;
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORIN_DIALOG_LOG", dir.filePath("dialogs.log"));
        proc.setProcessEnvironment(env);
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(QStringLiteral(QUORIN_EXECUTABLE), {"-Quit"});
        QVERIFY(proc.waitForFinished(30000));
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proc.exitCode(), 0);
        QVERIFY(!QFile::exists(dir.filePath("dialogs.log")));
    }

    // Nothing a start needs goes over the network, so a start loads none of the network libraries
    // (they and what they bring cost every start their loading): with no documents and with one, the
    // whole run to the first idle time and out, with the real engine. The loader's own record of the
    // files it maps is the witness.
    void startLoadsNoNetworkLibraries_data()
    {
        QTest::addColumn<bool>("withDocument");
        QTest::addRow("no documents") << false;
        QTest::addRow("a document") << true;
    }
    void startLoadsNoNetworkLibraries()
    {
        QFETCH(bool, withDocument);
        QTemporaryDir dir;
        // The document comes back from the last session (a command line's document would take "-Quit"
        // for a second document); the session is removed again for the tests after this one.
        constexpr char16_t kSession[] = u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\LastOpenFiles";
        const auto forgetSession = [] {
            platform::RegKey editor;
            if (platform::RegKey::openKey(platform::HKEY_CURRENT_USER, "Software\\Orvane\\Tagsmith Lite v6\\Editor",
                                          platform::KEY_ALL_ACCESS, editor) == platform::ERROR_SUCCESS)
                editor.deleteTree("LastOpenFiles");
        };
        forgetSession();
        const auto cleanup = qScopeGuard(forgetSession);
        if (withDocument) {
            QFile page(dir.filePath("page.html"));
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write("<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>x</p></body></html>\n");
            page.close();
            StringArrayStoreW session;
            session.addString(page.fileName().toStdU16String().c_str(), nullptr, StringArrayStoreW::AddAtEnd);
            QVERIFY(session.saveStringArray(platform::HKEY_CURRENT_USER, kSession, StringArrayStoreW::CountStored));
        }
        const QStringList args{"-Quit"};
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORIN_DIALOG_LOG", dir.filePath("dialogs.log"));
        env.insert("LD_DEBUG", "files");
        env.insert("LD_DEBUG_OUTPUT", dir.filePath("loader"));
        proc.setProcessEnvironment(env);
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(QStringLiteral(QUORIN_EXECUTABLE), args);
        QVERIFY(proc.waitForFinished(30000));
        QCOMPARE(proc.exitCode(), 0);
        QByteArray record;
        for (const QString& name : QDir(dir.path()).entryList({"loader.*"}, QDir::Files)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            record += f.readAll();
        }
        QByteArrayList mapped;
        for (const QByteArray& line : record.split('\n'))
            if (const qsizetype at = line.indexOf("file="); at >= 0)
                mapped << line.mid(at + 5, line.indexOf(' ', at) - at - 5);
        // The record is complete: the widgets library and the engine the start loads are in it.
        const auto has = [&](const char* part) {
            return std::any_of(mapped.begin(), mapped.end(), [&](const QByteArray& f) { return f.contains(part); });
        };
        QVERIFY2(has("libQt6Widgets") && has("quorinvalidatorliteV90.so"), record.left(2000).constData());
        for (const char* network : {"libQt6Network", "libkrb5", "libgssapi", "libproxy", "httpclient.so"})
            QVERIFY2(!has(network), network);
        if (withDocument) {  // the document was open: the session stored at the end names it again
            StringArrayStoreW stored;
            QVERIFY(stored.loadStringArray(platform::HKEY_CURRENT_USER, kSession, StringArrayStoreW::CountStored));
            QStringList files;
            stored.copyToStrings(files);
            QVERIFY2(files.contains(dir.filePath("page.html")), qPrintable(files.join(u'|')));
        }
    }

    void settingsThatCannotBeReadEndWithOne()
    {
        ProgramFolder p;
        QVERIFY(p.make("full", QByteArray()));
        QTemporaryDir broken;
        QFile db(broken.filePath("registry.db"));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.write(QByteArray(4096, 'x'));  // not a database
        db.close();
        QProcess proc;
        QProcessEnvironment env = p.environment();
        env.insert(platform::Registry::UserDbVariable, db.fileName());
        proc.setProcessEnvironment(env);
        proc.start(p.exe(), {"-Quit"});
        QVERIFY(proc.waitForFinished(30000));
        QCOMPARE(proc.exitCode(), 1);
        QCOMPARE(QFile(db.fileName()).size(), 4096);  // the damaged file is left for the user
    }

    void engineWindowOpenEndsWithTen()
    {
        ProgramFolder p;
        QVERIFY(p.make("full", QByteArray()));
        QLocalServer optionsWindow;  // plays the engine's open options window
        QLocalServer::removeServer(quorinEngineOptionsSocketPath());
        QVERIFY(optionsWindow.listen(quorinEngineOptionsSocketPath()));
        QByteArray asked;
        connect(&optionsWindow, &QLocalServer::newConnection, this, [&] {
            QLocalSocket* s = optionsWindow.nextPendingConnection();
            connect(s, &QLocalSocket::readyRead, this, [&asked, s] { asked += s->readAll(); });
        });
        QProcess proc;
        proc.setProcessEnvironment(p.environment());
        proc.start(p.exe(), {"-Quit"});
        QTRY_VERIFY_WITH_TIMEOUT(proc.state() == QProcess::NotRunning, 30000);
        QCOMPARE(proc.exitCode(), 10);
        QVERIFY2(p.boxes().contains("both the options dialog box and Configuration Editor must be closed"),
                 qPrintable(p.boxes()));
        QTRY_VERIFY_WITH_TIMEOUT(asked.contains("raise"), 30000);
    }

    void offscreenWithoutTheTestSwitchTheBoxWaits()
    {
        // Started by hand on the offscreen platform, without the test runner's switch, the program shows
        // its first box like any program and waits for the answer; it does not end at that box. The open
        // options window of the engine makes it ask at once.
        ProgramFolder p;
        QVERIFY(p.make("full", QByteArray()));
        QLocalServer optionsWindow;
        QLocalServer::removeServer(quorinEngineOptionsSocketPath());
        QVERIFY(optionsWindow.listen(quorinEngineOptionsSocketPath()));
        QProcessEnvironment env = p.environment();
        env.remove(QString::fromLatin1(platform::DialogSeam::kScriptedVariable));
        env.remove("QUORIN_DIALOG_LOG");
        env.remove("QUORIN_DIALOG_ANSWERS");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess proc;
        proc.setProcessEnvironment(env);
        QByteArray err;
        connect(&proc, &QProcess::readyReadStandardError, this, [&] { err += proc.readAllStandardError(); });
        proc.start(p.exe(), {"-Quit"});
        QTRY_VERIFY_WITH_TIMEOUT(err.contains("Waiting for an answer") || proc.state() == QProcess::NotRunning, 30000);
        const bool waiting = proc.state() == QProcess::Running;
        const int code = proc.exitCode();
        proc.kill();
        proc.waitForFinished();
        QVERIFY2(waiting, qPrintable(QStringLiteral("ended with %1: %2").arg(code).arg(QString::fromLocal8Bit(err))));
        QVERIFY2(err.contains("both the options dialog box and Configuration Editor must be closed"), err.constData());
        QVERIFY(!QFile::exists(p.log()));
    }

    void secondStartHandsOverAndEndsWithSeven()
    {
        ProgramFolder p;
        QVERIFY(p.make("full", QByteArray()));
        QProcess first;
        first.setProcessEnvironment(p.environment());
        first.start(p.exe(), QStringList{});
        QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(), 30000);

        // A long line, far beyond what the old transport carried, still arrives as one.
        QStringList many;
        for (int i = 0; i < 60; ++i)
            many << QStringLiteral("missing-document-%1.htm").arg(i);
        QTemporaryDir elsewhere;
        QCOMPARE(run(p, many, QString(), elsewhere.path()), 7);

        // Asked first when the user wants to be asked; "No" hands the empty line over.
        {
            platform::RegKey key;
            QCOMPARE(platform::RegKey::createKey(platform::HKEY_CURRENT_USER,
                                                 "Software\\Orvane\\Tagsmith Lite v6\\Editor\\Interface",
                                                 platform::KEY_ALL_ACCESS, key),
                     platform::ERROR_SUCCESS);
            QCOMPARE(key.setDword("Flags2V45", kAskRunAnotherInstance), platform::ERROR_SUCCESS);
        }
        QFile::remove(p.log());
        QCOMPARE(run(p, {}, QStringLiteral("7")), 7);
        QVERIFY2(p.boxes().contains("Run another instance?"), qPrintable(p.boxes()));

        QCOMPARE(run(p, {"-Quit"}), 7);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
    }

    void socketLeftByACrashIsNoRunningInstance()
    {
        ProgramFolder p;
        QVERIFY(p.make("full", QByteArray()));
        const QByteArray path = QFile::encodeName(socketPath());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path));
        ::unlink(path.constData());
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);  // the file stays; nobody listens on it
        QCOMPARE(run(p, {"-Quit"}), 0);
    }

    // A running instance that takes the connection but never confirms the line: the start shows no
    // splash (another instance was there) and goes on to its own first idle time, which runs the line.
    void startNotHandedOverGoesOnWithoutTheSplash()
    {
        ProgramFolder p;
        QVERIFY(p.make("full", QByteArray()));
        const QByteArray path = QFile::encodeName(socketPath());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        const auto closeSocket = qScopeGuard([&] {
            ::close(fd);
            ::unlink(path.constData());
        });
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path));
        ::unlink(path.constData());
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        QCOMPARE(::listen(fd, 4), 0);  // connections wait in the queue; nothing is ever read or answered
        QVERIFY(instanceAnswers());
        QCOMPARE(run(p, {"-Quit"}), 0);
        QVERIFY(!QFile::exists(p.log()));  // no box on the way
    }
};

QTEST_MAIN(EntryTest)
#include "test_entry.moc"
