// Edit documents shared by views: text, marks, markers, modified and read-only state, schemes per view,
// folding and key bindings.
#include "EditDocument.h"
#include "EditPrinter.h"
#include "EmbeddedCss.h"
#include "LiveSpelling.h"
#include "EditView.h"
#include "EditWidget.h"
#include "PositionMarks.h"
#include "SchemeLexer.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QAction>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace platform;
using SB = QsciScintillaBase;

namespace {
const QByteArray kColors = R"(<colorscheme name="default">
  <class name="default"/>
  <class name="comment" fg="#008000" italic="1"/>
  <class name="tag" fg="#000080" bold="1"/>
</colorscheme>)";
const QByteArray kHtml = R"(<syntaxscheme name="HTML" lexer="hypertext" casesensitive="0">
  <property name="fold" value="1"/>
  <property name="fold.html" value="1"/>
  <keywords set="0">html body div p</keywords>
  <style id="1" class="tag"/>
  <style id="9" class="comment"/>
</syntaxscheme>)";

void loadSchemes(EditDocument &doc)
{
    QString error;
    QVERIFY2(doc.colorSchemes().add(QStringLiteral("default"))->loadFromData(kColors, &error), qPrintable(error));
    QVERIFY2(doc.syntaxSchemes().add(QStringLiteral("HTML"))->loadFromData(kHtml, &error), qPrintable(error));
}

QByteArray lexerLanguage(QsciScintillaBase *view)
{
    QByteArray name(64, '\0');
    view->SendScintilla(SB::SCI_GETLEXERLANGUAGE, 0ul, name.data());
    return QByteArray(name.constData());
}
}  // namespace

class DocumentTest : public QObject {
    Q_OBJECT
private slots:
    void positionMarksFollowEdits_data();
    void positionMarksFollowEdits();
    void marksMoveThroughDocumentEdits();
    void twoViewsShareTextAndMarks();
    void marksKeepTheirColoursUnderTheCaret();
    void lineEndsShowTheFilesOwnBreaks();
    void plainTextIsStyledToItsEnd();
    void documentWithoutViewUsesWorker();
    void editsReachDocumentAndViews_data();
    void editsReachDocumentAndViews();
    void modifiedFlag();
    void emptinessIsReadWithoutMovingTheText();
    void bracesBesideTheCaretAreMarkedWithoutRepaintingTheView();
    void printsTheColoursButNotTheEditingMarks();
    void layoutsKeptFollowTheLineCount();
    void caretOnALongLineDoesNotBlink();
    void bigDocumentsStyleAsShown_data();
    void bigDocumentsStyleAsShown();
    void readOnlyHoldsInEveryView();
    void wordSeparators();
    void schemesApplyPerView();
    void folding();
    void foldsStayFoldedThroughReplaceRanges();
    void viewStateSurvivesDocumentSwitch();
    void tabWidthsHoldForEveryDocumentShown();
    void wrappingHoldsThroughDocumentAndSchemeChanges();
    void typingWhileTheRestWraps();
    void utf8TextIsTakenAsALoad();
    void textLoadedWhenShownIsThereForEveryQuestion();
    void textLoadedWhenShownKeepsWhatTheLoadFound();
    void removedKeyBindingReachesWindow();
    void destroyedDocumentLeavesViewsBlank();
    void lineNumberMarginFitsLargestNumber();
    void bigDocumentWrapsWhatItShows();
};

// Marks at 10 (before), 20 (inside) and 30 (after) an edit of [15, 25).
void DocumentTest::positionMarksFollowEdits_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<intptr_t>>("expected");
    QTest::addRow("insert before all") << true << 0 << 5 << QList<intptr_t>{15, 25, 35};
    QTest::addRow("insert at a mark") << true << 20 << 5 << QList<intptr_t>{10, 25, 35};
    QTest::addRow("insert after all") << true << 31 << 5 << QList<intptr_t>{10, 20, 30};
    QTest::addRow("delete around middle") << false << 15 << 10 << QList<intptr_t>{10, 15, 20};
    QTest::addRow("delete before all") << false << 0 << 5 << QList<intptr_t>{5, 15, 25};
    QTest::addRow("delete ending at a mark") << false << 25 << 5 << QList<intptr_t>{10, 20, 25};
    QTest::addRow("delete after all") << false << 31 << 5 << QList<intptr_t>{10, 20, 30};
    QTest::addRow("delete everything") << false << 0 << 40 << QList<intptr_t>{0, 0, 0};
}

void DocumentTest::positionMarksFollowEdits()
{
    QFETCH(bool, insert);
    QFETCH(int, at);
    QFETCH(int, length);
    QFETCH(QList<intptr_t>, expected);
    PositionMarks marks;
    QVERIFY(marks.set(0, 10));
    QVERIFY(marks.set(7, 20));
    QVERIFY(marks.set(PositionMarks::kMaxMarks - 1, 30));
    QVERIFY(!marks.set(PositionMarks::kMaxMarks, 1));
    if (insert)
        marks.textInserted(at, length);
    else
        marks.textDeleted(at, length);
    QCOMPARE(marks.position(0), expected[0]);
    QCOMPARE(marks.position(7), expected[1]);
    QCOMPARE(marks.position(PositionMarks::kMaxMarks - 1), expected[2]);
    QCOMPARE(marks.position(3), PositionMarks::kNoPosition);
    QCOMPARE(marks.count(), 3);
}

// Through the document, with UTF-16 offsets over multi-byte text and typing in a view.
void DocumentTest::marksMoveThroughDocumentEdits()
{
    EditDocument doc;
    EditView view;
    view.setEditDocument(&doc);
    doc.setText(QStringLiteral("ąęś <b>błąd</b> koniec"));
    QVERIFY(doc.setMark(1, 7));   // "b" of "błąd"
    QVERIFY(doc.setMark(2, 16));  // "k" of "koniec"
    doc.insertText(0, QStringLiteral("日本 "));
    QCOMPARE(doc.markOffset(1), int64_t(10));
    doc.removeText(3, 4);  // "ąęś " goes
    QCOMPARE(doc.markOffset(1), int64_t(6));
    QCOMPARE(doc.markOffset(2), int64_t(15));
    view.setCaretOffset(8);
    for (int i = 0; i < 2; ++i) {  // typed, as a person would
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ź"));
        QApplication::sendEvent(&view, &press);
    }
    QCOMPARE(doc.markOffset(1), int64_t(6));
    QCOMPARE(doc.markOffset(2), int64_t(17));
    QCOMPARE(doc.text().mid(17, 6), QStringLiteral("koniec"));
    doc.setText(QStringLiteral("new"));
    QCOMPARE(doc.markOffset(1), int64_t(-1));
}

