// Edit documents in their views: big documents styled and wrapped as shown, folds, view state and tab
// widths over document switches, wrapping, the kept layouts, the caret on long lines, the line-number
// margin, matched braces and the print.
#include "test_document.h"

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
