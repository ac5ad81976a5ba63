// The position adapter against lines of ASCII, Polish letters, CJK and characters outside the BMP.
#include "EditDocument.h"
#include "EditView.h"

#include <QtTest>

using namespace platform;

class PositionsTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrips_data();
    void roundTrips();
    void clampsAndEdges();
    void longLineStaysRightAcrossEdits();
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

QTEST_MAIN(PositionsTest)
#include "test_positions.moc"
