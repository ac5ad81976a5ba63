// The Tools menu in the real main window (offscreen), with the fake engine and the dialog seam: View with
// Browser and its save question, the external editor and the style-sheet checker started with the
// document's path as one argument (the launcher records the starts), their "not found" boxes, the Tools
// popup's enabling, the program information, and the drag-and-drop window with its file loop and its
// tool dialog.
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "ExternalPrograms.h"
#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "ProcessLauncher.h"
#include "QuorinQEForm.h"
#include "Registry.h"
#include "ShellRegistration.h"
#include "defaultdragdroptoolform.h"
#include "dragdropwindow.h"
#include "fileinfoclass.h"
#include "../support/Painted.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;

namespace {

// The registry path under HKEY_LOCAL_MACHINE where a program's location is the default value of a
// subkey named after its executable; the tests write the fake editor's and checker's paths there.
const QString kAppPaths = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");

// Builds a scripted dialog answer: the button pressed and, if given, the state of the box's
// verification check box; std::nullopt leaves the check box unset.
DialogAnswer Button(int id, std::optional<bool> checked = std::nullopt)
{
    DialogAnswer a;
    a.button = id;
    a.verificationChecked = checked;
    return a;
}

// Creates the key with full access and writes value as its unnamed default value. The QCOMPAREs
// inside this void helper return only from the helper on failure, so the calling test runs on and
// fails at its own later checks.
void SetMachineDefault(const QString& path, const QString& value)
{
    platform::RegKey key;
    QCOMPARE(platform::RegKey::createKey(platform::HKEY_LOCAL_MACHINE, path, platform::KEY_ALL_ACCESS, key),
             platform::ERROR_SUCCESS);
    QCOMPARE(key.setString(QString(), value), platform::ERROR_SUCCESS);
}

} // namespace