void DocumentTest::twoViewsShareTextAndMarks()
{
    EditDocument doc;
    EditView left, right;
    left.setEditDocument(&doc);
    right.setEditDocument(&doc);
    doc.setText(QStringLiteral("one\ntwo\rthree\r\nfour"));
    QCOMPARE(scintillaOf(left)->text(), QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
    QCOMPARE(scintillaOf(right)->text(), scintillaOf(left)->text());

    left.setCaretOffset(5);
    QTest::keyClicks(&left, QStringLiteral("X"));
    QCOMPARE(scintillaOf(right)->text(1), QStringLiteral("Xtwo\r\n"));

    QVERIFY(doc.setBookmark(3, 2));
    QVERIFY(doc.setLineMarkKind(1, kLineMarkWarning));
    left.setFlashLine(3);
    for (EditView *v : {&left, &right}) {
        QCOMPARE(scintillaOf(*v)->markersAtLine(2) & (1 << (kBookmarkMarkerFirst + 3)), 1 << (kBookmarkMarkerFirst + 3));
        QVERIFY(scintillaOf(*v)->markersAtLine(1) & (1 << (kLineMarkerFirst + kLineMarkWarning - 1)));
    }
    // The flash is the left view's own: the right view draws nothing for it.
    QVERIFY(left.flashSlot() != right.flashSlot());
    const unsigned long leftFlash = kFlashMarkerFirst + left.flashSlot();
    QCOMPARE(scintillaOf(left)->SendScintilla(SB::SCI_MARKERSYMBOLDEFINED, leftFlash), long(SB::SC_MARK_BACKGROUND));
    QCOMPARE(scintillaOf(right)->SendScintilla(SB::SCI_MARKERSYMBOLDEFINED, leftFlash), long(SB::SC_MARK_EMPTY));
    QCOMPARE(right.flashLine(), -1);
    // Moving a bookmark, replacing a line kind; markers follow edits made in either view.
    QVERIFY(doc.setBookmark(3, 0));
    QCOMPARE(doc.bookmarkLine(3), 0);
    QVERIFY(doc.setLineMarkKind(1, kLineMarkError));
    QCOMPARE(doc.lineMarkKind(1), kLineMarkError);
    scintillaOf(right)->setCursorPosition(0, 0);
    QTest::keyClick(&right, Qt::Key_Return);
    QCOMPARE(doc.bookmarkLine(3), 1);
    QCOMPARE(doc.lineMarkKind(2), kLineMarkError);
    QCOMPARE(left.flashLine(), 4);
    left.setFlashLine(-1);
    QCOMPARE(left.flashLine(), -1);
    QVERIFY(!doc.setBookmark(10, 0));
    QVERIFY(!doc.setBookmark(0, 99));
    doc.clearLineMarks();
    QCOMPARE(doc.lineMarkKind(2), kLineMarkNone);
    QCOMPARE(doc.bookmarkLine(5), -1);
}

// With the line ends shown, each shows the break the file has: a document holding CR LF for a file of LF
// breaks marks one LF after each line, not the CR LF it holds; a CR LF file shows both; a new document
// shows the break its save will write. Read from the screen: the width of the marks after the first line.
void DocumentTest::lineEndsShowTheFilesOwnBreaks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Ink to the right of line 0's end on the view's screen: columns that differ from the paper.
    const auto markWidth = [](EditView &view) {
        QsciScintilla *sci = scintillaOf(view);
        sci->viewport()->repaint();
        QCoreApplication::processEvents();
        sci->viewport()->repaint();
        const long end = sci->SendScintilla(SB::SCI_GETLINEENDPOSITION, 0ul);
        const int x0 = int(sci->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0ul, end));
        const int y0 = int(sci->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, end));
        const int h = int(sci->SendScintilla(SB::SCI_TEXTHEIGHT, 0ul));
        const QImage shot = sci->viewport()->grab().toImage();
        const QRgb paper = shot.pixel(shot.width() - 3, y0 + h / 2);
        int last = -1;
        for (int x = x0; x < shot.width() - 1; ++x)
            for (int y = y0; y < y0 + h; ++y)
                if (shot.pixel(x, y) != paper)
                    last = x;
        return last < 0 ? 0 : last - x0 + 1;
    };
    const auto show = [&](const QByteArray &bytes, std::optional<LineBreak> newDocuments, int *width, QString *held) {
        EditDocument doc;
        if (bytes.isEmpty()) {
            doc.setText(QStringLiteral("one\ntwo\n"));
        } else {
            const QString path = dir.filePath(QStringLiteral("page.txt"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            QString error;
            QVERIFY2(doc.loadFromFile(path, 65001, &error), qPrintable(error));
        }
        EditView view;
        view.resize(400, 200);
        view.setEditDocument(&doc);
        if (newDocuments)
            view.setLineBreakOfNewDocuments(*newDocuments);
        view.setLineBreaksVisible(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        *width = markWidth(view);
        *held = doc.text();
    };
    int lf = 0, crlf = 0, fresh = 0, freshCrLf = 0;
    QString heldLf, heldCrLf, heldFresh;
    show("one\ntwo\n", std::nullopt, &lf, &heldLf);
    show("one\r\ntwo\r\n", std::nullopt, &crlf, &heldCrLf);
    show(QByteArray(), LineBreak::Lf, &fresh, &heldFresh);
    show(QByteArray(), std::nullopt, &freshCrLf, &heldFresh);
    // The document holds CR LF in both cases: only the marks tell the files apart.
    QCOMPARE(heldLf, heldCrLf);
    QVERIFY2(lf > 4, qPrintable(QString::number(lf)));
    // One mark against two: clearly narrower.
    QVERIFY2(lf * 3 < crlf * 2, qPrintable(QStringLiteral("LF %1, CR LF %2").arg(lf).arg(crlf)));
    QCOMPARE(fresh, lf);
    QCOMPARE(freshCrLf, crlf);
}

// A message line and a flashed line show their own background under the caret (the caret line would
// otherwise paint its pale colour over it and leave the mark's white text unreadable); a plain line under
// the caret still shows the caret-line colour.
void DocumentTest::marksKeepTheirColoursUnderTheCaret()
{
    EditDocument doc;
    EditView view;
    view.resize(400, 200);
    view.setEditDocument(&doc);
    doc.setText(QStringLiteral("one\ntwo\nthree\nfour"));
    const QColor caretLine(0xE8, 0xF0, 0xFF), error(0x80, 0, 0), flash(0, 0x80, 0);
    view.setCaretLineVisible(true);
    view.setCaretLineBackground(caretLine);
    view.setLineMarkColors(kLineMarkError, error, Qt::white);
    view.setFlashColors(flash, Qt::white);
    QVERIFY(doc.setLineMarkKind(1, kLineMarkError));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintilla *sci = scintillaOf(view);
    sci->SendScintilla(SB::SCI_SETCARETLINEVISIBLEALWAYS, 1ul);  // whether the window is active or not
    // The colour at the far right of a line, away from its text and the caret's frame.
    auto lineColour = [&](int line) {
        const long pos = sci->SendScintilla(SB::SCI_POSITIONFROMLINE, line);
        const int y = int(sci->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, pos)) +
                      int(sci->SendScintilla(SB::SCI_TEXTHEIGHT, line)) / 2;
        const QImage shot = sci->viewport()->grab().toImage();
        return QColor(shot.pixel(shot.width() - 40, y));
    };
    struct Case {
        const char *what;
        int caretLine;
        int flashLine;
        int line;
        QColor expected;
    } cases[] = {
        {"plain line under the caret", 0, -1, 0, caretLine},
        {"error line under the caret", 1, -1, 1, error},
        {"error line after the caret left it", 2, -1, 1, error},
        {"plain line after an error line", 2, -1, 2, caretLine},
        {"flashed line under the caret", 3, 3, 3, flash},
        {"flash gone, caret stays", 3, -1, 3, caretLine},
        {"flash on the error line under the caret", 1, 1, 1, flash},
    };
    for (const Case &c : cases) {
        sci->setCursorPosition(c.caretLine, 0);
        view.setFlashLine(c.flashLine);
        QTRY_COMPARE_WITH_TIMEOUT(lineColour(c.line).name(), c.expected.name(), 30000);
        QVERIFY2(lineColour(c.line) == c.expected, c.what);
    }
    // Marks set while the caret already stands on the line.
    view.setFlashLine(-1);
    sci->setCursorPosition(2, 0);
    QTRY_COMPARE_WITH_TIMEOUT(lineColour(2).name(), caretLine.name(), 30000);
    QVERIFY(doc.setLineMarkKind(2, kLineMarkError));
    QTRY_COMPARE_WITH_TIMEOUT(lineColour(2).name(), error.name(), 30000);
    doc.clearLineMarks();
    QTRY_COMPARE_WITH_TIMEOUT(lineColour(2).name(), caretLine.name(), 30000);
}

// A view without a lexer (plain text, the message text of the results) has its text styled to the end:
// text left unstyled kept the editor's idle styling asking for it on a timer without pause, and the
// program busy for as long as the text was shown.
void DocumentTest::plainTextIsStyledToItsEnd()
{
    EditDocument doc;
    EditView view;
    view.setEditDocument(&doc);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("line %1 of a message text without any lexer\n").arg(i);
    doc.setText(text);
    QsciScintilla *sci = scintillaOf(view);
    QTRY_COMPARE_WITH_TIMEOUT(sci->SendScintilla(SB::SCI_GETENDSTYLED), sci->SendScintilla(SB::SCI_GETLENGTH), 30000);
    QVERIFY(sci->SendScintilla(SB::SCI_GETLENGTH) > 0);
}

void DocumentTest::documentWithoutViewUsesWorker()
{
    EditDocument a, b;
    a.setText(QStringLiteral("alpha\r\nbeta"));
    b.setText(QStringLiteral("gamma"));
    QCOMPARE(a.lineCount(), 2);
    QCOMPARE(a.lineText(1), QStringLiteral("beta"));
    a.appendLine(QStringLiteral("delta"));
    QCOMPARE(b.text(), QStringLiteral("gamma"));
    QCOMPARE(a.text(), QStringLiteral("alpha\r\nbeta\r\ndelta"));
    QVERIFY(a.setMark(0, 8));
    b.insertText(0, QStringLiteral("x"));
    a.insertText(0, QStringLiteral("yy"));
    QCOMPARE(a.markOffset(0), int64_t(10));
    // A view shown later sees what the worker did.
    EditView view;
    view.setEditDocument(&a);
    QCOMPARE(scintillaOf(view)->text(), QStringLiteral("yyalpha\r\nbeta\r\ndelta"));
    QVERIFY(!EditView::worker()->isVisible());
}

// Edits typed in one of two views, with and without a screen reader listening: marks follow, both views
// and the document say the text changed (after it did), and a screen reader hears each insertion at its
// character offset. A document loaded through the worker no longer goes through it once a view shows it.
void DocumentTest::editsReachDocumentAndViews_data()
{
    QTest::addColumn<bool>("screenReader");
    QTest::addRow("no assistive technology") << false;
    QTest::addRow("screen reader listening") << true;
}

namespace {
QList<int> g_heardInsertions;
void hearInsertions(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::TextInserted)
        g_heardInsertions << static_cast<QAccessibleTextInsertEvent *>(event)->changePosition();
}
}  // namespace

