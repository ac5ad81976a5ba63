// The position adapter against lines of ASCII, Polish letters, CJK and characters outside the BMP.
#include "EditDocument.h"
#include "EditView.h"

#include <QtTest>

#include <algorithm>

using namespace platform;

Q_DECLARE_METATYPE(platform::LineBreak)

class PositionsTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrips_data();
    void roundTrips();
    void clampsAndEdges();
    void longLineStaysRightAcrossEdits();
    void viewSelectionInCharacters_data();
    void viewSelectionInCharacters();
    void keptLineBreaks_data();
    void keptLineBreaks();
    void manyAtOnceAgreeWithOneByOne_data();
    void manyAtOnceAgreeWithOneByOne();
    void upAndDownGoOnFromAMovedCaret();
};

void PositionsTest::roundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("ascii") << QStringLiteral("<p>plain</p>\r\nsecond line\r\n");
    QTest::addRow("polish") << QStringLiteral("Zażółć gęślą jaźń\r\nŁódź");
    QTest::addRow("cjk") << QStringLiteral("日本語のテキスト\r\n中文\r\n\r\n한국어");
    QTest::addRow("astral") << QStringLiteral("a\U0001F600b\U0001D11E\r\n\U00020000x");
    QTest::addRow("mixed long")
        << (QStringLiteral("ą日\U0001F600z").repeated(3000) + QStringLiteral("\r\n") +
            QStringLiteral("tail ł\U0001F601"));
}

// Every UTF-16 offset that is a character boundary maps to the byte position of the same character,
// and back; (line, character) agrees with the lines of the text.
void PositionsTest::roundTrips()
{
    QFETCH(QString, text);
    EditDocument doc;
    doc.setText(text);
    const EditPositions &pos = doc.positions();
    QCOMPARE(pos.length(), text.size());

    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(doc.lineCount(), lines.size());
    int64_t lineStart = 0;
    for (int line = 0; line < lines.size(); ++line) {
        QCOMPARE(pos.lineStartOffset(line), lineStart);
        QCOMPARE(pos.lineLength(line), lines[line].size());
        for (int ch = 0; ch <= lines[line].size(); ++ch) {
            if (ch > 0 && ch < lines[line].size() && lines[line][ch].isLowSurrogate())
                continue;
            const int64_t offset = lineStart + ch;
            const intptr_t bytePos = lines[line].left(ch).toUtf8().size() +
                                     text.left(static_cast<qsizetype>(lineStart)).toUtf8().size();
            QCOMPARE(pos.positionFromOffset(offset), bytePos);
            QCOMPARE(pos.offsetFromPosition(bytePos), offset);
            QCOMPARE(pos.positionFromLineCharacter(line, ch), bytePos);
            QCOMPARE(pos.lineCharacterFromPosition(bytePos), (LineCharacter{line, ch}));
            QCOMPARE(pos.lineCharacterFromOffset(offset), (LineCharacter{line, ch}));
            QCOMPARE(pos.offsetFromLineCharacter(line, ch), offset);
            if (lines[line].size() > 200)
                ch += 97;  // a long line: sample it
        }
        lineStart += lines[line].size() + 2;
    }
}

void PositionsTest::clampsAndEdges()
{
    EditDocument doc;
    doc.setText(QStringLiteral("a\U0001F600b\r\nżx"));
    const EditPositions &pos = doc.positions();
    // Between the halves of a surrogate pair: the start of the character.
    QCOMPARE(pos.positionFromOffset(2), intptr_t(1));
    // Inside a multi-byte character: counted from its start.
    QCOMPARE(pos.offsetFromPosition(3), int64_t(1));
    // Past the end of a line: the line end before its break; past the document: its end.
    QCOMPARE(pos.positionFromLineCharacter(0, 99), intptr_t(6));
    QCOMPARE(pos.positionFromLineCharacter(2, 0), intptr_t(-1));
    QCOMPARE(pos.positionFromLineCharacter(-1, 0), intptr_t(-1));
    QCOMPARE(pos.positionFromOffset(999), doc.byteLength());
    QCOMPARE(pos.positionFromOffset(-5), intptr_t(0));
    QCOMPARE(pos.offsetFromPosition(9999), pos.length());
    QCOMPARE(pos.unitsBetween(0, doc.byteLength()), pos.length());
    QCOMPARE(pos.lineLength(5), int64_t(-1));
}

