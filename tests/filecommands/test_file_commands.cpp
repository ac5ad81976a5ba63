// The main window's file commands on the real window (offscreen), with the dialog seam answering every
// question and file dialog: documents in every fixture encoding open and save back byte for byte; the
// unsaved-changes question for each answer; Save As onto an existing file and onto an open document;
// reload after the file changed and after it vanished; the check when the program is activated; saves that
// cannot be written, and text the chosen code page cannot hold.
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditLock.h"
#include "EditView.h"
#include "ResultsListModel.h"
#include "EncodingDialog.h"
#include "Options.h"
#include "Parsers.h"
#include "QuorinQEForm.h"
#include "StatusBar.h"
#include "Settings.h"
#include "fileinfoclass.h"
#include "fileinfoextraclass.h"
#include "StatusBarState.h"
#include "tabinfoclass.h"
#include "../support/ShippedWindow.h"
#include "../support/TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QShortcutEvent>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;

namespace {

constexpr int kSave = 100, kDontSave = 101, kSaveAll = 102;

DialogAnswer Button(int id) {
    DialogAnswer a;
    a.button = id;
    return a;
}

// A file dialog's answer: OK with the names chosen.
DialogAnswer Chosen(const QString& names) {
    DialogAnswer a = Button(platform::IDOK);
    a.inputText = names;
    return a;
}

bool IsFileDialog(const DialogRequest& r) {
    return r.source == QLatin1String("SaveDialog") || r.source == QLatin1String("OpenDialog");
}

QByteArray ReadAll(const QString& path) { return testsupport::FileBytes(path); }
void Write(const QString& path, const QByteArray& bytes) { QVERIFY(testsupport::WriteBytes(path, bytes)); }

// Moves a file's time, so a change is seen without waiting for the clock.
void Touch(const QString& path, int seconds) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
}

