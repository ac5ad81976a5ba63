// Shell registration in a private XDG home: the verbs in the registry, the desktop entry (checked by
// desktop-file-validate when it is installed) and the added associations of mimeapps.list; removal leaves
// the user's files as they were, byte for byte; the browser's view-source editor saved and restored.
#include "DesktopAssociations.h"
#include "DialogSeam.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "ProcessLauncher.h"
#include "Registry.h"
#include "ShellRegistration.h"
#include "../support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::RegKey;
using platform::ScriptedDialogs;

namespace {

const QString kSettings = QString::fromUtf16(kSettingsKey);

QByteArray ReadFile(const QString& path) { return testsupport::FileBytes(path, "<missing>"); }
void WriteFile(const QString& path, const QByteArray& bytes) { QVERIFY(testsupport::WriteBytes(path, bytes)); }

QString Default(platform::RegRoot root, const QString& path)
{
    RegKey key;
    QString value;
    if (RegKey::openKey(root, path, platform::KEY_READ, key) == platform::ERROR_SUCCESS)
        key.queryString(QString(), value);
    return value;
}

bool KeyExists(platform::RegRoot root, const QString& path)
{
    RegKey key;
    return RegKey::openKey(root, path, platform::KEY_READ, key) == platform::ERROR_SUCCESS;
}

void SetString(platform::RegRoot root, const QString& path, const QString& name, const QString& value)
{
    RegKey key;
    QCOMPARE(RegKey::createKey(root, path, platform::KEY_ALL_ACCESS, key), platform::ERROR_SUCCESS);
    QCOMPARE(key.setString(name, value), platform::ERROR_SUCCESS);
}

void DeleteTree(platform::RegRoot root, const QString& path)
{
    RegKey key;
    if (RegKey::openKey(root, QString(), platform::KEY_ALL_ACCESS, key) == platform::ERROR_SUCCESS)
        key.deleteTree(path);
}

} // namespace

class ShellRegistrationTest : public QObject {
    Q_OBJECT
    QTemporaryDir program;
    QString mimeapps;
    QString entry;

    // The program file the verbs run, named through the settings as the setup would.
    void InstallProgram(const QString& name)
    {
        const QString path = QDir(program.path()).filePath(name);
        WriteFile(path, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetString(platform::HKEY_CURRENT_USER, kSettings, QStringLiteral("InstallDirV90"), program.path() + "/");
        SetString(platform::HKEY_CURRENT_USER, kSettings, QStringLiteral("ValidatorEXE"), name);
        SetString(platform::HKEY_CURRENT_USER, kSettings, QStringLiteral("EditorEXE"), name);
    }

    bool Add(ScriptedDialogs& script)
    {
        script.answerIf(QStringLiteral("Add file associations?"), platform::IDYES)
            .answerIf(QStringLiteral("Success!"), platform::IDOK);
        return AddFileAssociations(nullptr, false, true);
    }
    bool Remove(ScriptedDialogs& script)
    {
        script.answerIf(QStringLiteral("Tagsmith: Success"), platform::IDOK);
        return RemoveFileAssociations(nullptr, true);
    }

private slots:
    void init()
    {
        QVERIFY(program.isValid());
        QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(qEnvironmentVariable("QUORIN_TEST_ROOT")));
        DeleteTree(platform::HKEY_CURRENT_USER, QStringLiteral("Software"));
        DeleteTree(platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"));
        mimeapps = desktopassoc::MimeAppsPath();
        entry = QDir(desktopassoc::ApplicationsFolder()).filePath(desktopassoc::EntryFileName());
        QFile::remove(mimeapps);
        QFile::remove(entry);
        InstallProgram(QStringLiteral("quorin"));
    }

    // Add, look at what was written, remove: the user's mimeapps.list comes back byte for byte, with
    // their own defaults and associations untouched throughout.
    void addThenRemoveKeepsTheUsersFiles_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("defaults only") << QByteArray("[Default Applications]\ntext/html=browser.desktop;\n");
        QTest::newRow("own associations")
            << QByteArray("[Default Applications]\ntext/html=browser.desktop;\n\n[Added Associations]\n"
                          "text/html=other.desktop;\ntext/css=styler.desktop\nimage/png=viewer.desktop;\n\n"
                          "[Removed Associations]\ntext/plain=gone.desktop;\n");
    }
    void addThenRemoveKeepsTheUsersFiles()
    {
        QFETCH(QByteArray, original);
        if (!original.isEmpty())
            WriteFile(mimeapps, original);
        {
            ScriptedDialogs script;
            QVERIFY(Add(script));
        }
        const QByteArray added = ReadFile(mimeapps);
        const int section = added.indexOf("[Added Associations]");
        QVERIFY(section >= 0);
        const QByteArray associations = added.mid(section);
        QVERIFY(associations.contains("text/html=") && associations.contains("orvane-quorin.desktop;"));
        QVERIFY(associations.contains("text/css="));
        if (original.contains("[Default Applications]"))
            QVERIFY(added.startsWith("[Default Applications]\ntext/html=browser.desktop;\n"));
        QVERIFY(!added.mid(0, section).contains("orvane-quorin"));
        if (original.contains("other.desktop"))
            QVERIFY(associations.contains("text/html=other.desktop;orvane-quorin.desktop;"));

        const QString text = QString::fromUtf8(ReadFile(entry));
        QVERIFY(text.contains(QStringLiteral("Exec=\"%1\" -o %f").arg(program.filePath("quorin"))));
        QVERIFY(text.contains(QStringLiteral("Exec=\"%1\" -v %f").arg(program.filePath("quorin"))));
        QVERIFY(text.contains(QStringLiteral("Actions=Edit;Validate;")));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty()) {
            platform::LaunchRequest request;
            request.program = validator;
            request.arguments = {entry};
            const platform::LaunchResult run = platform::ProcessLauncher::RunAndCapture(request);
            QVERIFY2(run.status == platform::LaunchStatus::Finished && run.exitCode == 0, run.output.constData());
        }