// Checkpoints of a long line must follow edits inside it.
void PositionsTest::longLineStaysRightAcrossEdits()
{
    EditDocument doc;
    QString line = QStringLiteral("x").repeated(20000) + QStringLiteral("ź") + QStringLiteral("y").repeated(20000);
    doc.setText(line);
    const EditPositions &pos = doc.positions();
    QCOMPARE(pos.offsetFromPosition(doc.byteLength()), line.size());
    QCOMPARE(pos.positionFromOffset(30000), intptr_t(30001));
    doc.insertText(10, QStringLiteral("\U0001F600\U0001F600"));  // 4 units, 8 bytes, before the probes
    line.insert(10, QStringLiteral("\U0001F600\U0001F600"));
    QCOMPARE(pos.positionFromOffset(30004), intptr_t(30001 + 8));
    QCOMPARE(pos.offsetFromPosition(30009), int64_t(30004));
    QCOMPARE(pos.length(), line.size());
    QCOMPARE(doc.text(), line);
}

// What a program sees of a view's selection and caret, all in UTF-16 offsets of the document's text:
// the selected text, the caret as (line, character), the display column where the selection starts
// (tabs to 4) and, after the selection is replaced, the text and the caret just after the insertion.
// An offset inside a surrogate pair means the start of that character.
void PositionsTest::viewSelectionInCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretCharacter");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<QString>("replaced");  // after replacing the selection with "<X>"
    QTest::addColumn<int>("caretAfter");
    QTest::addRow("polish forward")
        << QStringLiteral("Zażółć gęślą") << 2 << 6 << QStringLiteral("żółć") << 0 << 6 << 2
        << QStringLiteral("Za<X> gęślą") << 5;
    QTest::addRow("polish backward")
        << QStringLiteral("Zażółć gęślą") << 6 << 2 << QStringLiteral("żółć") << 0 << 2 << 2
        << QStringLiteral("Za<X> gęślą") << 5;
    QTest::addRow("second line cjk")
        << QStringLiteral("ab\r\n日本語のテキスト") << 5 << 8 << QStringLiteral("本語の") << 1 << 4 << 1
        << QStringLiteral("ab\r\n日<X>テキスト") << 8;
    QTest::addRow("astral pair")
        << QStringLiteral("a\U0001F600b\U0001D11Ec") << 1 << 4 << QStringLiteral("\U0001F600b") << 0 << 4 << 1
        << QStringLiteral("a<X>\U0001D11Ec") << 4;
    QTest::addRow("inside a pair means its start")
        << QStringLiteral("a\U0001F600b") << 2 << 3 << QStringLiteral("\U0001F600") << 0 << 3 << 1
        << QStringLiteral("a<X>b") << 4;
    QTest::addRow("tab before the start")
        << QStringLiteral("\tłą\tx") << 1 << 3 << QStringLiteral("łą") << 0 << 3 << 4
        << QStringLiteral("\t<X>\tx") << 4;
    QTest::addRow("across a line break")
        << QStringLiteral("źa\r\nbź") << 1 << 5 << QStringLiteral("a\r\nb") << 1 << 1 << 1
        << QStringLiteral("ź<X>ź") << 4;
    QTest::addRow("caret only")
        << QStringLiteral("ąę\r\nść") << 5 << 5 << QString() << 1 << 1 << 1
        << QStringLiteral("ąę\r\nś<X>ć") << 8;
    QTest::addRow("past the end clamps")
        << QStringLiteral("żółw") << 2 << 99 << QStringLiteral("łw") << 0 << 4 << 2
        << QStringLiteral("żó<X>") << 5;
}