void DocumentTest::editsReachDocumentAndViews()
{
    QFETCH(bool, screenReader);
    g_heardInsertions.clear();
    if (screenReader) {
        QAccessible::installUpdateHandler(hearInsertions);
        QAccessible::setActive(true);
        if (!QAccessible::isActive()) {
            QAccessible::installUpdateHandler(nullptr);
            QSKIP("this platform offers no accessibility bridge to turn on");
        }
    }
    EditDocument doc;
    doc.setText(QStringLiteral("żółw\r\nkot <b>pies</b>\r\n"));
    QVERIFY(doc.setMark(0, 10));  // "<b>"
    EditView left, right;
    left.setEditDocument(&doc);
    right.setEditDocument(&doc);
    QCOMPARE(doc.views().size(), size_t(2));
    for (const auto &v : doc.views())
        QVERIFY(!v->isWorker());

    // What each editor is told of the typing: while nobody listens, no editor hears of a done insertion
    // (the widget's own accessibility answer to one counts the document from its start).
    int doneInsertions = 0;
    for (EditView *v : {&left, &right})
        connect(scintillaOf(*v), &QsciScintillaBase::SCN_MODIFIED, this,
                [&](int, int type) { doneInsertions += (type & SB::SC_MOD_INSERTTEXT) ? 1 : 0; });
    QSignalSpy docChanged(&doc, &EditDocument::textChanged);
    QSignalSpy leftChanged(&left, &EditView::textChanged);
    QSignalSpy rightChanged(&right, &EditView::textChanged);
    QString seen;
    connect(&doc, &EditDocument::textChanged, this, [&] { seen = doc.text(); });
    left.setCaretOffset(7);
    g_heardInsertions.clear();
    for (const QString &typed : {QStringLiteral("ą"), QStringLiteral("!")}) {  // as a person types
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(&left, &press);
    }
    QCOMPARE(doc.text(), QStringLiteral("żółw\r\nką!ot <b>pies</b>\r\n"));
    QCOMPARE(doc.markOffset(0), int64_t(12));
    QCOMPARE(doneInsertions, screenReader ? 4 : 0);
    // The editor's accessibility interface offers its text only to a screen reader.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(scintillaOf(left));
    QVERIFY(iface);
    QCOMPARE(iface->textInterface() != nullptr, screenReader);
    if (screenReader)
        QCOMPARE(iface->textInterface()->cursorPosition(), 9);
    QTRY_VERIFY(!docChanged.isEmpty() && !leftChanged.isEmpty() && !rightChanged.isEmpty());
    QCOMPARE(seen, doc.text());
    right.setCaretOffset(0);
    QTest::keyClick(&right, Qt::Key_Delete);
    QCOMPARE(doc.markOffset(0), int64_t(11));
    doc.undo();
    doc.undo();
    QCOMPARE(doc.markOffset(0), int64_t(10));
    QTRY_COMPARE(seen, doc.text());
    if (!screenReader) {
        // A screen reader started later finds the editor's full interface.
        QAccessible::setActive(true);
        if (QAccessible::isActive()) {
            QAccessibleInterface *full = QAccessible::queryAccessibleInterface(scintillaOf(left));
            QVERIFY(full && full->textInterface());
            QAccessible::setActive(false);
            QVERIFY(!QAccessible::queryAccessibleInterface(scintillaOf(left))->textInterface());
        }
    }
    if (screenReader) {
        // Both views tell of each typed character, at its place counted in characters.
        QCOMPARE(g_heardInsertions.mid(0, 4), (QList<int>{7, 7, 8, 8}));
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }
}

// A small document is styled whole in idle time; a big one only as it is shown, so that an edit near its
// top does not restyle the megabytes after it at once.
void DocumentTest::bigDocumentsStyleAsShown_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("styledWhole");
    QTest::addRow("small page") << 2000 << true;
    QTest::addRow("big page") << 40000 << false;
}

void DocumentTest::bigDocumentsStyleAsShown()
{
    QFETCH(int, lines);
    QFETCH(bool, styledWhole);
    EditDocument doc;
    doc.setBuiltInLexer(BuiltInLexer::Html);
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("<p class=\"x\">line <b>%1</b></p>\r\n").arg(i);
    doc.setText(text);
    EditView view;
    view.resize(400, 300);
    view.setEditDocument(&doc);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintillaBase *sci = scintillaOf(view);
    const long length = sci->SendScintilla(SB::SCI_GETLENGTH);
    if (styledWhole) {
        QTRY_COMPARE(sci->SendScintilla(SB::SCI_GETENDSTYLED), length);
    } else {
        QTRY_VERIFY(sci->SendScintilla(SB::SCI_GETENDSTYLED) > 0);
        view.setCaretOffset(0);
        QTest::keyClick(&view, Qt::Key_A);
        // The widget's idle work runs from the event loop: give it rounds, not time.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY(sci->SendScintilla(SB::SCI_GETENDSTYLED) < length / 10);
        // What comes into view is styled then.
        view.setCaretOffset(doc.positions().offsetFromPosition(doc.byteLength()));
        view.ensureLineVisible(lines);
        QTRY_COMPARE(sci->SendScintilla(SB::SCI_GETENDSTYLED), length + 1);
    }
}

void DocumentTest::modifiedFlag()
{
    EditDocument doc;
    EditView view;
    view.setEditDocument(&doc);
    QSignalSpy spy(&doc, &EditDocument::modifiedChanged);
    doc.setText(QStringLiteral("text"));
    QVERIFY(!doc.isModified());
    QTest::keyClicks(&view, QStringLiteral("a"));
    QVERIFY(doc.isModified());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.last().at(0).toBool(), true);
    doc.undo();
    QVERIFY(!doc.isModified());  // back at the save point
    doc.setModified(true);       // e.g. the file vanished: modified without an edit
    QVERIFY(doc.isModified());
    doc.setModified(false);
    QVERIFY(!doc.isModified());
    QCOMPARE(spy.last().at(0).toBool(), false);
    doc.replaceText(QStringLiteral("tool output"));
    QVERIFY(doc.isModified());
    QVERIFY(doc.canUndo());

    // Documents no view shows answer from the state the last view left them in, without the worker
    // taking them up in turn; every change through the worker is seen.
    EditDocument hidden[3];
    for (EditDocument &d : hidden)
        d.setText(QStringLiteral("hidden"));
    hidden[1].insertText(0, QStringLiteral("x"));
    hidden[2].insertText(0, QStringLiteral("y"));
    hidden[2].setModified(false);
    QCOMPARE(EditView::worker()->editDocument(), &hidden[2]);
    const bool expected[] = {false, true, false};
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(hidden[i].isModified(), expected[i]);
            QCOMPARE(EditView::worker()->editDocument(), &hidden[2]);
        }
    hidden[1].undo();  // back at its save point, through the worker
    hidden[0].insertText(0, QStringLiteral("z"));
    QVERIFY(!hidden[1].isModified());
    QVERIFY(hidden[0].isModified());
    hidden[1].redo();
    QVERIFY(hidden[1].isModified());
    view.setEditDocument(&hidden[0]);  // a view shows it again and changes it
    hidden[0].undo();
    view.setEditDocument(&doc);
    QVERIFY(!hidden[0].isModified());
}

void DocumentTest::readOnlyHoldsInEveryView()
{
    EditDocument doc;
    EditView one, two;
    one.setEditDocument(&doc);
    doc.setText(QStringLiteral("fixed"));
    doc.setReadOnly(true);
    two.setEditDocument(&doc);
    QTest::keyClicks(&one, QStringLiteral("x"));
    QTest::keyClicks(&two, QStringLiteral("y"));
    QCOMPARE(doc.text(), QStringLiteral("fixed"));
    QVERIFY(two.isReadOnly());
    doc.setText(QStringLiteral("reloaded"));  // loading and tool output still fill it
    doc.appendLine(QStringLiteral("output"));
    QCOMPARE(doc.text(), QStringLiteral("reloaded\r\noutput"));
    QVERIFY(doc.isReadOnly());
    doc.setReadOnly(false);
    QTest::keyClicks(&one, QStringLiteral("z"));
    QVERIFY(doc.text().contains(u'z'));
}

