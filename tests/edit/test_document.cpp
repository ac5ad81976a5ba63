// Edit documents shared by views: text, marks, markers, modified and read-only state, schemes per view,
// folding and key bindings.
#include "test_document.h"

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

QTEST_MAIN(DocumentTest)