void PositionsTest::viewSelectionInCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    EditDocument doc;
    doc.setText(text);
    EditView view;
    view.setEditDocument(&doc);
    view.setTabWidth(4);
    view.setSelectionOffsets(anchor, caret);
    QFETCH(QString, selected);
    QCOMPARE(view.selectedText(), selected);
    QCOMPARE(view.hasSelectedText(), !selected.isEmpty());
    QTEST(view.caretLineCharacter().line, "caretLine");
    QTEST(int(view.caretLineCharacter().character), "caretCharacter");
    QTEST(view.selectionStartColumn(), "startColumn");
    view.replaceSelection(QStringLiteral("<X>"));
    QTEST(doc.text(), "replaced");
    QTEST(int(view.caretOffset()), "caretAfter");
    // One undo gives the text back.
    view.undo();
    QCOMPARE(doc.text(), text);
}

// A document that keeps its line breaks holds LF or CR text as given, Enter types its typed line
// break, and offsets count each line break as the units it has; one that holds CR LF converts.
void PositionsTest::keptLineBreaks_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<platform::LineBreak>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("afterEnter");  // Enter typed at offset 2 (after the second character)
    QTest::addColumn<int>("secondLineStart");
    QTest::addRow("kept lf") << true << LineBreak::Lf << QStringLiteral("ąb\nćd") << QStringLiteral("ąb\nćd")
                             << QStringLiteral("ąb\n\nćd") << 3;
    QTest::addRow("kept cr") << true << LineBreak::Cr << QStringLiteral("ąb\rćd") << QStringLiteral("ąb\rćd")
                             << QStringLiteral("ąb\r\rćd") << 3;
    QTest::addRow("kept crlf") << true << LineBreak::CrLf << QStringLiteral("ąb\r\nćd")
                               << QStringLiteral("ąb\r\nćd") << QStringLiteral("ąb\r\n\r\nćd") << 4;
    QTest::addRow("kept mixed, typed lf") << true << LineBreak::Lf << QStringLiteral("ąb\r\nć\rd")
                                          << QStringLiteral("ąb\r\nć\rd") << QStringLiteral("ąb\n\r\nć\rd") << 4;
    QTest::addRow("held crlf") << false << LineBreak::Lf << QStringLiteral("ąb\nćd") << QStringLiteral("ąb\r\nćd")
                               << QStringLiteral("ąb\r\n\r\nćd") << 4;
}

void PositionsTest::keptLineBreaks()
{
    QFETCH(bool, keep);
    QFETCH(platform::LineBreak, typed);
    QFETCH(QString, text);
    QFETCH(QString, held);
    EditDocument doc;
    if (keep)
        doc.setLineBreakPolicy(LineBreakPolicy::KeepAsGiven);
    doc.setTypedLineBreak(typed);
    QCOMPARE(doc.typedLineBreak(), keep ? typed : LineBreak::CrLf);
    doc.setText(text);
    QCOMPARE(doc.text(), held);
    QTEST(int(doc.positions().lineStartOffset(1)), "secondLineStart");
    EditView view;
    view.setEditDocument(&doc);
    view.setCaretOffset(2);
    QTest::keyClick(&view, Qt::Key_Return);
    QTEST(doc.text(), "afterEnter");
    QCOMPARE(view.caretLineCharacter(), (LineCharacter{1, 0}));
}