void DocumentTest::wordSeparators()
{
    EditDocument doc;
    EditView view;
    view.setEditDocument(&doc);
    doc.setText(QStringLiteral("alpha-beta.gamma"));
    doc.setWordSeparators(QStringLiteral("-"));
    QCOMPARE(scintillaOf(view)->SendScintilla(SB::SCI_WORDENDPOSITION, 0ul, 1L), 5L);
    QCOMPARE(scintillaOf(view)->SendScintilla(SB::SCI_WORDENDPOSITION, 6ul, 1L), 16L);
    // A lexer set later keeps the document's separators.
    loadSchemes(doc);
    QVERIFY(doc.setColorScheme(QStringLiteral("default")));
    QVERIFY(doc.setSyntaxScheme(QStringLiteral("html")));
    QCOMPARE(scintillaOf(view)->SendScintilla(SB::SCI_WORDENDPOSITION, 6ul, 1L), 16L);
}

void DocumentTest::schemesApplyPerView()
{
    EditDocument master;
    loadSchemes(master);
    EditDocument doc, plain;
    doc.copySchemesFrom(master);
    QVERIFY(doc.setColorScheme(QStringLiteral("default")));
    QString error;
    QVERIFY(!doc.setSyntaxScheme(QStringLiteral("Nope"), &error));
    QVERIFY(error.contains(QStringLiteral("Nope")));
    QVERIFY(doc.setSyntaxScheme(QStringLiteral("HTML")));
    doc.setText(QStringLiteral("<html><!-- note --></html>"));

    EditView one, two;
    one.setBaseStyle(Qt::darkGray, QColor(0xFF, 0xFF, 0xE0), one.font());
    one.setEditDocument(&doc);
    two.setEditDocument(&plain);
    QCOMPARE(lexerLanguage(scintillaOf(one)), QByteArray("hypertext"));
    two.setEditDocument(&doc);
    QCOMPARE(lexerLanguage(scintillaOf(two)), QByteArray("hypertext"));
    // Style colours come from the colour scheme; classes without colours take the view's own.
    QCOMPARE(scintillaOf(one)->SendScintilla(SB::SCI_STYLEGETFORE, 9), long(0x008000));
    QVERIFY(qAbs(scintillaOf(one)->SendScintilla(SB::SCI_STYLEGETWEIGHT, 1)) >= 600);  // QScintilla passes Qt weights negated
    QCOMPARE(scintillaOf(one)->SendScintilla(SB::SCI_STYLEGETFORE, 0), long(0x808080));
    QCOMPARE(scintillaOf(one)->SendScintilla(SB::SCI_STYLEGETBACK, 0), long(0xE0FFFF));
    scintillaOf(one)->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    QCOMPARE(scintillaOf(one)->SendScintilla(SB::SCI_GETSTYLEAT, 9), 9L);  // inside the comment

    // Choosing no scheme takes the colouring away in every view showing the document.
    QVERIFY(doc.setSyntaxScheme(QString()));
    QVERIFY(!scintillaOf(one)->lexer());
    QVERIFY(!scintillaOf(two)->lexer());
    two.setEditDocument(&plain);
    QVERIFY(!scintillaOf(two)->lexer());
}

void DocumentTest::folding()
{
    EditDocument doc;
    loadSchemes(doc);
    QVERIFY(doc.setColorScheme(QStringLiteral("default")));
    QVERIFY(doc.setSyntaxScheme(QStringLiteral("HTML")));
    doc.setText(QStringLiteral("<html>\n<body>\n<div>\n<p>x</p>\n</div>\n</body>\n</html>\n<p>after</p>"));
    EditView view;
    view.setEditDocument(&doc);
    QCOMPARE(view.topFoldLine(3), 0);
    QCOMPARE(view.topFoldLine(0), 0);
    QCOMPARE(view.topFoldLine(7), -1);
    QVERIFY(!view.foldTopAround(7));

    view.foldEverything();
    QVERIFY(!view.isLineVisible(1));
    QVERIFY(view.isLineVisible(7));
    view.unfoldTopLevel();  // the body and div inside stay folded
    QVERIFY(view.isLineVisible(1));
    QVERIFY(!view.isLineVisible(2));
    view.unfoldEverything();
    QVERIFY(view.isLineVisible(3));
    QVERIFY(view.foldTopAround(3));
    QVERIFY(!view.isLineVisible(3));
    QVERIFY(view.isLineVisible(0));
    view.unfoldEverything();
    view.foldTopLevel();
    QVERIFY(!view.isLineVisible(5));
}

// Many ranges replaced as one change: a fold closed inside the span is closed afterwards, in every view
// that had it closed.
void DocumentTest::foldsStayFoldedThroughReplaceRanges()
{
    EditDocument doc;
    loadSchemes(doc);
    QVERIFY(doc.setColorScheme(QStringLiteral("default")));
    QVERIFY(doc.setSyntaxScheme(QStringLiteral("HTML")));
    doc.setText(QStringLiteral("<p>needle</p>\n<div>\n<p>x</p>\n</div>\n<div>\n<p>y</p>\n</div>\n<p>needle</p>"));
    EditView view, other;
    view.setEditDocument(&doc);
    other.setEditDocument(&doc);
    QVERIFY(view.foldTopAround(2));
    QVERIFY(!view.isLineVisible(2));
    QVERIFY(other.isLineVisible(2));
    const QString text = doc.text();
    const qsizetype first = text.indexOf(QStringLiteral("needle"));
    const qsizetype last = text.lastIndexOf(QStringLiteral("needle"));
    QCOMPARE(doc.replaceRanges({{first, 6, QStringLiteral("pin\nmore")}, {last, 6, QStringLiteral("pin")}}), 2);
    // The first replacement added a line: the folded div is on line 2 now.
    QVERIFY(!view.isLineVisible(3));
    QVERIFY(view.isLineVisible(6));
    QVERIFY(other.isLineVisible(3));
}

// Scintilla forgets a view's caret, selection and folds when it shows another document; the saved state
// brings them back.
void DocumentTest::viewStateSurvivesDocumentSwitch()
{
    EditDocument a, other;
    loadSchemes(a);
    QVERIFY(a.setColorScheme(QStringLiteral("default")));
    QVERIFY(a.setSyntaxScheme(QStringLiteral("HTML")));
    a.setText(QStringLiteral("<html>\n<body>\n<p>żółw \U0001F600 x</p>\n</body>\n</html>\n<div>\n</div>"));
    EditView view;
    view.setEditDocument(&a);
    view.setSelectionOffsets(20, 26);  // from inside "żółw" to after the astral character
    QVERIFY(view.foldTopAround(0));
    int64_t anchor = 0, caret = 0;
    view.selectionOffsets(anchor, caret);
    QCOMPARE(anchor, int64_t(20));
    QCOMPARE(caret, int64_t(26));
    const EditViewState saved = view.saveState();
    QCOMPARE(saved.foldedLines, std::vector<int>{0});
    view.setEditDocument(&other);
    view.setEditDocument(&a);
    QVERIFY(view.isLineVisible(2));  // the switch unfolded everything
    view.restoreState(saved);
    QVERIFY(!view.isLineVisible(2));
    QVERIFY(view.isLineVisible(5));
    view.selectionOffsets(anchor, caret);
    QCOMPARE(anchor, int64_t(20));
    QCOMPARE(caret, int64_t(26));
}

// The tab and indent widths a view is given hold for every document it shows later, not only the first:
// a tab then takes the columns the user set.
void DocumentTest::tabWidthsHoldForEveryDocumentShown()
{
    EditDocument first, second;
    first.setText(QStringLiteral("\tx"));
    second.setText(QStringLiteral("\ty"));
    EditView view;
    view.setEditDocument(&first);
    view.setTabWidth(2);
    view.setIndentationWidth(3);
    view.setIndentationsUseTabs(false);
    for (EditDocument *doc : {&second, &first, static_cast<EditDocument *>(nullptr), &second}) {
        view.setEditDocument(doc);
        QCOMPARE(view.tabWidth(), 2);
        QCOMPARE(view.indentationWidth(), 3);
        QVERIFY(!view.indentationsUseTabs());
        if (doc) {
            view.setSelectionOffsets(1, 2);
            QCOMPARE(view.selectionStartColumn(), 2);  // the letter after the tab shows in column 3
        }
    }
}

