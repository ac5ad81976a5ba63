// The validation commands in the real main window on the offscreen platform, with the dialog seam
// answering: Validate with the fake engine (boxes for empty documents, counts in the status bar, results
// rows, the caret on the first error, coloured message lines), moving through the messages with wrap,
// Validate All with its six-line box and its check box, the engine option toggles, the logging commands,
// the results height, and a validation with the real engine.
#include "DateTimeHelpers.h"
#include "Htmlquick.h"
#include "Options.h"
#include "QuickUpdateCheck.h"
#include "QuorinQEForm.h"
#include "ResultsListModel.h"
#include "ResultsViews.h"
#include "ValidationJobs.h"
#include "Settings.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"

#include <DialogSeam.h>
#include <Exception.h>
#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLibrary>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;

namespace {

// Five lines: the fake engine's messages point at lines 2 to 5.
const QByteArray kPage = "<html>\r\n<head>\r\n<title>t</title>\r\n</head>\r\n<body></body>\r\n</html>\r\n";
// Engine order: a message, an error, a comment, a warning.
const char* const kFourMessages = "message=3|1|1|Just so you know\n"
                                  "message=1|2|3|Missing end tag\n"
                                  "message=4|3|1|Document checked\n"
                                  "message=2|4|2|Attribute not quoted\n";

QColor LineBackground(platform::EditView* view, int line) {
    const QImage image = view->textArea()->grab().toImage();
    const int y = view->lineMiddleY(line);
    return image.pixelColor(image.width() - 20, y);
}

} // namespace

class ValidationCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir files;
    testsupport::TestEngine validator;
    std::unique_ptr<TQuorinQEForm> form;

    void Configure(const QByteArray& config) {
        QVERIFY(validator.configure(config));
        // The configuration starts the engine afresh: a new session stands for the one of the start-up.
        validator.handle = engine::QuorinGetNewHandle(quorinid::kKindSession);
        if (theprogram) theprogram->volatileinfo->enginehandle = validator.handle;
    }
    QString Calls() { return validator.calls(); }
    // How many jobs were given this validation level.
    int Level(int level) {
        return int(Calls().count(QRegularExpression(QStringLiteral("QuorinSetInteger \\d+ 5004 %1\\b").arg(level))));
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    void NewWindow() {
        CloseWindow();
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->volatileinfo->enginehandle = validator.handle;
        form = std::make_unique<TQuorinQEForm>();
        form->resize(900, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        theprogram->volatileinfo->startupcomplete = 1;
    }
    // Flag 8: a ".log" file is no known file type, and these tests open one without the question.
    fileinfoclass* Open(const QString& path) {
        if (form->OpenDocumentInNewTab(StrStoreW(path), 0, 8) < 0) return nullptr;
        return form->GetCurrentDocument();
    }
    QString Status() const { return form->StatusTextStatusBarLabel->text(); }
    int SelectedRow() const { return form->resultsviews->SelectedRow(); }

private slots:
    void initTestCase() {
        QVERIFY(validator.loadFake());
    }
    void init() {
        Configure(kFourMessages);
        NewWindow();
    }
    void CloseWindow() {
        // The documents go first: they belong to the window's tabs.
        if (theprogram) theprogram->volatileinfo->ClearDocuments(1);
        form.reset();
    }
    void cleanup() {
        CloseWindow();
        delete theprogram;
        theprogram = nullptr;
    }
    void cleanupTestCase() {
        delete theprogram;
        theprogram = nullptr;
        validator.unload();
    }

    // Validate: counts in the status bar, a row per message, the first error or warning selected with
    // the caret on its line, and the message lines coloured in the edit view.
    void validateShowsResults() {
        fileinfoclass* doc = Open(Write(QStringLiteral("page.html"), kPage));
        QVERIFY(doc);
        QCOMPARE(form->ValidateIt(nullptr, nullptr, 1, -1), 0);
        QCOMPARE(Status(), QStringLiteral("1 error, 1 warning, 1 message, 1 comment."));
        QCOMPARE(form->resultsviews->RowCount(), 4);
        QVERIFY(form->resultsviews->IsListShown());
        const ResultsListModel::Row* selected = form->resultsmodel->row(SelectedRow());
        QVERIFY(selected);
        QCOMPARE(selected->type, 1); // the error, not the message before it
        const int line = form->LMDEdit1->caretLineCharacter().line;
        QCOMPARE(line, 1); // 0-based: the error's line 2
        QCOMPARE(doc->GetLineMarkKind(1), 1);
        QCOMPARE(doc->GetLineMarkKind(3), 2);
        // The jump flashes the error's line for a moment; the message colours show once that is over.
        QTRY_COMPARE_WITH_TIMEOUT(form->LMDEdit1->flashLine(), -1, 10000);
        QCOMPARE(LineBackground(form->LMDEdit1, 1), QColor(0x80, 0x00, 0x00));
        QCOMPARE(LineBackground(form->LMDEdit1, 3), QColor(0xFF, 0xFF, 0x00));
        // Message Line Highlighting off: no marks, no colours; on again: both back.
        QAction* highlight = form->actions->action(QStringLiteral("LineHighlight"));
        highlight->trigger();
        QCOMPARE(doc->GetLineMarkKind(1), 0);
        // The keyboard is in the text and the caret on line 1: that line shows the caret line's colour.
        QCOMPARE(LineBackground(form->LMDEdit1, 3), form->LMDEdit1->baseBackground());
        QVERIFY(LineBackground(form->LMDEdit1, 1) != QColor(0x80, 0x00, 0x00));
        QVERIFY(!highlight->isChecked());
        highlight->trigger();
        QCOMPARE(doc->GetLineMarkKind(1), 1);
        QCOMPARE(LineBackground(form->LMDEdit1, 1), QColor(0x80, 0x00, 0x00));
    }

    // The results list is made by the first validation that has rows to show: until then only the
    // placeholder is there, and documents switched between keep the placeholder's text; afterwards the
    // list follows the documents as before, its rows selected and clicked through the window.
    void firstValidationMakesTheResultsList() {
        fileinfoclass* other = Open(Write(QStringLiteral("other.html"), kPage));
        fileinfoclass* doc = Open(Write(QStringLiteral("page.html"), kPage));
        QVERIFY(other && doc);
        form->SelectTab(form->LMDTabControl1, other, 0);
        form->SelectTab(form->LMDTabControl1, doc, 0);
        QVERIFY(!form->ResultsListView);
        QVERIFY(!form->resultsviews->IsListShown());
        QVERIFY(!form->MessagesPanel->isHidden());  // the results window itself shows from the first validation
        QCOMPARE(form->MessagesPanel->text(), GetValidateFirstText(1));
        QCOMPARE(form->resultsviews->RowCount(), 0);
        QCOMPARE(form->resultsviews->SelectedRow(), -1);

        QCOMPARE(form->ValidateIt(nullptr, nullptr, 1, -1), 0);
        QTreeView* list = form->ResultsListView;
        QVERIFY(list);
        QCOMPARE(list->model(), form->resultsmodel);
        QCOMPARE(list->parentWidget(), form->MessagesSheet);
        QTRY_VERIFY(list->isVisible());
        QVERIFY(!form->MessagesPanel->isVisible());
        QCOMPARE(form->resultsmodel->rowCount(), int(doc->messages->getCount()));
        QVERIFY(SelectedRow() >= 0);
        QCOMPARE(form->resultsmodel->message(SelectedRow()), doc->currentmessage);
        // Another document without results: the placeholder again; back: the rows again, same list.
        form->SelectTab(form->LMDTabControl1, other, 0);
        QVERIFY(!list->isVisible());
        QVERIFY(form->MessagesPanel->isVisible());
        form->SelectTab(form->LMDTabControl1, doc, 0);
        QCOMPARE(form->ResultsListView, list);
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(form->resultsmodel->rowCount(), 4);
        // A click on a row goes to its message.
        const QRect row = list->visualRect(form->resultsmodel->index(3, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_COMPARE(SelectedRow(), 3);
        QCOMPARE(doc->currentmessage, form->resultsmodel->message(3));
    }

    void emptyDocumentIsRefused_data() {
        QTest::addColumn<bool>("another");
        QTest::addColumn<QString>("instruction");
        QTest::newRow("only document") << false << QStringLiteral("Open a document now?");
        QTest::newRow("with another open") << true << QStringLiteral("Document is empty.");
    }
    void emptyDocumentIsRefused() {
        QFETCH(bool, another);
        QFETCH(QString, instruction);
        if (another) QVERIFY(Open(Write(QStringLiteral("other.html"), kPage)));
        QVERIFY(Open(Write(QStringLiteral("empty.html"), QByteArray())));
        ScriptedDialogs dialogs;
        dialogs.answerIf(instruction, platform::IDNO);
        QCOMPARE(form->ValidateIt(nullptr, nullptr, 1, -1), 1);
        QVERIFY(dialogs.allUsed());
    }

    void givenNullDocumentIsAProgrammingError() {
        QVERIFY_THROWS_EXCEPTION(Exception, form->ValidateIt(nullptr, nullptr, 2, -1));
    }

    void failedValidationLeavesThePlaceholder() {
        QVERIFY(Open(Write(QStringLiteral("page.html"), kPage)));
        Configure(QByteArray(kFourMessages) + "runjob=-10\n");
        form->ValidateIt(nullptr, nullptr, 1, -1);
        QVERIFY(!form->resultsviews->IsListShown());
        QCOMPARE(form->MessagesPanel->text(), QStringLiteral("A problem occurred."));
    }

    // While the engine works the window answers: Validate again is refused with a notice, and closing
    // the window (which closes the document being validated) is safe; the late results go nowhere.
    void closingTheWindowWhileValidating() {
        fileinfoclass* doc = Open(Write(QStringLiteral("page.html"), kPage));
        QVERIFY(doc);
        const QString gate = files.filePath(QStringLiteral("engine-may-finish"));
        Configure(QByteArray(kFourMessages) + "runjobgate=" + gate.toUtf8() + "\n");
        ScriptedDialogs dialogs;  // no box may come up
        QString refusal;
        bool closed = false;
        QTimer::singleShot(0, form.get(), [&] {
            form->actions->action(QStringLiteral("ToolsValidate"))->trigger();
            refusal = Status();
            closed = form->close();
            QFile(gate).open(QIODevice::WriteOnly);
        });
        QCOMPARE(form->ValidateIt(nullptr, nullptr, 1, -1), 1);
        QCOMPARE(refusal, QStringLiteral("A validation is still running. Please wait until it has finished."));
        QVERIFY(closed);
        QCOMPARE(theprogram->volatileinfo->documents->getCount(), 0u);
        QVERIFY(!form->resultsviews->IsListShown());
        QCOMPARE(Calls().count(QStringLiteral("QuorinRunJob")), 1);
    }

    // The user goes to another document while one is validated: the results stay with the validated
    // one (listed when its tab is chosen again), the shown one keeps its own list and is not validated.
    void resultsStayWithTheValidatedDocument() {
        fileinfoclass* other = Open(Write(QStringLiteral("other.html"), kPage));
        fileinfoclass* doc = Open(Write(QStringLiteral("page.html"), kPage));
        QVERIFY(other && doc && other != doc);
        const QString gate = files.filePath(QStringLiteral("engine-may-finish"));
        Configure(QByteArray(kFourMessages) + "runjobgate=" + gate.toUtf8() + "\n");
        ScriptedDialogs dialogs;
        QTimer::singleShot(0, form.get(), [&] {
            form->SelectTab(nullptr, other, 0);
            QFile(gate).open(QIODevice::WriteOnly);
        });
        QCOMPARE(form->ValidateIt(nullptr, nullptr, 1, -1), 0);
        QCOMPARE(form->GetCurrentDocument(), other);
        QCOMPARE(Calls().count(QStringLiteral("QuorinRunJob")), 1);  // the shown one was not validated
        QVERIFY(doc->resulthandle >= 0);
        QVERIFY(other->resulthandle < 0);
        QVERIFY(form->resultsmodel->shownDocument() != doc);
        QCOMPARE(form->resultsviews->RowCount(), 0);
        QVERIFY(!Status().contains(QStringLiteral("1 error")));
        form->SelectTab(nullptr, doc, 0);
        QCOMPARE(form->GetCurrentDocument(), doc);
        doc->UpdateResultsView(4);
        QCOMPARE(form->resultsviews->RowCount(), 4);
    }

    // A level chosen in the Validate button's menu stays the document's: F6 and Validate All use it too.
    void chosenLevelHoldsForF6AndValidateAll() {
        fileinfoclass* doc = Open(Write(QStringLiteral("page.html"), kPage));
        QVERIFY(doc);
        ScriptedDialogs dialogs;  // no box
        QCOMPARE(form->ValidateIt(nullptr, nullptr, 1, 2), 0);
        QCOMPARE(Level(2), 1);
        QCOMPARE(form->ValidateIt(nullptr, nullptr, 1, -1), 0);  // F6
        QCOMPARE(Level(2), 2);
        form->ValidateAll(nullptr, 1);  // 1: without its results box
        QCOMPARE(Level(2), 3);
        // "All" again: level 0 from then on.
        QCOMPARE(form->ValidateIt(nullptr, nullptr, 1, 0), 0);
        QCOMPARE(form->ValidateIt(nullptr, nullptr, 1, -1), 0);
        QCOMPARE(Level(0), 2);
    }

    // Next and Previous walk the rows with wrap; before any validation Next validates.
    void nextAndPreviousMessage() {
        QVERIFY(Open(Write(QStringLiteral("page.html"), kPage)));
        QCOMPARE(form->GoToNextMessage(nullptr, 1), 1); // no results yet: validated instead
        QCOMPARE(form->resultsviews->RowCount(), 4);
        const int first = SelectedRow();
        QCOMPARE(first, form->resultsmodel->rowOfNumber(2)); // the error
        form->resultsviews->SelectRow(3);
        QCOMPARE(form->GoToNextMessage(nullptr, 1), 0);
        QCOMPARE(SelectedRow(), 0); // wrapped
        form->resultsviews->SelectRow(0);
        form->ViewPreviousMessageClick(nullptr);
        QCOMPARE(SelectedRow(), 3); // from the first to the last
        // Only errors and warnings: the comment is skipped.
        form->resultsviews->SelectRow(form->resultsmodel->rowOfNumber(2));
        QCOMPARE(form->GoToNextMessage(nullptr, 2), 0);
        QCOMPARE(SelectedRow(), form->resultsmodel->rowOfNumber(4));
        // Each selection moved the caret to its message.
        const int line = form->LMDEdit1->caretLineCharacter().line;
        QCOMPARE(line, 3);
    }

    // A click on the list's empty space keeps the current message selected.
    void clickOnEmptySpaceKeepsTheMessage() {
        QVERIFY(Open(Write(QStringLiteral("page.html"), kPage)));
        form->ValidateIt(nullptr, nullptr, 1, -1);
        form->resultsviews->SelectRow(2);
        QWidget* viewport = form->ResultsListView->viewport();
        const QPoint below(viewport->width() / 2, viewport->height() - 3);
        QVERIFY(!form->ResultsListView->indexAt(below).isValid());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
        QTRY_COMPARE(SelectedRow(), 2);
        // A click on a row selects it as usual.
        const QRect first = form->ResultsListView->visualRect(form->resultsmodel->index(0, 2));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, first.center());
        QTRY_COMPARE(SelectedRow(), 0);
    }

    void noMessagesIsANotice() {
        Configure("");
        QVERIFY(Open(Write(QStringLiteral("clean.html"), kPage)));
        ScriptedDialogs dialogs;
        // Validating moves to the first message: there is none, and the user is told so.
        dialogs.answerIf(QStringLiteral("There are no messages available."), platform::IDOK);
        form->ValidateIt(nullptr, nullptr, 1, -1);
        QCOMPARE(Status(), QStringLiteral("0 errors, 0 warnings, 0 messages, 0 comments."));
        dialogs.answerIf(QStringLiteral("There are no messages available."), platform::IDOK);
        QCOMPARE(form->GoToNextMessage(nullptr, 1), 2);
        QVERIFY(dialogs.allUsed());
    }

    // Three HTML documents and a style sheet: the six lines, and unticking "Show these results" stops the
    // box.
    void validateAllBox() {
        for (const char* name : {"a.html", "b.html", "c.html"})
            QVERIFY(Open(Write(QString::fromLatin1(name), kPage)));
        QVERIFY(Open(Write(QStringLiteral("s.css"), "p { color: red; }\r\n")));
        theprogram->interfaceinfo->flags4 |= 0x800000;
        ScriptedDialogs dialogs;
        QString text;
        dialogs.drive([&](DialogRequest& r) {
            text = r.text;
            [&] {
                QCOMPARE(r.caption, QStringLiteral("Tagsmith: Validate All Results"));
                QCOMPARE(r.instruction, QStringLiteral("The 'validate all' results are..."));
                QCOMPARE(r.verificationText, QStringLiteral("Show these results"));
                QVERIFY(r.verificationChecked);
            }();
            DialogAnswer a;
            a.verificationChecked = false;
            return a;
        });
        form->ValidateAll(nullptr, 0);
        QCOMPARE(text, QStringLiteral(
                           "3 documents validated\n1 document can't be validated\n3 documents with errors\n"
                           "3 documents with warnings\n3 total errors\n3 total warnings"));
        QVERIFY(!(theprogram->interfaceinfo->flags4 & 0x800000));
        QVERIFY(Calls().contains(QLatin1String("QuorinSetInteger3 16006 1")));
        // With the option off: no box, the summary still shows, of the document shown. The style sheet
        // shown has none, and no "Validating ..." of the pass stays in its place.
        form->ValidateAll(nullptr, 0);
        QCOMPARE(Status(), QString());
        form->SelectTabWithIndex(nullptr, 0, 0);
        form->ValidateAll(nullptr, 0);
        QCOMPARE(Status(), QStringLiteral("1 error, 1 warning, 1 message, 1 comment."));
    }

    // A validation the engine could not run is no validated document: it counts as one that can't be.
    void validateAllCountsFailuresAsNotValidated() {
        for (const char* name : {"a.html", "b.html"})
            QVERIFY(Open(Write(QString::fromLatin1(name), kPage)));
        Configure(QByteArray(kFourMessages) + "runjob=-10\n");
        theprogram->interfaceinfo->flags4 |= 0x800000;
        ScriptedDialogs dialogs;
        QString text;
        dialogs.drive([&](DialogRequest& r) {
            text = r.text;
            return DialogAnswer{};
        });
        form->ValidateAll(nullptr, 0);
        QCOMPARE(text, QStringLiteral(
                           "0 documents validated\n2 documents can't be validated\n0 documents with errors\n"
                           "0 documents with warnings\n0 total errors\n0 total warnings"));
    }

    // Escape during Validate All ends the pass: the document under way and those after it are not
    // checked, and the box says the pass was cancelled (the cancelled page is counted nowhere).
    void escapeEndsValidateAll() {
        for (const char* name : {"a.html", "b.html", "c.html"})
            QVERIFY(Open(Write(QString::fromLatin1(name), kPage)));
        // The first job waits for a file that never comes: only a stop ends it.
        Configure(QByteArray(kFourMessages) + "runjobgate=" + QFile::encodeName(files.filePath("never")) + "\n");
        theprogram->interfaceinfo->flags4 |= 0x800000;
        form->activateWindow();
        QTimer escape;
        bool pressed = false;
        connect(&escape, &QTimer::timeout, this, [&] {
            if (pressed || !IsValidationRunning()) return;
            pressed = true;
            QTest::keyClick(form->LMDEdit1, Qt::Key_Escape);
        });
        escape.start(10);
        ScriptedDialogs dialogs;
        QString text, instruction;
        dialogs.drive([&](DialogRequest& r) {
            text = r.text;
            instruction = r.instruction;
            return DialogAnswer{};
        });
        form->ValidateAll(nullptr, 0);
        QVERIFY(pressed);
        QCOMPARE(int(Calls().count(QStringLiteral("QuorinRunJob"))), 1);
        QCOMPARE(instruction, QStringLiteral("The 'validate all' pass was cancelled."));
        QCOMPARE(text, QStringLiteral("The 'validate all' pass was cancelled: the document being validated and those "
                                      "after it were not validated.\n\n"
                                      "0 documents validated\n0 documents can't be validated\n0 documents with errors\n"
                                      "0 documents with warnings\n0 total errors\n0 total warnings"));
    }

    void engineOptionToggles() {
        QMenu* menu = form->actions->menu(QStringLiteral("OptionsValidatorEngineOptions"));
        QVERIFY(menu);
        QAction* css = form->actions->action(QStringLiteral("OptionsEnableCSSChecking"));
        css->setChecked(true);
        emit menu->aboutToShow();
        QVERIFY(!css->isChecked());
        css->trigger(); // checks itself, and switches the option on
        QVERIFY(css->isChecked());
        QVERIFY2(Calls().contains(QStringLiteral("QuorinSetFlag %1 1022 1 1").arg(validator.handle)),
                 qPrintable(Calls()));
        form->actions->action(QStringLiteral("OptionsEnableJavaScript"))->trigger();
        QVERIFY(Calls().contains(QStringLiteral("QuorinSetFlag %1 1032 65536 1").arg(validator.handle)));
    }

    // Deleting the log: confirmed, the tab that shows it closes first; cancelling the warning keeps both.
    void deleteLogFile() {
        const QString log = Write(QStringLiteral("validation.log"), "logged\r\n");
        Configure("string.7008=" + log.toLocal8Bit() + "\n");
        QVERIFY(Open(log));
        {
            ScriptedDialogs dialogs;
            dialogs.answerIf(QStringLiteral("Delete log file?"), platform::IDYES);
            dialogs.answerIf(QStringLiteral("The log file will close when deleted."), platform::IDCANCEL);
            form->OptionsLoggingDeleteClick();
        }
        QVERIFY(QFile::exists(log));
        QVERIFY(form->FindOpenDocument(log, nullptr));
        {
            ScriptedDialogs dialogs;
            dialogs.answerIf(QStringLiteral("Delete log file?"), platform::IDYES);
            dialogs.answerIf(QStringLiteral("The log file will close when deleted."), platform::IDOK);
            form->OptionsLoggingDeleteClick();
        }
        QVERIFY(!QFile::exists(log));
        QVERIFY(!form->FindOpenDocument(log, nullptr));
        {
            ScriptedDialogs dialogs;
            dialogs.answerIf(QStringLiteral("No log file."), platform::IDOK);
            form->OptionsLoggingDeleteClick();
        }
    }

    // Viewing the log: the logging tip first (once: its check box stops it), then the log in a tab.
    // Enable Logging switches the engine's logging flag.
    void viewAndEnableLogging() {
        const QString log = Write(QStringLiteral("engine.log"), "validated page.html\r\n");
        Configure("string.7008=" + log.toLocal8Bit() + "\n");
        QVERIFY(theprogram->interfaceinfo->tipflags & 0x80);
        {
            ScriptedDialogs dialogs;
            dialogs.answerIf(
                [](const DialogRequest& r) {
                    return r.text.startsWith(QLatin1String("To enable or disable logging"));
                },
                DialogAnswer{platform::IDOK, true, {}}, QStringLiteral("the logging tip"));
            // A ".log" file is no known file type, but the program's own log opens without that question.
            form->OptionsLoggingViewClick();
        }
        QVERIFY(!(theprogram->interfaceinfo->tipflags & 0x80));
        QCOMPARE(form->LMDTabControl1->count(), 1);
        QCOMPARE(form->GetCurrentDocument()->editdocument->lineText(0),
                 QStringLiteral("validated page.html"));
        form->OptionsLoggingViewClick(); // no tip this time; the log is already open
        form->OptionsLoggingEnableClick();
        QVERIFY2(Calls().contains(QStringLiteral("QuorinSetFlag %1 1006 8 1").arg(validator.handle)),
                 qPrintable(Calls()));
    }

    // Copying: all messages with the export's header, or with Ctrl+C in the list the selected one only.
    void copyResults() {
        QVERIFY(Open(Write(QStringLiteral("page.html"), kPage)));
        QCOMPARE(form->CopyResults(nullptr, 2), 0); // nothing validated yet: nothing to copy, no harm
        form->ValidateIt(nullptr, nullptr, 1, -1);
        QCOMPARE(form->CopyResults(nullptr, 2), 0);
        const QString all = QGuiApplication::clipboard()->text();
        QVERIFY2(all.contains(QLatin1String("Validator message export for")), qPrintable(all));
        QVERIFY(all.contains(QLatin1String("Attribute not quoted")));
        form->resultsviews->SelectRow(form->resultsmodel->rowOfNumber(4));
        form->ResultsListView->setFocus();
        QTest::keyClick(form->ResultsListView, Qt::Key_C, Qt::ControlModifier);
        const QString one = QGuiApplication::clipboard()->text();
        QVERIFY2(one.contains(QLatin1String("Attribute not quoted")), qPrintable(one));
        QVERIFY(!one.contains(QLatin1String("Missing end tag")));
        QVERIFY(!one.contains(QLatin1String("Validator message export")));
    }

    // The first idle time asks the update server (here one this test runs) when the check is due, and a
    // reply with "::" becomes the status notice and the remembered update notification.
    void quickUpdateCheckAtFirstIdle_data() {
        QTest::addColumn<int>("daysago");
        QTest::addColumn<bool>("asked");
        QTest::newRow("due") << 7 << true;
        QTest::newRow("not due") << 6 << false;
    }
    void quickUpdateCheckAtFirstIdle() {
        QFETCH(int, daysago);
        QFETCH(bool, asked);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray request;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [&request, s] {
                request += s->readAll();
                if (!request.contains("\r\n\r\n")) return;
                const QByteArray body = "::Version 9.1 is out";
                s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
        interfaceclass& ui = *theprogram->interfaceinfo;
        ui.updateserveraddress = StrStoreW(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
        ui.flags4 |= 0x80000;
        ui.quickupdatecheckdays = 7;
        ui.quickupdatechecklastdate = GetDayNumber() - daysago;
        theprogram->volatileinfo->stateflags &= ~stateflag::QuietStart;
        theprogram->volatileinfo->startupcomplete = 0;
        form->CompleteStartup();
        // Asked a moment after the first idle time, with the rest of the work the first screen does
        // not need; the due test is made then.
        QVERIFY(!form->quickcheckclient);
        QVERIFY(form->PutOffWorkPending());
        QTRY_VERIFY_WITH_TIMEOUT(form->PutOffWorkDone(), 10000);
        if (!asked) {
            QTest::qWait(200);
            QVERIFY(request.isEmpty());
            QVERIFY(!form->quickcheckclient);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("Version 9.1 is out"), 30000);
        QVERIFY(
            request.startsWith("GET /php/quickupdatecheck.php?majorv=V90&minorv=90301&e=lite&r=1 HTTP/1.1"));
        QCOMPARE(ui.quickupdatechecklastdate, GetDayNumber());
        QCOMPARE(ui.quickupdatechecklastmessage.toQString(), QStringLiteral("Version 9.1 is out"));
        // Idle time frees the finished client.
        QTRY_VERIFY(!form->quickcheckclient->IsBusy());
        form->FreeQuickUpdateCheck();
        QVERIFY(!form->quickcheckclient);
    }

    void resultsHeightIsKeptInRange() {
        theprogram->interfaceinfo->horzsplit1position = 100;
        form->ShowResultsWindow();
        QCOMPARE(theprogram->interfaceinfo->horzsplit1position, 150);
        theprogram->interfaceinfo->horzsplit1position = 5000;
        form->ClampResultsPanelHeight();
        QCOMPARE(theprogram->interfaceinfo->horzsplit1position,
                 int(0.85 * form->EditorResultsSplitter->height()));
    }
};

QTEST_MAIN(ValidationCommandsTest)
#include "test_validation_commands.moc"
