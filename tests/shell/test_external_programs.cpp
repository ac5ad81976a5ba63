// Where the outside programs are found (the machine's application-path keys, the vendor key, then PATH)
// and what they get: the document's path as exactly one argument whatever characters it holds, also
// when a real program is started.
#include "ExternalPrograms.h"
#include "ProcessLauncher.h"
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::RegKey;

namespace {

// Tests where an outside program's file is looked up and what argument list it is given. Each case
// starts from a new temporary folder, an emptied machine SOFTWARE tree and a PATH that holds only
// that folder. It then plants program files and registry values and calls FindExternalProgram,
// ExternalProgramArguments or DecideSaveBeforeStart. The lookupOrder rows encode keys as short
// strings, which the test body turns into App Paths or vendor values. One case starts a shell
// script through ProcessLauncher and reads back the argument list the script recorded. kAppPaths
// is the prefix that each App Paths row's key name is appended to.
const QString kAppPaths = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");

// Writes body to path, truncating any old file, and gives the owner read, write and execute bits.
// It returns the path, or an empty string when the file cannot be opened, which
// realProgramGetsOneArgument checks.
QString MakeProgram(const QString& path, const QByteArray& body = "#!/bin/sh\nexit 0\n")
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(body);
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Creates the key under the machine root if needed and writes one string value. An empty name
// writes the key's default value, which is what the rows with "||" use.
void SetMachineString(const QString& path, const QString& name, const QString& value)
{
    RegKey key;
    QCOMPARE(RegKey::createKey(platform::HKEY_LOCAL_MACHINE, path, platform::KEY_ALL_ACCESS, key), platform::ERROR_SUCCESS);
    QCOMPARE(key.setString(name, value), platform::ERROR_SUCCESS);
}

} // namespace

class ExternalProgramsTest : public QObject {
    Q_OBJECT
    // A fresh folder per case: the programs one case makes are not there for the next.
    std::unique_ptr<QTemporaryDir> folder;
    // The name's path inside the case's folder. It is absolute because the temporary folder's path
    // is, and argumentsHoldTheNameWhole relies on that.
    QString FilePath(const QString& name) const { return folder->filePath(name); }

private slots:
    void init()
    {
        // Replaced in each init, so destroying the old QTemporaryDir removes the previous case's
        // folder and the programs in it.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        RegKey root;
        QCOMPARE(RegKey::openKey(platform::HKEY_LOCAL_MACHINE, QString(), platform::KEY_ALL_ACCESS, root), platform::ERROR_SUCCESS);
        // Deleting the machine SOFTWARE tree drops every App Paths and vendor value an earlier row
        // wrote, so each row sees only its own keys.
        root.deleteTree(QStringLiteral("SOFTWARE"));
        // PATH holds only this folder, so the PATH step of the lookup can find only programs that
        // a row made here.
        qputenv("PATH", folder->path().toLocal8Bit());
    }