// A wrapping view wraps whatever it is handed: a document, another lexer, a blank document; and a change
// of scheme leaves the view where the user scrolled it.
void DocumentTest::wrappingHoldsThroughDocumentAndSchemeChanges()
{
    EditDocument master;
    loadSchemes(master);
    EditDocument doc, other;
    doc.copySchemesFrom(master);
    QVERIFY(doc.setColorScheme(QStringLiteral("default")));
    QString text;
    for (int line = 0; line < 200; ++line)
        text += QStringLiteral("<p>") + QStringLiteral("word ").repeated(line % 10 == 5 ? 60 : 2) + QStringLiteral("</p>\n");
    doc.setText(text);
    other.setText(QStringLiteral("short\n") + QStringLiteral("word ").repeated(60));

    EditView view;
    view.resize(300, 200);
    view.setWrap(EditWrap::Word);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintillaBase *sci = scintillaOf(view);
    const auto wrapsLongLines = [&](int longLine) {
        return sci->SendScintilla(SB::SCI_GETWRAPMODE) == SB::SC_WRAP_WORD &&
               sci->SendScintilla(SB::SCI_WRAPCOUNT, static_cast<unsigned long>(longLine)) > 1;
    };
    struct Step {
        const char *what;
        std::function<void()> act;
        int longLine;
    };
    const Step steps[] = {
        {"document shown", [&] { view.setEditDocument(&doc); }, 5},
        {"syntax scheme set", [&] { QVERIFY(doc.setSyntaxScheme(QStringLiteral("HTML"))); }, 5},
        {"another document", [&] { view.setEditDocument(&other); }, 1},
        {"back again", [&] { view.setEditDocument(&doc); }, 5},
        {"scheme taken away", [&] { QVERIFY(doc.setSyntaxScheme(QString())); }, 15},
    };
    for (const Step &step : steps) {
        step.act();
        QCOMPARE(view.wrap(), EditWrap::Word);
        view.ensureLineVisible(step.longLine);
        QTRY_VERIFY2_WITH_TIMEOUT(wrapsLongLines(step.longLine), step.what, 10000);
    }
    // Scrolled down, a change of scheme keeps the line at the top.
    view.setFirstVisibleLine(120);
    QTRY_VERIFY_WITH_TIMEOUT(sci->SendScintilla(SB::SCI_WRAPCOUNT, 115ul) > 1, 10000);
    const int top = view.firstVisibleLine();
    QVERIFY(top >= 119 && top <= 120);
    QVERIFY(doc.setSyntaxScheme(QStringLiteral("HTML")));
    QCOMPARE(view.firstVisibleLine(), top);
    view.repaintText();
    QCoreApplication::processEvents();
    QCOMPARE(view.firstVisibleLine(), top);
    // A document of few lines keeps the layout of each line it has laid out (a long line is measured
    // once, not for every paint).
    QCOMPARE(sci->SendScintilla(SB::SCI_GETLAYOUTCACHE), long(SB::SC_CACHE_DOCUMENT));
}

// How many laid-out lines a view keeps follows the document's line count, whatever the wrap setting
// (the widget's own wrap setting sets a level of its own): every line's layout on a document of few
// lines, only the shown page's on a document of many (keeping all of them there would cost a copy of
// the page's layout and a walk over it on each key).
void DocumentTest::layoutsKeptFollowTheLineCount()
{
    EditDocument doc;
    doc.setText(QStringLiteral("<p>") + QStringLiteral("word ").repeated(20000) + QStringLiteral("</p>\nend\n"));
    EditView view;
    view.resize(300, 200);
    view.setEditDocument(&doc);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintillaBase *sci = scintillaOf(view);
    const QString many = QStringLiteral("<p>line</p>\n").repeated(20000);
    const QString few = QStringLiteral("<p>line</p>\n").repeated(50);
    struct Step {
        const char *what;
        std::function<void()> act;
        long level;
    };
    const Step steps[] = {
        {"one long line shown", [] {}, SB::SC_CACHE_DOCUMENT},
        {"words wrapped", [&] { view.setWrap(EditWrap::Word); }, SB::SC_CACHE_DOCUMENT},
        {"many lines", [&] { doc.setText(many); }, SB::SC_CACHE_PAGE},
        {"wrap off on many lines", [&] { view.setWrap(EditWrap::None); }, SB::SC_CACHE_PAGE},
        {"few lines again", [&] { doc.setText(few); }, SB::SC_CACHE_DOCUMENT},
        {"wrap on on few lines", [&] { view.setWrap(EditWrap::Word); }, SB::SC_CACHE_DOCUMENT},
        {"lines typed in past the limit", [&] { doc.insertText(0, many); }, SB::SC_CACHE_PAGE},
    };
    for (const Step &step : steps) {
        step.act();
        view.repaintText();
        QTRY_VERIFY2_WITH_TIMEOUT(sci->SendScintilla(SB::SCI_GETLAYOUTCACHE) == step.level, step.what, 30000);
    }
}

// Each blink of the caret repaints its line, and the widget walks the whole line for every paint of it:
// on a line of megabytes the blinks alone kept a core busy. A caret on such a line stays on, and blinks
// again on an ordinary line, on the caret's move or on an edit that makes or breaks the long line.
void DocumentTest::caretOnALongLineDoesNotBlink()
{
    EditDocument doc;
    const QString longLine = QStringLiteral("abc def ghi ").repeated(30000);  // 360,000 bytes
    doc.setText(QStringLiteral("short\n") + longLine + QStringLiteral("\nend\n"));
    EditView view;
    view.resize(300, 200);
    view.setEditDocument(&doc);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintillaBase *sci = scintillaOf(view);
    const long blink = sci->SendScintilla(SB::SCI_GETCARETPERIOD);
    QVERIFY(blink > 0);
    const EditPositions &at = doc.positions();
    const int64_t onLong = at.lineStartOffset(1) + 100, longEnd = at.lineStartOffset(1) + at.lineLength(1);
    const int64_t endLine = at.lineStartOffset(2), onEnd = endLine + 2;
    const struct {
        const char *what;
        std::function<void()> act;
        bool steady;
    } steps[] = {
        {"caret on the short line", [&] { view.setCaretOffset(2); }, false},
        {"caret moved onto the long line", [&] { view.setCaretOffset(onLong); }, true},
        {"caret moved off it", [&] { view.setCaretOffset(onEnd); }, false},
        {"the long line joined to the caret's", [&] { doc.removeText(longEnd, endLine - longEnd); }, true},
        {"and cut short", [&] { doc.removeText(at.lineStartOffset(1), longLine.size() - 10); }, false},
    };
    for (const auto &step : steps) {
        step.act();
        QTRY_VERIFY2_WITH_TIMEOUT(sci->SendScintilla(SB::SCI_GETCARETPERIOD) == (step.steady ? 0L : blink), step.what, 30000);
    }
}

// Keys typed while the view still wraps the lines beyond the screen all go in where the caret is, the
// line at the top stays there, and the wrapping still ends with every line as many rows high as it wraps
// to.
void DocumentTest::typingWhileTheRestWraps()
{
    constexpr int kLines = 20000;
    constexpr int kTypedLine = 15000;
    QString text;
    for (int line = 0; line < kLines; ++line)
        text += (line % 5 == 2 ? QStringLiteral("word ").repeated(40) : QStringLiteral("<p>short</p>")) + u'\n';
    EditDocument doc;
    doc.setText(text);
    EditView view;
    view.resize(300, 200);
    view.setWrap(EditWrap::Word);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintillaBase *sci = scintillaOf(view);
    view.setEditDocument(&doc);
    const int64_t typedAt = doc.positions().offsetFromLineCharacter(kTypedLine, 3);
    view.setCaretOffset(typedAt);
    QCoreApplication::processEvents();
    const qsizetype lengthBefore = doc.text().size();
    const long lastRowWhenTyped = sci->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(kLines));

    const QString typed = QStringLiteral("typedkeys");
    for (const QChar c : typed) {
        QTest::keyClick(sci, c.toLatin1());
        QCoreApplication::processEvents();
    }
    QCOMPARE(doc.text().mid(typedAt - 3, typed.size() + 3 + 9), QStringLiteral("<p>") + typed + QStringLiteral("short</p>"));
    QCOMPARE(view.caretOffset(), typedAt + typed.size());
    QCOMPARE(doc.text().size(), lengthBefore + typed.size());
    // The view follows the caret while typing; from then on the line at the top stays where it is.
    const int top = view.firstVisibleLine();
    QVERIFY(top > kTypedLine - 20 && top <= kTypedLine);

    // Every line ends up its wrapped height: the last line's row is the sum of the heights above it.
    long rows = 0;
    for (int line = 0; line < kLines; ++line)
        rows += sci->SendScintilla(SB::SCI_WRAPCOUNT, static_cast<unsigned long>(line));
    QVERIFY(rows > kLines + kLines / 5);
    QVERIFY2(lastRowWhenTyped < rows, "the keys came while the rest was still being wrapped");
    QTRY_COMPARE_WITH_TIMEOUT(sci->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(kLines)), rows, 60000);
    for (int line = 0; line < kLines; line += 97) {
        const long row = sci->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
        QCOMPARE(sci->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line + 1)) - row,
                 sci->SendScintilla(SB::SCI_WRAPCOUNT, static_cast<unsigned long>(line)));
    }
    QCOMPARE(view.firstVisibleLine(), top);
    QCOMPARE(view.caretOffset(), typedAt + typed.size());
    // The view's fold and visibility state is as it was.
    QVERIFY(sci->SendScintilla(SB::SCI_GETALLLINESVISIBLE));
    QVERIFY(sci->SendScintilla(SB::SCI_GETFOLDEXPANDED, 0ul));
}

