// The companion's main window for real (offscreen): start-up order, tab choice, files from outside, the
// single-instance hand-over from a second mirex2 process, the change check, saving, and the close.
#include "action_table.h"
#include "doc_commands.h"
#include "files_man.h"
#include "ini_man.h"
#include "main_form.h"
#include "main_commands.h"
#include "insert_actions.h"
#include "side_panel.h"
#include "tool_bars.h"

#include "DialogSeam.h"
#include "SingleInstance.h"

#include "../support/ChildProcess.h"
#include "../support/TestFiles.h"

#include <QAction>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
#include <QMenuBar>
#include <QLayout>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include "EditTextWriter.h"

#include <QStringEncoder>
#include <QtTest>

#include <sys/stat.h>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>

#include "EditView.h"
#include "ProcessLauncher.h"

#include <sys/stat.h>

using namespace mirex;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::ScriptedDialogs;

namespace {

QByteArray readAll(const QString& path) { return testsupport::FileBytes(path); }
void writeFile(const QString& path, const QByteArray& bytes) { QVERIFY(testsupport::WriteBytes(path, bytes)); }

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString dir() const { return m_dir->path(); }
    QString file(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }
    QString iniPath() const { return file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".ini")); }

    // A main window on a private configuration folder.
    std::unique_ptr<TfrmMain> makeForm(QStringList args = {}, std::vector<TfrmMain::TFormInstaller> installers = {}) {
        args.prepend(QStringLiteral("-INI:") + file(QStringLiteral("conf/")));
        return std::make_unique<TfrmMain>(args, std::move(installers));
    }

    static QStringList fileNames(const TfrmMain& f) {
        QStringList out;
        for (int i = 0; i < f.DocumentCount(); ++i)
            out << QFileInfo(f.Document(i)->FileName).fileName();
        return out;
    }