        // The registry's record: both verbs on HTML, only Edit on style sheets.
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\.htm"), QStringLiteral("htmlfile"));
        const QString command = Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\htmlfile\\shell\\ValidateQuorinLite\\command");
        QCOMPARE(command, "\"" + program.filePath("quorin") + "\"  -v \"%1\"");
        QVERIFY(KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\cssfile\\shell\\EditQuorinLite\\command"));
        QVERIFY(!KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\cssfile\\shell\\ValidateQuorinLite"));
        QVERIFY(KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\Applications\\quorin\\shell\\edit\\command"));

        {
            ScriptedDialogs script;
            QVERIFY(Remove(script));
        }
        QVERIFY(!QFileInfo::exists(entry));
        if (original.isEmpty())
            QVERIFY(!QFileInfo::exists(mimeapps));
        else
            QCOMPARE(ReadFile(mimeapps), original);
        for (const ShellExtensionGroup& group : ShellExtensionGroups())
            for (const QString& ext : group.extensions) {
                const QString cls = Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\" + ext);
                QVERIFY(!KeyExists(platform::HKEY_CLASSES_ROOT, cls + "\\shell\\ValidateQuorinLite"));
                QVERIFY(!KeyExists(platform::HKEY_CLASSES_ROOT, cls + "\\shell\\EditQuorinLite"));
            }
        QVERIFY(!KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\Applications\\quorin"));
        QVERIFY(!KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\.htm\\OpenWithList\\quorin"));
    }

    // An extension bound to another class gets the verbs there, and that class keeps its description;
    // registering twice leaves one verb with the same command line.
    void existingClassAndSecondRegistration()
    {
        SetString(platform::HKEY_CURRENT_USER, "Software\\Classes\\.htm", QString(), QStringLiteral("mypages"));
        SetString(platform::HKEY_CURRENT_USER, "Software\\Classes\\mypages", QString(), QStringLiteral("My Pages"));
        for (int i = 0; i < 2; ++i) {
            ScriptedDialogs script;
            QVERIFY(Add(script));
        }
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\mypages"), QStringLiteral("My Pages"));
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\mypages\\shell\\EditQuorinLite"),
                 QStringLiteral("&Edit with Tagsmith Lite"));
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\mypages\\shell\\EditQuorinLite\\command"),
                 "\"" + program.filePath("quorin") + "\"  -o \"%1\"");
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\rtfile"), QStringLiteral("RealText Clip"));
        const QByteArray list = ReadFile(mimeapps);
        QCOMPARE(list.count("text/html="), 1);
        QCOMPARE(list.count("orvane-quorin.desktop"), list.count("\n") - 1);
        ScriptedDialogs script;
        QVERIFY(Remove(script));
        QVERIFY(!QFileInfo::exists(mimeapps));
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\.htm"), QStringLiteral("mypages"));
    }

    // The program path goes into a desktop entry's command line: a name from the settings that is not a
    // plain file name, or a file that is not there, is refused with the box and nothing is written.
    void unusableProgramNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("path") << "../quorin";
        QTest::newRow("quote") << "quo\"rin";
        QTest::newRow("newline") << "quo\nrin";
        QTest::newRow("missing") << "nothere";
    }
    void unusableProgramNamesAreRefused()
    {
        QFETCH(QString, name);
        SetString(platform::HKEY_CURRENT_USER, kSettings, QStringLiteral("ValidatorEXE"), name);
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Add file associations?"), platform::IDYES)
            .answerIf(QStringLiteral("GetPathFromRegistry() failed"), platform::IDOK);
        // Without an owner window and without the result flag the failure box of the whole run is not shown.
        QVERIFY(!AddFileAssociations(nullptr, true, false));
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(!KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\.htm"));
    }

    void declinedQuestionChangesNothing()
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Add file associations?"), platform::IDNO);
        QVERIFY(AddFileAssociations(nullptr, true, true));
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(!QFileInfo::exists(mimeapps));
    }

    // Exec quoting by the desktop entry rules: the path stays one argument whatever it holds.
    void execQuoting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "/opt/q/quorin" << "\"/opt/q/quorin\"";
        QTest::newRow("blank") << "/opt/my q/quorin" << "\"/opt/my q/quorin\"";
        QTest::newRow("quote") << "/opt/a\"b/quorin" << "\"/opt/a\\\\\"b/quorin\"";
        QTest::newRow("dollar") << "/opt/$(x)/quorin" << "\"/opt/\\\\$(x)/quorin\"";
        QTest::newRow("percent") << "/opt/100%/quorin" << "\"/opt/100%%/quorin\"";
        QTest::newRow("backslash") << "/opt/a\\b/quorin" << "\"/opt/a\\\\\\\\b/quorin\"";
    }
    void execQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, quoted);
        QCOMPARE(desktopassoc::QuoteExecArgument(path), quoted);
    }

    // The user changed our line meanwhile: removal takes out only our entry and keeps theirs.
    void removalKeepsEntriesAddedLater()
    {
        WriteFile(mimeapps, "[Added Associations]\ntext/html=other.desktop;\n");
        {
            ScriptedDialogs script;
            QVERIFY(Add(script));
        }
        QByteArray list = ReadFile(mimeapps);
        list.replace("text/html=other.desktop;orvane-quorin.desktop;", "text/html=other.desktop;orvane-quorin.desktop;later.desktop;");
        WriteFile(mimeapps, list);
        ScriptedDialogs script;
        QVERIFY(Remove(script));
        QCOMPARE(ReadFile(mimeapps), QByteArray("[Added Associations]\ntext/html=other.desktop;later.desktop;\n"));
    }

    // Making the view-source editor twice and restoring once brings back the editor set before; with no
    // editor before, the restore leaves none, and empty keys go.
    void viewSourceEditorRestored_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("an editor before") << "/usr/bin/oldeditor";
        QTest::newRow("none before") << QString();
    }
    void viewSourceEditorRestored()
    {
        QFETCH(QString, before);
        const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor\\Editor Name");
        if (!before.isEmpty())
            SetString(platform::HKEY_LOCAL_MACHINE, key, QString(), before);
        for (int i = 0; i < 2; ++i) {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("View Source"), KvexTDInfo::FirstCustomButton)
                .answerIf(QStringLiteral("A browser restart may be needed."), platform::IDOK);
            QCOMPARE(MakeSourceViewer(nullptr, true), 1);
            QCOMPARE(Default(platform::HKEY_LOCAL_MACHINE, key), program.filePath("quorin"));
        }
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Restore source viewer?"), platform::IDYES)
            .answerIf(QStringLiteral("Source Viewer Restored"), platform::IDOK);
        QCOMPARE(RestoreSourceViewer(nullptr, 0), 1);
        QCOMPARE(Default(platform::HKEY_LOCAL_MACHINE, key), before);
        QCOMPARE(KeyExists(platform::HKEY_LOCAL_MACHINE, key), !before.isEmpty());
    }

    void restoreWithNothingSavedSaysSoOnce()
    {
        SetString(platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Vendor", QStringLiteral("x"), QStringLiteral("y"));
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Restore source viewer?"), platform::IDYES)
            .answerIf(QStringLiteral("The restore may have failed."), platform::IDOK);
        QCOMPARE(RestoreSourceViewer(nullptr, 0), 1);
        QCOMPARE(int(script.seen().size()), 2);
    }
};

QTEST_MAIN(ShellRegistrationTest)
#include "test_shell_registration.moc"