// UTF-8 bytes handed over as they are load like setText: line breaks as the policy holds them, no undo
// history, unmodified, marks gone.
void DocumentTest::utf8TextIsTakenAsALoad()
{
    const QByteArray bytes = "<p>za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87</p>\r\nx\ny\r\xf0\x9f\x98\x80";
    const QString text = QString::fromUtf8(bytes);
    struct Row {
        const char *name;
        LineBreakPolicy policy;
        QString expected;
    };
    const Row rows[] = {
        {"kept as given", LineBreakPolicy::KeepAsGiven, text},
        {"held as CR LF", LineBreakPolicy::HoldCrLf, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(QStringLiteral("\n"), QStringLiteral("\r\n"))},
    };
    for (const Row &r : rows) {
        EditDocument doc;
        doc.setLineBreakPolicy(r.policy);
        EditView view;
        view.setEditDocument(&doc);
        doc.setText(QStringLiteral("old"));
        view.setCaretOffset(3);
        view.insertAtCaret(QStringLiteral("!"));
        QVERIFY(doc.setMark(1, 2));
        doc.setUtf8Text(bytes);
        QCOMPARE(doc.text(), r.expected);
        QVERIFY2(!doc.isModified(), r.name);
        QVERIFY2(!view.isUndoAvailable(), r.name);
        QVERIFY2(doc.markOffset(1) < 0, r.name);
    }
}