    // The keys in their order; an empty value is not found, and a value naming no program file counts as
    // not found rather than letting a later key start something else.
    void lookupOrder_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QStringList>("keys"); // "key|value name|file" (file "" : empty value, "!" : not a program)
        QTest::addColumn<QString>("expect");   // the file found, "" for none
        const int editor = int(ExternalProgram::TextEditor);
        const int checker = int(ExternalProgram::StyleChecker);
        QTest::newRow("editor: studio first") << editor
            << QStringList{"twstudio.exe||studio", "TWEDIT32.exe||plain"} << "studio";
        QTest::newRow("editor: second key") << editor << QStringList{"TWEDIT32.exe||plain"} << "plain";
        QTest::newRow("editor: empty first") << editor << QStringList{"twstudio.exe||", "TWEDIT32.exe||plain"} << "plain";
        // The first key points at a file without execute permission. The expected result is none,
        // even though the second key names a real program.
        QTest::newRow("editor: stale first") << editor << QStringList{"twstudio.exe||!", "TWEDIT32.exe||plain"} << "";
        QTest::newRow("editor: on PATH") << editor << QStringList{"PATH:textwright"} << "textwright";
        QTest::newRow("editor: none") << editor << QStringList{} << "";
        QTest::newRow("checker: app path") << checker
            << QStringList{"Stylewell.exe||one", "vendor|CurrentProVersion|two", "Stylewell2.exe||three"} << "one";
        QTest::newRow("checker: vendor key") << checker
            << QStringList{"vendor|CurrentProVersion|two", "Stylewell2.exe||three"} << "two";
        QTest::newRow("checker: second app path") << checker << QStringList{"Stylewell2.exe||three"} << "three";
        // Only the vendor key's default value is set, while the lookup reads its CurrentProVersion
        // value, so nothing is found.
        QTest::newRow("checker: vendor default is not the value") << checker << QStringList{"vendor||two"} << "";
        // A program of that name is made in the PATH folder, yet the checker lookup must still
        // find nothing.
        QTest::newRow("checker: never on PATH") << checker << QStringList{"PATH:stylewell"} << "";
    }
    void lookupOrder()
    {
        QFETCH(int, program);
        QFETCH(QStringList, keys);
        QFETCH(QString, expect);
        for (const QString& k : keys) {
            // A "PATH:" entry makes a program named after the rest of the string in the PATH
            // folder and writes no registry value.
            if (k.startsWith("PATH:")) {
                MakeProgram(FilePath(k.mid(5)));
                continue;
            }
            // Every other entry has three fields. "vendor" selects the vendor key, and anything
            // else is appended to kAppPaths.
            const QStringList parts = k.split('|');
            const QString key = parts[0] == "vendor" ? QStringLiteral("SOFTWARE\\Fernhill\\Stylewell") : kAppPaths + parts[0];
            QString file;
            if (parts[2] == "!") {
                // "!" creates a plain file through QFile, which does not get the execute bits
                // MakeProgram sets, so the value names a file that is not a program.
                file = FilePath("notaprogram");
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else if (!parts[2].isEmpty()) {
                file = MakeProgram(FilePath(parts[2]));
            }
            // An empty file string is written as an empty value, which is the "empty first" row.
            SetMachineString(key, parts[1], file);
        }
        const QString found = FindExternalProgram(ExternalProgram(program));
        // A row with no expected file wants a null string, not a path inside the folder.
        QCOMPARE(found, expect.isEmpty() ? QString() : FilePath(expect));
    }

    // Every awkward name arrives as one argument, and never as an option.
    void argumentsHoldTheNameWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "my page.html";
        QTest::newRow("quote") << "say \"hi\".html";
        QTest::newRow("command") << "$(touch x).html";
        QTest::newRow("semicolon") << "a;rm -rf b.html";
        QTest::newRow("newline") << "two\nlines.html";
        QTest::newRow("leading dash") << "-v.html";
    }
    void argumentsHoldTheNameWhole()
    {
        QFETCH(QString, name);
        const QString path = FilePath(name);
        QCOMPARE(ExternalProgramArguments(ExternalProgram::TextEditor, 1, path), QStringList{path});
        QCOMPARE(ExternalProgramArguments(ExternalProgram::StyleChecker, 1, path), (QStringList{"/o:" + path, "/v"}));
        QCOMPARE(ExternalProgramArguments(ExternalProgram::StyleChecker, 4, path), (QStringList{"/v", path}));
        // The temporary folder's path is absolute, so even the "-v.html" row reaches the program
        // as a path beginning with '/', which cannot be read as an option.
        QVERIFY(path.startsWith('/'));
    }

    // A real program gets the hostile name as its one argument, and no command hidden in it runs.
    void realProgramGetsOneArgument()
    {
        const QString out = FilePath("argv.txt");
        // The script writes the argument count, then each argument in brackets, to a .part file
        // and renames it at the end, so the output file appears only when complete.
        const QString script = MakeProgram(FilePath("record"),
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" > \"%1.part\"\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"%1.part\"; done\n/bin/mv \"%1.part\" \"%1\"\n")
                .arg(out).toUtf8());
        QVERIFY(!script.isEmpty());
        const QString hostile = FilePath("$(touch x);touch y `touch z` \"q\"\n-n.html");
        const QStringList args = ExternalProgramArguments(ExternalProgram::TextEditor, 1, hostile);
        // StartDetached does not wait for the script, so the test polls for the output file for up
        // to 20 seconds. The working folder is the case folder, where any injected touch would
        // create x, y or z.
        QVERIFY(platform::ProcessLauncher::StartDetached(script, args, folder->path()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 20000);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Exactly one argument must arrive, equal to the whole hostile path with its quotes,
        // backticks and newline.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("1\n[%1]\n").arg(hostile));
        for (const char* side : {"x", "y", "z"})
            QVERIFY2(!QFileInfo::exists(FilePath(side)), side);
    }

    void saveBeforeStart_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("autosave");
        QTest::addColumn<int>("expect");
        // A named, unmodified document needs no save whatever autosave is. A modified or unnamed
        // one asks, or saves automatically when autosave is set.
        QTest::newRow("saved") << true << false << false << int(SaveBeforeStart::None);
        QTest::newRow("saved, auto") << true << false << true << int(SaveBeforeStart::None);
        QTest::newRow("modified") << true << true << false << int(SaveBeforeStart::Ask);
        QTest::newRow("modified, auto") << true << true << true << int(SaveBeforeStart::AutoSave);
        QTest::newRow("unnamed") << false << false << false << int(SaveBeforeStart::Ask);
        QTest::newRow("unnamed, auto") << false << false << true << int(SaveBeforeStart::AutoSave);
    }
    void saveBeforeStart()
    {
        QFETCH(bool, named);
        QFETCH(bool, modified);
        QFETCH(bool, autosave);
        QFETCH(int, expect);
        QCOMPARE(int(DecideSaveBeforeStart(named, modified, autosave)), expect);
    }
};

QTEST_MAIN(ExternalProgramsTest)
#include "test_external_programs.moc"
