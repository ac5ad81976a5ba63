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

// Registers and removes the program's shell associations and the browser's view-source editor,
// then checks what they write to the registry, the desktop entry and mimeapps.list. The checks
// also cover every message box shown. init starts each case from emptied registry trees, with no
// mimeapps.list and no desktop entry of ours, and installs a stub program named through the
// settings key. Boxes are answered by a ScriptedDialogs object, either through answers keyed by a
// string the box shows or through answers queued in order, and its seen() list records each box
// shown. The helpers below read and write registry values and flatten a shown box into one string
// for comparison. kSettings is the settings key as a QString.
const QString kSettings = QString::fromUtf16(kSettingsKey);

QByteArray ReadFile(const QString& path) { return testsupport::FileBytes(path, "<missing>"); }
void WriteFile(const QString& path, const QByteArray& bytes) { QVERIFY(testsupport::WriteBytes(path, bytes)); }

// Reads a key's default (unnamed) value. A key that cannot be opened yields an empty string, so
// this helper alone cannot tell a missing key from an empty value; viewSourceEditorRestored pairs
// it with KeyExists to tell them apart.
QString Default(platform::RegRoot root, const QString& path)
{
    RegKey key;
    QString value;
    if (RegKey::openKey(root, path, platform::KEY_READ, key) == platform::ERROR_SUCCESS)
        key.queryString(QString(), value);
    return value;
}

// True only when the key can be opened for reading; its values are not looked at.
bool KeyExists(platform::RegRoot root, const QString& path)
{
    RegKey key;
    return RegKey::openKey(root, path, platform::KEY_READ, key) == platform::ERROR_SUCCESS;
}

// Creates the key if needed and writes one string value; an empty name writes the default value.
void SetString(platform::RegRoot root, const QString& path, const QString& name, const QString& value)
{
    RegKey key;
    QCOMPARE(RegKey::createKey(root, path, platform::KEY_ALL_ACCESS, key), platform::ERROR_SUCCESS);
    QCOMPARE(key.setString(name, value), platform::ERROR_SUCCESS);
}

// Opens the root itself and removes the named subtree; when the root cannot be opened, nothing
// happens.
void DeleteTree(platform::RegRoot root, const QString& path)
{
    RegKey key;
    if (RegKey::openKey(root, QString(), platform::KEY_ALL_ACCESS, key) == platform::ERROR_SUCCESS)
        key.deleteTree(path);
}

// One box as the user sees it: who asks, its caption, instruction, text, footer and type word, the
// buttons' ids in order and the default one.
struct SeenBox {
    QString caption;
    QString instruction;
    QString text;
    QString footer;
    // The MB_ flag word, which Describe prints in hex.
    uint32_t type = 0;
    QList<int> buttons;
    // -1 names no button as the default, as kFirst does in everyBoxAsShown.
    int defaultbutton = -1;
};

// Puts every field on its own line so that a failed comparison shows both boxes in full. The
// six-string arg call fills %1 to %6 in one pass, and the second call fills %7.
QString Describe(const SeenBox& b) {
    QStringList ids;
    for (int id : b.buttons)
        ids << QString::number(id);
    return QStringLiteral("caption=%1\ninstruction=%2\ntext=%3\nfooter=%4\ntype=0x%5\nbuttons=%6\ndefault=%7")
        .arg(b.caption, b.instruction, b.text, b.footer, QString::number(b.type, 16), ids.join(u','))
        .arg(b.defaultbutton);
}