// A file loaded to be handed to the editor when shown is read and checked at once, stays unmodified,
// and whatever first asks for its text (a view, a question of the text, an edit, a save) finds all of it.
void DocumentTest::textLoadedWhenShownIsThereForEveryQuestion()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes += "<p>line " + QByteArray::number(i) + " za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87</p>\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString whole = QString::fromUtf8(bytes).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QString saved = dir.filePath(QStringLiteral("saved.html"));
    QString rowpath;                       // each row's own copy of the file
    std::shared_ptr<EditDocument> keep;    // a second document a row keeps until its question
    struct Row {
        const char *name;
        std::function<void(EditDocument &)> before;  // done while the text waits
        std::function<void(EditDocument &)> ask;     // the first question; checks what it finds
        bool modified;
    };
    const Row rows[] = {
        {"text", nullptr, [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        {"lines", nullptr,
         [](EditDocument &d) {
             QCOMPARE(d.lineCount(), 301);
             QCOMPARE(d.lineText(299), QString::fromUtf8("<p>line 299 za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87</p>"));
             QVERIFY(!d.isEmpty());
         },
         false},
        {"a view shows it", nullptr,
         [&](EditDocument &d) {
             EditView view;
             view.setEditDocument(&d);
             QCOMPARE(scintillaOf(view)->text(), whole);
             QVERIFY(!view.isUndoAvailable());
         },
         false},
        {"an edit at its end", nullptr,
         [&](EditDocument &d) {
             d.insertText(whole.size(), QStringLiteral("end"));
             QCOMPARE(d.text(), whole + QStringLiteral("end"));
         },
         true},
        {"a save", nullptr,
         [&](EditDocument &d) {
             QString why;
             QVERIFY2(d.saveToFile(saved, 65001, false, LineBreak::Lf, &why), qPrintable(why));
             QFile f(saved);
             QVERIFY(f.open(QIODevice::ReadOnly));
             QCOMPARE(f.readAll(), bytes);
         },
         false},
        {"marked modified first", [](EditDocument &d) { d.setModified(true); },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, true},
        {"separators set first", [](EditDocument &d) { d.setWordSeparators(QStringLiteral("<>")); },
         [](EditDocument &d) {
             QByteArray chars(256, '\0');
             d.sci()->SendScintilla(SB::SCI_GETWORDCHARS, 0ul, chars.data());
             QVERIFY(!QByteArray(chars.constData()).contains('<'));
             QVERIFY(QByteArray(chars.constData()).contains('p'));
         },
         false},
        {"loaded again at once", [&](EditDocument &d) { QVERIFY(d.loadFromFile(path, 0)); },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        // What the load checked is what goes in, wherever the name points by then.
        {"its file renamed", [&](EditDocument &) { QVERIFY(QFile::rename(rowpath, rowpath + QStringLiteral(".moved"))); },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        {"its file removed", [&](EditDocument &) { QVERIFY(QFile::remove(rowpath)); },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        {"its name given to another file",
         [&](EditDocument &) {
             const QString other = rowpath + QStringLiteral(".new");
             QFile f(other);
             QVERIFY(f.open(QIODevice::WriteOnly));
             f.write("<p>another file</p>\n");
             f.close();
             QVERIFY(QFile::remove(rowpath));
             QVERIFY(QFile::rename(other, rowpath));
         },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        {"another document loaded the same way meanwhile",
         [&](EditDocument &) {
             const QString other = rowpath + QStringLiteral(".other");
             QFile f(other);
             QVERIFY(f.open(QIODevice::WriteOnly));
             f.write("<p>other</p>\n<p>text</p>\n");
             f.close();
             auto second = std::make_shared<EditDocument>();
             QVERIFY(second->loadFromFile(other, 0, nullptr, EditDocument::HandOver::WhenShown));
             keep = second;
         },
         [&](EditDocument &d) {
             QCOMPARE(d.text(), whole);
             QCOMPARE(keep->text(), QStringLiteral("<p>other</p>\r\n<p>text</p>\r\n"));
         },
         false},
    };
    int n = 0;
    for (const Row &r : rows) {
        rowpath = dir.filePath(QStringLiteral("row%1.html").arg(n++));
        QVERIFY(QFile::copy(path, rowpath));
        keep.reset();
        EditDocument doc;
        doc.setText(QStringLiteral("old"));
        QVERIFY2(doc.loadFromFile(rowpath, 0, nullptr, EditDocument::HandOver::WhenShown), r.name);
        QVERIFY2(doc.isTextPending(), r.name);
        QVERIFY2(!doc.isModified(), r.name);
        QCOMPARE(doc.codePage(), 65001);
        QCOMPARE(doc.byteLength(), intptr_t(bytes.size() + 300));
        if (r.before)
            r.before(doc);
        r.ask(doc);
        QVERIFY2(!doc.isTextPending(), r.name);
        QCOMPARE(doc.isModified(), r.modified);
    }

    // A document that a view shows takes its text at once.
    EditDocument shown;
    EditView view;
    view.setEditDocument(&shown);
    QVERIFY(shown.loadFromFile(path, 0, nullptr, EditDocument::HandOver::WhenShown));
    QVERIFY(!shown.isTextPending());
    QCOMPARE(scintillaOf(view)->text(), whole);
    // Handing over in idle time.
    EditDocument idle;
    QVERIFY(idle.loadFromFile(path, 0, nullptr, EditDocument::HandOver::WhenShown));
    idle.handOverText();
    QVERIFY(!idle.isTextPending());
    QCOMPARE(idle.lineCount(), 301);
}

// What the load of a text put off finds (code page, signature, line break, length) is known before the
// text goes in, for files in other encodings too, and the text that goes in is the file's; a file written
// over in place meanwhile gives its new text, and what is said of it follows. Beyond the files that can
// be kept open for it, each text waits in memory, as whole.
void DocumentTest::textLoadedWhenShownKeepsWhatTheLoadFound()
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    struct Row {
        const char *name;
        QByteArray bytes;
        int given;  // code page asked for, 0 to detect
        int codePage;
        bool signature;
        LineBreak lineBreak;
        QString text;
    };
    const Row rows[] = {
        {"windows-1250, LF", "<p>\xbf\xf3\xb3\xe6</p>\n<p>b</p>\n", 1250, 1250, false, LineBreak::Lf,
         QString::fromUtf8("<p>\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87</p>\r\n<p>b</p>\r\n")},
        {"UTF-8 with a signature, CR LF", "\xef\xbb\xbf<p>\xc3\xa9</p>\r\n", 0, 65001, true, LineBreak::CrLf,
         QString::fromUtf8("<p>\xc3\xa9</p>\r\n")},
        {"UTF-16LE with a signature, CR", QByteArray("\xff\xfe<\0p\0>\0\r\0x\0", 12), 0, 1200, true, LineBreak::Cr,
         QStringLiteral("<p>\r\nx")},
    };
    for (const Row &r : rows) {
        const QString path = write(QString::fromLatin1(r.name).replace(u' ', u'_'), r.bytes);
        EditDocument doc;
        QVERIFY2(doc.loadFromFile(path, r.given, nullptr, EditDocument::HandOver::WhenShown), r.name);
        QVERIFY2(doc.isTextPending(), r.name);
        QCOMPARE(doc.codePage(), r.codePage);
        QCOMPARE(doc.hasSignature(), r.signature);
        QVERIFY2(doc.fileLineBreak() == r.lineBreak, r.name);
        QCOMPARE(doc.byteLength(), intptr_t(r.text.toUtf8().size()));
        QCOMPARE(doc.text(), r.text);
        QVERIFY2(!doc.isModified(), r.name);
    }

    // Written over in place (same file, other bytes) before it was shown.
    const QString path = write(QStringLiteral("inplace.html"), "<p>a</p>\n");
    EditDocument doc;
    QVERIFY(doc.loadFromFile(path, 0, nullptr, EditDocument::HandOver::WhenShown));
    QVERIFY(doc.fileLineBreak() == LineBreak::Lf);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write("<p>longer text</p>\r\n<p>b</p>\r\n");
    }
    QCOMPARE(doc.text(), QStringLiteral("<p>longer text</p>\r\n<p>b</p>\r\n"));
    QVERIFY(doc.fileLineBreak() == LineBreak::CrLf);
    QVERIFY(!doc.isModified());

    // Many documents at once, each with its own text.
    std::vector<std::unique_ptr<EditDocument>> many;
    for (int i = 0; i < 100; ++i) {
        many.push_back(std::make_unique<EditDocument>());
        QVERIFY(many.back()->loadFromFile(write(QStringLiteral("m%1.html").arg(i), "<p>" + QByteArray::number(i) + "</p>\n"), 0,
                                          nullptr, EditDocument::HandOver::WhenShown));
    }
    for (int i = 0; i < 100; ++i) {
        QVERIFY(many[size_t(i)]->isTextPending());
        QCOMPARE(many[size_t(i)]->text(), QStringLiteral("<p>%1</p>\r\n").arg(i));
    }
}

void DocumentTest::removedKeyBindingReachesWindow()
{
    QMainWindow window;
    auto *view = new EditView(&window);
    window.setCentralWidget(view);
    EditDocument doc;
    view->setEditDocument(&doc);
    auto *undo = window.addAction(QStringLiteral("Undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QSignalSpy triggered(undo, &QAction::triggered);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("ab"));

    const int key = QKeyCombination(Qt::ControlModifier, Qt::Key_Z).toCombined();
    QVERIFY(view->bindsKey(key));
    QVERIFY(view->removeKeyBinding(key));
    QVERIFY(!view->bindsKey(key));
    QVERIFY(!view->removeKeyBinding(key));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(doc.text(), QStringLiteral("ab"));
}

void DocumentTest::destroyedDocumentLeavesViewsBlank()
{
    EditView view;
    {
        EditDocument doc;
        view.setEditDocument(&doc);
        doc.setText(QStringLiteral("gone soon"));
    }
    QVERIFY(!view.editDocument());
    QCOMPARE(scintillaOf(view)->text(), QString());
    QTest::keyClicks(&view, QStringLiteral("still works"));
    QCOMPARE(scintillaOf(view)->text(), QStringLiteral("still works"));
}

// The line-number margin holds the largest line number whole: set up before any document, it widens
// for a document of more lines, for lines typed in, for another document, and narrows again for a short one.
void DocumentTest::lineNumberMarginFitsLargestNumber()
{
    EditView view;
    view.resize(400, 200);
    view.setLineNumbersVisible(true);
    view.setLineNumberPadding(4, 7);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintillaBase *sci = scintillaOf(view);
    const auto needs = [&](int line) {
        return int(sci->SendScintilla(SB::SCI_TEXTWIDTH, static_cast<unsigned long>(SB::STYLE_LINENUMBER),
                                      QByteArray::number(line).constData())) + 11;
    };
    const auto lines = [](int count) { return QStringLiteral("x\n").repeated(count - 1) + u'x'; };
    const int blank = view.lineNumberMarginWidth();
    QVERIFY(blank >= needs(999));

    EditDocument big, small;
    big.setText(lines(221780));
    small.setText(lines(12));
    view.setEditDocument(&big);
    QCOMPARE(view.lineNumberMarginWidth(), needs(9999999));
    view.setCaretOffset(big.positions().length());
    view.ensureCaretVisible();
    QTRY_VERIFY_WITH_TIMEOUT(view.lineNumberMarginWidth() >= needs(221780), 30000);

    view.setEditDocument(&small);
    QCOMPARE(view.lineNumberMarginWidth(), blank);
    // Enter typed until the count reaches 1000: the margin widens by the next paint.
    view.setCaretOffset(small.positions().length());
    for (int n = 12; n < 1000; ++n)
        view.newLine();
    view.repaintText();
    QTRY_COMPARE(view.lineNumberMarginWidth(), needs(99999));
}

// A wrapping view of a document of many lines wraps the lines it shows and no others: not in idle time,
// not for Ctrl+End, the arrow keys or a line asked to show. Whatever it shows is wrapped exactly, the
// caret and the line asked for show, and keys go in where the caret is.
void DocumentTest::bigDocumentWrapsWhatItShows()
{
    constexpr int kLines = 100000;
    QString text;
    for (int line = 0; line < kLines; ++line)
        text += (line % 5 == 2 ? QStringLiteral("word ").repeated(40) : QStringLiteral("<p>short</p>")) + u'\n';
    EditDocument doc;
    doc.setText(text);
    EditView view;
    view.resize(300, 200);
    view.setWrap(EditWrap::Word);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintillaBase *sci = scintillaOf(view);
    view.setEditDocument(&doc);
    const auto rowsOf = [&](int line) {
        return sci->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line + 1)) -
               sci->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    };
    const auto wraps = [&](int line) { return sci->SendScintilla(SB::SCI_WRAPCOUNT, static_cast<unsigned long>(line)); };
    // Every line on the screen as many rows high as it wraps to.
    const auto screenWrapped = [&] {
        const int top = view.firstVisibleLine();
        for (int line = top; line < top + 5; ++line)
            if (rowsOf(line) != wraps(line))
                return false;
        return true;
    };
    const auto shows = [&](int64_t pos) {
        const long y = sci->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, static_cast<long>(pos));
        return y >= 0 && y < view.textArea()->height();
    };
    const auto settle = [] {
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    };
    settle();
    QVERIFY(wraps(2) > 1);
    QVERIFY(screenWrapped());
    const int middle = kLines / 2 + 2;
    QVERIFY(wraps(middle) > 1);
    // Idle time wraps nothing beyond the screen (half a second of it, long enough for thousands of lines).
    const int beyond = 2002;
    QVERIFY(wraps(beyond) > 1);
    QTest::qWait(500);
    QCOMPARE(rowsOf(beyond), 1L);
    QCOMPARE(rowsOf(middle), 1L);

    struct Step {
        const char *what;
        std::function<void()> act;
        int line;  // that must show; -1: the caret
    };
    const Step steps[] = {
        {"Ctrl+End", [&] { QTest::keyClick(sci, Qt::Key_End, Qt::ControlModifier); }, -1},
        {"Up", [&] { QTest::keyClick(sci, Qt::Key_Up); }, -1},
        {"Page Up", [&] { QTest::keyClick(sci, Qt::Key_PageUp); }, -1},
        {"line asked to show", [&] { view.ensureLineVisible(kLines - 3000 + 2); }, kLines - 3000 + 2},
        {"Shift+Right", [&] { QTest::keyClick(sci, Qt::Key_Right, Qt::ShiftModifier); }, -1},
        {"Ctrl+End again", [&] { QTest::keyClick(sci, Qt::Key_End, Qt::ControlModifier); }, -1},
    };
    for (const Step &step : steps) {
        step.act();
        settle();
        QVERIFY2(rowsOf(middle) == 1, step.what);
        QVERIFY2(screenWrapped(), step.what);
        const int64_t pos = step.line < 0 ? sci->SendScintilla(SB::SCI_GETCURRENTPOS)
                                          : sci->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(step.line));
        QVERIFY2(shows(pos), step.what);
    }
    // Down from the start of a wrapped line goes to its second row; Page Down skips no line.
    const int wrapped = kLines - 8;
    QVERIFY(wraps(wrapped) > 1);
    view.setCaretOffset(doc.positions().offsetFromLineCharacter(wrapped, 0));
    settle();
    QTest::keyClick(sci, Qt::Key_Down);
    QCOMPARE(view.caretLineCharacter().line, wrapped);
    QVERIFY(view.caretLineCharacter().character > 0);
    QTest::keyClick(sci, Qt::Key_Home, Qt::ControlModifier);
    settle();
    for (int page = 0; page < 3; ++page) {
        const long lastShown = sci->SendScintilla(
            SB::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(sci->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE) +
                                                                   sci->SendScintilla(SB::SCI_LINESONSCREEN) - 1));
        QTest::keyClick(sci, Qt::Key_PageDown);
        settle();
        QVERIFY(view.firstVisibleLine() <= lastShown);
        QVERIFY(view.firstVisibleLine() > 0);
        QVERIFY(shows(sci->SendScintilla(SB::SCI_GETCURRENTPOS)));
        QVERIFY(screenWrapped());
    }
    QTest::keyClick(sci, Qt::Key_End, Qt::ControlModifier);
    settle();
    QCOMPARE(rowsOf(middle), 1L);
    QCOMPARE(view.caretOffset(), doc.positions().length());
    QTest::keyClicks(sci, QStringLiteral("ab"));
    settle();
    QCOMPARE(doc.text().right(3), QStringLiteral("\nab"));
    QCOMPARE(view.caretLineCharacter().line, kLines);
    QVERIFY(shows(sci->SendScintilla(SB::SCI_GETCURRENTPOS)));
    QCOMPARE(rowsOf(middle), 1L);
}