auto Fail = [](const QString& why) { QFAIL(qPrintable(why)); };

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TQuorinQEForm> form;

    QString at(const QString& name) const { return dir.filePath(name); }
    QString fixture(const QString& name) const {
        return qEnvironmentVariable("QUORIN_FIXTURES") + QStringLiteral("/filecommands/") + name;
    }

    fileinfoclass* Open(const QString& path, int32_t flags = 0x400, int32_t codepage = 0) {
        const StrStoreW name(path);
        fileinfoclass* opened = nullptr;
        AddNewFileTabParmClass parms;
        parms.filename = name.getString();
        parms.flags = uint32_t(flags);
        parms.codepage = codepage;
        parms.result = &opened;
        const int result = form->AddNewFileTab(&parms);
        return result == 0 ? opened : nullptr;
    }

    int DocumentCount() const { return int(theprogram->volatileinfo->documents->getCount()); }
    QTabBar* Tabs() const { return form->LMDTabControl1; }
    void Type(fileinfoclass* document, const QString& text) {
        document->editdocument->insertText(0, text);
        QVERIFY(document->editdocument->isModified());
    }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        form = testsupport::NewShippedWindow([] { theprogram->prgconfig->docchangeaction = 1; });
        QVERIFY(form);
    }
    void cleanup() {
        testsupport::CloseShippedWindow(form); // whatever a test left open goes without questions
    }

    // An empty window shows a placeholder; the first real document takes its place.
    void placeholderMakesRoomForTheFirstDocument() {
        QCOMPARE(Tabs()->count(), 1);
        auto* placeholder = GetTabDocument(Tabs(), 0);
        QVERIFY(placeholder && (placeholder->stateflags & docstate::Placeholder));
        fileinfoclass* doc = Open(fixture("utf-8.html"));
        QVERIFY(doc);
        QCOMPARE(Tabs()->count(), 1);
        QCOMPARE(GetTabDocument(Tabs(), 0), doc);
        QCOMPARE(form->GetCurrentDocument(), doc);
    }

    // Every part of the window that listens for new documents hears of each one: the file commands (the
    // modified state reaches the status bar) and the results views (the messages show in this window).
    void newDocumentReachesEveryListener() {
        // A document made outside the open command (a tool's new version, a validation's copy).
        auto made = std::make_unique<fileinfoclass>(theprogram->volatileinfo->documents.get());
        QVERIFY(made->resultslist == form->resultsmodel);
        QVERIFY(made->resultspages == form->ResultsPageControl);

        fileinfoclass* doc = Open(fixture("utf-8.html"));
        QVERIFY(doc);
        QVERIFY(!(form->StatusBarRecord().statusbartag & statustag::Changed));
        Type(doc, QStringLiteral("typed"));
        QVERIFY(form->StatusBarRecord().statusbartag & statustag::Changed);
    }

    void typedPlaceholderStays() {
        auto* placeholder = GetTabDocument(Tabs(), 0);
        Type(placeholder, QStringLiteral("typed"));
        form->DocumentModifiedNotification(placeholder->editdocument.get(), true);
        QVERIFY(Open(fixture("utf-8.html")));
        QCOMPARE(Tabs()->count(), 2);
        QVERIFY(!(placeholder->stateflags & docstate::Placeholder));
    }

    // The same file opened again selects its tab, whatever way the name is written; another case is another
    // file here.
    void openingAnOpenFileSelectsIt() {
        Write(at("a.html"), "<p>a</p>\r\n");
        Write(at("A.html"), "<p>A</p>\r\n");
        fileinfoclass* a = Open(at("a.html"));
        QVERIFY(a);
        fileinfoclass* other = Open(at("A.html"));
        QVERIFY(other && other != a);
        QCOMPARE(Open(dir.path() + QStringLiteral("/./sub/../a.html")), a);
        QCOMPARE(DocumentCount(), 2);
        QCOMPARE(form->GetCurrentDocument(), a);
        // A link names the same file; a file that only looks alike (same bytes, same size) is another.
        QVERIFY(QFile::link(at("a.html"), at("link.html")));
        QCOMPARE(Open(at("link.html")), a);
        QVERIFY(QFile::copy(at("a.html"), at("copy.html")));
        fileinfoclass* copy = Open(at("copy.html"));
        QVERIFY(copy && copy != a && copy != other);
        QCOMPARE(DocumentCount(), 3);
        // A document whose file is gone is still found by its name.
        QVERIFY(QFile::remove(at("A.html")));
        QCOMPARE(form->FindOpenDocument(at("A.html"), nullptr), other);
        QCOMPARE(form->FindOpenDocument(dir.path() + QStringLiteral("/sub/../A.html"), nullptr), other);
    }

    void unknownTypeAsksOnce_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("yes opens") << platform::IDYES << 0;
        QTest::newRow("no opens nothing") << platform::IDNO << 1;
    }
    // A new document opens at its top with the caret in view, whatever the one before was scrolled to;
    // each document keeps its own place when the user comes back to it.
    void eachDocumentKeepsItsOwnViewPosition() {
        const QByteArray lines = QByteArray("<p>line</p>\r\n").repeated(600);
        Write(at("first.html"), lines);
        Write(at("second.html"), lines);
        fileinfoclass* first = Open(at("first.html"));
        QVERIFY(first);
        platform::EditView* view = form->LMDEdit1;
        view->setCaretOffset(first->editdocument->positions().lineStartOffset(310));
        view->setFirstVisibleLine(300);
        QCOMPARE(view->firstVisibleLine(), 300);
        fileinfoclass* second = Open(at("second.html"));
        QVERIFY(second);
        QCOMPARE(view->editDocument(), second->editdocument.get());
        QCOMPARE(view->firstVisibleLine(), 0);
        QCOMPARE(view->caretOffset(), int64_t(0));
        form->SelectTabWithIndex(Tabs(), GetTabIndexOfDocument(Tabs(), first), 0);
        QCOMPARE(view->editDocument(), first->editdocument.get());
        QCOMPARE(view->firstVisibleLine(), 300);
        form->SelectTabWithIndex(Tabs(), GetTabIndexOfDocument(Tabs(), second), 0);
        QCOMPARE(view->firstVisibleLine(), 0);
    }

    void unknownTypeAsksOnce() {
        QFETCH(int, answer);
        QFETCH(int, result);
        Write(at("notes.qqq"), "x\r\n");
        ScriptedDialogs script(Fail);
        script.answerIf(QStringLiteral("does not have a recognizable file type"), answer);
        const StrStoreW name(at("notes.qqq"));
        AddNewFileTabParmClass parms;
        parms.filename = name.getString();
        QCOMPARE(form->AddNewFileTab(&parms), result);
        QCOMPARE(script.seen().size(), size_t(1));
        QCOMPARE(script.seen()[0].caption, QStringLiteral("Tagsmith: Open in Editor?"));
        QCOMPARE(form->FindOpenDocument(at("notes.qqq"), nullptr) != nullptr, result == 0);
    }

    void nextAndPreviousWrapAround() {
        for (const char* n : {"1.html", "2.html", "3.html"})
            Write(at(n), "<p></p>\r\n");
        fileinfoclass* first = Open(at("1.html"));
        Open(at("2.html"));
        fileinfoclass* last = Open(at("3.html"));
        QCOMPARE(form->GetCurrentDocument(), last);
        form->ViewNextDocumentClick();
        QCOMPARE(form->GetCurrentDocument(), first);
        form->ViewPreviousDocumentClick();
        QCOMPARE(form->GetCurrentDocument(), last);
    }

    void fixturesSaveBackByteForByte_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("codepage");
        QTest::newRow("utf-8") << "utf-8.html" << 1 << 65001;
        QTest::newRow("utf-8 signature") << "utf-8-bom.html" << 1 << 65001;
        QTest::newRow("utf-16le signature") << "utf-16le-bom.html" << 1 << 1200;
        QTest::newRow("utf-16be signature") << "utf-16be-bom.html" << 1 << 1201;
        QTest::newRow("windows-1250") << "windows-1250.html" << 1 << 1250;
        QTest::newRow("windows-1251") << "windows-1251.html" << 1 << 1251;
        QTest::newRow("windows-1252") << "windows-1252.html" << 1 << 1252;
        QTest::newRow("iso-8859-2") << "iso-8859-2.html" << 1 << 28592;
        QTest::newRow("shift_jis") << "shift_jis.html" << 1 << 932;
        QTest::newRow("legacy bytes, no declaration") << "legacy-bytes.txt" << 1 << 1252;
        QTest::newRow("utf-8, no declaration") << "plain-utf-8.txt" << 1 << 65001;
        QTest::newRow("LF line breaks") << "lf-utf-8.css" << 2 << 65001;
    }
    void fixturesSaveBackByteForByte() {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(int, codepage);
        theprogram->prgconfig->savefileformat = format;
        const QString copy = at(name);
        QFile::remove(copy);
        QVERIFY(QFile::copy(fixture(name), copy));
        const QByteArray original = ReadAll(copy);
        QVERIFY(!original.isEmpty());
        fileinfoclass* doc = Open(copy, 0x400 | 0x8);
        QVERIFY(doc);
        QCOMPARE(doc->loadcodepage, codepage);
        // An edit and its undo leave the same text; the save writes it whole again.
        Type(doc, QStringLiteral("x"));
        doc->editdocument->undo();
        QFile::remove(copy);
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0, nullptr), 0);
        QCOMPARE(ReadAll(copy), original);
        QVERIFY(!doc->editdocument->isModified());
    }

    // The question about unsaved changes, for each answer.
    void closeQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("save") << kSave << 0 << true << QByteArray("new <p>old</p>\r\n");
        QTest::newRow("don't save") << kDontSave << 0 << true << QByteArray("<p>old</p>\r\n");
        QTest::newRow("cancel") << int(platform::IDCANCEL) << 1 << false << QByteArray("<p>old</p>\r\n");
    }
    void closeQuestion() {
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(bool, closed);
        QFETCH(QByteArray, onDisk);
        Write(at("close.html"), "<p>old</p>\r\n");
        fileinfoclass* doc = Open(at("close.html"));
        QVERIFY(doc);
        Type(doc, QStringLiteral("new "));
        ScriptedDialogs script(Fail);
        script.answer(answer);
        QCOMPARE(form->CloseFileTab(nullptr, doc, 0), result);
        const DialogRequest& asked = script.seen().at(0);
        QCOMPARE(asked.caption, QStringLiteral("Tagsmith: Save Changes?"));
        QCOMPARE(asked.instruction, QStringLiteral("Save changes to \"close.html\"?"));
        QCOMPARE(asked.footer, QStringLiteral("Changes will be lost if not saved."));
        QVERIFY(asked.hasButton(kSave) && asked.hasButton(kDontSave) && asked.hasButton(platform::IDCANCEL));
        QVERIFY(asked.escapeResult != kDontSave);
        QCOMPARE(form->FindOpenDocument(at("close.html"), nullptr) == nullptr, closed);
        QCOMPARE(ReadAll(at("close.html")), onDisk);
    }

    // Without a Cancel button (the Close command, Close All) Escape still closes the question, and it
    // never throws the changes away: the document stays open.
    void escapeNeverDiscards() {
        Write(at("esc.html"), "<p>old</p>\r\n");
        fileinfoclass* doc = Open(at("esc.html"));
        Type(doc, QStringLiteral("new "));
        ScriptedDialogs script(Fail);
        script.answer(platform::IDCANCEL);
        form->FileCloseClick();
        const DialogRequest& asked = script.seen().at(0);
        QVERIFY(!asked.hasButton(platform::IDCANCEL));
        QVERIFY(asked.escapeAllowed);
        QVERIFY(asked.escapeResult != kDontSave && asked.escapeResult != kSave);
        QVERIFY2(asked.text.isEmpty(), qPrintable(asked.text)); // the question is asked once, not again below
        // An answer that is neither Save nor Don't Save keeps the document open.
        QCOMPARE(form->FindOpenDocument(at("esc.html"), nullptr), doc);
    }

    // Close All offers Save All when more than one document is open; choosing it saves the rest unasked.
    void closeAllWithSaveAll() {
        for (const char* n : {"x.html", "y.html", "z.html"})
            Write(at(n), "<p></p>\r\n");
        for (const char* n : {"x.html", "y.html", "z.html"})
            Type(Open(at(n)), QStringLiteral("edited "));
        ScriptedDialogs script(Fail);
        script.answer(kSaveAll);
        QCOMPARE(form->CloseALLFiles(0), 0);
        QCOMPARE(script.seen().size(), size_t(1));
        QVERIFY(script.seen()[0].hasButton(kSaveAll));
        for (const char* n : {"x.html", "y.html", "z.html"})
            QCOMPARE(ReadAll(at(n)), QByteArray("edited <p></p>\r\n"));
        // A fresh placeholder holds the window.
        QCOMPARE(Tabs()->count(), 1);
    }

    // Save As onto an existing file asks; No asks for a name again and nothing is overwritten.
    void saveAsOntoAnExistingFile() {
        Write(at("mine.html"), "<p>mine</p>\r\n");
        Write(at("theirs.html"), "<p>theirs</p>\r\n");
        Write(at("Mine.html"), "<p>other case</p>\r\n");
        fileinfoclass* doc = Open(at("mine.html"));
        Type(doc, QStringLiteral("changed "));
        {
            ScriptedDialogs script(Fail);
            script.answerIf(IsFileDialog, Chosen(at("theirs.html")), "save dialog");
            script.answerIf(QStringLiteral("already exists. Overwrite?"), platform::IDNO);
            script.answerIf(IsFileDialog, Chosen(at("Mine.html")), "save dialog");
            script.answerIf(QStringLiteral("already exists. Overwrite?"), platform::IDNO);
            script.answerIf(IsFileDialog, Button(platform::IDCANCEL), "save dialog");
            QCOMPARE(form->SaveFileTab(nullptr, doc, 0x1, nullptr), 1);
        }
        QCOMPARE(ReadAll(at("theirs.html")), QByteArray("<p>theirs</p>\r\n"));
        QCOMPARE(ReadAll(at("Mine.html")), QByteArray("<p>other case</p>\r\n"));
        QCOMPARE(doc->filename.toQString(), at("mine.html"));
        QVERIFY(doc->editdocument->isModified());
        {
            // Its own name does not ask; Yes overwrites.
            ScriptedDialogs script(Fail);
            script.answerIf(IsFileDialog, Chosen(at("theirs.html")), "save dialog");
            script.answerIf(QStringLiteral("already exists. Overwrite?"), platform::IDYES);
            QCOMPARE(form->SaveFileTab(nullptr, doc, 0x1, nullptr), 0);
        }
        QCOMPARE(ReadAll(at("theirs.html")), QByteArray("changed <p>mine</p>\r\n"));
        QCOMPARE(ReadAll(at("mine.html")), QByteArray("<p>mine</p>\r\n"));
        QCOMPARE(doc->filename.toQString(), at("theirs.html"));
    }

    void saveAsOntoAnOpenDocumentIsRefused() {
        Write(at("one.html"), "<p>1</p>\r\n");
        Write(at("two.html"), "<p>2</p>\r\n");
        fileinfoclass* one = Open(at("one.html"));
        Open(at("two.html"));
        ScriptedDialogs script(Fail);
        script.answerIf(IsFileDialog, Chosen(at("two.html")), "save dialog");
        script.answerIf(QStringLiteral("because that document is open in the editor"), platform::IDCANCEL);
        QCOMPARE(form->SaveFileTab(nullptr, one, 0x1, nullptr), 1);
        QCOMPARE(ReadAll(at("two.html")), QByteArray("<p>2</p>\r\n"));
        QCOMPARE(one->filename.toQString(), at("one.html"));
    }

    // A save into a folder that cannot be written (its parent is a regular file): the failure is told, and
    // the document stays untitled and changed.
    void saveIntoAFolderThatCannotBeWritten() {
        Write(at("blocker"), "a regular file, not a folder");
        form->FileNewClick();
        fileinfoclass* doc = form->GetCurrentDocument();
        QVERIFY(doc && !doc->hasfilename);
        Type(doc, QStringLiteral("<p>new</p>"));
        ScriptedDialogs script(Fail);
        script.answerIf(IsFileDialog, Chosen(at("blocker/new.html")), "save dialog");
        script.answerIf(QStringLiteral("Can't save document."), platform::IDOK);
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0, nullptr), -6);
        QVERIFY(script.seen().back().text.contains(QStringLiteral("Error saving")));
        QVERIFY(!doc->hasfilename);
        QVERIFY(doc->editdocument->isModified());
        QCOMPARE(ReadAll(at("blocker")), QByteArray("a regular file, not a folder"));
    }

    void failedSaveAsKeepsNameAndEncoding() {
        Write(at("blocker"), "a regular file, not a folder");
        Write(at("keep.html"), "<p>keep</p>\r\n");
        fileinfoclass* doc = Open(at("keep.html"));
        QVERIFY(doc);
        const int32_t codepage = doc->loadcodepage;
        const uint8_t bom = doc->loadbom;
        Type(doc, QStringLiteral("edited "));
        ScriptedDialogs script(Fail);
        script.drive([&](DialogRequest& r) {
            auto* d = qobject_cast<TFileEncodingDlg*>(r.dialog.data());
            if (!d) return Button(platform::IDABORT);
            d->edPath->setText(at("blocker/new.html"));
            for (int i = 0; i < d->cbEncodings->count(); ++i)
                if (d->cbEncodings->itemData(i).toInt() == 1200) d->cbEncodings->setCurrentIndex(i);
            d->cbPreamble->setChecked(true);
            return Button(platform::IDOK);
        });
        script.answerIf(QStringLiteral("Can't save document."), platform::IDOK);
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0x40, nullptr), -6);
        QCOMPARE(doc->filename.toQString(), at("keep.html"));
        QCOMPARE(doc->loadcodepage, codepage);
        QCOMPARE(doc->loadbom, bom);
        QVERIFY(doc->editdocument->isModified());
        QVERIFY(!QFileInfo::exists(at("blocker/new.html")));
        QCOMPARE(ReadAll(at("keep.html")), QByteArray("<p>keep</p>\r\n"));
        // The next plain save goes to the old name in the old encoding.
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0, nullptr), 0);
        QCOMPARE(ReadAll(at("keep.html")), QByteArray("edited <p>keep</p>\r\n"));
    }

    // A write cut short by the file-size limit (in a child, as `prlimit --fsize` would start the program,
    // with the limit's signal at its default): the program lives on, the old file stays whole and the save
    // is reported as failed.
    void saveCutShortLeavesTheOldFile() {
        const QByteArray old = QByteArray("<p>") + QByteArray(2000, 'o') + "</p>\r\n";
        Write(at("big.html"), old);
        fileinfoclass* doc = Open(at("big.html"));
        QVERIFY(doc);
        Type(doc, QString(20000, u'n'));
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGXFSZ, SIG_DFL);
            rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            ScriptedDialogs script([](const QString&) { _exit(3); });
            script.answerIf(QStringLiteral("Can't save document."), platform::IDOK);
            const int result = form->SaveFileTab(nullptr, doc, 0, nullptr);
            _exit(result == -6 && doc->editdocument->isModified() && script.allUsed() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(ReadAll(at("big.html")), old);
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("big.html")).size(),
            1);
    }

    // Characters the code page cannot hold: the user is told before anything is written.
    // A file of mixed line breaks saves each line's own back, by Ctrl+S as by any save; when a tool's text
    // of other lines took the place of the file's, the save that makes the breaks one kind says so once.
    void mixedLineBreaksAreKeptOrToldOnce() {
        Write(at("mixed.txt"), "a\r\nb\nc\n");
        fileinfoclass* doc = Open(at("mixed.txt"));
        QVERIFY(doc);
        {
            ScriptedDialogs none(Fail);
            QCOMPARE(form->SaveFileTab(nullptr, doc, 0, nullptr), 0);
        }
        QCOMPARE(ReadAll(at("mixed.txt")), QByteArray("a\r\nb\nc\n"));
        doc->editdocument->replaceText(QStringLiteral("one line\r\n"));
        {
            ScriptedDialogs script(Fail);
            script.answerIf(QStringLiteral("line breaks of more than one kind"), platform::IDOK);
            QCOMPARE(form->SaveFileTab(nullptr, doc, 0, nullptr), 0);
            QVERIFY(script.allUsed());
        }
        QCOMPARE(ReadAll(at("mixed.txt")), QByteArray("one line\r\n"));
        ScriptedDialogs none(Fail);
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0, nullptr), 0);
    }

    void unencodableCharactersAreToldFirst() {
        Write(at("latin.html"), "<meta charset=\"windows-1252\"><p>caf\xe9</p>\r\n");
        fileinfoclass* doc = Open(at("latin.html"));
        QVERIFY(doc);
        QCOMPARE(doc->loadcodepage, 1252);
        Type(doc, QStringLiteral("Łódź "));
        {
            ScriptedDialogs script(Fail);
            script.answerIf(QStringLiteral("cannot hold"), platform::IDOK);
            QVERIFY(form->SaveFileTab(nullptr, doc, 0, nullptr) != 0);
            // The box names them as the pass that wrote found them: how many, the first and its line.
            QCOMPARE(script.seen().size(), size_t(1));
            const QString said = script.seen()[0].text;
            QVERIFY2(said.contains(QStringLiteral("2 character(s)")) && said.contains(QStringLiteral("U+0141")) &&
                         said.contains(QStringLiteral("line 1")),
                     qPrintable(said));
        }
        QCOMPARE(ReadAll(at("latin.html")), QByteArray("<meta charset=\"windows-1252\"><p>caf\xe9</p>\r\n"));
        QVERIFY(doc->editdocument->isModified());
        // A copy in the same encoding is refused with the same box, not a failed write's, and no copy is left.
        ScriptedDialogs script(Fail);
        script.answerIf(
            [](const DialogRequest& r) {
                return IsFileDialog(r) && r.caption == QLatin1String("Save Copy/Backup As");
            },
            Chosen(at("latin-copy.html")), "copy dialog");
        script.answerIf(QStringLiteral("cannot hold"), platform::IDOK);
        QVERIFY(form->SaveFileTab(nullptr, doc, 0x10, nullptr) != 0);
        QVERIFY(script.allUsed());
        QVERIFY(!QFileInfo::exists(at("latin-copy.html")));
        QCOMPARE(ReadAll(at("latin.html")), QByteArray("<meta charset=\"windows-1252\"><p>caf\xe9</p>\r\n"));
    }

    // An encoding forced on bytes it cannot read: the user is told the line, and the file on disk keeps its
    // bytes until the user agrees to write replacement characters in their place.
    void forcedEncodingThatDoesNotFit() {
        const QByteArray bytes("caf\xe9", 4);
        Write(at("cafe.txt"), bytes);
        fileinfoclass* doc = nullptr;
        {
            ScriptedDialogs script(Fail);
            script.answerIf(QStringLiteral("Line 1 of"), platform::IDOK);
            doc = Open(at("cafe.txt"), 0x400, 65001);
            QCOMPARE(script.seen().size(), size_t(1));
            QVERIFY(script.seen()[0].text.contains(QStringLiteral("Unicode (UTF-8)")));
        }
        QVERIFY(doc);
        QCOMPARE(doc->loadcodepage, 65001);
        QVERIFY(!doc->editdocument->isModified());
        // Save All passes over it, and a save asked for asks first: No writes nothing.
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0x2, nullptr), 0);
        {
            ScriptedDialogs script(Fail);
            script.answerIf(QStringLiteral("Line 1 of"), platform::IDNO);
            QVERIFY(form->SaveFileTab(nullptr, doc, 0, nullptr) != 0);
        }
        QCOMPARE(ReadAll(at("cafe.txt")), bytes);
        // Yes is the user's choice: the replacement character is written, and asked about only once.
        {
            ScriptedDialogs script(Fail);
            script.answerIf(QStringLiteral("Save anyway?"), platform::IDYES);
            QCOMPARE(form->SaveFileTab(nullptr, doc, 0, nullptr), 0);
        }
        QCOMPARE(ReadAll(at("cafe.txt")), QByteArray("caf\xef\xbf\xbd"));
        ScriptedDialogs none(Fail);
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0, nullptr), 0);
    }

    void reloadAfterTheFileChanged() {
        Write(at("r.html"), "<p>one</p>\r\n");
        fileinfoclass* doc = Open(at("r.html"));
        Write(at("r.html"), "<p>two, longer</p>\r\n");
        QCOMPARE(form->ReloadFile(doc, 1), 0);
        QVERIFY(doc->editdocument->text().startsWith(QStringLiteral("<p>two, longer</p>")));
        // With changes in the editor the user is asked; Don't Reload keeps them.
        Type(doc, QStringLiteral("mine "));
        ScriptedDialogs script(Fail);
        script.answer(kDontSave);
        QCOMPARE(form->ReloadFile(doc, 1), 3);
        QVERIFY(doc->editdocument->text().startsWith(QStringLiteral("mine ")));
        QVERIFY(!script.seen()[0].hasButton(platform::IDCANCEL));
    }

    // A file that vanished: the reload fails, the text stays, nothing counts it as reloaded, and the document
    // now counts as changed, so closing it asks.
    void reloadAfterTheFileWasDeleted() {
        Write(at("gone.html"), "<p>here</p>\r\n");
        fileinfoclass* doc = Open(at("gone.html"));
        QVERIFY(doc);
        QVERIFY(QFile::remove(at("gone.html")));
        {
            // Its text is now the only copy, so even Reload All asks before it would replace it.
            ScriptedDialogs script(Fail);
            script.answerIf(QStringLiteral("You will lose your changes if you reload"), kSave);
            script.answerIf(QStringLiteral("Error reloading"), platform::IDOK);
            form->FileReloadAllClick();
            QVERIFY(script.seen().at(1).text.contains(QStringLiteral("renamed, deleted, or moved")));
        }
        {
            // The failed reload says so and does not answer 0, which Reload All counts.
            ScriptedDialogs script(Fail);
            script.answerIf(QStringLiteral("You will lose your changes if you reload"), kSave);
            script.answerIf(QStringLiteral("Error reloading"), platform::IDOK);
            QCOMPARE(form->ReloadFile(doc, 1), 5);
        }
        QVERIFY(doc->editdocument->text().startsWith(QStringLiteral("<p>here</p>")));
        QVERIFY(form->IsDocumentModified(doc));
        ScriptedDialogs script(Fail);
        script.answer(kDontSave);
        QCOMPARE(form->CloseFileTab(nullptr, doc, 0), 0);
        QCOMPARE(script.seen().at(0).caption, QStringLiteral("Tagsmith: Save Changes?"));
    }

    // Activation queues the check; the check asks once per change, reloads on Reload, and warns once when the
    // file is gone.
    void activationWithAFileChangedOnDisk_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("ask, reload") << 1 << true << true;
        QTest::newRow("reload unasked") << 2 << false << true;
        QTest::newRow("never reload") << 3 << false << false;
    }
    void activationWithAFileChangedOnDisk() {
        QFETCH(int, action);
        QFETCH(bool, asks);
        QFETCH(bool, reloads);
        theprogram->prgconfig->docchangeaction = action;
        Write(at("w.html"), "<p>before</p>\r\n");
        fileinfoclass* doc = Open(at("w.html"));
        Write(at("w.html"), "<p>after the change</p>\r\n");
        Touch(at("w.html"), 5);
        ScriptedDialogs script(Fail);
        if (asks) script.answerIf(QStringLiteral("has changed on disk. Reload?"), kSave);
        QCOMPARE(form->CheckFilesChangedOnDisk(0), 0);
        QCOMPARE(doc->editdocument->text().startsWith(QStringLiteral("<p>after")), reloads);
        QVERIFY(script.allUsed());
        // The same change is not reported again.
        QCOMPARE(form->CheckFilesChangedOnDisk(0), 0);
        QCOMPARE(script.seen().size(), size_t(asks ? 1 : 0));

        QVERIFY(QFile::remove(at("w.html")));
        script.answerIf(QStringLiteral("appears to no longer exist"), platform::IDOK);
        QCOMPARE(form->CheckFilesChangedOnDisk(0), 0);
        QVERIFY(script.allUsed());
        QCOMPARE(form->CheckFilesChangedOnDisk(0), 0);
        QVERIFY(doc->editdocument->isModified());
    }

    // While the text refuses edits (it is being validated) a reload would only look done: it is refused, the
    // text stays, and the change on disk stays unseen, to be asked about by the first check after.
    void fileChangedWhileTheTextIsLocked() {
        theprogram->prgconfig->docchangeaction = 1;
        Write(at("v.html"), "<p>before</p>\r\n");
        fileinfoclass* doc = Open(at("v.html"));
        Write(at("v.html"), "<p>after the change</p>\r\n");
        Touch(at("v.html"), 5);
        ScriptedDialogs script(Fail);
        {
            const platform::EditLock lock(doc->editdocument.get(), [] {});
            QCOMPARE(form->CheckFilesChangedOnDisk(0), 0);
            QCOMPARE(form->ReloadFile(doc, 1), 5);
            QVERIFY(doc->editdocument->text().startsWith(QStringLiteral("<p>before")));
            QVERIFY(script.seen().empty());
        }
        script.answerIf(QStringLiteral("has changed on disk. Reload?"), kSave);
        QCOMPARE(form->CheckFilesChangedOnDisk(0), 0);
        QVERIFY(script.allUsed());
        QVERIFY(doc->editdocument->text().startsWith(QStringLiteral("<p>after")));
    }

    void closingWhenTheFileAlsoChangedOnDisk() {
        Write(at("both.html"), "<p>v1</p>\r\n");
        fileinfoclass* doc = Open(at("both.html"));
        Type(doc, QStringLiteral("mine "));
        Write(at("both.html"), "<p>theirs, v2</p>\r\n");
        Touch(at("both.html"), 5);
        ScriptedDialogs script(Fail);
        script.answer(platform::IDCANCEL);
        QCOMPARE(form->CloseFileTab(nullptr, doc, 0), 1);
        const QString sentence = QStringLiteral(
            "This file has also changed on disk. If you save, then the changes on disk will be lost.");
        QVERIFY(script.seen().at(0).text.endsWith(sentence));
        QCOMPARE(script.seen().at(0).footer, sentence);
    }

    void createThisFileNeverEmptiesOne() {
        ScriptedDialogs script(Fail);
        script.answerIf(IsFileDialog, Chosen(at("fresh.html")), "open dialog");
        script.answerIf(QStringLiteral("Do you want to create this file?"), platform::IDYES);
        form->FileOpenClick(nullptr);
        QVERIFY(QFileInfo(at("fresh.html")).isFile());
        QVERIFY(form->FindOpenDocument(at("fresh.html"), nullptr));
        script.answerIf(IsFileDialog, Chosen(at("skipped.html")), "open dialog");
        script.answerIf(QStringLiteral("Do you want to create this file?"), platform::IDNO);
        form->FileOpenClick(nullptr);
        QVERIFY(!QFileInfo::exists(at("skipped.html")));
    }

    // Several files chosen through the encoding dialog open in the chosen encoding; only the last is
    // selected.
    void openSeveralWithEncoding() {
        Write(at("e1.html"), "<p>\xb9\xe6</p>\r\n"); // "ąć" in Windows-1250
        Write(at("e2.html"), "<p>\x9c</p>\r\n");     // "ś"
        ScriptedDialogs script(Fail);
        script.drive([&](DialogRequest& r) {
            auto* d = qobject_cast<TFileEncodingDlg*>(r.dialog.data());
            if (!d) return Button(platform::IDCANCEL);
            d->btnBrowse->click();
            for (int i = 0; i < d->cbEncodings->count(); ++i)
                if (d->cbEncodings->itemData(i).toInt() == 1250) d->cbEncodings->setCurrentIndex(i);
            return Button(platform::IDOK);
        });
        script.answerIf(IsFileDialog, Chosen(at("e1.html") + u'\n' + at("e2.html")), "open dialog");
        form->FileOpenClick(form->actions->action(QStringLiteral("FileOpenWithEncoding")));
        fileinfoclass* first = form->FindOpenDocument(at("e1.html"), nullptr);
        fileinfoclass* second = form->FindOpenDocument(at("e2.html"), nullptr);
        QVERIFY(first && second);
        QCOMPARE(first->loadcodepage, 1250);
        QCOMPARE(first->editdocument->lineText(0), QStringLiteral("<p>ąć</p>"));
        QCOMPARE(second->editdocument->lineText(0), QStringLiteral("<p>ś</p>"));
        QCOMPARE(form->GetCurrentDocument(), second);
    }

    // A middle click closes the tab under the mouse, not the current one; beside the tabs it does nothing.
    void middleClickClosesThatTab() {
        Write(at("m1.html"), "<p>1</p>\r\n");
        Write(at("m2.html"), "<p>2</p>\r\n");
        fileinfoclass* first = Open(at("m1.html"));
        fileinfoclass* second = Open(at("m2.html"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->GetCurrentDocument(), second);
        QTabBar* tabs = Tabs();
        QTest::mousePress(tabs, Qt::MiddleButton, {}, QPoint(tabs->width() - 2, tabs->height() / 2));
        QCOMPARE(tabs->count(), 2);
        QTest::mousePress(tabs, Qt::MiddleButton, {}, tabs->tabRect(0).center());
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(form->FindOpenDocument(at("m1.html"), nullptr), nullptr);
        Q_UNUSED(first);
        QCOMPARE(form->GetCurrentDocument(), second);
    }

    // Closing all for the session keeps the names in tab order with their code pages, and leaves the tab
    // controls empty when asked to.
    void closeAllRemembersTheSessionInTabOrder() {
        Write(at("s1.html"), "<p>1</p>\r\n");
        Write(at("s2.html"), "<meta charset=\"windows-1250\"><p>\xb9</p>\r\n");
        Open(at("s1.html"));
        Open(at("s2.html"));
        theprogram->volatileinfo->lastopenfiles.clear(true);
        QCOMPARE(form->CloseALLFiles(9), 0);
        StringArrayStoreW& open = theprogram->volatileinfo->lastopenfiles;
        QCOMPARE(int(open.getCount()), 2);
        QCOMPARE(QString::fromUtf16(open.getText(0)), at("s1.html"));
        QCOMPARE(QString::fromUtf16(open.getText(1)), at("s2.html"));
        QCOMPARE(open.getIntValue(1, 0), 1250);
        QCOMPARE(Tabs()->count(), 0);
        form->UpdateTabControls();
    }

    // Undo Last Major Change brings back the version before a tool's result, Redo the result again.
    void undoAndRedoTheLastMajorChange() {
        Write(at("tool.html"), "<p>before</p>\r\n");
        fileinfoclass* before = Open(at("tool.html"));
        PointerArrayManagerW* list = before->filearray;
        auto next = std::make_unique<fileinfoclass>(list);
        next->TakeStateFrom(before, 2);
        next->editdocument->setText(QStringLiteral("<p>after</p>"));
        QVERIFY(list->setItem(next.get(), list->indexOfItem(before), false, false, 0));
        fileinfoclass* after = next.release();
        after->SetUndoCopy(before, u"Tool");
        QCOMPARE(tabinfoclass::UpdateForFileInfoChange(theprogram->volatileinfo->tabinfos.get(), after,
                                                       before, list, 4),
                 0);
        QCOMPARE(form->GetCurrentDocument(), after);

        form->EditUndoLastMajorChangeClick();
        QCOMPARE(form->GetCurrentDocument(), before);
        QCOMPARE(before->editdocument->lineText(0), QStringLiteral("<p>before</p>"));
        QVERIFY(before->redocopy.get() == after);
        // The restored version counts as changed, so redoing over it asks first.
        ScriptedDialogs script(Fail);
        script.answerIf(QStringLiteral("You will lose your changes if you redo"), platform::IDYES);
        form->EditRedoLastMajorChangeClick();
        QCOMPARE(form->GetCurrentDocument(), after);
        QCOMPARE(after->editdocument->lineText(0), QStringLiteral("<p>after</p>"));
        QCOMPARE(form->FindOpenDocument(at("tool.html"), nullptr), after);
    }

    // A web address whose download cannot start (this edition opens no https link): the user is told,
    // nothing opens. (Downloads that start are the web window test's.)
    void webAddressesThatCannotStartOpenNothing() {
        const int before = DocumentCount();
        ScriptedDialogs script(Fail);
        script.answerIf(QStringLiteral("Cannot open an HTTPS link"), platform::IDOK);
        auto* request = new fileinfoextraclass;  // the download takes it over
        request->url = StrStoreW(u"https://127.0.0.1:1/page.html");
        AddNewFileTabParmClass parms;
        parms.webdata = request;
        parms.flags = 0x20;
        QCOMPARE(form->AddNewFileTab(&parms), -9);
        QVERIFY(script.allUsed());
        QCOMPARE(DocumentCount(), before);
    }

    // Save All saves every changed document and asks a name for an untitled one, also an unchanged one, but
    // not for the placeholder; cancelling that question stops it.
    void saveAll() {
        Write(at("sa1.html"), "<p>1</p>\r\n");
        Write(at("sa2.html"), "<p>2</p>\r\n");
        ScriptedDialogs none(Fail);
        QCOMPARE(form->SaveALLFiles(), 0); // only the placeholder: nothing asked
        fileinfoclass* one = Open(at("sa1.html"));
        Open(at("sa2.html"));
        form->FileNewClick();
        Type(one, QStringLiteral("x"));
        ScriptedDialogs script(Fail);
        script.answerIf(IsFileDialog, Button(platform::IDCANCEL), "save dialog for the untitled document");
        QCOMPARE(form->SaveALLFiles(), 1);
        QCOMPARE(ReadAll(at("sa1.html")), QByteArray("x<p>1</p>\r\n"));
        QCOMPARE(script.seen().size(), size_t(1));
    }

    // Save All's key holds Shift as part of it: given by the key it saves plainly, as the menu item does;
    // only a click with Shift held asks for the encoding.
    void saveAllByItsKeyAsksNoEncoding() {
        Write(at("k1.html"), "<p>1</p>\r\n");
        Write(at("k2.html"), "<p>2</p>\r\n");
        Type(Open(at("k1.html")), QStringLiteral("a"));
        Type(Open(at("k2.html")), QStringLiteral("b"));
        QAction* saveall = form->actions->action(QStringLiteral("FileSaveAll"));
        QVERIFY(saveall && saveall->isEnabled());
        const auto holdShift = [&](bool down) {
            if (down) QTest::keyPress(form.get(), Qt::Key_Shift, Qt::ShiftModifier);
            else QTest::keyRelease(form.get(), Qt::Key_Shift, Qt::NoModifier);
        };
        {
            ScriptedDialogs none(Fail);
            holdShift(true);
            QShortcutEvent key(saveall->shortcut(), 0, false);
            QCoreApplication::sendEvent(saveall, &key);
            holdShift(false);
        }
        QCOMPARE(ReadAll(at("k1.html")), QByteArray("a<p>1</p>\r\n"));
        QCOMPARE(ReadAll(at("k2.html")), QByteArray("b<p>2</p>\r\n"));

        Type(form->FindOpenDocument(at("k1.html"), nullptr), QStringLiteral("c"));
        ScriptedDialogs script(Fail);
        script.answerIf([](const DialogRequest& r) {
            auto* d = qobject_cast<TFileEncodingDlg*>(r.dialog.data());
            return d && d->windowTitle() == QLatin1String("Save File with Encoding");
        },
                        Button(platform::IDCANCEL), "encoding dialog");
        holdShift(true);
        saveall->trigger();
        holdShift(false);
        QCOMPARE(script.seen().size(), size_t(1));
        QCOMPARE(ReadAll(at("k1.html")), QByteArray("a<p>1</p>\r\n"));
    }

    // Save with Encoding writes the file in the chosen encoding and signature, which become the document's.
    void saveWithAnotherEncoding() {
        Write(at("conv.html"), "<meta charset=\"windows-1252\"><p>caf\xe9</p>\r\n");
        fileinfoclass* doc = Open(at("conv.html"));
        QVERIFY(doc);
        ScriptedDialogs script(Fail);
        script.drive([&](DialogRequest& r) {
            auto* d = qobject_cast<TFileEncodingDlg*>(r.dialog.data());
            if (!d || d->edPath->text() != at("conv.html")) return Button(platform::IDCANCEL);
            for (int i = 0; i < d->cbEncodings->count(); ++i)
                if (d->cbEncodings->itemData(i).toInt() == 65001) d->cbEncodings->setCurrentIndex(i);
            d->cbPreamble->setChecked(true);
            return Button(platform::IDOK);
        });
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0x40, nullptr), 0);
        // The page's declaration follows the bytes written, as one step the user can undo.
        QCOMPARE(ReadAll(at("conv.html")),
                 QByteArray("\xef\xbb\xbf<meta charset=\"utf-8\"><p>caf\xc3\xa9</p>\r\n"));
        QCOMPARE(doc->loadcodepage, 65001);
        QCOMPARE(doc->loadbom, uint8_t(1));
        QCOMPARE(doc->filename.toQString(), at("conv.html"));
        doc->editdocument->undo();
        QCOMPARE(doc->editdocument->text(), QStringLiteral("<meta charset=\"windows-1252\"><p>caf\u00e9</p>\r\n"));
    }

    // An XML declaration is brought in line the same way; a declaration that already names the chosen
    // encoding (under another of its names) and a page without one are left as they are.
    void saveWithEncodingMatchesTheDeclaration_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("codepage");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("xml declaration") << QByteArray("<?xml version=\"1.0\" encoding='windows-1250'?>\r\n<p/>\r\n")
                                         << 65001 << QByteArray("<?xml version=\"1.0\" encoding='utf-8'?>\r\n<p/>\r\n");
        QTest::newRow("to a legacy page") << QByteArray("<meta charset=\"utf-8\"><p>x</p>\r\n") << 1250
                                          << QByteArray("<meta charset=\"windows-1250\"><p>x</p>\r\n");
        QTest::newRow("same page, other name") << QByteArray("<meta charset=\"UTF-8\"><p>x</p>\r\n") << 65001
                                               << QByteArray("<meta charset=\"UTF-8\"><p>x</p>\r\n");
        QTest::newRow("no declaration") << QByteArray("<p>x</p>\r\n") << 1250 << QByteArray("<p>x</p>\r\n");
    }
    void saveWithEncodingMatchesTheDeclaration() {
        QFETCH(QByteArray, before);
        QFETCH(int, codepage);
        QFETCH(QByteArray, after);
        Write(at("decl.html"), before);
        fileinfoclass* doc = Open(at("decl.html"));
        QVERIFY(doc);
        ScriptedDialogs script(Fail);
        script.drive([&](DialogRequest& r) {
            auto* d = qobject_cast<TFileEncodingDlg*>(r.dialog.data());
            if (!d) return Button(platform::IDCANCEL);
            for (int i = 0; i < d->cbEncodings->count(); ++i)
                if (d->cbEncodings->itemData(i).toInt() == codepage) d->cbEncodings->setCurrentIndex(i);
            d->cbPreamble->setChecked(false);
            return Button(platform::IDOK);
        });
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0x40, nullptr), 0);
        QCOMPARE(ReadAll(at("decl.html")), after);
    }

    // The encoding a copy/backup was written with stays with the document when a tool makes a new version
    // of it: the next Save Copy offers it again.
    void copyEncodingSurvivesANewVersion() {
        Write(at("versioned.html"), "<meta charset=\"windows-1252\"><p>caf\xe9</p>\r\n");
        fileinfoclass* doc = Open(at("versioned.html"));
        QVERIFY(doc);
        {
            ScriptedDialogs script(Fail);
            script.drive([&](DialogRequest& r) {
                auto* d = qobject_cast<TFileEncodingDlg*>(r.dialog.data());
                if (!d) return Button(platform::IDCANCEL);
                d->edPath->setText(at("versioned-copy.html"));
                for (int i = 0; i < d->cbEncodings->count(); ++i)
                    if (d->cbEncodings->itemData(i).toInt() == 65001) d->cbEncodings->setCurrentIndex(i);
                d->cbPreamble->setChecked(true);
                return Button(platform::IDOK);
            });
            QCOMPARE(form->SaveFileTab(nullptr, doc, 0x10 | 0x40, nullptr), 0);
        }
        // The copy declares its own encoding; the document keeps its declaration and its code page.
        const QByteArray utf8 = "\xef\xbb\xbf<meta charset=\"utf-8\"><p>caf\xc3\xa9</p>\r\n";
        QCOMPARE(ReadAll(at("versioned-copy.html")), utf8);
        QCOMPARE(doc->loadcodepage, 1252);
        QVERIFY(doc->editdocument->text().startsWith(QStringLiteral("<meta charset=\"windows-1252\">")));

        // A tool's new version takes the document's place in its tab, as the text tools do it.
        auto version = std::make_unique<fileinfoclass>(doc->filearray);
        version->editdocument->setText(doc->editdocument->text());
        version->TakeStateFrom(doc, 6);
        fileinfoclass* made = version.release();
        made->SetUndoCopy(doc, u"Tool");
        QVERIFY(tabinfoclass::UpdateForFileInfoChange(theprogram->volatileinfo->tabinfos.get(), made, doc,
                                                      made->filearray,
                                                      tabchange::ReplaceInList | tabchange::NoSelect) >= 0);
        QCOMPARE(GetTabDocument(Tabs(), 0), made);

        ScriptedDialogs script(Fail);
        script.answerIf(
            [](const DialogRequest& r) {
                return IsFileDialog(r) && r.caption == QLatin1String("Save Copy/Backup As");
            },
            Chosen(at("versioned-copy2.html")), "copy dialog");
        QCOMPARE(form->SaveFileTab(nullptr, made, 0x10, nullptr), 0);
        QCOMPARE(ReadAll(at("versioned-copy2.html")), utf8);
    }

    // Save Copy/Backup writes the copy and leaves the document's own name, file and state alone.
    void saveCopy() {
        Write(at("orig.html"), "<p>orig</p>\r\n");
        fileinfoclass* doc = Open(at("orig.html"));
        Type(doc, QStringLiteral("edited "));
        ScriptedDialogs script(Fail);
        script.answerIf(
            [](const DialogRequest& r) {
                return IsFileDialog(r) && r.caption == QLatin1String("Save Copy/Backup As");
            },
            Chosen(at("backup.html")), "copy dialog");
        QCOMPARE(form->SaveFileTab(nullptr, doc, 0x10, nullptr), 0);
        QCOMPARE(ReadAll(at("backup.html")), QByteArray("edited <p>orig</p>\r\n"));
        QCOMPARE(ReadAll(at("orig.html")), QByteArray("<p>orig</p>\r\n"));
        QCOMPARE(doc->filename.toQString(), at("orig.html"));
        QCOMPARE(doc->copyfilename.toQString(), at("backup.html"));
        QVERIFY(doc->editdocument->isModified());
    }
};

QTEST_MAIN(FileCommandsTest)
#include "test_file_commands.moc"