// After the caret was put somewhere by the program (a jump to a message's line, a restored view), Down and
// Shift+Down go on from that column, not from the one the user last chose; a restored view tells of its
// caret at once.
void PositionsTest::upAndDownGoOnFromAMovedCaret()
{
    EditDocument doc;
    doc.setText(QStringLiteral("0123456789\r\n0123456789\r\n0123456789\r\n0123456789"));
    EditView view;
    view.setEditDocument(&doc);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::keyClick(&view, Qt::Key_End); // the user's column: 10
    QCOMPARE(view.caretLineCharacter(), (LineCharacter{0, 10}));
    view.setCaretOffset(doc.positions().lineStartOffset(1) + 2);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view.caretLineCharacter(), (LineCharacter{2, 2}));
    QCOMPARE(view.selectedText(), QStringLiteral("23456789\r\n01"));
    view.setSelectionOffsets(doc.positions().lineStartOffset(0) + 4, doc.positions().lineStartOffset(0) + 5);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view.caretLineCharacter(), (LineCharacter{1, 5}));

    const EditViewState state = view.saveState();
    view.setCaretOffset(0);
    QSignalSpy moved(&view, &EditView::cursorPositionChanged);
    view.restoreState(state);
    QVERIFY(!moved.isEmpty());
    QCOMPARE(view.caretLineCharacter(), (LineCharacter{1, 5}));
}

// A walk of many conversions gives what the single ones give, for every position and offset of a text
// (inside characters, past the ends, on line breaks, in a long line with checkpoints, on bytes that are
// no valid UTF-8), whether the values come in order, backwards or repeated.
void PositionsTest::manyAtOnceAgreeWithOneByOne_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addRow("ascii and crlf") << QByteArray("<p>plain</p>\r\n\r\nsecond line\r\n");
    QTest::addRow("polish, cjk, astral")
        << QStringLiteral("Zażółć\r\n日本語\r\na\U0001F600b\U0001D11E\r\n\U00020000x").toUtf8();
    QTest::addRow("long line") << (QStringLiteral("ą日\U0001F600z").repeated(1500) + QStringLiteral("\r\nłx")).toUtf8();
    QTest::addRow("lf and cr kept") << QStringLiteral("ąb\nćd\rźe\n").toUtf8();
    QTest::addRow("not valid utf-8") << QByteArray("a\xE2\x82" "b\xFF" "c\r\n\xF0\x9F\x98\x80x\xED\xA0\x80y\xC0\x80");
}

void PositionsTest::manyAtOnceAgreeWithOneByOne()
{
    QFETCH(QByteArray, utf8);
    EditDocument doc;
    doc.setLineBreakPolicy(LineBreakPolicy::KeepAsGiven);
    doc.setUtf8Text(utf8);
    QCOMPARE(doc.utf8Text(), QByteArrayView(utf8));
    const EditPositions &pos = doc.positions();
    std::vector<intptr_t> positions;
    for (intptr_t p = -2; p <= doc.byteLength() + 2; ++p)
        positions.push_back(p);
    std::vector<int64_t> offsets;
    for (int64_t o = -2; o <= pos.length() + 2; ++o)
        offsets.push_back(o);
    const auto orders = [](auto values) {
        auto backwards = values;
        std::reverse(backwards.begin(), backwards.end());
        auto twice = values;
        twice.insert(twice.end(), values.begin(), values.end());
        std::sort(twice.begin(), twice.end());
        return std::vector<decltype(values)>{values, backwards, twice};
    };
    for (const auto &order : orders(positions)) {
        EditPositions::Walk walk(pos);
        for (const intptr_t p : order)
            QCOMPARE(walk.offsetFromPosition(p), pos.offsetFromPosition(p));
    }
    for (const auto &order : orders(offsets)) {
        EditPositions::Walk walk(pos);
        for (const int64_t o : order)
            QCOMPARE(walk.positionFromOffset(o), pos.positionFromOffset(o));
    }
    // Both ways in one walk, as a replacement's start and end and the next match's.
    EditPositions::Walk walk(pos);
    for (intptr_t p = 0; p <= doc.byteLength(); ++p) {
        const int64_t o = walk.offsetFromPosition(p);
        QCOMPARE(o, pos.offsetFromPosition(p));
        QCOMPARE(walk.positionFromOffset(o + 1), pos.positionFromOffset(o + 1));
    }
}

QTEST_MAIN(PositionsTest)
#include "test_positions.moc"