// Whether a document holds nothing but line breaks is asked after each key (the commands' state): the
// answer reads the text where it lies, as asking for it in one piece moves the editor's gap (everything
// after the last edit) to the end, megabytes a key when typing near the top of a big page.
void DocumentTest::emptinessIsReadWithoutMovingTheText()
{
    const QString manyBreaks = QStringLiteral("\n").repeated(200000);
    const struct {
        const char *name;
        QString text;
        bool empty;
    } rows[] = {
        {"nothing", QString(), true},
        {"one break", QStringLiteral("\n"), true},
        {"CR LF breaks", QStringLiteral("\r\n\r\n\r"), true},
        {"a letter after breaks", QStringLiteral("\n\r\nx"), false},
        {"a space", QStringLiteral(" "), false},
        {"a letter past many slices of breaks", manyBreaks + QStringLiteral("x\n"), false},
        {"only many breaks", manyBreaks, true},
    };
    for (const auto &row : rows) {
        EditDocument doc;
        doc.setText(row.text);
        QVERIFY2(doc.isEmpty() == row.empty, row.name);
    }

    EditDocument doc;
    doc.setText(QStringLiteral("<p>some text of a page</p>\n").repeated(40000));
    EditView view;
    view.setEditDocument(&doc);
    QsciScintilla *sci = scintillaOf(view);
    doc.insertText(3, QStringLiteral("typed"));
    const long gap = sci->SendScintilla(SB::SCI_GETGAPPOSITION);
    QVERIFY(gap < 1000);
    QVERIFY(!doc.isEmpty());
    QCOMPARE(sci->SendScintilla(SB::SCI_GETGAPPOSITION), gap);
}

// The brace beside the caret and its partner take the matched colour (an unmatched one the other colour),
// marked on the characters themselves: typing beside a brace, as in HTML nearly every key is ("<" and ">"
// count), repaints the line typed on, not the whole view.
void DocumentTest::bracesBesideTheCaretAreMarkedWithoutRepaintingTheView()
{
    QString page = QStringLiteral("<div>(one [two] three)</div>\n<p>x)</p>\n");
    for (int i = 0; i < 60; ++i)
        page += QStringLiteral("<p>line %1</p>\n").arg(i);
    EditDocument doc;
    doc.setText(page);
    doc.setBuiltInLexer(BuiltInLexer::Html);
    EditView view;
    view.resize(500, 400);
    view.setEditDocument(&doc);
    view.setBraceMatching(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintilla *sci = scintillaOf(view);
    const int matched = kBraceIndicatorFirst + 2 * view.flashSlot();
    const int unmatched = matched + 1;
    const auto marked = [&](int indicator) {
        QList<int> at;
        for (long pos = 0; pos < 60; ++pos)
            if (sci->SendScintilla(SB::SCI_INDICATORVALUEAT, static_cast<unsigned long>(indicator), pos))
                at << int(pos);
        return at;
    };
    const struct {
        const char *where;
        int caret;
        QList<int> matched, unmatched;
    } rows[] = {
        {"after an opening bracket", 6, {5, 21}, {}},
        {"before a closing bracket", 21, {5, 21}, {}},
        {"after a square bracket", 11, {10, 14}, {}},
        {"beside a tag's angle bracket", 0, {0, 4}, {}},
        {"in a word", 8, {}, {}},
        {"after a bracket without a partner", 35, {}, {34}},  // lines end in CR LF
    };
    for (const auto &row : rows) {
        view.setCaretOffset(row.caret);
        QCoreApplication::processEvents();
        QVERIFY2(marked(matched) == row.matched, row.where);
        QVERIFY2(marked(unmatched) == row.unmatched,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.where)).arg(marked(unmatched).size())));
    }
    // A pair on lines apart lights the indentation guide at the braces' column; a pair on one line none.
    QCOMPARE(sci->SendScintilla(SB::SCI_GETHIGHLIGHTGUIDE), 0L);
    // Another document takes the marks with it; off, the view marks nothing.
    EditDocument other;
    other.setText(QStringLiteral("  (\n    x\n  )\n"));
    view.setEditDocument(&other);
    QVERIFY(marked(matched).isEmpty());
    view.setCaretOffset(3);
    QTRY_COMPARE(sci->SendScintilla(SB::SCI_GETHIGHLIGHTGUIDE), 2L);
    view.setCaretOffset(9);
    QTRY_COMPARE(sci->SendScintilla(SB::SCI_GETHIGHLIGHTGUIDE), 0L);
    view.setEditDocument(&doc);

    QWidget *area = view.textArea();
    view.setFocus();
    view.setCaretOffset(5);
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    struct PaintWatch : QObject {
        QWidget *area = nullptr;
        int whole = 0, parts = 0;
        bool eventFilter(QObject *o, QEvent *ev) override
        {
            if (o == area && ev->type() == QEvent::Paint)
                ++(static_cast<QPaintEvent *>(ev)->rect().height() >= area->height() / 2 ? whole : parts);
            return false;
        }
    } watch;
    watch.area = area;
    area->installEventFilter(&watch);
    // Each key moves the closing bracket, so the marks move with every key.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(sci, Qt::Key_Z);
        QApplication::processEvents();
    }
    area->removeEventFilter(&watch);
    QVERIFY(doc.text().startsWith(QStringLiteral("<div>zzzzzzzzzz(one [two] three)</div>")));
    QCOMPARE(marked(matched), QList<int>({15, 31}));
    QVERIFY2(watch.parts >= 1, "the keys painted nothing");
    QCOMPARE(watch.whole, 0);

    view.setBraceMatching(false);
    QVERIFY(marked(matched).isEmpty());
}

// A print shows the page: the CSS colours the screen shows print, the marks made for the person editing
// (a misspelling, matched braces, a message line's text colour, the flashed line) do not, and nothing
// the print view draws of its own underlines them.
void DocumentTest::printsTheColoursButNotTheEditingMarks()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EditDocument doc;
    doc.setText(QStringLiteral("<p>a wrod (in brackets) and more words</p>\n"));
    EditView view;
    view.resize(500, 200);
    view.setEditDocument(&doc);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintilla *sci = scintillaOf(view);
    int prints = 0;
    // The first page as an image.
    const auto printed = [&]() -> QImage {
        EditPrinter printer;
        const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(++prints));
        printer.printer().setOutputFormat(QPrinter::PdfFormat);
        printer.printer().setOutputFileName(pdf);
        if (!printer.print(view))
            return {};
        const QString png = dir.filePath(QStringLiteral("p%1").arg(prints));
        if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                                            QStringLiteral("-singlefile"), pdf, png}) != 0)
            return {};
        return QImage(png + QStringLiteral(".png"));
    };
    const auto mark = [&](int indicator, long from, long length) {
        sci->SendScintilla(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        sci->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), length);
    };
    const QImage plain = printed();
    QVERIFY(!plain.isNull());

    view.setBraceMatching(true);
    view.setCaretOffset(11);  // after "("
    QTRY_VERIFY(sci->SendScintilla(SB::SCI_INDICATORVALUEAT, static_cast<unsigned long>(kBraceIndicatorFirst + 2 * view.flashSlot()), 10L));
    sci->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kSpellingIndicator), long(SB::INDIC_SQUIGGLE));
    mark(kSpellingIndicator, 5, 4);
    mark(kLineTextIndicatorFirst, 0, 20);
    mark(kFlashTextIndicatorFirst + view.flashSlot(), 0, 20);
    QVERIFY2(printed() == plain, "an editing mark printed");

    sci->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kCssIndicatorFirst), long(SB::INDIC_TEXTFORE));
    sci->SendScintilla(SB::SCI_INDICSETFORE, static_cast<unsigned long>(kCssIndicatorFirst), long(0x0000FF));
    mark(kCssIndicatorFirst, 24, 10);
    QVERIFY2(printed() != plain, "the CSS colour did not print");
}

QTEST_MAIN(DocumentTest)
#include "test_document.moc"