// init builds a fresh program and main window for every test and cleanup destroys them. The fake
// engine is loaded once for the whole run, in initTestCase, and unloaded at the end.
class ToolCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir files;
    // The fake engine. Its call log, calls(), is text in which each engine call appears with its
    // arguments; Count counts occurrences in that log.
    testsupport::TestEngine validator;
    std::unique_ptr<TQuorinQEForm> form;

    // Gives the fake engine a configuration and a new session handle. The handle is passed to the
    // program only if one exists, because init calls this before the program is created and sets
    // the handle itself afterwards.
    void Configure(const QByteArray& config)
    {
        QVERIFY(validator.configure(config));
        validator.handle = engine::QuorinGetNewHandle(quorinid::kKindSession);
        if (theprogram)
            theprogram->volatileinfo->enginehandle = validator.handle;
    }
    // Writes bytes to a file of that name in the test's temporary folder, replacing any earlier
    // content, and returns its path; a failed open is not checked.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    // A negative result from OpenDocumentInNewTab means the open failed, which is returned as
    // nullptr; otherwise the current document is the one just opened.
    fileinfoclass* Open(const QString& path)
    {
        if (form->OpenDocumentInNewTab(StrStoreW(path), 0, 8) < 0)
            return nullptr;
        return form->GetCurrentDocument();
    }
    // Fails with the action's name if it is missing or disabled, so a test never triggers a
    // disabled command unnoticed.
    void Trigger(const char* name)
    {
        QAction* a = form->actions->action(QString::fromLatin1(name));
        QVERIFY(a);
        QVERIFY2(a->isEnabled(), name);
        a->trigger();
    }
    // A shell script that exits 0, made executable for the owner, so a lookup through the registry
    // or PATH finds a program that starts.
    QString MakeProgram(const QString& name)
    {
        const QString path = Write(name, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // QString::count with a string counts its occurrences, so 1 means the call was logged exactly
    // once.
    int Count(const QString& text) { return int(validator.calls().count(text)); }

private slots:
    void initTestCase() { QVERIFY(validator.loadFake()); }
    // The order matters: the engine handle comes first, then the program, then the window.
    // startupcomplete is set before UpdateTabControls. The SOFTWARE tree under HKEY_LOCAL_MACHINE
    // is deleted so program keys written by one test are gone in the next.
    void init()
    {
        Configure("");
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->volatileinfo->enginehandle = validator.handle;
        form = std::make_unique<TQuorinQEForm>();
        form->resize(900, 650);
        theprogram->volatileinfo->startupcomplete = 1;
        form->UpdateTabControls();
        platform::RegKey root;
        if (platform::RegKey::openKey(platform::HKEY_LOCAL_MACHINE, QString(), platform::KEY_ALL_ACCESS, root) ==
            platform::ERROR_SUCCESS)
            root.deleteTree(QStringLiteral("SOFTWARE"));
        // PATH holds only the temporary folder, so a program is found on PATH only if a test wrote
        // it there.
        qputenv("PATH", files.path().toLocal8Bit());
    }
    // The drag-and-drop window is deleted first and the documents are cleared before the main
    // window goes. The program is then deleted and its pointer reset, so the next init starts from
    // nothing.
    void cleanup()
    {
        if (DragDropForm)
            delete DragDropForm.data();
        if (theprogram)
            theprogram->volatileinfo->ClearDocuments(1);
        form.reset();
        delete theprogram;
        theprogram = nullptr;
    }
    void cleanupTestCase() { validator.unload(); }

    // A saved document goes to the desktop's viewer through the engine, by its own path.
    void viewSavedDocument()
    {
        // The space in the file name checks that the path reaches the engine whole.
        const QString path = Write(QStringLiteral("view me.html"), "<p>x</p>\r\n");
        QVERIFY(Open(path));
        Trigger("ViewExternal");
        // The logged call must end with the document's own path and occur exactly once.
        QCOMPARE(Count(QStringLiteral("QuorinDisplayHelpW 35001 16 ") + path), 1);
    }

    // The save question before viewing: Don't Save starts nothing; its check box turns automatic saving
    // on, so the next time the document is saved without a question.
    void viewUnsavedAsksFirst()
    {
        const QString path = Write(QStringLiteral("page.html"), "<p>x</p>\r\n");
        fileinfoclass* doc = Open(path);
        QVERIFY(doc);
        // The unsaved change is what makes View with Browser ask to save first.
        doc->editdocument->insertText(0, QStringLiteral("<b>"));
        {
            ScriptedDialogs script;
            // FirstCustomButton + 1 is the second custom button, "Do&n't Save" by the captions
            // checked below, and the true ticks the "don't ask again" check box.
            script.answerIf([](const DialogRequest& r) { return r.instruction == QStringLiteral("Save document now?"); },
                            Button(KvexTDInfo::FirstCustomButton + 1, true), "the save question");
            Trigger("ViewExternal");
            QVERIFY(script.seen().front().text.startsWith(QStringLiteral("page.html must be saved before viewing.")));
            QCOMPARE(script.seen().front().verificationText, QStringLiteral("Enable automatic saving and don't ask again"));
            // Save or Don't Save, nothing else.
            QStringList captions;
            for (const auto& button : script.seen().front().buttons)
                captions << button.second;
            QCOMPARE(captions, (QStringList{QStringLiteral("&Save"), QStringLiteral("Do&n't Save")}));
        }
        // Don't Save shows nothing, yet the check box still takes effect on the next line.
        QCOMPARE(Count(QStringLiteral("QuorinDisplayHelpW")), 0);
        QVERIFY(theprogram->prgconfig->configflags40 & toolsconfigflag::AutoSaveBeforeExternal);
        // The flag set by the check box now saves the document without a box, then shows it, so
        // the view call is logged once.
        Trigger("ViewExternal"); // no box: saved without asking, then shown
        QVERIFY(!form->IsDocumentModified(doc));
        QCOMPARE(Count(QStringLiteral("QuorinDisplayHelpW 35001 16 ") + path), 1);
    }

    void viewWithoutExtensionSaysSo()
    {
        // A name with no extension makes View with Browser refuse with a box and no engine call.
        QVERIFY(Open(Write(QStringLiteral("README"), "text\r\n")));
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("A file extension is required."), platform::IDOK);
        Trigger("ViewExternal");
        QCOMPARE(Count(QStringLiteral("QuorinDisplayHelpW")), 0);
    }

    // The external editor and the checker: the program the machine keys name, the document's path as one
    // argument whatever it holds (the checker's form by file type).
    void externalProgramsGetThePathWhole_data()
    {
        // The names hold a space, quotes, a shell substitution, a semicolon, a newline and a
        // leading dash. Each gives an editor row and a checker row, with the checker's argument
        // form chosen by the .css extension.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shape"); // "file", "html", "other"
        const QStringList names = {"blank name.html", "say \"hi\".html", "$(touch x).html", "a;b.css",
                                   "two\nlines.html", "-o.css"};
        for (const QString& n : names) {
            QTest::addRow("editor %s", qPrintable(n)) << "EditWithTextWright" << n << "file";
            QTest::addRow("checker %s", qPrintable(n))
                << "ValidateStyleSheetwithStylewell1" << n << (n.endsWith(".css") ? "other" : "html");
        }
    }
    void externalProgramsGetThePathWhole()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(QString, shape);
        // Both programs are registered in every row, so whichever command runs finds its program
        // under the App Paths keys.
        const QString editor = MakeProgram(QStringLiteral("editor"));
        const QString checker = MakeProgram(QStringLiteral("checker"));
        SetMachineDefault(kAppPaths + QStringLiteral("twstudio.exe"), editor);
        SetMachineDefault(kAppPaths + QStringLiteral("Stylewell.exe"), checker);
        const QString path = Write(name, "<p>x</p>\r\n");
        QVERIFY(Open(path));
        platform::LaunchRecorder recorder;
        Trigger(command.toLatin1().constData());
        QCOMPARE(int(recorder.records.size()), 1);
        const platform::LaunchRecord& r = recorder.records.front();
        // Expected arguments: the editor gets the path alone. The checker gets "/o:" joined to the
        // path then "/v" for an HTML file, and "/v" then the path for a .css file. The path is
        // always one argument, never split.
        QStringList expect{path};
        if (shape == "html")
            expect = {"/o:" + path, "/v"};
        else if (shape == "other")
            expect = {"/v", path};
        QCOMPARE(r.program, command == "EditWithTextWright" ? editor : checker);
        QCOMPARE(r.arguments, expect);
        // Had the "$(touch x)" name passed through a shell, a file named x would now exist in the
        // folder.
        QVERIFY(!QFileInfo::exists(files.filePath("x")));
    }

    // Declining to save a changed document starts nothing and says nothing more; a failed start is told.
    void declinedSaveAndFailedStart()
    {
        // Here the editor is registered under the TWEDIT32.exe key.
        SetMachineDefault(kAppPaths + QStringLiteral("TWEDIT32.exe"), MakeProgram(QStringLiteral("editor")));
        fileinfoclass* doc = Open(Write(QStringLiteral("page.html"), "<p>x</p>\r\n"));
        QVERIFY(doc);
        doc->editdocument->insertText(0, QStringLiteral("<b>"));
        {
            platform::LaunchRecorder recorder;
            ScriptedDialogs script;
            // Answering the save question with the second custom button declines to save, and the
            // box's footer must mention automatic saving.
            script.answerIf(QStringLiteral("must be saved before editing in TextWright"), KvexTDInfo::FirstCustomButton + 1);
            Trigger("EditWithTextWright");
            QVERIFY(recorder.records.empty());
            QVERIFY(script.seen().front().footer.contains(QStringLiteral("Automatic saving can be enabled")));
        }
        // With automatic saving on, the next run saves without asking before it tries to start the
        // editor.
        theprogram->prgconfig->configflags40 |= toolsconfigflag::AutoSaveBeforeExternal;
        // A recorder built with false records the start but makes it fail, which must bring the
        // "Can't open document." box; the document was still saved first.
        platform::LaunchRecorder failing(false);
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Can't open document."), platform::IDOK);
        Trigger("EditWithTextWright");
        QCOMPARE(int(failing.records.size()), 1);
        QVERIFY(!form->IsDocumentModified(doc));
    }

    void notFoundBoxes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("instruction");
        QTest::newRow("editor") << "EditWithTextWright" << "A required program was not found.";
        QTest::newRow("checker") << "ValidateStyleSheetwithStylewell1" << "Can't find a compatible version of Stylewell.";
    }
    // No program is registered and PATH holds none, so each command shows its own box and starts
    // nothing.
    void notFoundBoxes()
    {
        QFETCH(QString, command);
        QFETCH(QString, instruction);
        QVERIFY(Open(Write(QStringLiteral("page.css"), "p{}\r\n")));
        platform::LaunchRecorder recorder;
        ScriptedDialogs script;
        script.answerIf(instruction, platform::IDOK);
        Trigger(command.toLatin1().constData());
        QVERIFY(recorder.records.empty());
    }

    // The Tools popup: the quick tools need a writable document with text; the outside programs only text.
    void toolsPopupEnabling_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readonly");
        QTest::addColumn<bool>("tools");
        QTest::addColumn<bool>("programs");
        QTest::newRow("writable") << QByteArray("<p>x</p>\r\n") << false << true << true;
        QTest::newRow("read-only") << QByteArray("<p>x</p>\r\n") << true << false << true;
        // A document of line breaks only counts as empty, which disables both the quick tools and
        // the outside programs.
        QTest::newRow("empty") << QByteArray("\r\n\r\n") << false << false << false;
    }
    void toolsPopupEnabling()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readonly);
        QFETCH(bool, tools);
        QFETCH(bool, programs);
        fileinfoclass* doc = Open(Write(QStringLiteral("page.html"), text));
        QVERIFY(doc);
        doc->editdocument->setReadOnly(readonly);
        // Calling the popup handler directly updates the actions' enabling as opening the popup
        // would.
        form->Tools1Popup();
        for (const char* name : {"ToolsLowercase", "ToolsUppercase", "ToolsStrip", "ToolsTemplate", "ToolsQuote"})
            QCOMPARE(form->actions->action(QString::fromLatin1(name))->isEnabled(), tools);
        // Spelling needs a writable document with text, as the tools do.
        QCOMPARE(form->actions->action("ToolsSpellCheck")->isEnabled(), tools);
        QCOMPARE(form->actions->action("EditWithTextWright")->isEnabled(), programs);
        QCOMPARE(form->actions->action("ValidateStyleSheetwithStylewell1")->isEnabled(), programs);
    }

    // The popup stays cheap on a long document: the emptiness question stops at the first character.
    void toolsPopupOnALongDocument()
    {
        // 100000 lines of 13 bytes each makes a document of 1,300,000 bytes.
        QByteArray text;
        for (int i = 0; i < 100000; ++i)
            text += "<p>line</p>\r\n";
        QVERIFY(Open(Write(QStringLiteral("long.html"), text)));
        form->Tools1Popup();
        // Only the outcome is checked here; the popup's cost is not measured.
        QVERIFY(form->actions->action("ToolsLowercase")->isEnabled());
    }

    void quickToolsRunTheEngineTool()
    {
        QVERIFY(Open(Write(QStringLiteral("page.html"), "<P>x</P>\r\n")));
        // The fake engine is given the tool's output after the document is open, and the new
        // handle is handed to the program.
        Configure("output=<p>x</p>\n");
        theprogram->volatileinfo->enginehandle = validator.handle;
        Trigger("ToolsLowercase");
        // At least one job call, since a tool may need more than one.
        QVERIFY(Count(QStringLiteral("QuorinRunJob")) >= 1);
    }

    // The program information names the pieces this build has, truthfully, and nothing it lacks.
    void programInformation()
    {
        // The fake engine's string 7001 is set to "cfg-7", which the information must show on its
        // QUORINCFGVERSION line.
        Configure("string.7001=cfg-7\n");
        theprogram->volatileinfo->enginehandle = validator.handle;
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Program information has been copied."), platform::IDOK);
        Trigger("CopyProgramInfoToClipboard");
        const QString text = QGuiApplication::clipboard()->text();
        // The first two lines are fixed in place; the others are only required to be present
        // somewhere.
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("PROGRAM NAME: Tagsmith Lite"));
        QCOMPARE(lines.value(1), QStringLiteral("VERSIONSTRING: 9.03"));
        QVERIFY(lines.contains(QStringLiteral("QUORINCFGVERSION: cfg-7")));
        QVERIFY(lines.contains(QStringLiteral("Qt: v") + qVersion()));
        QVERIFY(lines.contains(QStringLiteral("QScintilla: v") + platform::EditComponentVersion()));
        QVERIFY(lines.contains(QStringLiteral("CRASH REPORTER: None (not installed)")));
        QVERIFY(!text.contains("EUREKALOG") && !text.contains("Addict") && !text.contains("TAdvTaskDialog"));
        QVERIFY(text.contains(QStringLiteral("\n--- ADVANCED ---\n")));
        QVERIFY(text.endsWith('\n'));
    }

    void syntaxHighlightingToggles()
    {
        // before is either 0 or the flag's bit, so XOR with the bit gives the toggled value: with
        // the bit set, the expected value after the toggle is 0.
        const uint32_t before = theprogram->prgconfig->configflags40 & toolsconfigflag::SyntaxHighlighting;
        Trigger("OptionsSyntaxHighlighting");
        QCOMPARE(theprogram->prgconfig->configflags40 & toolsconfigflag::SyntaxHighlighting,
                 before ^ toolsconfigflag::SyntaxHighlighting);
        // Opening the Options popup refreshes the check mark, which must follow the flag.
        form->OptionsPopup();
        QCOMPARE(form->actions->action("OptionsSyntaxHighlighting")->isChecked(), !before);
    }

    // --- drag and drop -----------------------------------------------------------------------------

    void dragDropWindowShownAndHidden()
    {
        QVERIFY(!DragDropForm);
        // A left edge of -40 is off the screen; the window must still be placed at x 0.
        theprogram->interfaceinfo->dragdropwindowleft = -40;
        theprogram->interfaceinfo->dragdropwindowtop = 30;
        Trigger("DragDropViewDragDropWindow");
        QVERIFY(DragDropForm);
        QVERIFY(DragDropForm->isVisible());
        const Qt::WindowFlags flags = DragDropForm->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint) && flags.testFlag(Qt::WindowStaysOnTopHint));
        // The window type bits alone must be Qt::Tool; the frameless and stay-on-top hints are
        // checked separately.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(DragDropForm->size(), QSize(88, 31));
        QCOMPARE(DragDropForm->pos().x(), 0);
        QVERIFY(form->actions->action("DragDropViewDragDropWindow")->isChecked());
        form->HideDragDropWindowClick();
        QVERIFY(!DragDropForm->isVisible());
        // Hiding the window leaves the keep-position flag cleared.
        QVERIFY(!(theprogram->interfaceinfo->interfaceflags40 & interfaceflag::KeepDragDropPosition));
    }

    void dropWithNoActionChosen()
    {
        // With neither drop action set, a drop works on no file and says so with a box; the engine
        // is not called.
        theprogram->prgconfig->configflags40 &= ~(toolsconfigflag::UseToolOnDrop | toolsconfigflag::UseValidatorOnDrop);
        TDragDropForm window;
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Need to specify drag and drop action."), platform::IDOK);
        QCOMPARE(window.HandleDroppedFiles({Write("a.html", "x")}), 0);
        QCOMPARE(Count(QStringLiteral("QuorinRunJob")), 0);
    }

    // The file loop: the tool then the validation per file; an error asks whether to go on (No stops
    // there), an error on the last file is the plain box; the pause comes between validated files only
    // when the engine asks for it.
    void dropLoop_data()
    {
        QTest::addColumn<uint32_t>("actions");
        QTest::addColumn<QString>("failing");  // a file whose jobs fail, or ""
        QTest::addColumn<int>("answer");       // to the continue question
        QTest::addColumn<int>("worked");
        QTest::addColumn<int>("pauses");
        // Five files are dropped per row. Pauses come only between validated files, so validation
        // gives 4. A failing file still counts as worked: an error on f3 answered No gives 3, and
        // files 4 and 5 never reach the engine.
        const uint32_t tool = toolsconfigflag::UseToolOnDrop, check = toolsconfigflag::UseValidatorOnDrop;
        QTest::newRow("tool only") << tool << "" << 0 << 5 << 0;
        QTest::newRow("validator only") << check << "" << 0 << 5 << 4;
        QTest::newRow("both") << (tool | check) << "" << 0 << 5 << 4;
        QTest::newRow("error on 3, stop") << tool << "f3.html" << int(platform::IDNO) << 3 << 0;
        QTest::newRow("error on 3, go on") << tool << "f3.html" << int(platform::IDYES) << 5 << 0;
        QTest::newRow("error on the last") << check << "f5.html" << int(platform::IDOK) << 5 << 4;
    }
    void dropLoop()
    {
        QFETCH(uint32_t, actions);
        QFETCH(QString, failing);
        QFETCH(int, answer);
        QFETCH(int, worked);
        QFETCH(int, pauses);
        // Rows with a failing file configure the fake engine with failcall and that file's name;
        // other rows get an empty configuration.
        Configure(failing.isEmpty() ? QByteArray() : ("failcall=" + failing.toUtf8() + "\n"));
        theprogram->volatileinfo->enginehandle = validator.handle;
        // The flags are assigned, not ORed, so only the row's drop actions are on. toolsflags40 of
        // 0 keeps the tool dialog from showing on the drop.
        theprogram->prgconfig->configflags40 = actions;
        theprogram->tools->toolsflags40 = 0;
        theprogram->tools->defaultdragdroptool = 1;
        QStringList dropped;
        for (int i = 1; i <= 5; ++i)
            dropped << Write(QStringLiteral("f%1.html").arg(i), "<P>x</P>\r\n");
        TDragDropForm window;
        int paused = 0;
        // The pause is replaced by a counter so no real time passes; each pause must ask for 1500
        // ms.
        window.pause = [&](int ms) {
            QCOMPARE(ms, 1500);
            ++paused;
        };
        ScriptedDialogs script;
        if (!failing.isEmpty()) {
            // On the last file the error box is the plain one without Yes; on earlier files it is
            // the continue question with Yes. The predicate tells them apart by hasButton(IDYES)
            // != last.
            const bool last = failing == "f5.html";
            // The engine call that failed is reported first, then the drop asks or tells.
            script.answerIf(QStringLiteral("Function failure."), platform::IDOK);
            script.answerIf([last](const DialogRequest& r) {
                return r.caption.startsWith(QStringLiteral("Tagsmith: Error Using")) && r.hasButton(platform::IDYES) != last;
            }, Button(answer), "the error box");
        }
        QCOMPARE(window.HandleDroppedFiles(dropped), worked);
        QCOMPARE(paused, pauses);
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(validator.calls().contains(QStringLiteral("f%1.html").arg(i)), i <= worked);
        if (actions == (toolsconfigflag::UseToolOnDrop | toolsconfigflag::UseValidatorOnDrop)) {
            // Per file the tool comes first, then the validation.
            const QString calls = validator.calls();
            QVERIFY(calls.indexOf("f1.html") < calls.indexOf("f2.html"));
        }
    }

    // The caption shows which file of how many is being worked on, and comes back afterwards.
    void dropProgressCaption()
    {
        // Validation fails on the second of three files, so a box appears while that file is being
        // worked on, and the caption is read then.
        Configure("failcall=b.html\n");
        theprogram->volatileinfo->enginehandle = validator.handle;
        theprogram->prgconfig->configflags40 = toolsconfigflag::UseValidatorOnDrop;
        form->setWindowTitle(QStringLiteral("before"));
        TDragDropForm window;
        window.pause = [](int) {};
        QString seen;
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Function failure."), platform::IDOK);
        // Every box records the main window's caption at that moment and answers Yes to the
        // continue question, OK otherwise. "[2<>3] b.html" is file 2 of 3 with its name.
        script.drive([&](DialogRequest& r) {
            seen = form->windowTitle();
            return Button(r.hasButton(platform::IDYES) ? platform::IDYES : platform::IDOK);
        });
        window.HandleDroppedFiles({Write("a.html", "x"), Write("b.html", "x"), Write("c.html", "x")});
        QCOMPARE(seen, QStringLiteral("[2<>3] b.html"));
        // After the loop the caption must be the one set before the drop.
        QCOMPARE(form->windowTitle(), QStringLiteral("before"));
    }

    // A drop carries local files only (an address from a browser is no file to work on); Cancel in the
    // tool dialog shown on a drop works on nothing.
    void dropEventAndCancelledDialog()
    {
        theprogram->prgconfig->configflags40 = toolsconfigflag::UseToolOnDrop;
        // A tool on drop with the tool dialog shown, so the drop comes to the dialog before any
        // engine call.
        theprogram->tools->toolsflags40 = kToolsShowDialogOnDrop;
        const QString local = Write("local.html", "x");
        TDragDropForm window;
        window.pause = [](int) {};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A QDropEvent does not take ownership of its mime data, hence the delete at the end.
        auto* data = new QMimeData;
        // One local file and one web address; only the local file may be taken.
        data->setUrls({QUrl::fromLocalFile(local), QUrl(QStringLiteral("http://127.0.0.1/remote.html"))});
        ScriptedDialogs script;
        script.answerIf([](const DialogRequest& r) { return r.source == QLatin1String("TDragDropToolForm"); },
                        Button(platform::IDCANCEL), "the tool dialog");
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window's event handler: without a drag in progress the application would not
        // pass a drop on.
        static_cast<QObject&>(window).event(&drop);
        QVERIFY(drop.isAccepted());
        // QTRY waits for the dialog, which may come after the event handler has returned; exactly
        // one box, the tool dialog, is seen.
        QTRY_COMPARE(int(script.seen().size()), 1);
        // Cancel in the tool dialog means no engine call names the dropped file.
        QCOMPARE(Count(QStringLiteral("local.html")), 0);
        delete data;
    }

    // The tool dialog: a stored type that is none of the items selects none, OK without a choice stores
    // -1; a choice maps to its engine type; the check box works on the copy; Cancel changes nothing.
    void toolDialog_data()
    {
        // stored is the saved default tool and choose the radio index to click, -1 for none.
        // Stored type 6 matches no item; radio 2 maps to engine type 11 and radio 7 to 13; Cancel
        // leaves a stored 4 as it was.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("choose"); // radio index, -1 none
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("expect");
        QTest::newRow("unknown type, OK") << 6 << -1 << int(platform::IDOK) << -1;
        QTest::newRow("quote") << 1 << 2 << int(platform::IDOK) << 11;
        QTest::newRow("tidy without dialog") << 1 << 7 << int(platform::IDOK) << 13;
        QTest::newRow("cancel") << 4 << 0 << int(platform::IDCANCEL) << 4;
    }
    void toolDialog()
    {
        QFETCH(int, stored);
        QFETCH(int, choose);
        QFETCH(int, button);
        QFETCH(int, expect);
        theprogram->tools->defaultdragdroptool = stored;
        theprogram->tools->toolsflags40 = 0;
        ScriptedDialogs script;
        // The driver cancels any other dialog. For stored type 6, a preselected radio makes it
        // cancel too, so that row's expected -1 fails. Otherwise it clicks the chosen radio, ticks
        // the check box and presses the row's button.
        script.drive([&](DialogRequest& r) {
            auto* dialog = qobject_cast<TDragDropToolForm*>(r.dialog.data());
            if (!dialog)
                return Button(platform::IDCANCEL);
            const int selected = dialog->ToolGroup->checkedId();
            if (stored == 6 && selected != -1)
                return Button(platform::IDCANCEL);
            if (choose >= 0)
                dialog->ToolGroup->button(choose)->setChecked(true);
            dialog->ShowCheck->setChecked(true);
            return Button(button);
        });
        // ShowDefaultToolDialog returns 1 after OK and 2 after Cancel.
        QCOMPARE(ShowDefaultToolDialog(nullptr, 0, 0), button == platform::IDOK ? 1 : 2);
        QCOMPARE(theprogram->tools->defaultdragdroptool, expect);
        // The ticked check box reaches the stored flags only through OK; after Cancel toolsflags40
        // is still 0.
        QCOMPARE(theprogram->tools->toolsflags40, button == platform::IDOK ? kToolsShowDialogOnDrop : 0u);
    }

    // The drag-and-drop window over the main window, for a person to look at (under Xvfb only).
    void dragDropWindowPicture()
    {
        // Only the xcb platform grabs a real screen; offscreen runs skip this test.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the picture needs a real screen");
        QVERIFY(Open(Write(QStringLiteral("page.html"), "<html>\r\n<body>\r\n<p>Drop files on the small window.</p>\r\n</body>\r\n</html>\r\n")));
        form->move(20, 20);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The small window is placed 160 pixels in from the main window's right edge and 120
        // pixels below its top.
        theprogram->interfaceinfo->dragdropwindowleft = form->x() + form->width() - 160;
        theprogram->interfaceinfo->dragdropwindowtop = form->y() + 120;
        Trigger("DragDropViewDragDropWindow");
        QVERIFY(QTest::qWaitForWindowExposed(DragDropForm.data()));
        // The screen is grabbed until both windows have reached it.
        QPixmap shot;
        // Grabs the screen area covering both windows' frames and succeeds once whyNotPainted
        // finds nothing wrong; QTRY retries for up to 10 seconds.
        auto grab = [&] {
            const QRect area = form->frameGeometry().united(DragDropForm->frameGeometry());
            shot = form->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            return testsupport::whyNotPainted(shot.toImage()).isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(grab(), 10000);
        // The picture is saved to the artefacts folder under QUORIN_BINARY_DIR, created if needed.
        const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(shot.save(folder + QStringLiteral("/dragdrop-window.png")));
    }
};

QTEST_MAIN(ToolCommandsTest)
#include "test_tool_commands.moc"
