// The results views and the rules behind the validation commands: summary and validate-all texts,
// moving through the messages, the results height, the colours message lines get in a real edit view, and
// the results list's own keys, selection signal, placeholder and popup.
#include "ResultsListModel.h"
#include "ResultsViews.h"

#include <EditDocument.h>
#include <EditView.h>

#include <QAction>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The colour of a line's background in a painted view, taken right of the text.
QColor LineBackground(platform::EditView& view, int line) {
    // The view's text area is grabbed as a picture and sampled 20 pixels from its right edge, at
    // the vertical middle of the line, so a short line's glyphs do not colour the sample and only
    // the line's background is read.
    const QImage image = view.textArea()->grab().toImage();
    const int y = view.lineMiddleY(line);
    return image.pixelColor(image.width() - 20, y);
}

} // namespace

// The pure helpers are checked with plain numbers: summary text, validate-all text, next and
// previous row, and results height. The ResultsViews widgets are checked shown in a window, with
// real key and mouse events.
class ResultsViewsTest : public QObject {
    Q_OBJECT
private slots:
    // The four counts are, in order, errors, warnings, messages and comments; only a count of
    // exactly 1 takes the singular, so 0 reads "0 errors" like 12 does.
    void summary_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QString>("text");
        QTest::newRow("all singular")
            << QList<int>{1, 1, 1, 1} << QStringLiteral("1 error, 1 warning, 1 message, 1 comment.");
        QTest::newRow("zero is plural")
            << QList<int>{0, 0, 0, 0} << QStringLiteral("0 errors, 0 warnings, 0 messages, 0 comments.");
        QTest::newRow("mixed") << QList<int>{2, 1, 12, 0}
                               << QStringLiteral("2 errors, 1 warning, 12 messages, 0 comments.");
    }
    void summary() {
        QFETCH(QList<int>, counts);
        QFETCH(QString, text);
        QCOMPARE(ResultsSummaryText(counts[0], counts[1], counts[2], counts[3]), text);
    }

    // The six fields become six lines in this order; each line goes singular at 1 ("1 document
    // can't be validated"), except the totals, which keep "total errors" even for 1.
    void validateAllText() {
        ValidateAllCounts c;
        c.validated = 3;
        c.notvalidated = 1;
        c.witherrors = 1;
        c.withwarnings = 0;
        c.errors = 1;
        c.warnings = 0;
        QCOMPARE(ValidateAllResultsText(c), QStringLiteral("3 documents validated\n"
                                                           "1 document can't be validated\n"
                                                           "1 document with errors\n"
                                                           "0 documents with warnings\n"
                                                           "1 total errors\n"
                                                           "0 total warnings"));
    }

    // With the types below, "errors only" stops at errors and warnings: from nothing selected the
    // next is row 1, from row 2 the comment at row 3 is skipped for row 4, and from row 4 it wraps
    // to row 1. Previous ignores the flag and steps back one row, wrapping from row 0 to row 4;
    // with nothing selected it starts from the last row.
    void nextAndPrevious_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("errorsonly");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        // Rows by type: message, error, warning, comment, error.
        QTest::newRow("nothing selected") << 5 << -1 << false << 0 << 4;
        QTest::newRow("middle") << 5 << 2 << false << 3 << 1;
        QTest::newRow("last wraps to first") << 5 << 4 << false << 0 << 3;
        QTest::newRow("first goes to last") << 5 << 0 << false << 1 << 4;
        QTest::newRow("errors only, from none") << 5 << -1 << true << 1 << 4;
        QTest::newRow("errors only, skips the comment") << 5 << 2 << true << 4 << 1;
        QTest::newRow("errors only from the last wraps to the first error") << 5 << 4 << true << 1 << 3;
        // No rows gives -1 both ways, whatever the selection.
        QTest::newRow("no rows") << 0 << -1 << false << -1 << -1;
    }
    void nextAndPrevious() {
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(bool, errorsonly);
        QFETCH(int, next);
        QFETCH(int, previous);
        // Rows 0 to 4 by type: 3 message, 1 error, 2 warning, 4 comment, 1 error; the lambda hands
        // NextMessageRow a row's type on demand.
        const int types[] = {3, 1, 2, 4, 1};
        QCOMPARE(NextMessageRow(rows, selected, errorsonly, [&](int r) { return types[r]; }), next);
        // PreviousMessageRow takes no type callback, so its expected values do not depend on
        // errorsonly.
        QCOMPARE(PreviousMessageRow(rows, selected), previous);
    }

    void errorsOnlyWithoutOneAfterTheSelection() {
        // Types: error, warning, message, message: from row 1 there is no error or warning further on.
        const int types[] = {1, 2, 3, 3};
        // Unlike the search from the last row, which wraps, a search from row 1 that finds nothing
        // further on gives -1 here instead of going back to the error at row 0.
        QCOMPARE(NextMessageRow(4, 1, true, [&](int r) { return types[r]; }), -1);
    }

    // The rows trace the clamp: 100 is raised to 150, 2000 is cut to 85 percent of 600 (510), 85
    // percent of 587 is 498.95 and is truncated to 498, and 300 stays. With an area of 100 the
    // result, 85, is below the 150 that holds in the first row.
    void resultsHeight_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("height");
        QTest::newRow("too small") << 100 << 600 << 150;
        QTest::newRow("too tall") << 2000 << 600 << 510;
        QTest::newRow("85 percent truncated") << 500 << 587 << 498;
        QTest::newRow("in range") << 300 << 600 << 300;
        QTest::newRow("tiny area: the minimum height of the panel decides") << 150 << 100 << 85;
    }
    void resultsHeight() {
        QFETCH(int, stored);
        QFETCH(int, area);
        QFETCH(int, height);
        QCOMPARE(ClampResultsHeight(stored, area), height);
    }

    void lineColoursInAView() {
        platform::EditDocument doc;
        doc.setText(
            QStringLiteral("<p>error line\r\nwarning line\r\ncomment line\r\nplain line\r\nflashed line"));
        platform::EditView view;
        view.resize(500, 300);
        view.setEditDocument(&doc);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        doc.setLineMarkKind(0, platform::kLineMarkError);
        doc.setLineMarkKind(1, platform::kLineMarkWarning);
        doc.setLineMarkKind(2, platform::kLineMarkComment);
        doc.setLineMarkKind(4, platform::kLineMarkError);
        // Marks alone paint nothing; this call makes the view show them as backgrounds.
        ApplyMessageLineColors(&view, true);
        // The flash is set on a line that also carries an error mark, so the check below shows
        // which colour wins.
        view.setFlashLine(4);
        QCOMPARE(LineBackground(view, 0), QColor(0x80, 0x00, 0x00)); // dark red, not navy
        QCOMPARE(LineBackground(view, 1), QColor(0xFF, 0xFF, 0x00));
        QCOMPARE(LineBackground(view, 2), QColor(0x00, 0x00, 0x80));
        QCOMPARE(LineBackground(view, 3), view.baseBackground());
        QCOMPARE(LineBackground(view, 4), QColor(0x00, 0x80, 0x00)); // the flash wins over the error mark
        // Highlighting off: marked lines look like the rest, the flash stays.
        ApplyMessageLineColors(&view, false);
        QCOMPARE(LineBackground(view, 0), view.baseBackground());
        QCOMPARE(LineBackground(view, 4), QColor(0x00, 0x80, 0x00));
    }

    void listKeysSelectionAndPlaceholder() {
        QMainWindow window;
        auto* central = new QWidget;
        window.setCentralWidget(central);
        auto* views = new ResultsViews(central);
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(views->ResultsPanel);
        int copies = 0;
        // A window-level Copy shortcut counts its triggers, so the test can tell whether Ctrl+C
        // reached the list or the window.
        auto* copy = new QAction(&window);
        copy->setShortcut(QKeySequence::Copy);
        window.addAction(copy);
        connect(copy, &QAction::triggered, [&] { ++copies; });
        // Only column 2 holds text, one message per row; columns 0 and 1 are left empty.
        QStandardItemModel model(3, 3);
        for (int r = 0; r < 3; ++r)
            model.setItem(r, 2, new QStandardItem(QStringLiteral("message %1").arg(r)));
        views->SetModel(&model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Before any validation the placeholder is shown, and a click on it asks for a validation.
        QVERIFY(!views->IsListShown());
        QCOMPARE(views->MessagesPanel->text(), QString::fromLatin1(kValidateFirstText));
        QSignalSpy clicked(views, &ResultsViews::placeholderClicked);
        // The click lands on the placeholder label itself, and one click gives exactly one
        // placeholderClicked.
        QTest::mouseClick(views->MessagesPanel, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);

        // ShowList swaps the placeholder for the list, which sits on the messages sheet.
        views->ShowList();
        QVERIFY(views->IsListShown());
        QVERIFY(views->MessagesPanel->isHidden());
        QVERIFY(views->IsMessagesSheetShown());

        QSignalSpy selected(views, &ResultsViews::rowSelected);
        views->SelectRow(2);
        QCOMPARE(views->SelectedRow(), 2);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toInt(), 2);
        // Selecting -1 clears the selection without emitting rowSelected, so the spy count stays
        // at 1.
        views->SelectRow(-1); // a deselection is no selection event
        QCOMPARE(views->SelectedRow(), -1);
        QCOMPARE(selected.count(), 1);

        // Ctrl+C in the list copies the selected message, not what the window's Copy would.
        QSignalSpy copied(views, &ResultsViews::copyRequested);
        // Focus has to be in the list for the key click to go to the list's own handling.
        views->ResultsListView->setFocus();
        QTest::keyClick(views->ResultsListView, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copied.count(), 1);
        // The window's Copy action never fired: the list took the key before the shortcut could.
        QCOMPARE(copies, 0);

        auto* edit = qobject_cast<QPlainTextEdit*>(views->LMDResultsMessageEdit);
        QVERIFY(edit);
        views->ShowMessageText(QStringLiteral("Missing end tag"));
        QCOMPARE(edit->toPlainText(), QStringLiteral("Missing end tag"));
        // An empty string clears the message text rather than keeping the previous one.
        views->ShowMessageText(QString());
        QVERIFY(edit->toPlainText().isEmpty());
    }

    // The window's own widgets get the same behaviour: here a message view that is an edit view.
    void takesOverTheWindowsWidgets() {
        // ResultsWidgets hands in existing widgets, and ResultsViews works on those instead of
        // making its own.
        QWidget host;
        ResultsWidgets w;
        w.ResultsListView = new QTreeView(&host);
        w.MessagesPanel = new QLabel(&host);
        auto* messageview = new platform::EditView(&host);
        w.LMDResultsMessageEdit = messageview;
        ResultsViews views(w, &host);
        views.ShowMessageText(QStringLiteral("Attribute not quoted"));
        // When the message view is an EditView, ShowMessageText gives it a document holding the
        // text and makes it read-only.
        QVERIFY(messageview->editDocument());
        QCOMPARE(messageview->editDocument()->text(), QStringLiteral("Attribute not quoted"));
        QVERIFY(messageview->isReadOnly());
        QSignalSpy copied(&views, &ResultsViews::copyRequested);
        QTest::keyClick(w.ResultsListView, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copied.count(), 1);
        // These widgets include no popup, so UpdatePopup must cope with its menu being absent.
        views.UpdatePopup(false, true); // no popup: nothing to do, nothing breaks
    }

    // The page shows what the documents' model says: its placeholder caption or its rows, and the message
    // panel's line.
    void followsTheModel() {
        QWidget host;
        // After BindModel the views follow the model's signals: the placeholder's text and
        // visibility, and the message panel's text.
        ResultsViews views(&host);
        ResultsListModel model;
        model.showPlaceholder(QStringLiteral("Validating..."));
        views.BindModel(&model);
        QCOMPARE(views.ResultsListView->model(), &model);
        QVERIFY(!views.IsListShown());
        QCOMPARE(views.MessagesPanel->text(), QStringLiteral("Validating..."));
        model.hidePlaceholder();
        QVERIFY(views.IsListShown());
        QVERIFY(views.MessagesPanel->isHidden());
        model.setMessageText(QStringLiteral("Attribute not quoted"));
        QCOMPARE(qobject_cast<QPlainTextEdit*>(views.LMDResultsMessageEdit)->toPlainText(),
                 QStringLiteral("Attribute not quoted"));
        // A placeholder shown after the rows hides the list again and takes the new caption.
        model.showPlaceholder(QStringLiteral("A problem occurred."));
        QVERIFY(!views.IsListShown());
        QCOMPARE(views.MessagesPanel->text(), QStringLiteral("A problem occurred."));
    }

    // With (true, false) every popup item is disabled and the options submenu is hidden; with
    // (false, true) validate, clear and copy become enabled, while export links stays disabled in
    // both states.
    void popupStates() {
        QWidget host;
        ResultsViews views(&host);
        views.UpdatePopup(true, false);
        QVERIFY(!views.ResultsPopupValidate->isEnabled());
        QVERIFY(!views.ResultsListClear->isEnabled());
        QVERIFY(!views.ResultsPopupCopyMessages->menuAction()->isEnabled());
        QVERIFY(!views.ResultsPopupExportLinks->isEnabled());
        QVERIFY(!views.ResultsPopupOptions->menuAction()->isVisible());
        views.UpdatePopup(false, true);
        QVERIFY(views.ResultsPopupValidate->isEnabled());
        QVERIFY(views.ResultsListClear->isEnabled());
        QVERIFY(views.ResultsPopupCopyMessages->menuAction()->isEnabled());
        QVERIFY(!views.ResultsPopupExportLinks->isEnabled());
    }
};

// QTEST_MAIN makes the application and runs the private slots in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ResultsViewsTest)
#include "test_results_views.moc"