// Keeps only each button's id, the first member of its pair, so buttons compare by id and order
// alone.
SeenBox FromRequest(const DialogRequest& r) {
    SeenBox b{r.caption, r.instruction, r.text, r.footer, r.type, {}, r.defaultButton};
    for (const auto& button : r.buttons)
        b.buttons << button.first;
    return b;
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
        // The validator setting and the editor setting both name the same stub, so every command
        // line expected below uses program.filePath("quorin"). The install folder is stored with a
        // trailing slash.
        const QString path = QDir(program.path()).filePath(name);
        WriteFile(path, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetString(platform::HKEY_CURRENT_USER, kSettings, QStringLiteral("InstallDirV90"), program.path() + "/");
        SetString(platform::HKEY_CURRENT_USER, kSettings, QStringLiteral("ValidatorEXE"), name);
        SetString(platform::HKEY_CURRENT_USER, kSettings, QStringLiteral("EditorEXE"), name);
    }

    // Queues Yes for the question and OK for the success box. The second argument is false, so the
    // question carries no "do it later" paragraph, as scenario 1 against scenario 0 shows.
    bool Add(ScriptedDialogs& script)
    {
        script.answerIf(QStringLiteral("Add file associations?"), platform::IDYES)
            .answerIf(QStringLiteral("Success!"), platform::IDOK);
        return AddFileAssociations(nullptr, false, true);
    }
    // Answers only the success box, which removal shows when everything was taken out.
    bool Remove(ScriptedDialogs& script)
    {
        script.answerIf(QStringLiteral("Tagsmith: Success"), platform::IDOK);
        return RemoveFileAssociations(nullptr, true);
    }

private slots:
    void init()
    {
        // program is a single folder for the whole class, made once, while init rewrites its stub
        // for each case.
        QVERIFY(program.isValid());
        // Stops unless the XDG config home lies below the test root, so the removals that follow
        // cannot touch the user's real mimeapps.list or desktop entries.
        QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(qEnvironmentVariable("QUORIN_TEST_ROOT")));
        DeleteTree(platform::HKEY_CURRENT_USER, QStringLiteral("Software"));
        DeleteTree(platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"));
        mimeapps = desktopassoc::MimeAppsPath();
        entry = QDir(desktopassoc::ApplicationsFolder()).filePath(desktopassoc::EntryFileName());
        // Removing both files makes every case start with no mimeapps.list and no entry of ours.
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
        // The "no file" row writes nothing, so registration must create the list and removal must
        // delete it again.
        if (!original.isEmpty())
            WriteFile(mimeapps, original);
        {
            ScriptedDialogs script;
            QVERIFY(Add(script));
        }
        const QByteArray added = ReadFile(mimeapps);
        // Our name may appear only from the Added Associations section on. The default section
        // must stay as it was and must not mention us.
        const int section = added.indexOf("[Added Associations]");
        QVERIFY(section >= 0);
        const QByteArray associations = added.mid(section);
        QVERIFY(associations.contains("text/html=") && associations.contains("orvane-quorin.desktop;"));
        QVERIFY(associations.contains("text/css="));
        if (original.contains("[Default Applications]"))
            QVERIFY(added.startsWith("[Default Applications]\ntext/html=browser.desktop;\n"));
        QVERIFY(!added.mid(0, section).contains("orvane-quorin"));
        // When the user already has their own text/html association, ours is appended after theirs
        // on the same line.
        if (original.contains("other.desktop"))
            QVERIFY(associations.contains("text/html=other.desktop;orvane-quorin.desktop;"));

        const QString text = QString::fromUtf8(ReadFile(entry));
        // Edit runs the program with -o and Validate with -v, each taking the file as %f.
        QVERIFY(text.contains(QStringLiteral("Exec=\"%1\" -o %f").arg(program.filePath("quorin"))));
        QVERIFY(text.contains(QStringLiteral("Exec=\"%1\" -v %f").arg(program.filePath("quorin"))));
        QVERIFY(text.contains(QStringLiteral("Actions=Edit;Validate;")));
        // The validator runs only where desktop-file-validate is found on PATH, and its captured
        // output becomes the failure message.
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
        // The command keeps the two blanks before -v exactly as registration writes it, and quotes
        // both the program and %1.
        QCOMPARE(command, "\"" + program.filePath("quorin") + "\"  -v \"%1\"");
        QVERIFY(KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\cssfile\\shell\\EditQuorinLite\\command"));
        // Style sheets get the Edit verb but not Validate.
        QVERIFY(!KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\cssfile\\shell\\ValidateQuorinLite"));
        QVERIFY(KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\Applications\\quorin\\shell\\edit\\command"));

        {
            ScriptedDialogs script;
            QVERIFY(Remove(script));
        }
        QVERIFY(!QFileInfo::exists(entry));
        // A list that did not exist before must be gone again; one that did must be
        // byte-identical, including the user's removed associations.
        if (original.isEmpty())
            QVERIFY(!QFileInfo::exists(mimeapps));
        else
            QCOMPARE(ReadFile(mimeapps), original);
        // Each extension's class is read back after removal and checked under HKEY_CLASSES_ROOT,
        // so neither verb may remain on the class of any extension in any group.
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
        // .htm already points to the user's own class, mypages, which has its own description.
        SetString(platform::HKEY_CURRENT_USER, "Software\\Classes\\.htm", QString(), QStringLiteral("mypages"));
        SetString(platform::HKEY_CURRENT_USER, "Software\\Classes\\mypages", QString(), QStringLiteral("My Pages"));
        // Registering twice must not add a second verb, a second list line or a second entry.
        for (int i = 0; i < 2; ++i) {
            ScriptedDialogs script;
            QVERIFY(Add(script));
        }
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\mypages"), QStringLiteral("My Pages"));
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\mypages\\shell\\EditQuorinLite"),
                 QStringLiteral("&Edit with Tagsmith Lite"));
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\mypages\\shell\\EditQuorinLite\\command"),
                 "\"" + program.filePath("quorin") + "\"  -o \"%1\"");
        // A class that was absent after init gets its description written by registration.
        QCOMPARE(Default(platform::HKEY_CURRENT_USER, "Software\\Classes\\rtfile"), QStringLiteral("RealText Clip"));
        const QByteArray list = ReadFile(mimeapps);
        // Example: a fresh list of one header line plus N association lines holds N+1 newlines. So
        // N occurrences of our name means one on each association line, none doubled.
        QCOMPARE(list.count("text/html="), 1);
        QCOMPARE(list.count("orvane-quorin.desktop"), list.count("\n") - 1);
        ScriptedDialogs script;
        QVERIFY(Remove(script));
        QVERIFY(!QFileInfo::exists(mimeapps));
        // Removal leaves the user's binding of .htm to mypages in place.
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
        // Only the validator setting changes while the editor still names the stub, yet the whole
        // run is refused.
        SetString(platform::HKEY_CURRENT_USER, kSettings, QStringLiteral("ValidatorEXE"), name);
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Add file associations?"), platform::IDYES)
            .answerIf(QStringLiteral("GetPathFromRegistry() failed"), platform::IDOK);
        // Without an owner window and without the result flag the failure box of the whole run is not shown.
        QVERIFY(!AddFileAssociations(nullptr, true, false));
        // Nothing may be written: no desktop entry, and not even the .htm key.
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(!KeyExists(platform::HKEY_CURRENT_USER, "Software\\Classes\\.htm"));
    }

    void declinedQuestionChangesNothing()
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Add file associations?"), platform::IDNO);
        // Declining still returns true but writes no entry and no list.
        QVERIFY(AddFileAssociations(nullptr, true, true));
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(!QFileInfo::exists(mimeapps));
    }

    // Exec quoting by the desktop entry rules: the path stays one argument whatever it holds.
    void execQuoting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("quoted");
        // Even a plain path is quoted.
        QTest::newRow("plain") << "/opt/q/quorin" << "\"/opt/q/quorin\"";
        QTest::newRow("blank") << "/opt/my q/quorin" << "\"/opt/my q/quorin\"";
        // Worked example: the Exec rules escape a quote as \", and the desktop file's string
        // escaping then doubles that backslash, giving \\" in the file.
        QTest::newRow("quote") << "/opt/a\"b/quorin" << "\"/opt/a\\\\\"b/quorin\"";
        // A dollar sign is escaped the same way, ending as \\$ in the file.
        QTest::newRow("dollar") << "/opt/$(x)/quorin" << "\"/opt/\\\\$(x)/quorin\"";
        // A percent sign is doubled, so it cannot be read as a field code such as %f.
        QTest::newRow("percent") << "/opt/100%/quorin" << "\"/opt/100%%/quorin\"";
        // One backslash becomes two by the Exec rules, then four after string escaping.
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
        // Simulates the user appending later.desktop after our entry on our line.
        list.replace("text/html=other.desktop;orvane-quorin.desktop;", "text/html=other.desktop;orvane-quorin.desktop;later.desktop;");
        WriteFile(mimeapps, list);
        ScriptedDialogs script;
        QVERIFY(Remove(script));
        // Only our name is cut out; the rest of the line stays, in its order.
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
        // The key path ends in "Editor Name", and the editor is that key's default value.
        const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor\\Editor Name");
        if (!before.isEmpty())
            SetString(platform::HKEY_LOCAL_MACHINE, key, QString(), before);
        // Making the editor twice checks that the second run does not record our own path as the
        // editor to restore.
        for (int i = 0; i < 2; ++i) {
            ScriptedDialogs script;
            // The first custom button is the first choice the view-source question offers.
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
        // With no editor before, the restore deletes the key rather than leaving it empty.
        QCOMPARE(KeyExists(platform::HKEY_LOCAL_MACHINE, key), !before.isEmpty());
    }

    void restoreWithNothingSavedSaysSoOnce()
    {
        SetString(platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Vendor", QStringLiteral("x"), QStringLiteral("y"));
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Restore source viewer?"), platform::IDYES)
            .answerIf(QStringLiteral("The restore may have failed."), platform::IDOK);
        QCOMPARE(RestoreSourceViewer(nullptr, 0), 1);
        // Exactly two boxes appear: the question and a single failure box.
        QCOMPARE(int(script.seen().size()), 2);
    }
    // Every box of registration, removal and the view-source editor, as the user sees it: caption,
    // instruction, text, footer, icon and buttons with their default. Each row sets up the case, runs one
    // command with the answers given, and must show exactly these boxes in this order.
    void everyBoxAsShown_data() {
        QTest::addColumn<int>("scenario");
        QTest::newRow("lookup failed, mention later") << 0;
        QTest::newRow("added") << 1;
        QTest::newRow("desktop refused") << 2;
        QTest::newRow("registry refused") << 3;
        QTest::newRow("removed") << 4;
        QTest::newRow("not all removed") << 5;
        QTest::newRow("view source made, not from the menu") << 6;
        QTest::newRow("view source refused") << 7;
        QTest::newRow("view source restored") << 8;
        QTest::newRow("restore with nothing saved") << 9;
    }
    void everyBoxAsShown() {
        QFETCH(int, scenario);
        using namespace platform;
        // The type words the boxes must carry. The view-source question has no MB_YESNO because it
        // shows custom buttons.
        const uint32_t question = MB_SETFOREGROUND | MB_ICONQUESTION | MB_YESNO;
        const uint32_t error = MB_SETFOREGROUND | MB_ICONERROR;
        const uint32_t information = MB_SETFOREGROUND | MB_ICONINFORMATION;
        const QList<int> yesno{IDYES, IDNO};
        const QList<int> ok{IDOK};
        // No button is named the default: the box's first one is.
        const int kFirst = -1;
        // privileges is the footer of the add error boxes, and administrator is the footer of the
        // view-source problem box.
        const QString privileges = QStringLiteral("This program may need to have higher privileges or be run "
                                                  "with administrator privileges so that the "
                                                  "registry changes can be made.");
        const QString administrator = QStringLiteral("You may be able to run this program with administrator "
                                                     "privileges by right-clicking on the program "
                                                     "shortcut or EXE and choosing 'Run as administrator'.");
        const QString addtext = QStringLiteral(
            "Would you like to add desktop entries and mimeapps.list associations so that you can "
            "right-click on an "
            "HTML document in the file manager and edit it or validate it with Tagsmith Lite?\n\n");
        const QString later = QStringLiteral("If you decide not to do this now, you can do it later by "
                                             "selecting 'Add File Associations (Desktop "
                                             "Entries and mimeapps.list)' in the 'Options' menu.\n\n");
        const QString recommended = QStringLiteral("Answering 'Yes' is recommended.");
        // The footers say what the desktop entries do: no browser's edit button on this desktop.
        const QString addfooter = QStringLiteral(
            "Only your own desktop entries and mimeapps.list are changed: the file manager and other programs "
            "offer Tagsmith Lite under 'Open With', with its Edit and Validate actions, and the program that "
            "opens these documents by default stays as it is.");
        // The question as Add shows it, without the "later" paragraph that scenario 0's call adds.
        const SeenBox addquestion{QStringLiteral("Tagsmith: Add Associations To The Registry?"),
                                  QStringLiteral("Add file associations?"),
                                  addtext + recommended,
                                  addfooter,
                                  question,
                                  yesno,
                                  kFirst};
        const SeenBox couldnotadd{
            QStringLiteral("Tagsmith: Error"),
            QStringLiteral("Error adding file associations."),
            QStringLiteral(
                "The Tagsmith file associations (desktop entries and mimeapps.list) could not be added "
                "successfully.\n\nIn some cases, reinstalling Tagsmith with the setup program may correct "
                "the problem."),
            privileges,
            error,
            ok,
            kFirst};
        const QString added = QStringLiteral(
            "The Tagsmith file associations were successfully added (desktop entries and mimeapps.list).");
        const QString restartfooter = QStringLiteral(
            "A file manager that is already open may need to be restarted to offer the new Edit and Validate "
            "actions.");
        const QString restarttext = QStringLiteral("This change usually takes effect immediately. However, "
                                                   "if it does not, then please try restarting "
                                                   "Internet Explorer.");
        const QString viewsourcetext = QStringLiteral(
            "Select 'Open in Editor' to open the source in Tagsmith's editor. Select 'Use Notepad' to "
            "validate the "
            "source and display the results in Notepad (unless configured to use a different "
            "viewer).\n\nSelecting "
            "'Use Notepad' will result in using the older method that was used in v8.0 and earlier.");
        const SeenBox viewsourcequestion{
            QStringLiteral("Tagsmith: What Would You Like Tagsmith to Do?"),
            QStringLiteral(
                "What would you like Tagsmith to do when choosing 'View Source' in Internet Explorer?"),
            viewsourcetext +
                QStringLiteral("\n\nIf you decide not to do this now, then it can be done later by "
                               "selecting 'Make Source Viewer in Internet Explorer' in the "
                               "'Options->Internet Explorer Source Viewer' menu."),
            QStringLiteral(
                "Registry changes which may require administrator privileges will be made unless "
                "cancelled. These changes can be undone by choosing 'Restore Source Viewer in Internet "
                "Explorer' in the 'Options->Internet Explorer Source Viewer' menu."),
            MB_SETFOREGROUND | MB_ICONQUESTION,
            {KvexTDInfo::FirstCustomButton, KvexTDInfo::FirstCustomButton + 1, IDCANCEL},
            kFirst};
        const SeenBox restorequestion{
            QStringLiteral("Tagsmith: Restore Source Viewer in Internet Explorer?"),
            QStringLiteral("Restore source viewer?"),
            QStringLiteral("Would you like to restore the source viewer in Internet Explorer?"),
            QStringLiteral("Making this registry change may require administrator privileges."),
            question,
            yesno,
            kFirst};
        const SeenBox made{QStringLiteral("Tagsmith"),
                           QStringLiteral("A browser restart may be needed."),
                           restarttext,
                           QString(),
                           information,
                           ok,
                           kFirst};

        // Only scenario 3 uses this scratch folder.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString makekey =
            QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor\\Editor Name");
        // Each scenario fills run, the answers queued in order, and the boxes expected in order.
        std::function<void()> run;
        QList<int> answers;
        QList<SeenBox> expected;
        // Set back whatever the case changed in the environment, whatever the outcome.
        struct Undo {
            QList<QByteArray> names;
            ~Undo() {
                for (const QByteArray& name : names)
                    qunsetenv(name.constData());
                platform::Registry::reset();
            }
        } undo;
        // Each changed variable is recorded for Undo, and Registry::reset follows the change, as
        // it does after the unset in the destructor.
        auto setvariable = [&undo](const char* name, const QString& value) {
            qputenv(name, value.toUtf8());
            undo.names << QByteArray(name);
            platform::Registry::reset();
        };
        // A command run before the case, its boxes answered with `first` and then Yes.
        auto silently = [](int first, const std::function<void()>& command) {
            ScriptedDialogs quiet([](const QString&) {});
            quiet.answer(first);
            for (int i = 0; i < 8; ++i)
                quiet.answer(IDYES);
            command();
        };

        switch (scenario) {
        case 0:
            // Scenario 0: the validator names a missing file, so after the question the path
            // lookup fails and then the whole run fails.
            SetString(platform::HKEY_CURRENT_USER, kSettings, QStringLiteral("ValidatorEXE"),
                      QStringLiteral("nothere"));
            // The second argument true is what adds the "later" paragraph to the question.
            run = [] { AddFileAssociations(nullptr, true, true); };
            answers = {IDYES, IDOK, kFirst};
            expected = {
                SeenBox{addquestion.caption, addquestion.instruction, addtext + later + recommended,
                        addfooter, question, yesno, kFirst},
                SeenBox{QStringLiteral("Tagsmith: GetPathFromRegistry() Failed"), QStringLiteral("Failed!"),
                        QStringLiteral("GetPathFromRegistry() failed. The registry is missing expected "
                                       "entries. Please try reinstalling Tagsmith using the setup program."),
                        QString(), error, ok, kFirst},
                couldnotadd};
            break;
        case 1:
            run = [] { AddFileAssociations(nullptr, false, true); };
            answers = {IDYES, kFirst};
            expected = {addquestion, SeenBox{QStringLiteral("Tagsmith: Success"), QStringLiteral("Success!"),
                                             added, restartfooter, information, ok, kFirst}};
            break;
        case 2: {
            // A file where the desktop's applications folder belongs: the entry cannot be written.
            const QString folder = desktopassoc::ApplicationsFolder();
            // Removing the applications folder and writing a file in its place means the entry
            // cannot be written.
            QDir(folder).removeRecursively();
            WriteFile(folder, "not a folder");
            run = [] { AddFileAssociations(nullptr, false, true); };
            answers = {IDYES, IDOK, kFirst};
            expected = {
                addquestion,
                SeenBox{QStringLiteral("Tagsmith: Error"), QStringLiteral("Error adding file associations."),
                        QStringLiteral("An error occurred attempting to add the associations for the "
                                       "desktop: The folder %1 cannot be made.")
                            .arg(folder),
                        privileges, error, ok, kFirst},
                SeenBox{QStringLiteral("Tagsmith: Success"), QStringLiteral("Success!"),
                        added + QStringLiteral("\n\nNOTE: 1 error occurred so not all associations may have "
                                               "been added successfully."),
                        restartfooter, information, ok, kFirst}};
            // The run is wrapped so the blocking file is removed right after the command. The
            // previous run is captured by value, so the wrapper does not call itself.
            run = [folder, run] {
                run();
                QFile::remove(folder);
            };
            break;
        }
        case 3:
            // A user database that cannot be made: every group fails in turn, then the whole run.
            WriteFile(scratch.filePath("file"), "x");
            // The user database path lies under a regular file, so the database can never be
            // created.
            setvariable(platform::Registry::UserDbVariable, scratch.filePath("file/registry.db"));
            run = [] { AddFileAssociations(nullptr, false, true); };
            answers = {IDYES};
            expected = {addquestion};
            // One error box per group, each answered OK, then the overall failure box and no
            // success box.
            for (const ShellExtensionGroup& group : ShellExtensionGroups()) {
                answers << IDOK;
                expected << SeenBox{
                    QStringLiteral("Tagsmith: Error"),
                    QStringLiteral("Error adding file associations."),
                    QStringLiteral("An error occurred attempting to add the associations for %1 files.")
                        .arg(group.name),
                    privileges,
                    error,
                    ok,
                    kFirst};
            }
            answers << IDOK;
            expected << couldnotadd;
            break;
        case 4:
            // Scenario 4 first registers with no result box, so removal has something to take out.
            silently(IDYES, [] { AddFileAssociations(nullptr, false, false); });
            run = [] { RemoveFileAssociations(nullptr, true); };
            answers = {IDOK};
            expected = {
                SeenBox{QStringLiteral("Tagsmith: Success"), QStringLiteral("Success!"),
                        QStringLiteral("The Tagsmith Lite file associations were successfully removed "
                                       "(desktop entries and mimeapps.list)."),
                        QString(), information, ok, kFirst}};
            break;
        case 5:
            // Scenario 5 removes with nothing registered, which gives the status box instead of
            // the success box.
            run = [] { RemoveFileAssociations(nullptr, true); };
            answers = {IDOK};
            expected = {SeenBox{
                QStringLiteral("Tagsmith: Status"), QStringLiteral("Not all associations removed."),
                QStringLiteral(
                    "Not all Tagsmith Lite file associations were successfully removed from the "
                    "registry.\n\nSome or all file associations may have already been removed or this "
                    "program may need to have higher privileges or be run with administrator privileges "
                    "so that the registry changes can be made."),
                QString(), information, ok, kFirst}};
            break;
        case 6:
            run = [] { MakeSourceViewer(nullptr, false); };
            answers = {KvexTDInfo::FirstCustomButton, kFirst};
            expected = {viewsourcequestion, made};
            break;
        case 7:
            // With the machine root read-only, writing the view-source editor fails after the
            // question has been answered.
            setvariable(platform::Registry::MachineReadOnlyVariable, QStringLiteral("1"));
            run = [] { MakeSourceViewer(nullptr, false); };
            answers = {KvexTDInfo::FirstCustomButton, kFirst};
            expected = {viewsourcequestion,
                        SeenBox{QStringLiteral("Tagsmith: Problem"), QStringLiteral("A problem occurred."),
                                QStringLiteral("A problem occurred making the needed changes. Administrator "
                                               "privileges may be required."),
                                administrator, error, ok, kFirst}};
            break;
        case 8:
            // Scenario 8 sets an earlier editor and then makes ours silently, so the restore has
            // something to bring back.
            SetString(platform::HKEY_LOCAL_MACHINE, makekey, QString(), QStringLiteral("/usr/bin/oldeditor"));
            silently(KvexTDInfo::FirstCustomButton, [] { MakeSourceViewer(nullptr, true); });
            run = [] { RestoreSourceViewer(nullptr, 0); };
            answers = {IDYES, kFirst};
            expected = {restorequestion, SeenBox{QStringLiteral("Tagsmith: Source Viewer Restored"),
                                                 QStringLiteral("A browser restart may be needed."),
                                                 restarttext, QString(), information, ok, kFirst}};
            break;
        case 9:
            // Scenario 9 has nothing made, so the restore reports that it may have failed.
            run = [] { RestoreSourceViewer(nullptr, 0); };
            answers = {IDYES, kFirst};
            expected = {
                restorequestion,
                SeenBox{QStringLiteral("Tagsmith: Restore Source Viewer Failed"),
                        QStringLiteral("The restore may have failed."),
                        QStringLiteral("If there was a previously specified source viewer, then it could not "
                                       "be restored because it has already been restored or because it is "
                                       "unknown."),
                        QString(), error, ok, kFirst}};
            break;
        }

        QStringList failures;
        // The callback collects each mismatch the script reports; they are checked only after the
        // command has finished.
        ScriptedDialogs script([&failures](const QString& why) { failures << why; });
        for (int answer : answers)
            script.answer(answer);
        run();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        // The count is compared first, then each box in order, with both descriptions in the
        // message on a mismatch.
        QCOMPARE(int(script.seen().size()), int(expected.size()));
        for (int i = 0; i < int(expected.size()); ++i) {
            const QString seen = Describe(FromRequest(script.seen()[size_t(i)]));
            const QString want = Describe(expected[i]);
            QVERIFY2(seen == want,
                     qPrintable(QStringLiteral("box %1 shown:\n%2\nexpected:\n%3").arg(i).arg(seen, want)));
        }
    }
};

QTEST_MAIN(ShellRegistrationTest)
#include "test_shell_registration.moc"