private slots:
    void init() {
        Settings() = TSettings{};
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir().mkpath(file(QStringLiteral("conf")));
    }

    void startsWithOneEmptyDocumentAndPolishMenus() {
        auto form = makeForm();
        QCOMPARE(form->DocumentCount(), 1);
        QCOMPARE(form->Document(0)->FileName, QString());
        QCOMPARE(form->MultiDoc->tabText(0), QStringLiteral("bez_nazwy (ISO)"));
        QCOMPARE(form->mnFile->title(), QStringLiteral("&Plik"));
        QVERIFY(form->Action(QStringLiteral("actCloseAllFiles")));
        QCOMPARE(form->WindowCaption(), QStringLiteral("Mirex ") + TfrmMain::GetProgramVersion() +
                                            QStringLiteral(" - bez_nazwy"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->MultiDoc->isVisible());
        QVERIFY(form->MultiDoc->height() > 0);
    }

    // Files named on the command line open before the documents of the last run.
    void commandLineFilesOpenBeforeLastDocuments() {
        writeFile(file(QStringLiteral("a.html")), "<p>a</p>");
        writeFile(file(QStringLiteral("b.html")), "<p>b</p>");
        writeFile(file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".mirex")), "../b.html\n");
        auto form = makeForm({file(QStringLiteral("a.html")), QStringLiteral("-S")});
        QCOMPARE(fileNames(*form), QStringList({"a.html", "b.html"}));
        QCOMPARE(form->MultiDoc->OpeningTag, 0);
    }

    void openDocumentChoosesTheTab() {
        writeFile(file(QStringLiteral("a.html")), "one");
        writeFile(file(QStringLiteral("A.html")), "two");
        auto form = makeForm();
        // The single empty document takes the first file.
        OpenDocument(*form, file(QStringLiteral("a.html")), false, QStringLiteral(".html"), -1);
        QCOMPARE(form->DocumentCount(), 1);
        // A name that differs only in letter case is another file, in its own tab.
        OpenDocument(*form, file(QStringLiteral("A.html")), false, QStringLiteral(".html"), -1);
        QCOMPARE(fileNames(*form), QStringList({"a.html", "A.html"}));
        QCOMPARE(form->DocumentText(0), QStringLiteral("one"));
        QCOMPARE(form->DocumentText(1), QStringLiteral("two"));

        // The same file again: its own tab; with unsaved edits only after the user agrees.
        form->ActivateTab(0);
        form->SciEditor->insertAtCaret(QStringLiteral("edit "));
        QVERIFY(form->Document(0)->Modified);
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("porzucić zmiany"), IDNO);
            OpenDocument(*form, file(QStringLiteral("a.html")), false, QStringLiteral(".html"), -1);
        }
        QCOMPARE(form->DocumentCount(), 2);
        QCOMPARE(form->DocumentText(0), QStringLiteral("edit one"));
        QCOMPARE(form->MultiDoc->OpeningTag, 0); // an open that stopped early is over all the same
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("porzucić zmiany"), IDYES);
            OpenDocument(*form, file(QStringLiteral("a.html")), false, QStringLiteral(".html"), -1);
        }
        QCOMPARE(form->DocumentText(0), QStringLiteral("one"));
        QVERIFY(!form->Document(0)->Modified);
    }

    // Only regular files are read, and only up to the bound, checked before a byte is read: a link to
    // /dev/zero, a pipe and a sparse file past the bound are refused with the box that says why, and the
    // tab keeps what it had. Inserting such a file is refused the same way.
    void devicesPipesAndHugeFilesAreRefused() {
        const QString zero = file(QStringLiteral("zero.html"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        const QString pipe = file(QStringLiteral("pipe.html"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString huge = file(QStringLiteral("huge.html"));
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(kMaxDocumentFileBytes + 1));  // sparse: no disk space taken
        }
        auto form = makeForm();
        const struct {
            QString path;
            QString says;
        } cases[] = {
            {zero, QStringLiteral("folder, urządzenie lub potok")},
            {pipe, QStringLiteral("folder, urządzenie lub potok")},
            {dir(), QStringLiteral("folder, urządzenie lub potok")},
            {huge, QStringLiteral("Plik ma %1 MB, a pliki większe niż %1 MB nie są otwierane.")
                       .arg(kMaxDocumentFileBytes / (1024 * 1024))},
        };
        for (const auto& c : cases) {
            ScriptedDialogs script;
            script.answerIf(c.says, IDOK);
            OpenDocument(*form, c.path, false, QStringLiteral(".html"), -1);
            QCOMPARE(int(script.seen().size()), 1);
            QCOMPARE(form->DocumentCount(), 1);
            QCOMPARE(form->Document(0)->FileName, QString());
        }
        QFile opened;
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("urządzenie"), IDOK);
        QVERIFY(!OpenDocumentFileForReading(form.get(), opened, zero));
        QVERIFY(!opened.isOpen());
    }

    // A NUL inside a file is a character: nothing after it is lost through the editor.
    void fileWithNulSavesBackWhole() {
        const QByteArray bytes("ab\0cd\xb1\r\nlast", 12);
        writeFile(file(QStringLiteral("nul.txt")), bytes);
        auto form = makeForm();
        OpenDocument(*form, file(QStringLiteral("nul.txt")), false, QStringLiteral(".html"), -1);
        QCOMPARE(form->DocumentText(0).size(), 12);
        QVERIFY(SaveDocument(*form, file(QStringLiteral("nul.txt")), 0));
        QCOMPARE(readAll(file(QStringLiteral("nul.txt"))), bytes);
    }

    void laterStartHandsItsFileOver() {
        writeFile(file(QStringLiteral("handed.html")), "<p>x</p>");
        auto form = makeForm();
        platform::SingleInstance first(QStringLiteral("mirex2_xhtml_app"));
        QCOMPARE(first.start(), platform::SingleInstance::Role::Primary);
        connect(&first, &platform::SingleInstance::messageReceived, form.get(), &TfrmMain::ReceiveInstanceMessage);
        QSignalSpy spy(&first, &platform::SingleInstance::messageReceived);

        const QString program = qEnvironmentVariable("MIREX2_PROGRAM_DIR") + QStringLiteral("/mirex2");
        // A relative name: the later start makes it absolute against its own folder.
        QProcess later;
        later.setWorkingDirectory(dir());
        later.start(program, {QStringLiteral("handed.html")});
        QVERIFY(spy.wait(10000));
        QVERIFY(later.waitForFinished(10000));
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(fileNames(*form), QStringList({"handed.html"}));

        // A parameter that is no file hands nothing over: only the window comes forward.
        QProcess again;
        again.start(program, {file(QStringLiteral("missing.html"))});
        QVERIFY(spy.wait(10000));
        QVERIFY(again.waitForFinished(10000));
        QCOMPARE(spy.last().at(0).toByteArray(), QByteArray());
        QCOMPARE(form->DocumentCount(), 1);
    }

    void instanceMessagesAreCheckedPaths() {
        writeFile(file(QStringLiteral("x.html")), "x");
        auto form = makeForm();
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir());
        form->ReceiveInstanceMessage("x.html"); // relative: not taken
        QDir::setCurrent(cwd);
        {
            // A folder is refused with the open-error box, as the open dialog's choice of one is.
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("Nie można odczytać pliku"), IDOK);
            form->ReceiveInstanceMessage(QFile::encodeName(dir()));
            QCOMPARE(script.seen().size(), 1);
            QVERIFY(script.seen()[0].text.contains(dir()));
        }
        QCOMPARE(form->Document(0)->FileName, QString());
        form->ReceiveInstanceMessage(QFile::encodeName(file(QStringLiteral("x.html"))));
        QCOMPARE(fileNames(*form), QStringList({"x.html"}));
        // A path longer than the 254 characters a fixed buffer would hold comes over whole and opens.
        const QString deep = dir() + QLatin1Char('/') + QString(120, u'a') + QLatin1Char('/') + QString(120, u'b');
        QVERIFY(QDir().mkpath(deep));
        const QString longPath = deep + QStringLiteral("/dlugi.html");
        QVERIFY(longPath.size() > 254);
        writeFile(longPath, "long");
        form->ReceiveInstanceMessage(QFile::encodeName(longPath));
        QCOMPARE(form->ActiveDocument()->FileName, longPath);
        QCOMPARE(form->DocumentText(form->ActiveTab()), QStringLiteral("long"));
    }

    void droppedFilesOpenAndTheFirstIsShown() {
        writeFile(file(QStringLiteral("first.html")), "1");
        writeFile(file(QStringLiteral("second.css")), "2");
        writeFile(file(QStringLiteral("third.js")), "3");
        writeFile(iniPath(), "[Main]\nTabsInSingleLine=1\n");
        auto form = makeForm();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("first.html"))),
                      QUrl::fromLocalFile(file(QStringLiteral("missing.html"))),
                      QUrl::fromLocalFile(file(QStringLiteral("second.css"))),
                      QUrl::fromLocalFile(file(QStringLiteral("third.js")))});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->SciEditor->textArea(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->SciEditor->textArea(), &drop);
        QCOMPARE(fileNames(*form), QStringList({"first.html", "second.css", "third.js"}));
        QCOMPARE(form->ActiveTab(), 0);
        QCOMPARE(form->Document(1)->Language, QStringLiteral("CSS"));
        QCOMPARE(form->DocumentText(0), QStringLiteral("1")); // the URL was not typed into the text
    }

    void loaderStepsRunOnceAfterPaints() {
        auto form = makeForm();
        int runs = 0;
        form->LoaderSteps.push_back([&runs] { ++runs; });
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        for (int i = 0; i < 3; ++i) {
            form->SciEditor->textArea()->repaint();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(runs, 1);
        QVERIFY(form->LoaderStarted());
    }

    void changedOnDiskIsAskedOnce() {
        const QString path = file(QStringLiteral("c.html"));
        writeFile(path, "old");
        auto form = makeForm();
        OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
        writeFile(path, "new");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        f.close();
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("został zmieniony przez inny program"), IDNO);
            CheckDocumentChanged(*form, 0);
            CheckDocumentChanged(*form, 0); // the same change is not asked about again
        }
        QVERIFY(form->Document(0)->Modified);
        QCOMPARE(form->DocumentText(0), QStringLiteral("old"));

        writeFile(path, "newer");
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
        f.close();
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("został zmieniony przez inny program"), IDYES);
            CheckDocumentChanged(*form, 0);
        }
        QCOMPARE(form->DocumentText(0), QStringLiteral("newer"));
        QCOMPARE(form->MultiDoc->OpeningTag, 0);
    }

    // A save checks the file against what was read: another program's change, or a link put in its place,
    // is asked about first. No saves over it; Yes reads the new version and writes nothing.
    void saveAsksWhenTheFileChangedOnDisk() {
        struct Change {
            const char* name;
            bool toLink;
            int answer;
        };
        for (const Change& c : {Change{"changed, save over it", false, IDNO}, Change{"changed, read it", false, IDYES},
                                Change{"made a link, read it", true, IDYES}}) {
            const QString path = file(QStringLiteral("s.html"));
            const QString other = file(QStringLiteral("elsewhere.html"));
            QFile::remove(path);
            QFile::remove(other);
            writeFile(path, "old");
            auto form = makeForm();
            OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
            form->SciEditor->selectAll();
            form->SciEditor->replaceSelection(QStringLiteral("mine"));
            if (c.toLink) {
                writeFile(other, "theirs");
                QVERIFY(QFile::remove(path));
                QVERIFY(QFile::link(other, path));
            } else {
                writeFile(path, "theirs"); // within the same second as the open
            }
            {
                ScriptedDialogs script;
                script.answerIf(QStringLiteral("został zmieniony przez inny program"), c.answer);
                QCOMPARE(SaveDocument(*form, path, 0), c.answer == IDNO);
                QVERIFY2(script.allUsed(), c.name);
            }
            if (c.answer == IDNO) {
                QCOMPARE(readAll(path), QByteArray("mine"));
            } else {
                QCOMPARE(form->DocumentText(0), QStringLiteral("theirs"));
                QCOMPARE(readAll(c.toLink ? other : path), QByteArray("theirs"));
                QCOMPARE(QFileInfo(path).isSymLink(), c.toLink);
            }
            // Once seen, the next save goes through without a question.
            ScriptedDialogs none;
            QVERIFY(SaveDocument(*form, path, 0));
        }
    }

    // UTF-8 as the default code page on bytes that are no UTF-8: the user is told the line, and the bytes are
    // kept, so saving writes them back unchanged.
    void bytesThatAreNoUtf8AreToldAndKept() {
        const QByteArray bytes("one\r\ncaf\xe9\r\n");
        const QString path = file(QStringLiteral("cafe.txt"));
        writeFile(path, bytes);
        auto form = makeForm();
        Settings().AutoCodePage = true;
        Settings().DefaultCodePage = cpUtf8;
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("w wierszu 2."), IDOK);
            OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
            QVERIFY(script.seen().size() == 1 && script.seen()[0].text.contains(QStringLiteral("UTF-8")));
        }
        QVERIFY(SaveDocument(*form, path, 0));
        QCOMPARE(readAll(path), bytes);
    }

    // Bytes a Unicode file's form cannot read (a UTF-16 file cut by a byte, 8-bit text behind a UTF-32
    // signature) are told once at the load; a save asks first, No keeps the file as it was, Yes writes.
    // A UTF-8 signature before bytes that are no UTF-8 is told once as well and kept by the save.
    void unreadableBytesAreAskedAboutBeforeTheSave() {
        const QByteArray cut("\xff\xfe<\0p\0>\0x", 9);
        const QByteArray wide = QByteArray("\xff\xfe\0\0", 4) + QByteArray("za\xbf\xf3\xb3\xe6");
        for (const QByteArray& bytes : {cut, wide}) {
            const QString path = file(QStringLiteral("damaged.html"));
            writeFile(path, bytes);
            auto form = makeForm();
            {
                ScriptedDialogs script;
                script.answerIf(QStringLiteral("nie można odczytać"), IDOK);
                OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
                QVERIFY(script.allUsed());
            }
            {
                ScriptedDialogs script;
                script.answerIf(QStringLiteral("pierwotne bajty"), IDNO);
                QVERIFY(!SaveDocument(*form, path, 0));
                QVERIFY(script.allUsed());
            }
            QCOMPARE(readAll(path), bytes);
            {
                ScriptedDialogs script;
                script.answerIf(QStringLiteral("pierwotne bajty"), IDYES);
                QVERIFY(SaveDocument(*form, path, 0));
                QVERIFY(script.allUsed());
            }
            QVERIFY(readAll(path) != bytes);
            // Asked once: the next save writes without a question.
            ScriptedDialogs none;
            QVERIFY(SaveDocument(*form, path, 0));
        }
        const QByteArray marked = QByteArray("\xef\xbb\xbfza\xbf\xf3\xb3\xe6");
        const QString path = file(QStringLiteral("marked.html"));
        writeFile(path, marked);
        auto form = makeForm();
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("UTF-8"), IDOK);
            OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
            QVERIFY(script.allUsed());
        }
        QCOMPARE(form->DocumentText(0), QStringLiteral("zażółć"));
        ScriptedDialogs none;
        QVERIFY(SaveDocument(*form, path, 0));
        QCOMPARE(readAll(path), marked);
    }

    void readOnlyFileIsNeverOverwritten() {
        const QString path = file(QStringLiteral("ro.html"));
        writeFile(path, "keep");
        auto form = makeForm();
        OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        form->ActiveDocument()->Doc.setReadOnly(false);
        form->SciEditor->insertAtCaret(QStringLiteral("x"));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("Tylko do odczytu"), IDOK);
            QVERIFY(!SaveDocument(*form, path, 0));
        }
        QCOMPARE(readAll(path), QByteArray("keep"));
        QVERIFY(form->Document(0)->Modified);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void closeQueryFollowsTheAnswer_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addRow("cancel keeps the window") << int(IDCANCEL) << false;
        QTest::addRow("no closes without saving") << int(IDNO) << true;
    }

    void closeQueryFollowsTheAnswer() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        const QString path = file(QStringLiteral("m.html"));
        writeFile(path, "saved");
        auto form = makeForm();
        OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
        form->show();
        form->SciEditor->insertAtCaret(QStringLiteral("changed "));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("był zmieniany"), answer);
            QCOMPARE(form->close(), closes);
        }
        QCOMPARE(readAll(path), QByteArray("saved"));
        if (!closes) {
            QCOMPARE(form->DocumentCount(), 1);
            QVERIFY(form->Document(0)->Modified);
            QCOMPARE(form->DocumentText(0), QStringLiteral("changed saved"));
        }
    }

    // With AutoSaveINI off neither the configuration nor the notes are written at exit.
    void autoSaveOffWritesNothing() {
        const QByteArray ini = "[Main]\nAutoSaveINI=0\nAutoSaveToDo=1\n";
        writeFile(iniPath(), ini);
        auto form = makeForm();
        int notesSaved = 0;
        form->SaveNotesFile = [&notesSaved] { ++notesSaved; };
        form->show();
        QVERIFY(form->close());
        QCOMPARE(readAll(iniPath()), ini);
        QCOMPARE(notesSaved, 0);
    }

    // With AutoSaveINI on the close writes the configuration, the notes and the last documents.
    void closeWritesConfigurationAndLastDocuments() {
        writeFile(file(QStringLiteral("p.html")), "p");
        const QString last = file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".mirex"));
        writeFile(last, "");
        writeFile(iniPath(), "[Main]\nAutoSaveToDo=1\n");
        auto form = makeForm({file(QStringLiteral("p.html"))});
        int notesSaved = 0;
        form->SaveNotesFile = [&notesSaved] { ++notesSaved; };
        form->show();
        QVERIFY(form->close());
        QCOMPARE(readAll(last), QByteArray("../p.html\n"));
        QCOMPARE(notesSaved, 1);
        const IniFile written(iniPath());
        QCOMPARE(written.ReadString("Main", "Version", ""), TfrmMain::GetProgramVersion());
        QCOMPARE(written.ReadString("History", "FileHistory2", ""), file(QStringLiteral("p.html")));
    }

    // Another instance writes its changes while this one runs; this one, exiting later, writes back only
    // what it changed itself, so both instances' changes stay (the same holds in the other order, as the
    // one exiting first simply writes its own changes).
    void secondInstanceChangesSurviveOurExit() {
        writeFile(iniPath(), "[Main]\nDockPalette=0\nShowPalette=0\n[Search]\nCaseSensitive=0\nWholeWords=0\n");
        auto form = makeForm();
        {
            IniFile other(iniPath());
            other.WriteBool(QStringLiteral("Main"), QStringLiteral("ShowPalette"), true);
            other.WriteBool(QStringLiteral("Search"), QStringLiteral("WholeWords"), true);
            QVERIFY(other.UpdateFile());
        }
        Settings().CaseSensitive = true;
        Settings().DockPalette = true;
        QVERIFY(WriteConfiguration(*form));
        const IniFile ini(iniPath());
        QCOMPARE(ini.ReadBool("Main", "ShowPalette", false), true);
        QCOMPARE(ini.ReadBool("Search", "WholeWords", false), true);
        QCOMPARE(ini.ReadBool("Main", "DockPalette", false), true);
        QCOMPARE(ini.ReadBool("Search", "CaseSensitive", false), true);
        // Values the file lacked are written whole as before.
        QVERIFY(ini.ValueExists("Main", "EnableAutoHints"));
    }

    // The tool bars follow the same rule, in both orders of exit: a bar one instance hid stays hidden
    // when the other, which left it alone, exits after it; a bar this instance hid is written hidden.
    void secondInstanceToolBarsSurviveOurExit() {
        writeFile(iniPath(), "[Main]\nConfigureToolbars=1\n[ToolbarEdit]\nVisible=1\n[ToolbarFormat]\nVisible=1\n");
        auto form = makeForm();
        auto* edit = form->findChild<QToolBar*>(QStringLiteral("ToolbarEdit"));
        auto* format = form->findChild<QToolBar*>(QStringLiteral("ToolbarFormat"));
        QVERIFY(edit && format);
        QVERIFY(!edit->isHidden() && !format->isHidden());
        {
            // The other instance hid the edit bar and exited first.
            IniFile other(iniPath());
            other.WriteBool(QStringLiteral("ToolbarEdit"), QStringLiteral("Visible"), false);
            QVERIFY(other.UpdateFile());
        }
        format->hide();
        QVERIFY(WriteConfiguration(*form));
        QCOMPARE(IniFile(iniPath()).ReadBool("ToolbarEdit", "Visible", true), false);
        QCOMPARE(IniFile(iniPath()).ReadBool("ToolbarFormat", "Visible", true), false);
        {
            // Now the other shows it again and exits last: our earlier write does not come back.
            IniFile other(iniPath());
            other.WriteBool(QStringLiteral("ToolbarFormat"), QStringLiteral("Visible"), true);
            QVERIFY(other.UpdateFile());
        }
        QVERIFY(WriteConfiguration(*form));
        QCOMPARE(IniFile(iniPath()).ReadBool("ToolbarFormat", "Visible", false), true);
        QCOMPARE(IniFile(iniPath()).ReadBool("ToolbarEdit", "Visible", true), false);
    }

    // A damaged configuration file (NUL and other control bytes, lines that are no ini lines) is copied
    // beside itself byte for byte and the user told once; a sound file made on Windows (Windows-1250, not
    // UTF-8) is no damage.
    void damagedConfigurationIsKeptAndTold() {
        const QByteArray damaged = QByteArray("[Main]\nLeft=5\n\x01\x02\xff\xfe garbage\n") + QByteArray(3, '\0') + "Kept=7\n";
        writeFile(iniPath(), damaged);
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("jest uszkodzony"), IDOK);
            auto form = makeForm();
            QVERIFY(script.allUsed());
            QCOMPARE(readAll(iniPath() + QStringLiteral(".uszkodzony")), damaged);
            QVERIFY(WriteConfiguration(*form));
        }
        // Written anew as a sound file, with what could be read of it: the next start says nothing.
        QVERIFY(!IniFile(iniPath()).looksDamaged());
        QCOMPARE(IniFile(iniPath()).ReadInteger("Main", "Kept", 0), 7);
        Settings() = TSettings{};
        {
            ScriptedDialogs none;
            auto again = makeForm();
        }
        writeFile(iniPath(), "[Main]\r\nDefaultExt=\xb9\xea\r\n; comment\r\n\r\nWorkPath=/tmp\r\n");
        QVERIFY(!IniFile(iniPath()).looksDamaged());
        ScriptedDialogs none;
        auto form = makeForm();
        QVERIFY(!QFileInfo::exists(iniPath() + QStringLiteral(".uszkodzony-2")));
    }

    // Scintilla keeps indentation per document: every document shown gets the settings (new, opened,
    // switched to, the fresh one after the last closes), and what is written is the setting.
    void indentationReachesEveryDocumentAndIsWrittenAsSet() {
        writeFile(file(QStringLiteral("a.html")), "a");
        writeFile(file(QStringLiteral("b.html")), "b");
        writeFile(iniPath(), "[Main]\nTabWidth=3\nIndentWidth=5\nUseTabs=0\n");
        auto form = makeForm({file(QStringLiteral("a.html")), file(QStringLiteral("b.html"))});
        form->show();
        auto check = [&form](const char* where) {
            const platform::EditView* e = form->SciEditor;
            QVERIFY2(e->tabWidth() == 3 && e->indentationWidth() == 5 && !e->indentationsUseTabs(), where);
        };
        for (int tab = 0; tab < 2; ++tab) {
            form->ActivateTab(tab);
            check("opened");
        }
        form->actNewFileExecute();
        QCOMPARE(form->DocumentCount(), 3);
        check("new");
        form->ActivateTab(1);
        check("switched back");
        while (form->DocumentCount() > 1)
            QVERIFY(form->CloseTabAsked(form->DocumentCount() - 1));
        QVERIFY(form->CloseTabAsked(0));
        check("fresh after the last closed");
        // A widget that says otherwise does not change what is stored.
        form->SciEditor->setIndentationsUseTabs(true);
        QVERIFY(form->close());
        const IniFile ini(iniPath());
        QCOMPARE(ini.ReadString("Main", "UseTabs", ""), QStringLiteral("0"));
        QCOMPARE(ini.ReadInteger("Main", "TabWidth", 0), 3);
    }

    // What a user left shown at close is shown at the next start: the side panel, the masks typed into
    // the mask box, the maximised window.
    void panelMasksAndMaximisedKeptOverARestart() {
        {
            auto form = makeForm();
            form->showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            TSidePanel* side = form->SidePanel();
            QVERIFY(!side->pnLefter->isHidden());
            side->cbFilters->setEditText(QStringLiteral("  *.PHP "));
            QTest::keyClick(side->cbFilters->lineEdit(), Qt::Key_Return);
            QVERIFY(form->close());
        }
        const IniFile ini(iniPath());
        QCOMPARE(ini.ReadString("Shell", "ShellVisible", ""), QStringLiteral("1"));
        QVERIFY2(ini.ReadString("Shell", "UserMasks", "").split(u';').contains(QStringLiteral("*.php")),
                 qPrintable(ini.ReadString("Shell", "UserMasks", "")));
        QCOMPARE(ini.ReadString("Main", "Maximized", ""), QStringLiteral("1"));
        Settings() = TSettings{};
        auto again = makeForm();
        again->show();
        QVERIFY(again->isMaximized());
        QVERIFY(!again->SidePanel()->pnLefter->isHidden());
        QVERIFY(again->SidePanel()->cbFilters->findText(QStringLiteral("*.php")) >= 0);
        // Hidden by the user: hidden after the next start.
        again->Action(QStringLiteral("usShowTree"))->trigger();
        QVERIFY(again->SidePanel()->pnLefter->isHidden());
        QVERIFY(again->close());
        QCOMPARE(IniFile(iniPath()).ReadString("Shell", "ShellVisible", ""), QStringLiteral("0"));
    }

    // "Otwórz ponownie" asks before it drops unsaved edits.
    void reopenAsksBeforeDroppingEdits() {
        const QString path = file(QStringLiteral("r.html"));
        writeFile(path, "disk");
        auto form = makeForm({path});
        form->SciEditor->selectAll();
        form->SciEditor->replaceSelection(QStringLiteral("XYZ"));
        QVERIFY(form->Document(0)->Modified);
        QAction* reopen = form->Action(QStringLiteral("actReOpen"));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("porzucić zmiany"), IDNO);
            reopen->trigger();
            QVERIFY(script.allUsed());
        }
        QCOMPARE(form->DocumentText(0), QStringLiteral("XYZ"));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("porzucić zmiany"), IDYES);
            reopen->trigger();
            QVERIFY(script.allUsed());
            QCOMPARE(script.seen().back().caption, QStringLiteral("Otwórz ponownie"));
        }
        QCOMPARE(form->DocumentText(0), QStringLiteral("disk"));
        // Unmodified: read again without a question.
        writeFile(path, "disk 2");
        {
            ScriptedDialogs script;
            reopen->trigger();
            QVERIFY(script.seen().empty());
        }
        QCOMPARE(form->DocumentText(0), QStringLiteral("disk 2"));
    }

    // The help command is there only with its file beside the program; the links say in a box what
    // they cannot do, instead of nothing happening.
    void helpAndLinksSayWhenNothingOpensThem() {
        auto form = makeForm();
        QAction* help = form->Action(QStringLiteral("hlpMainHelp"));
        const QString helpFile = QCoreApplication::applicationFilePath() + QStringLiteral(".html");
        QFile::remove(helpFile);
        form->Commands()->UpdateActions();
        QVERIFY(!help->isEnabled());
        writeFile(helpFile, "<p>Pomoc</p>");
        form->Commands()->UpdateActions();
        const bool enabledWithFile = help->isEnabled();
        QFile::remove(helpFile);
        QVERIFY(enabledWithFile);
        {
            // Gone after the command was enabled: a box says so.
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("Nie znaleziono pliku pomocy"), IDOK);
            help->trigger();
            QVERIFY(script.allUsed());
        }
        platform::LaunchRecorder nothing(false);
        for (const char* name : {"hlpHomePage", "hlpSendEmail"}) {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("W systemie nie ma programu skojarzonego"), IDOK);
            form->Action(QString::fromLatin1(name))->trigger();
            QVERIFY2(script.allUsed(), name);
        }
        QCOMPARE(nothing.records.size(), size_t(2));
        QVERIFY(nothing.records[1].arguments.value(0).startsWith(QStringLiteral("mailto:")));
    }

    // A failed save says why in Polish; the system's own words may follow.
    void failedSaveIsToldInPolish() {
        writeFile(file(QStringLiteral("plain")), "a file, not a folder");
        auto form = makeForm();
        form->SciEditor->insertAtCaret(QStringLiteral("x"));
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Nie można zapisać pliku"), IDOK);
        QVERIFY(!SaveDocument(*form, file(QStringLiteral("plain/x.html")), 0));
        QVERIFY(script.allUsed());
        const QString text = script.seen().back().text;
        const QString detail = text.section(QStringLiteral("\n\n"), 1);
        QVERIFY2(detail.startsWith(QStringLiteral("Folder docelowy nie istnieje.")), qPrintable(text));
        QCOMPARE(script.seen().back().caption, QStringLiteral("Błąd zapisu"));
    }

    // Captions made from data keep their ampersands as drawn text ("&nbsp;"), not as Alt keys.
    void insertCaptionsShowTheirAmpersands() {
        auto form = makeForm();
        int entities = 0;
        for (const TInsertActionRow& row : InsertActionTable()) {
            QAction* a = form->Action(QString::fromLatin1(row.name));
            QVERIFY2(a, row.name);
            QString drawn = a->text();
            drawn.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
            QCOMPARE(drawn, QString::fromUtf8(row.caption));
            entities += QString::fromUtf8(row.caption).contains(u'&');
        }
        QCOMPARE(entities, 20);
        QCOMPARE(form->Action(QStringLiteral("entNBSP"))->text(), QStringLiteral("Twarda spacja &&nbsp;"));
    }

    // Many documents: the tabs wrap into rows (the default), each reading its whole caption with the code
    // page, and the editor starts below the last row; with "TabsInSingleLine" one row, the current tab in
    // view. The options dialog's switch reaches the open window.
    void tabsWrapIntoRowsWithWholeCaptions_data() {
        QTest::addColumn<bool>("singleLine");
        QTest::newRow("multi-line (default)") << false;
        QTest::newRow("single line") << true;
    }
    void tabsWrapIntoRowsWithWholeCaptions() {
        QFETCH(bool, singleLine);
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            paths << file(QStringLiteral("bericht_%1.html").arg(i));
            writeFile(paths.back(), "x");
        }
        if (singleLine)
            writeFile(iniPath(), "[Main]\nTabsInSingleLine=1\n");
        auto form = makeForm(paths);
        form->resize(1000, 500);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->DocumentCount(), 6);
        TDocumentTabs* tabs = form->MultiDoc;
        QCOMPARE(tabs->isSingleLine(), singleLine);
        const QFontMetrics fm(tabs->font());
        const int rowHeight = tabs->tabRect(form->ActiveTab()).height();
        QTRY_COMPARE(tabs->height(), tabs->rowCount() * rowHeight);
        const int editorTop = form->SciEditor->mapTo(form.get(), QPoint(0, 0)).y();
        const int tabsBottom = tabs->mapTo(form.get(), QPoint(0, tabs->height())).y();
        QVERIFY2(editorTop >= tabsBottom, qPrintable(QStringLiteral("%1 %2").arg(editorTop).arg(tabsBottom)));
        if (singleLine) {
            QCOMPARE(tabs->rowCount(), 1);
            QVERIFY(tabs->tabRect(0).isEmpty()); // scrolled out for the last one opened
        } else {
            QVERIFY2(tabs->rowCount() >= 2, qPrintable(QString::number(tabs->rowCount())));
        }
        QVERIFY(!tabs->tabRect(form->ActiveTab()).isEmpty());
        for (int i = 0; i < 6; ++i) {
            const QString text = tabs->tabText(i);
            QVERIFY2(QRegularExpression(QStringLiteral("^bericht_%1\\.html \\((ISO|Win|UTF-8|Unicode)\\)$").arg(i))
                         .match(text).hasMatch(), qPrintable(text));
            QVERIFY(tabs->tabToolTip(i).contains(paths[i]));
            const QRect r = tabs->tabRect(i);
            if (r.isEmpty())
                continue;
            QVERIFY2(r.width() > fm.horizontalAdvance(text), qPrintable(text));
            QVERIFY(tabs->rect().contains(r));
        }
        // A click on a tab of the second row (or the first one shown) shows its document in the editor.
        int target = -1;
        for (int i = 0; i < 6 && target < 0; ++i)
            if (!tabs->tabRect(i).isEmpty() && tabs->tabRow(i) == (singleLine ? 0 : 1) && i != form->ActiveTab())
                target = i;
        QVERIFY(target >= 0);
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(target).center());
        QCOMPARE(form->ActiveTab(), target);
        QCOMPARE(form->SciEditor->editDocument(), &form->Document(target)->Doc);
        // The option switched in the running window.
        Settings().TabsInSingleLine = !singleLine;
        form->ApplyConfiguration();
        QCOMPARE(tabs->isSingleLine(), !singleLine);
        QTRY_COMPARE(tabs->rowCount() == 1, !singleLine);
        QVERIFY(!tabs->tabRect(target).isEmpty());
    }

    // "DrawInterface": menus with the banded stripe, the caption at 30 pixels, the tick picture and the
    // separator line; tool bars in bands; the window in "InterfaceColor". Off, the desktop's style again.
    void drawnInterfaceOnMenusToolBarsAndWindow() {
        writeFile(file(QStringLiteral("a.html")), "a");
        // 0x00BBGGRR: red 0x40, green 0x80, blue 0xC0.
        writeFile(iniPath(), "[Main]\nDrawInterface=1\nInterfaceColor=" + QByteArray::number(0xC08040) + "\n");
        auto form = makeForm({file(QStringLiteral("a.html"))});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QColor colour(0x40, 0x80, 0xC0);
        QCOMPARE(form->palette().color(QPalette::Window), colour);

        auto grabMenu = [](QMenu* menu) {
            menu->popup(QPoint(0, 0));
            if (!QTest::qWaitForWindowExposed(menu))
                return QImage();
            const QImage image = menu->grab().toImage();
            menu->hide();
            return image;
        };
        auto rgb = [](const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).rgb(); };
        QMenu* languages = form->Menu(QStringLiteral("mnLanguages"));
        QVERIFY(languages);
        QAction* ticked = form->Action(QStringLiteral("langHTML"));
        QAction* plain = form->Action(QStringLiteral("langCSS"));
        form->UpdateCommandsNow();
        QVERIFY(ticked->isChecked());
        QVERIFY(!plain->isChecked());
        QImage image = grabMenu(languages);
        QVERIFY(!image.isNull());
        const QRect item = languages->actionGeometry(plain);
        const int y = item.center().y();
        // The stripe: column 0 the colour itself, column i lower by 1/3 + 2/3 + ... + i/3 in each part.
        QCOMPARE(rgb(image, item.x(), y), colour.rgb());
        QCOMPARE(rgb(image, item.x() + 3, y), QColor(62, 126, 190).rgb());
        QCOMPARE(rgb(image, item.x() + 22, y), QColor(0, 44, 108).rgb());
        // Between the stripe and the caption only the menu's background; the caption from 30 pixels on.
        const QRgb background = rgb(image, item.x() + 25, y);
        auto inkIn = [&](const QRect& area, QRgb other) {
            for (int x = area.left(); x <= area.right(); ++x)
                for (int yy = area.top(); yy <= area.bottom(); ++yy)
                    if (rgb(image, x, yy) != other)
                        return true;
            return false;
        };
        QVERIFY(!inkIn(QRect(item.x() + 23, item.y() + 1, 6, item.height() - 2), background));
        QVERIFY(inkIn(QRect(item.x() + 30, item.y() + 1, 30, item.height() - 2), background));
        // The ticked item shows the tick picture (green ink) at 2 pixels; the unticked one nothing there.
        const QRect tickedItem = languages->actionGeometry(ticked);
        auto greenIn = [&](const QRect& area) {
            for (int x = area.left(); x <= area.right(); ++x)
                for (int yy = area.top(); yy <= area.bottom(); ++yy) {
                    const QColor c(image.pixel(x, yy));
                    if (c.green() > c.red() + 40 && c.green() > c.blue() + 40)
                        return true;
                }
            return false;
        };
        QVERIFY(greenIn(QRect(tickedItem.x() + 2, tickedItem.y(), 16, tickedItem.height())));
        QVERIFY(!greenIn(QRect(item.x() + 2, item.y(), 16, item.height())));

        // A separator: a line from 30 pixels to the right edge, the stripe before it.
        QMenu* edit = form->mnEdit;
        QAction* separator = nullptr;
        for (QAction* a : edit->actions())
            if (a->isSeparator() && a->isVisible()) {
                separator = a;
                break;
            }
        QVERIFY(separator);
        image = grabMenu(edit);
        const QRect line = edit->actionGeometry(separator);
        QCOMPARE(rgb(image, line.x(), line.center().y()), colour.rgb());
        const QRgb drawnLine = form->mnEdit->palette().color(QPalette::Mid).rgb();
        bool lineFound = false;
        for (int yy = line.top(); yy <= line.bottom() && !lineFound; ++yy)
            lineFound = rgb(image, line.x() + 30, yy) == drawnLine && rgb(image, line.right() - 1, yy) == drawnLine &&
                        rgb(image, line.x() + 27, yy) != drawnLine;
        QVERIFY(lineFound);

        // A tool bar: sixteen bands along it, the last one lowered by 15.
        QToolBar* bar = form->findChild<QToolBar*>(QStringLiteral("ToolbarEdit"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->width() > 16);
        const QImage bands = bar->grab().toImage();
        QCOMPARE(QColor(bands.pixel(bands.width() - 1, 0)).rgb(), QColor(0x31, 0x71, 0xB1).rgb());

        // Switched off in the running window: the desktop's style and colour again.
        Settings().DrawInterface = false;
        form->ApplyConfiguration();
        QCOMPARE(languages->style(), QApplication::style());
        QCOMPARE(bar->style(), QApplication::style());
        QCOMPARE(form->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    }

    // Every language, "bez kolorowania" too, draws every style of the text in the editor's own font (face
    // and size), whichever language came before it: no mix of fonts, no proportional face.
    void everyLanguageKeepsTheEditorFontInEveryStyle() {
        writeFile(file(QStringLiteral("a.html")), "<p class=\"x\">tekst (a) [b]</p>\n<?php echo 1; ?>\n");
        auto form = makeForm({file(QStringLiteral("a.html"))});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QFont base = form->SciEditor->baseFont();
        QStringList languages;
        for (QAction* a : form->Actions())
            if (a->property("category").toString() == QLatin1String("Languages") &&
                a->objectName() != QLatin1String("langSetLanguage"))
                languages << a->objectName();
        QCOMPARE(languages.size(), 16);
        QStringList faults;
        // Each language after HTML, and after each other in turn.
        QStringList order;
        for (const QString& l : languages)
            order << QStringLiteral("langHTML") << l;
        order << languages;
        for (const QString& name : order) {
            form->Action(name)->trigger();
            QApplication::processEvents();
            const std::vector<QFont> fonts = form->SciEditor->textStyleFonts();
            QVERIFY(fonts.size() > 200);
            for (size_t style = 0; style < fonts.size(); ++style)
                if (fonts[style].family() != base.family() || fonts[style].pointSizeF() != base.pointSizeF())
                    faults << QStringLiteral("%1 style %2: %3 %4").arg(name).arg(style).arg(fonts[style].family())
                                  .arg(fonts[style].pointSizeF());
        }
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(u'\n')));
    }

    // A close-all the user cancels leaves the keyboard in the editor, not in the mask box.
    void cancelledCloseAllGivesTheKeyboardBack() {
        auto form = makeForm();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->SciEditor->insertAtCaret(QStringLiteral("edit"));
        form->SciEditor->setFocus();
        auto inEditor = [&form] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == form->SciEditor || form->SciEditor->isAncestorOf(f));
        };
        QTRY_VERIFY(inEditor());
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("zmieniany"), IDCANCEL);
        form->Action(QStringLiteral("actCloseAllFiles"))->trigger();
        QVERIFY(script.allUsed());
        QCOMPARE(form->DocumentText(0), QStringLiteral("edit"));
        QTRY_VERIFY(inEditor());
    }

    // A right-click on a tab shows that document and its menu; on the text, the editing commands.
    void rightClickMenusOnTabsAndText() {
        writeFile(file(QStringLiteral("a.html")), "a");
        writeFile(file(QStringLiteral("b.html")), "b");
        auto form = makeForm({file(QStringLiteral("a.html")), file(QStringLiteral("b.html"))});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->ActivateTab(1);
        QMenu* tabs = form->pmMultiDoc;
        QVERIFY(tabs);
        QVERIFY(tabs->actions().contains(form->Action(QStringLiteral("actCloseFile"))));
        QVERIFY(tabs->actions().contains(form->Action(QStringLiteral("actSaveFile"))));
        emit form->MultiDoc->customContextMenuRequested(form->MultiDoc->tabRect(0).center());
        QTRY_VERIFY(tabs->isVisible());
        QCOMPARE(form->ActiveTab(), 0);
        tabs->hide();
        QWidget* text = form->SciEditor->textArea();
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), text->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(text, &click);
        QMenu* editing = form->pmEditor;
        QTRY_VERIFY(editing->isVisible());
        for (const char* name : {"edtUndo", "edtCut", "edtCopy", "edtPaste", "edtSelectAll"})
            QVERIFY2(editing->actions().contains(form->Action(QString::fromLatin1(name))), name);
        editing->hide();
    }

    // [ShortCuts]: "-" keeps the action's own key, an empty value removes it, a text sets it; an
    // installed unit's actions are reached too. Writing puts every action's key back as text.
    void shortcutsFromTheConfiguration() {
        writeFile(iniPath(), "[ShortCuts]\nactNewFile=-\nactOpenFile=\nactSaveFile=Ctrl+Shift+O\nunitAction=F11\n");
        auto form = makeForm({}, {[](TfrmMain& f) {
            f.AddAction(QStringLiteral("unitAction"), QStringLiteral("Z jednostki"), QStringLiteral("Test"));
        }});
        QCOMPARE(form->Action("actNewFile")->shortcut(), QKeySequence("Ctrl+N"));
        QCOMPARE(form->Action("actOpenFile")->shortcut(), QKeySequence());
        QCOMPARE(form->Action("actSaveFile")->shortcut(), QKeySequence("Ctrl+Shift+O"));
        QCOMPARE(form->Action("unitAction")->shortcut(), QKeySequence("F11"));
        QVERIFY(WriteConfiguration(*form));
        const IniFile ini(iniPath());
        QCOMPARE(ini.ReadString("ShortCuts", "actCloseAllFiles", "-"), QStringLiteral("Ctrl+Shift+W"));
        QCOMPARE(ini.ReadString("ShortCuts", "actOpenFile", "-"), QString());
        QCOMPARE(ini.ReadString("ShortCuts", "unitAction", "-"), QStringLiteral("F11"));
    }

    // A file of an older version offers a backup once; an existing backup means no question.
    void olderVersionOffersABackup() {
        writeFile(iniPath(), "[Main]\nVersion=2.0.1.0\n");
        const QString backup = file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral("_2010.bak"));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("kopia bezpieczeństwa"), IDYES);
            auto form = makeForm();
            QCOMPARE(script.seen().at(0).caption, QStringLiteral("Uwaga! Nowa wersja programu"));
        }
        QCOMPARE(readAll(backup), QByteArray("[Main]\nVersion=2.0.1.0\n"));
        ScriptedDialogs none; // any box now fails the test
        auto again = makeForm();
        Q_UNUSED(again);
    }

    // A hand-edited version with a folder in it cannot put the backup elsewhere.
    void backupNameStaysInTheFolder() {
        writeFile(iniPath(), "[Main]\nVersion=../../x\n");
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("kopia bezpieczeństwa"), IDNO);
        auto form = makeForm();
        QVERIFY(script.seen().at(0).text.contains(file(QStringLiteral("conf/mirex2_") + ConfigUserName() + "_x.bak")));
    }

    void templatesOpenUntitledInTheirDeclaredCodePage_data() {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("contains");
        QTest::addRow("HTML") << "HTML" << 1 << "HTML" << "HTML 4.01 Transitional";
        QTest::addRow("XHTML strict") << "XHTMLS" << 1 << "HTML" << "xhtml1-strict.dtd";
        QTest::addRow("RSS") << "RSS" << 2 << "XML" << "tytuł wiadomości";
        QTest::addRow("CSS, no declaration") << "CSS" << 255 << "CSS" << "a:hover";
        QTest::addRow("missing") << "NOPE" << 1 << "HTML" << "";
    }

    void templatesOpenUntitledInTheirDeclaredCodePage() {
        QFETCH(QString, resource);
        QFETCH(int, codePage);
        QFETCH(QString, language);
        QFETCH(QString, contains);
        auto form = makeForm();
        const QString ext = language == "XML" ? ".xml" : language == "CSS" ? ".css" : ".html";
        OpenDocument(*form, resource, true, ext, -1);
        TMirexDocument* doc = form->ActiveDocument();
        QCOMPARE(doc->FileName, QString());
        QCOMPARE(int(doc->CodePage), codePage);
        QCOMPARE(doc->Language, language);
        QVERIFY(!doc->Modified);
        QVERIFY(form->DocumentText(form->ActiveTab()).contains(contains));
        if (contains.isEmpty())
            QVERIFY(form->DocumentText(form->ActiveTab()).isEmpty());
    }

    // Characters the file's code page cannot hold: the user is asked before "?" goes into the file.
    void unsavableCharactersAreAskedAbout() {
        const QString path = file(QStringLiteral("iso.html"));
        writeFile(path, "<meta charset=iso-8859-2></head>\xb1");
        auto form = makeForm();
        OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
        QCOMPARE(int(form->ActiveDocument()->CodePage), 1);
        form->ActiveDocument()->Doc.insertText(form->ActiveDocument()->Doc.positions().length(), QStringLiteral("☃"));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("których nie można zapisać"), IDNO);
            QVERIFY(!SaveDocument(*form, path, 0));
        }
        QCOMPARE(readAll(path), QByteArray("<meta charset=iso-8859-2></head>\xb1"));
        QVERIFY(form->ActiveDocument()->Modified);
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("których nie można zapisać"), IDYES);
            QVERIFY(SaveDocument(*form, path, 0));
        }
        QCOMPARE(readAll(path), QByteArray("<meta charset=iso-8859-2></head>\xb1?"));
        QVERIFY(!form->ActiveDocument()->Modified);
    }

    // Pages of several megabytes in each code page, their letters and mixed line breaks falling on the
    // borders of the slices a save writes: saved after an edit in the middle, the file is the old bytes with
    // the edit in them; characters the page cannot hold, typed in a later slice, are counted in the question.
    void bigFilesSaveBackInEveryCodePage() {
        struct Case {
            const char* name;
            QByteArray head, line;
            uint8_t codePage;
            QByteArray typed;  // "ż" in the file's code page
        };
        const QByteArray utf8Line = "<p>Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 \xe6\x97\xa5</p>\r\n<i>x</i>\n";
        const QByteArray winLine = "<p>Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1</p>\r\n<i>x</i>\n";
        const QByteArray isoLine = "<p>Za\xbf\xf3\xb3\xe6 g\xea\xb6l\xb1 ja\xbc\xf1</p>\r\n<i>x</i>\n";
        QStringEncoder toUtf16(QStringEncoder::Utf16LE);
        const QByteArray utf16Line = toUtf16.encode(QString::fromUtf8(utf8Line));
        const Case cases[] = {
            {"utf-8", "<meta charset=utf-8></head>\n", utf8Line, cpUtf8, "\xc5\xbc"},
            {"windows-1250", "", winLine, cpWin1250, "\xbf"},
            {"iso-8859-2", "<meta charset=iso-8859-2></head>\r\n", isoLine, cpIso88592, "\xbf"},
            {"utf-16", QByteArray("\xff\xfe", 2) + toUtf16.encode(QStringLiteral("<p>\r\n")), utf16Line, cpUtf16,
             QByteArray("\x7c\x01", 2)},
        };
        for (const Case& c : cases) {
            QByteArray bytes = c.head;
            while (bytes.size() < 3 * platform::kSaveSliceBytes)
                bytes += c.line;
            const QString path = file(QStringLiteral("big-%1.html").arg(QLatin1String(c.name)));
            writeFile(path, bytes);
            auto form = makeForm();
            OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
            QCOMPARE(int(form->ActiveDocument()->CodePage), int(c.codePage));
            platform::EditDocument& doc = form->ActiveDocument()->Doc;
            QVERIFY2(SaveDocument(*form, path, 0), c.name);
            QVERIFY2(readAll(path) == bytes, c.name);
            // Typed in the middle (the editor's gap then stands in a slice) and at the start.
            doc.insertText(doc.positions().length() / 2, QStringLiteral("ż\r\n"));
            doc.insertText(0, QStringLiteral("ż"));
            QVERIFY2(SaveDocument(*form, path, 0), c.name);
            const TMirexDocument* d = form->ActiveDocument();
            const QByteArray expected = EncodeDocumentText(doc.text(), d->CodePage, d->FileSignature, false);
            QVERIFY2(readAll(path) == expected, c.name);
            QVERIFY2(expected.size() == bytes.size() + 2 * c.typed.size() + (c.codePage == cpUtf16 ? 4 : 2), c.name);
            if (c.codePage == cpUtf8 || c.codePage == cpUtf16)
                continue;
            // Two characters beyond the page, far apart: counted over the whole text before anything is written.
            doc.insertText(1, QStringLiteral("☃"));
            doc.insertText(doc.positions().length() - 3, QStringLiteral("日"));
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("Dokument zawiera znaki (2)"), IDNO);
            QVERIFY(!SaveDocument(*form, path, 0));
            QVERIFY2(script.allUsed(), c.name);
            QVERIFY2(readAll(path) == expected, c.name);
        }
    }

    // Closing all stops at the first refusal; the documents before it are closed.
    void closeAllStopsAtARefusal() {
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            names << file(QStringLiteral("d%1.html").arg(i));
            writeFile(names.last(), "x");
        }
        auto form = makeForm(names);
        form->ActivateTab(2);
        form->SciEditor->insertAtCaret(QStringLiteral("changed"));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("był zmieniany"), IDCANCEL);
            form->actCloseAllFilesExecute();
        }
        QCOMPARE(fileNames(*form), QStringList({"d2.html", "d3.html", "d4.html"}));
        QVERIFY(form->SciEditor->isVisible() || !form->isVisible());
    }

    // A project opens its existing documents; a project inside it and missing entries are skipped.
    void projectFileOpensItsDocuments() {
        QDir().mkpath(file(QStringLiteral("site/css")));
        writeFile(file(QStringLiteral("site/index.html")), "i");
        writeFile(file(QStringLiteral("site/css/s.css")), "s");
        writeFile(file(QStringLiteral("site/inner.mirex")), "index.html\n");
        writeFile(file(QStringLiteral("site/p.MIREX")), "index.html\r\ncss\\s.css\r\ninner.mirex\r\nmissing.html\r\n");
        auto form = makeForm();
        OpenDocument(*form, file(QStringLiteral("site/p.MIREX")), false, QStringLiteral(".html"), -1);
        QCOMPARE(fileNames(*form), QStringList({"index.html", "s.css"}));
        QCOMPARE(Settings().RecentFiles[0], file(QStringLiteral("site/p.MIREX")));
        // And saved back relative to the project's folder, untitled documents left out.
        form->actNewFileExecute();
        QVERIFY(SaveProjectFile(*form, file(QStringLiteral("site/q.mirex"))));
        QCOMPARE(readAll(file(QStringLiteral("site/q.mirex"))), QByteArray("index.html\ncss/s.css\n"));
    }

    // Every tab's file compared at once (no question) marks the changed ones modified.
    void changeCheckOfEveryTab() {
        writeFile(file(QStringLiteral("a.html")), "a");
        writeFile(file(QStringLiteral("b.html")), "b");
        auto form = makeForm({file(QStringLiteral("a.html")), file(QStringLiteral("b.html"))});
        QFile f(file(QStringLiteral("b.html")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
        f.close();
        ScriptedDialogs none;
        CheckDocumentChanged(*form, -1);
        QVERIFY(!form->Document(0)->Modified);
        QVERIFY(form->Document(1)->Modified);
    }

    // Answering Yes to the close question saves first; the window placement comes from the file.
    void closeQuestionYesSavesAndPlacementIsRead() {
        const QString path = file(QStringLiteral("y.html"));
        writeFile(path, "old");
        writeFile(iniPath(), "[Main]\nLeft=50\nTop=60\nWidth=640\nHeight=480\n");
        auto form = makeForm({path});
        QCOMPARE(form->geometry().size(), QSize(640, 480));
        form->SciEditor->selectAll();
        form->SciEditor->replaceSelection(QStringLiteral("new"));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("był zmieniany"), IDYES);
            QVERIFY(QueryCloseDocument(*form, 0));
        }
        QCOMPARE(readAll(path), QByteArray("new"));
        QVERIFY(WriteConfiguration(*form));
        const IniFile ini(iniPath());
        QCOMPARE(ini.ReadInteger("Main", "Width", 0), 640);
        QCOMPARE(ini.ReadInteger("Main", "Maximized", 9), 0);
    }

    // The configuration is saved through the safe writer: a save cut part-way (the child may write 1 KB)
    // reports the failure in a box, and the old ini file stays byte for byte with nothing left beside it.
    void configurationSaveCutPartWayKeepsOldIni() {
        QByteArray old = "[Main]\nLeft=50\nTop=60\nWidth=640\nHeight=480\n[Notes]\n";
        for (int i = 0; i < 100; ++i)
            old += "Note" + QByteArray::number(i) + "=a note the user keeps in the file\n";
        writeFile(iniPath(), old);
        auto form = makeForm();
        const QStringList before = QDir(file(QStringLiteral("conf"))).entryList(QDir::Files | QDir::Hidden);
        const int code = testsupport::runInChild(
            [&] {
                ScriptedDialogs script;
                script.answerIf(QStringLiteral("Podczas zapisu konfiguracji"), IDOK);
                const bool saved = WriteConfiguration(*form);
                const bool told = script.seen().size() == 1 && script.seen()[0].text.contains(QStringLiteral("part-way"));
                return !saved && told ? 0 : 1;
            },
            {1024, false});
        QCOMPARE(code, 0);
        QCOMPARE(readAll(iniPath()), old);
        const QStringList after = QDir(file(QStringLiteral("conf"))).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : after)
            QVERIFY2(before.contains(name) || name.endsWith(QStringLiteral(".sci")), qPrintable(name));
    }

    // The editor settings file is read with QSettings: a file in QSettings' own form still loads, and
    // what the save writes (through the ini class and the safe writer) reads back with QSettings to the
    // editor's values, other keys in the file kept. The font size of the file reaches the text although
    // a highlighter colours it (a lexer's styles ignore the widget's font) and is what gets saved back,
    // in every language's highlighter.
    void editorSettingsFileReadsBack() {
        const QString sci = file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".sci"));
        writeFile(sci, "[Editor]\nCaretLineVisible=false\nFontFamily=Monospace\nFontSize=13\nLineNumbers=true\n"
                       "WrapMode=1\n[Other]\nKept=\"a, b\"\n");
        auto form = makeForm();
        QVERIFY(!form->SciEditor->caretLineVisible());
        QCOMPARE(form->ActiveDocument()->Language, QStringLiteral("HTML"));
        QCOMPARE(form->SciEditor->textFont().pointSize(), 13);
        for (const QString& language : {QStringLiteral("CSS"), QStringLiteral("NULL"), QStringLiteral("HTML")}) {
            form->SetDocumentLanguage(form->ActiveTab(), language);
            QCOMPARE(form->SciEditor->textFont().pointSize(), 13);
        }
        QVERIFY(WriteConfiguration(*form));
        QSettings back(sci, QSettings::IniFormat);
        QCOMPARE(back.status(), QSettings::NoError);
        QCOMPARE(back.value("Editor/FontFamily").toString(), QStringLiteral("Monospace"));
        QCOMPARE(back.value("Editor/FontSize").toInt(), 13);
        QCOMPARE(back.value("Editor/WrapMode").toInt(), 1);
        QCOMPARE(back.value("Editor/CaretLineVisible").toBool(), false);
        QCOMPARE(back.value("Editor/LineNumbers").toBool(), true);
        QCOMPARE(back.value("Other/Kept").toString(), QStringLiteral("a, b"));
    }

    // The highlighter styles what is shown at once and the rest when it comes into view.
    void highlighterStylesWhatIsShown() {
        QByteArray page = "<html>\n";
        for (int i = 0; i < 5000; ++i)
            page += "<p class=\"x\">text</p>\n";
        page += "<b>end</b>\n";
        writeFile(file(QStringLiteral("long.html")), page);
        auto form = makeForm({file(QStringLiteral("long.html"))});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        platform::EditView* view = form->SciEditor;
        QTRY_VERIFY(view->styleAt(1) != 0);
        const int64_t last = form->ActiveDocument()->Doc.positions().lineStartOffset(5001) + 1;
        QCOMPARE(view->styleAt(last), 0);
        view->setCaretOffset(last);
        view->ensureLineVisible(5001);
        QTRY_VERIFY(view->styleAt(last) != 0);
    }

    // Yes on an untitled document asks for a name; without a name the document stays open.
    void closingAnUntitledDocumentAsksForAName() {
        auto form = makeForm();
        form->actNewFileExecute();
        form->SciEditor->insertAtCaret(QStringLiteral("nowy"));
        auto isSaveDialog = [](const platform::DialogRequest& r) { return r.source == QLatin1String("SaveDialog"); };
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("bez_nazwy"), IDYES)
                .answerIf(isSaveDialog, platform::DialogAnswer{IDOK, {}, file(QStringLiteral("nowy"))},
                          QStringLiteral("the save dialog"));
            QVERIFY(QueryCloseDocument(*form, 0));
        }
        QCOMPARE(readAll(file(QStringLiteral("nowy.html"))), QByteArray("nowy")); // the language's extension
        QCOMPARE(form->ActiveDocument()->FileName, file(QStringLiteral("nowy.html")));
        form->SciEditor->insertAtCaret(QStringLiteral("więcej "));
        form->actNewFileExecute();
        form->SciEditor->insertAtCaret(QStringLiteral("x"));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("bez_nazwy"), IDYES)
                .answerIf(isSaveDialog, platform::DialogAnswer{IDCANCEL, {}, {}}, QStringLiteral("the save dialog"));
            QVERIFY(!QueryCloseDocument(*form, form->ActiveTab())); // the name was refused
        }
    }

    // Every row of the action table is in the window: each menu where its row puts it, each command in
    // the action list with its key and in its menu, in table order.
    void actionTableBuildsEveryRow() {
        auto form = makeForm();
        QHash<QMenu*, QList<QAction*>> expected; // each menu's entries as the table lists them
        for (const TActionRow& row : MainActionTable()) {
            const QString name = QString::fromLatin1(row.Name);
            QMenu* parent = row.Parent ? form->Menu(QString::fromLatin1(row.Parent)) : nullptr;
            if (row.Parent && qstrcmp(row.Parent, "-") != 0)
                QVERIFY2(parent, row.Parent);
            QAction* entry = nullptr;
            switch (row.Kind) {
            case TActionKind::Menu:
                QVERIFY2(form->Menu(name), row.Name);
                QCOMPARE(form->Menu(name)->title(), QString::fromUtf8(row.Caption));
                entry = form->Menu(name)->menuAction();
                if (!row.Parent)
                    QVERIFY2(form->menuBar()->actions().contains(entry), row.Name);
                break;
            case TActionKind::Item:
            case TActionKind::Check:
                entry = form->Action(name);
                QVERIFY2(entry, row.Name);
                // F6 is also the results panel's key in the table; the view switch, first in the menus, keeps it.
                if (qstrcmp(row.Name, "actShowResults") == 0)
                    QCOMPARE(entry->shortcut(), QKeySequence());
                else
                    QCOMPARE(entry->shortcut(), QKeySequence(QString::fromLatin1(row.ShortCut), QKeySequence::PortableText));
                QCOMPARE(entry->isCheckable(), row.Kind == TActionKind::Check);
                QCOMPARE(entry->property("category").toString(), QString::fromLatin1(row.Category));
                if (row.Opens)
                    QCOMPARE(entry->menu(), form->Menu(QString::fromLatin1(row.Opens)));
                break;
            case TActionKind::Separator: break;
            }
            if (parent)
                expected[parent] << entry; // null for a separator
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QList<QAction*> shown;
            for (QAction* a : it.key()->actions())
                if (expected[it.key()].contains(a) || a->isSeparator())
                    shown << (a->isSeparator() ? nullptr : a);
            // Units with tables of their own (the insert actions) add their items after the table's.
            QVERIFY2(shown.mid(0, it.value().size()) == it.value(), qPrintable(it.key()->objectName()));
        }
    }

    // The filters the open, Save As and user-template dialogs get, read the way a file dialog reads
    // them: the XHTML entry lists the .html file and not the style sheet, "all files" lists every file.
    void dialogFiltersListTheFilesTheyName() {
        writeFile(file(QStringLiteral("page.html")), "<p>x</p>");
        writeFile(file(QStringLiteral("style.css")), "p{}");
        writeFile(file(QStringLiteral("README")), "x");
        auto form = makeForm();
        QStringList filters; // open, save as, user template
        {
            // Each dialog's filters as the real file dialog holds them; then Cancel.
            ScriptedDialogs script;
            for (int i = 0; i < 3; ++i)
                script.drive([&](platform::DialogRequest& r) {
                    auto* d = qobject_cast<QFileDialog*>(r.dialog.data());
                    filters << (d ? d->nameFilters().join(QStringLiteral(";;")) : QStringLiteral("no file dialog"));
                    return platform::DialogAnswer{IDCANCEL, {}, {}};
                });
            form->Action(QStringLiteral("actOpenFile"))->trigger();
            form->Action(QStringLiteral("actSaveFileAs"))->trigger();
            Settings().UserTemplate.clear();
            form->Action(QStringLiteral("tplUSER"))->trigger();
        }
        QCOMPARE(filters.size(), 3);
        QCOMPARE(filters[1], filters[0]);
        QCOMPARE(filters[2], filters[0]);

        QFileDialog dialog(nullptr, QStringLiteral("Zapisz plik jako..."), dir(), filters[1]);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        auto listed = [&] {
            QStringList names;
            const QModelIndex root = model->index(dir());
            for (int row = 0; row < model->rowCount(root); ++row)
                if (!model->isDir(model->index(row, 0, root))) // folders are always listed
                    names << model->index(row, 0, root).data().toString();
            names.sort();
            return names;
        };
        const QStringList entries = dialog.nameFilters();
        QCOMPARE(entries.size(), 14);
        const struct {
            int entry;
            QStringList names;
        } cases[] = {
            {1, {"page.html"}},
            {3, {"style.css"}},
            {0, {"page.html", "style.css"}},
            {13, {"README", "page.html", "style.css"}},
        };
        for (const auto& c : cases) {
            dialog.selectNameFilter(entries[c.entry]);
            QTRY_COMPARE_WITH_TIMEOUT(listed(), c.names, 10000);
        }
    }

    // The six tool bars: five in the top area, the document bar on the left; every button is a "tbn" tool
    // button of its own that runs an action of the window, and no bar shows a name twice.
    void toolBarsPointToTheWindowsActions() {
        auto form = makeForm();
        QStringList bars;
        for (const char* n : kContainerToolbars)
            bars << QString::fromLatin1(n);
        bars << QString::fromLatin1(kDocumentToolbar);
        for (const QString& name : bars) {
            QToolBar* bar = ToolBar(*form, name);
            QVERIFY2(bar, qPrintable(name));
            QCOMPARE(form->toolBarArea(bar), name == QLatin1String(kDocumentToolbar) ? Qt::LeftToolBarArea : Qt::TopToolBarArea);
            QStringList names;
            for (QAction* a : bar->actions()) {
                if (a->isSeparator())
                    continue;
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                QVERIFY2(button, qPrintable(name));
                QVERIFY2(button->objectName().startsWith(QLatin1String("tbn")), qPrintable(button->objectName()));
                QVERIFY2(!names.contains(button->objectName()), qPrintable(button->objectName()));
                names << button->objectName();
                QVERIFY(button->defaultAction());
                QCOMPARE(form->Action(button->defaultAction()->objectName()), button->defaultAction());
            }
            QVERIFY2(names.size() >= 5, qPrintable(name));
        }
        QCOMPARE(ToolButtonName(QStringLiteral("actNewFile"), {}), QStringLiteral("tbnNewFile"));
        QCOMPARE(ToolButtonName(QStringLiteral("entCopy"), {QStringLiteral("tbnCopy")}), QStringLiteral("tbnEntCopy"));
        // A button runs its command.
        auto* bold = ToolBar(*form, QStringLiteral("ToolbarFormat"))->findChild<QToolButton*>(QStringLiteral("tbnBold"));
        QVERIFY(bold);
        form->ActiveDocument()->Doc.setText(QStringLiteral("x"));
        form->SciEditor->selectAll();
        QTRY_VERIFY(bold->isEnabled());
        bold->click();
        QCOMPARE(form->ActiveDocument()->Doc.text(), QStringLiteral("<b>x</b>"));
    }

    // The visibility commands tick while their bar shows; showing and hiding all of them is off while
    // the bars are locked, and locked bars cannot be dragged.
    void toolBarVisibilityAndLock() {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QToolBar* format = ToolBar(*form, QStringLiteral("ToolbarFormat"));
        QAction* formatVisible = form->Action(QStringLiteral("tlbFormatVisible"));
        QVERIFY(formatVisible->isChecked());
        formatVisible->trigger();
        QVERIFY(format->isHidden());
        QVERIFY(!formatVisible->isChecked());
        form->Action(QStringLiteral("toolAllShow"))->trigger();
        QVERIFY(!format->isHidden());
        QVERIFY(formatVisible->isChecked());
        form->Action(QStringLiteral("toolAllHide"))->trigger();
        for (const char* n : {"tlbEditVisible", "tlbFormatVisible", "tlbInsertVisible", "tlbAdvancedVisible",
                              "tlbFormsVisible", "tlbDocVisible"})
            QVERIFY2(!form->Action(QString::fromLatin1(n))->isChecked(), n);
        QVERIFY(ToolBar(*form, QString::fromLatin1(kDocumentToolbar))->isHidden());
        form->Action(QStringLiteral("toolAllShow"))->trigger();

        QVERIFY(format->isMovable());
        form->Action(QStringLiteral("toolLock"))->trigger();
        QVERIFY(form->Action(QStringLiteral("toolLock"))->isChecked());
        QVERIFY(!format->isMovable());
        QVERIFY(!form->Action(QStringLiteral("toolAllShow"))->isEnabled());
        QVERIFY(!form->Action(QStringLiteral("toolAllHide"))->isEnabled());
        QVERIFY(Settings().LockToolbars);
        form->Action(QStringLiteral("toolLock"))->trigger();
        QVERIFY(format->isMovable());
        QVERIFY(form->Action(QStringLiteral("toolAllHide"))->isEnabled());
    }

    // The tool-bar sections place the bars in rows by Top and in a row by Left, show them as Visible
    // says and lock them; the close writes the container's bars and the lock back, never the document
    // bar's key.
    void toolBarSectionsPlaceAndAreWrittenBack() {
        writeFile(iniPath(), "[Main]\nLockToolbars=1\n"
                             "[ToolbarEdit]\nTop=0\nLeft=0\n[ToolbarForms]\nTop=2\nLeft=600\n"
                             "[ToolbarFormat]\nTop=30\nLeft=0\n[ToolbarAdvanced]\nTop=31\nLeft=400\n"
                             "[ToolbarInsert]\nTop=60\nLeft=0\nVisible=0\n[ToolbarDocument]\nVisible=0\n");
        auto form = makeForm();
        form->resize(1400, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto bar = [&](const char* n) { return ToolBar(*form, QString::fromLatin1(n)); };
        QTRY_VERIFY(bar("ToolbarEdit")->height() > 0);
        QCOMPARE(bar("ToolbarForms")->y(), bar("ToolbarEdit")->y());
        QVERIFY(bar("ToolbarForms")->x() > bar("ToolbarEdit")->x());
        QVERIFY(bar("ToolbarFormat")->y() > bar("ToolbarEdit")->y());
        QCOMPARE(bar("ToolbarAdvanced")->y(), bar("ToolbarFormat")->y());
        QVERIFY(bar("ToolbarInsert")->isHidden());
        QVERIFY(!form->Action(QStringLiteral("tlbInsertVisible"))->isChecked());
        QVERIFY(bar("ToolbarDocument")->isHidden());
        QVERIFY(form->Action(QStringLiteral("toolLock"))->isChecked());
        QVERIFY(!bar("ToolbarEdit")->isMovable());

        form->Action(QStringLiteral("toolLock"))->trigger();
        form->Action(QStringLiteral("tlbDocVisible"))->trigger();
        QVERIFY(form->close());
        const IniFile written(iniPath());
        QCOMPARE(written.ReadInteger("Main", "LockToolbars", -1), 0);
        QCOMPARE(written.ReadInteger("ToolbarInsert", "Visible", -1), 0);
        QCOMPARE(written.ReadInteger("ToolbarEdit", "Visible", -1), 1);
        QCOMPARE(written.ReadInteger("ToolbarEdit", "Top", -1), written.ReadInteger("ToolbarForms", "Top", -2));
        QVERIFY(written.ReadInteger("ToolbarFormat", "Top", -1) > written.ReadInteger("ToolbarEdit", "Top", -1));
        QVERIFY(written.ReadInteger("ToolbarForms", "Left", -1) > written.ReadInteger("ToolbarEdit", "Left", -1));
        QVERIFY(written.ReadInteger("ToolbarEdit", "Width", 0) > 0);
        QCOMPARE(written.ReadInteger("ToolbarDocument", "Visible", -1), 0); // as the file had it

        // The next start puts them back where they were.
        Settings() = TSettings{};
        auto again = makeForm();
        again->resize(1400, 700);
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        auto barAgain = [&](const char* n) { return ToolBar(*again, QString::fromLatin1(n)); };
        QTRY_VERIFY(barAgain("ToolbarEdit")->height() > 0);
        QCOMPARE(barAgain("ToolbarForms")->y(), barAgain("ToolbarEdit")->y());
        QCOMPARE(barAgain("ToolbarAdvanced")->y(), barAgain("ToolbarFormat")->y());
        QVERIFY(barAgain("ToolbarFormat")->y() > barAgain("ToolbarEdit")->y());
        QVERIFY(barAgain("ToolbarEdit")->isMovable());
    }

    // With ConfigureToolbars off the sections are neither read nor written.
    void toolBarSectionsOnlyWithConfigureToolbars() {
        const QByteArray ini = "[Main]\nConfigureToolbars=0\nLockToolbars=1\n[ToolbarEdit]\nVisible=0\n";
        writeFile(iniPath(), ini);
        auto form = makeForm();
        QVERIFY(!ToolBar(*form, QStringLiteral("ToolbarEdit"))->isHidden());
        ToolBar(*form, QStringLiteral("ToolbarFormat"))->hide();
        QVERIFY(WriteConfiguration(*form));
        const IniFile written(iniPath());
        QVERIFY(!written.SectionExists("ToolbarFormat"));
        QCOMPARE(written.ReadInteger("ToolbarEdit", "Visible", -1), 0);
    }

    // The layout file hides single buttons; the command stays in its menu.
    void layoutFileHidesButtonsNotCommands() {
        writeFile(file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".menu")),
                  "[ToolbarFormat]\nBold=0\n");
        auto form = makeForm();
        QToolBar* format = ToolBar(*form, QStringLiteral("ToolbarFormat"));
        auto* bold = format->findChild<QToolButton*>(QStringLiteral("tbnBold"));
        QVERIFY(bold);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(bold->isHidden());
        QVERIFY(form->Action(QStringLiteral("mkBold"))->isVisible());
        QVERIFY(!format->findChild<QToolButton*>(QStringLiteral("tbnStrong"))->isHidden());
    }

    // Keys and caret moves that change what the commands can do still bring their states up to date,
    // now that the keys that change none of it bring no update: undo and redo, the selection, the
    // text becoming empty, and a document made read-only noticed at the next caret move.
    void commandStatesFollowTypingAndTheCaret() {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->SetDocumentText(0, QString());
        form->UpdateCommandsNow();
        QAction* undo = form->Action(QStringLiteral("edtUndo"));
        QAction* redo = form->Action(QStringLiteral("edtRedo"));
        QAction* copy = form->Action(QStringLiteral("edtCopy"));
        QAction* all = form->Action(QStringLiteral("edtSelectAll"));
        QAction* paste = form->Action(QStringLiteral("edtPaste"));
        QVERIFY(undo && redo && copy && all && paste);
        QVERIFY(!undo->isEnabled());
        QVERIFY(!all->isEnabled());
        QWidget* keys = form->SciEditor->focusProxy();
        form->SciEditor->setFocus();
        QVERIFY(!form->windowTitle().endsWith(QLatin1String(" *")));
        QTest::keyClicks(keys, QStringLiteral("ab"));
        QTRY_VERIFY(undo->isEnabled());
        QVERIFY(all->isEnabled());
        QTRY_VERIFY(form->windowTitle().endsWith(QLatin1String(" *")));
        QVERIFY(!copy->isEnabled());
        QTest::keyClick(keys, Qt::Key_Left, Qt::ShiftModifier);
        QTRY_VERIFY(copy->isEnabled());
        QTest::keyClick(keys, Qt::Key_Right);
        QTRY_VERIFY(!copy->isEnabled());
        // More keys that change none of the states leave them right.
        QTest::keyClicks(keys, QStringLiteral("cd"));
        QCoreApplication::processEvents();
        QVERIFY(undo->isEnabled() && !redo->isEnabled() && !copy->isEnabled());
        while (form->SciEditor->isUndoAvailable())
            form->SciEditor->undo();
        QTRY_VERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        QVERIFY(!all->isEnabled());
        QTRY_VERIFY(!form->windowTitle().endsWith(QLatin1String(" *")));
        form->SciEditor->redo();
        QTRY_VERIFY(all->isEnabled());
        QVERIFY(paste->isEnabled());
        form->ActiveDocument()->ReadOnly = true;
        QTest::keyClick(keys, Qt::Key_Home);
        QTRY_VERIFY(!paste->isEnabled());
        form->ActiveDocument()->ReadOnly = false;
    }

    // Command states follow what changed, at the next turn of the event loop; the files they name (the
    // external programs) are looked at when a menu opens, not on a clock, so an idle window does nothing.
    void commandStatesFollowChangesNotAClock() {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->SetDocumentText(0, QStringLiteral("abc def"));
        QCoreApplication::processEvents();
        QAction* copy = form->Action(QStringLiteral("edtCopy"));
        QVERIFY(copy && !copy->isEnabled());
        form->SciEditor->setSelectionOffsets(0, 3);
        QTRY_VERIFY(copy->isEnabled());

        const QString program = file(QStringLiteral("tool.sh"));
        Settings().Browsers[0] = TExtBrowser{program, QStringLiteral("Narz&ędzie"), QStringLiteral("$FILENAME$"), 2, false};
        form->UpdateCommandsNow();
        QAction* slot = form->Action(QStringLiteral("uBrowser1"));
        QVERIFY(slot && !slot->isVisible());
        writeFile(program, "#!/bin/sh\n");
        QTest::qWait(700);  // longer than any clock the window ever had
        QVERIFY(!slot->isVisible());
        QMenu* menu = form->Menu(QStringLiteral("mnPrograms"));
        QVERIFY(menu && menu->actions().contains(slot));
        emit menu->aboutToShow();
        QVERIFY(slot->isVisible());
        QCOMPARE(slot->text(), QStringLiteral("Narz&&ędzie"));
    }

    void splashSwitch_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("splash");
        QTest::addRow("upper") << QStringList{"a.html", "-S"} << true;
        QTest::addRow("lower") << QStringList{"-s"} << true;
        QTest::addRow("inside another word") << QStringList{"x-S"} << false;
        QTest::addRow("longer") << QStringList{"-SS"} << false;
        QTest::addRow("none") << QStringList{} << false;
    }
    void splashSwitch() {
        QFETCH(QStringList, args);
        QFETCH(bool, splash);
        QCOMPARE(TfrmMain::SplashRequested(args), splash);
    }
};

QTEST_MAIN(WindowTest)
#include "test_window.moc"
