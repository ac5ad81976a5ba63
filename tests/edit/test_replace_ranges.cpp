// Many replacements made as one change of an edit document: the text, bookmarks, message lines, position
// marks and a view's caret must end exactly where the same replacements made one by one (from the last
// to the first, each a deletion and an insertion) leave them in a second document, and one undo must give
// back the text and the marks as they were.
#include "EditDocument.h"
#include "EditPositions.h"
#include "EditView.h"
#include "EditWidget.h"

#include <QtTest>

using namespace platform;

namespace {

struct Edit {
    int64_t offset;
    int64_t length;
    QString text;
};

struct Case {
    const char *name;
    QString text;
    std::vector<Edit> edits;
    std::vector<int64_t> marks;                  // position mark i at marks[i]
    std::vector<std::pair<int, int>> bookmarks;  // number, line
    std::vector<std::pair<int, int>> lineMarks;  // line, kind
    int64_t caret = 0;
};

// Every occurrence of `word` replaced by `with`.
std::vector<Edit> everyOccurrence(const QString &text, const QString &word, const QString &with)
{
    std::vector<Edit> out;
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
        out.push_back({at, word.size(), with});
    return out;
}

struct State {
    QString text;
    std::vector<int64_t> marks;
    std::vector<int> bookmarks;  // line of each of the ten
    std::vector<int> kinds;      // message-line kind of each line
    bool operator==(const State &) const = default;
};

State stateOf(const EditDocument &doc, size_t marks)
{
    State s;
    s.text = doc.text();
    for (size_t i = 0; i < marks; ++i)
        s.marks.push_back(doc.markOffset(int(i)));
    for (int b = 0; b < kBookmarkCount; ++b)
        s.bookmarks.push_back(doc.bookmarkLine(b));
    for (int line = 0; line < doc.lineCount(); ++line)
        s.kinds.push_back(doc.lineMarkKind(line));
    return s;
}

QString describe(const State &s)
{
    QStringList marks, bookmarks, kinds;
    for (int64_t m : s.marks)
        marks << QString::number(m);
    for (int b : s.bookmarks)
        bookmarks << QString::number(b);
    for (int k : s.kinds)
        kinds << QString::number(k);
    return QStringLiteral("text \"%1\" marks [%2] bookmarks [%3] kinds [%4]")
        .arg(QString(s.text).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")),
             marks.join(u','), bookmarks.join(u','), kinds.join(u','));
}

void prepare(EditDocument &doc, EditView &view, const Case &c)
{
    doc.setText(c.text);
    view.setEditDocument(&doc);
    for (size_t i = 0; i < c.marks.size(); ++i)
        QVERIFY(doc.setMark(int(i), c.marks[i]));
    for (const auto &[number, line] : c.bookmarks)
        QVERIFY(doc.setBookmark(number, line));
    for (const auto &[line, kind] : c.lineMarks)
        QVERIFY(doc.setLineMarkKind(line, kind));
    view.setCaretOffset(c.caret);
}

// Many ranges across line breaks, taking lines away and putting them in, with marks everywhere.
Case manyRanges()
{
    Case c{"many ranges across lines", QString(), {}, {}, {}, {}, 40};
    for (int i = 0; i < 12; ++i)
        c.text += QStringLiteral("wd ab wd\r\n");
    const QString with[] = {QString(), QStringLiteral("X\r\nY"), QStringLiteral("\r\n"), QStringLiteral("Z")};
    int n = 0;
    for (Edit &e : everyOccurrence(c.text, QStringLiteral("d\r\nw"), QString())) {
        e.text = with[n++ % 4];
        c.edits.push_back(e);
    }
    for (int64_t at = 0; at <= c.text.size(); at += 3)
        c.marks.push_back(at);
    for (int b = 0; b < kBookmarkCount; ++b)
        c.bookmarks.emplace_back(b, b + 1);
    for (int line = 0; line < 12; line += 2)
        c.lineMarks.emplace_back(line, 1 + line % 3);
    return c;
}

// Thousands of lines, most of them holding a match, letters of two to four bytes in UTF-8 among them: a
// change over that many lines is made with the editor's UTF-16 line index built again afterwards, and
// the new text goes in as several pieces.
Case manyLines()
{
    Case c{"thousands of lines", QString(), {}, {}, {}, {}, 0};
    const QString kinds[] = {QStringLiteral("needle ż\r\n"), QStringLiteral("😀 needle ąę needle\r\n"),
                             QStringLiteral("plain line\r\n"), QStringLiteral("日本 needle\r\n")};
    for (int i = 0; i < 8000; ++i)
        c.text += kinds[i % 4];
    const QString with[] = {QStringLiteral("pin"), QStringLiteral("x\r\ny😀"), QString()};
    int n = 0;
    for (Edit &e : everyOccurrence(c.text, QStringLiteral("needle"), QString())) {
        e.text = with[n++ % 3];
        c.edits.push_back(e);
    }
    for (int64_t at = 0; at <= c.text.size(); at += 997)
        c.marks.push_back(at);
    for (int b = 0; b < kBookmarkCount; ++b)
        c.bookmarks.emplace_back(b, 790 * b + 3);
    for (int line = 1; line < 8000; line += 137)
        c.lineMarks.emplace_back(line, 1 + line % 3);
    c.caret = c.text.size() / 2;
    return c;
}

// Ranges far apart and close together on the same lines: the ones close together go to the editor as one
// change, the others each as a change of its own, some of them putting line breaks in.
Case farAndNear()
{
    Case c{"far apart and close together", QString(), {}, {}, {}, {}, 300};
    for (int i = 0; i < 6; ++i)
        c.text += QString(90 + 40 * i, u'.') + QStringLiteral(" word word\r\n");
    const QString with[] = {QStringLiteral("W"), QStringLiteral("w\r\nx"), QString()};
    int n = 0;
    for (Edit &e : everyOccurrence(c.text, QStringLiteral("word"), QString())) {
        e.text = with[n++ % 3];
        c.edits.push_back(e);
    }
    for (int64_t at = 0; at <= c.text.size(); at += 7)
        c.marks.push_back(at);
    for (int b = 0; b < 6; ++b)
        c.bookmarks.emplace_back(b, b);
    for (int line = 0; line < 6; line += 2)
        c.lineMarks.emplace_back(line, 1 + line % 3);
    return c;
}

// Every LF or every CR taken away, over lines with marks on all of them: what a regular expression that
// finds one half of the line break replaces.
Case halfBreaks(const char *name, bool lf)
{
    Case c{name, QString(), {}, {}, {}, {}, 17};
    for (int i = 0; i < 8; ++i)
        c.text += QStringLiteral("line %1\r\n").arg(i);
    for (qsizetype at = c.text.indexOf(u'\n'); at >= 0; at = c.text.indexOf(u'\n', at + 1)) {
        c.edits.push_back({lf ? at : at - 1, 1, QString()});
    }
    for (int64_t at = 0; at <= c.text.size(); at += 5)
        c.marks.push_back(at);
    for (int b = 0; b < 8; ++b)
        c.bookmarks.emplace_back(b, b);
    for (int line = 0; line < 8; line += 3)
        c.lineMarks.emplace_back(line, 1 + line % 3);
    return c;
}

std::vector<Case> cases()
{
    const QString cats = QStringLiteral("cat x\r\nCat y\r\ncat z\r\n");
    const QString lines = QStringLiteral("a1\r\nb2\r\nc3\r\nd4\r\ne5");
    const QString words = QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\n");
    const QString wide = QStringLiteral("ą😀 needle, ż needle\r\n😀needle\r\nend needle");
    return {
        // Marks at the start of, inside, at the end of and between ranges on their lines.
        {"within lines", cats, everyOccurrence(cats, QStringLiteral("cat"), QStringLiteral("lion")),
         {0, 2, 3, 4, 11, 14, 21}, {{3, 1}, {0, 2}}, {{2, kLineMarkError}, {1, kLineMarkWarning}}, 9},
        // Ranges that take line breaks away and put more in; bookmarks on the lines that go.
        {"across line breaks", lines, {{1, 4, QStringLiteral("X")}, {9, 4, QStringLiteral("Y\r\nZ\r\n")}},
         {4, 8, 12, 16, 1, 9}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {{1, kLineMarkWarning}, {3, kLineMarkError}}, 14},
        // A whole line deleted from its start, lines put in at the start of a line, a line broken in two.
        {"whole lines", words,
         {{5, 5, QString()}, {10, 0, QStringLiteral("new\r\nlines\r\n")}, {17, 4, QStringLiteral("4\r\n4")}},
         {5, 10, 17, 23, 7}, {{0, 1}, {1, 2}, {2, 3}, {5, 4}}, {{2, kLineMarkComment}, {3, kLineMarkError}}, 17},
        // UTF-16 offsets over letters of two and four bytes in UTF-8, and new text holding them.
        {"multi-byte text", wide, everyOccurrence(wide, QStringLiteral("needle"), QStringLiteral("igła😀")),
         {1, 3, 4, 10, 13, 24, 29, 38}, {{7, 1}, {8, 2}}, {{1, kLineMarkWarning}}, 25},
        // Next to each other: a deletion, a replacement, an insertion, another replacement, one across lines.
        {"adjacent ranges", QStringLiteral("aaaa\r\nbbbb\r\ncc"),
         {{0, 1, QString()}, {1, 1, QStringLiteral("XY")}, {2, 0, QStringLiteral("Z")}, {2, 1, QStringLiteral("W")},
          {3, 4, QStringLiteral("\r\n\r\n")}},
         {0, 1, 2, 3, 6, 8, 12}, {{0, 0}, {1, 1}, {2, 2}}, {{1, kLineMarkError}, {2, kLineMarkWarning}}, 2},
        // The text's very start and end.
        {"start and end", QStringLiteral("xy\r\nz"), {{0, 0, QStringLiteral("\r\n")}, {4, 1, QStringLiteral("Z\r\n")}},
         {0, 4, 5}, {{0, 0}, {1, 1}}, {{0, kLineMarkError}}, 5},
        // Ranges that split a CR LF pair or make one: a CR left alone still ends its line, a range put
        // in between the two makes one more, and a CR that an LF comes to follow again ends one line with it.
        {"split and joined CR LF", QStringLiteral("a1\r\nb2\r\nc3\r\nd4\r\ne5\r\nf6\r\ng7"),
         {{3, 1, QString()}, {6, 1, QStringLiteral("X")}, {11, 0, QStringLiteral("Q")}, {14, 1, QStringLiteral("Z")},
          {19, 1, QString()}, {20, 2, QString()}, {22, 1, QString()}},
         {2, 3, 4, 13, 12, 16, 19, 20, 22, 24},
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}},
         {{1, kLineMarkError}, {2, kLineMarkWarning}, {4, kLineMarkComment}, {5, kLineMarkError}, {6, kLineMarkWarning}}, 20},
        halfBreaks("every LF taken away", true),
        halfBreaks("every CR taken away", false),
        manyRanges(),
        manyLines(),
        farAndNear(),
    };
}

// Checks every line start and a spread of offsets and positions of the document against its text as it
// is now; returns the first wrong answer, or an empty string.
QString wrongPosition(const EditDocument &doc)
{
    const QByteArray bytes = doc.utf8Text().toByteArray();
    const QString text = QString::fromUtf8(bytes);
    // The byte position of each UTF-16 offset (the text holds valid UTF-8 only).
    std::vector<intptr_t> positionOf(size_t(text.size()) + 1, 0);
    intptr_t at = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        positionOf[size_t(i)] = at;
        const char16_t u = text.at(i).unicode();
        at += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isHighSurrogate(u) ? 4 : QChar::isLowSurrogate(u) ? 0 : 3;
    }
    positionOf[size_t(text.size())] = at;
    const EditPositions &positions = doc.positions();
    int line = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool starts = i == 0 || text.at(i - 1) == u'\n' || (text.at(i - 1) == u'\r' && (i == text.size() || text.at(i) != u'\n'));
        if (i > 0 && starts)
            ++line;
        if (starts && positions.lineStartOffset(line) != i)
            return QStringLiteral("line %1 starts at %2, not %3").arg(line).arg(positions.lineStartOffset(line)).arg(i);
    }
    if (positions.length() != text.size())
        return QStringLiteral("length %1, not %2").arg(positions.length()).arg(text.size());
    EditPositions::Walk walk(positions);
    for (qsizetype i = 0; i <= text.size(); i += 13) {
        if (i < text.size() && text.at(i).isLowSurrogate())
            continue;
        const intptr_t p = positionOf[size_t(i)];
        if (positions.positionFromOffset(i) != p || walk.positionFromOffset(i) != p)
            return QStringLiteral("offset %1 at %2, not %3").arg(i).arg(positions.positionFromOffset(i)).arg(p);
        if (positions.offsetFromPosition(p) != i || walk.offsetFromPosition(p) != i)
            return QStringLiteral("position %1 is offset %2, not %3").arg(p).arg(positions.offsetFromPosition(p)).arg(i);
    }
    return QString();
}

}  // namespace

class ReplaceRangesTest : public QObject {
    Q_OBJECT
private slots:
    void asIfOneByOneAndOneUndo();
    void marksChangedAfterwardsSurviveTheUndo();
    void readOnlyAndEmpty();
    void positionsRightDuringAndAfterABigChange();
    void undoAndRedoInSeveralDocuments();
    void wrappingViewKeepsItsTopLine();
};

void ReplaceRangesTest::asIfOneByOneAndOneUndo()
{
    for (const Case &c : cases()) {
        EditDocument doc, reference;
        EditView view, referenceView;
        prepare(doc, view, c);
        prepare(reference, referenceView, c);
        const State before = stateOf(doc, c.marks.size());

        std::vector<EditDocument::Replacement> edits;
        for (const Edit &e : c.edits)
            edits.push_back({e.offset, e.length, e.text});
        QCOMPARE(doc.replaceRanges(edits), int(edits.size()));
        reference.beginUndoAction();
        for (auto e = c.edits.rbegin(); e != c.edits.rend(); ++e) {
            reference.removeText(e->offset, e->length);
            reference.insertText(e->offset, e->text);
        }
        reference.endUndoAction();

        const QString wrongAfter = wrongPosition(doc);
        QVERIFY2(wrongAfter.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), wrongAfter)));
        const State after = stateOf(doc, c.marks.size());
        const State expected = stateOf(reference, c.marks.size());
        QVERIFY2(after == expected, qPrintable(QStringLiteral("%1:\n got      %2\n expected %3")
                                                   .arg(QLatin1String(c.name), describe(after), describe(expected))));
        QVERIFY2(view.caretOffset() == referenceView.caretOffset(),
                 qPrintable(QStringLiteral("%1: caret %2, expected %3")
                                .arg(QLatin1String(c.name))
                                .arg(view.caretOffset())
                                .arg(referenceView.caretOffset())));

        // One undo step gives everything back as it was; redo makes the change again.
        doc.undo();
        const QString wrongUndone = wrongPosition(doc);
        QVERIFY2(wrongUndone.isEmpty(), qPrintable(QStringLiteral("%1 undone: %2").arg(QLatin1String(c.name), wrongUndone)));
        const State undone = stateOf(doc, c.marks.size());
        QVERIFY2(undone == before, qPrintable(QStringLiteral("%1 undone:\n got      %2\n expected %3")
                                                  .arg(QLatin1String(c.name), describe(undone), describe(before))));
        QVERIFY2(!doc.canUndo(), c.name);
        doc.redo();
        const QString wrongRedone = wrongPosition(doc);
        QVERIFY2(wrongRedone.isEmpty(), qPrintable(QStringLiteral("%1 redone: %2").arg(QLatin1String(c.name), wrongRedone)));
        const State redone = stateOf(doc, c.marks.size());
        QVERIFY2(redone == after, qPrintable(QStringLiteral("%1 redone:\n got      %2\n expected %3")
                                                 .arg(QLatin1String(c.name), describe(redone), describe(after))));
    }
}

// Marks set or removed after the change (a new validation, a bookmark moved) are not overwritten by the
// undo with the ones from before the change: they go back through it the way the text does.
void ReplaceRangesTest::marksChangedAfterwardsSurviveTheUndo()
{
    EditDocument doc;
    EditView view;
    view.setEditDocument(&doc);
    doc.setText(QStringLiteral("a needle b\r\nc needle d\r\ne"));
    QVERIFY(doc.setMark(0, 2));   // the first "needle"
    QVERIFY(doc.setMark(1, 14));  // the second
    QVERIFY(doc.setBookmark(2, 1));
    QCOMPARE(doc.replaceRanges({{2, 6, QStringLiteral("pin")}, {14, 6, QStringLiteral("pin")}}), 2);
    QCOMPARE(doc.text(), QStringLiteral("a pin b\r\nc pin d\r\ne"));
    doc.removeMark(0);
    QVERIFY(doc.setMark(1, 6));  // the "b"
    QVERIFY(doc.setMark(5, 15)); // the "d"
    QVERIFY(doc.setBookmark(2, 2));
    doc.undo();
    QCOMPARE(doc.text(), QStringLiteral("a needle b\r\nc needle d\r\ne"));
    QCOMPARE(doc.markOffset(0), int64_t(-1));
    QCOMPARE(doc.markOffset(1), int64_t(9));
    QCOMPARE(doc.markOffset(5), int64_t(21));
    QCOMPARE(doc.bookmarkLine(2), 2);
}

void ReplaceRangesTest::readOnlyAndEmpty()
{
    EditDocument doc;
    doc.setText(QStringLiteral("keep"));
    QCOMPARE(doc.replaceRanges({}), 0);
    doc.setReadOnly(true);
    QCOMPARE(doc.replaceRanges({{0, 4, QStringLiteral("gone")}}), 0);
    QCOMPARE(doc.text(), QStringLiteral("keep"));
    QVERIFY(!doc.canUndo());
}

// While the editor takes a change over many lines, whoever asks (here a listener to the editor's own
// change reports, in the middle of it) gets positions that fit the text as it is at that moment;
// afterwards, and after undo and redo, every position fits again. The document says once that it is
// modified now.
void ReplaceRangesTest::positionsRightDuringAndAfterABigChange()
{
    const Case c = manyLines();
    EditDocument doc;
    EditView view;
    prepare(doc, view, c);
    doc.setModified(false);
    int modified = 0;
    connect(&doc, &EditDocument::modifiedChanged, &doc, [&](bool now) { modified += now ? 1 : -100; });
    int asked = 0;
    QString during;
    connect(scintillaOf(view), &QsciScintillaBase::SCN_MODIFIED, &doc, [&](int, int type) {
        if (!(type & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE |
                      QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
            return;
        // Before and after the first deletion, and the first insertion.
        if (++asked <= 3 && during.isEmpty())
            during = wrongPosition(doc);
    });
    std::vector<EditDocument::Replacement> edits;
    for (const Edit &e : c.edits)
        edits.push_back({e.offset, e.length, e.text});
    QCOMPARE(doc.replaceRanges(edits), int(edits.size()));
    QVERIFY(asked >= 2);
    QVERIFY2(during.isEmpty(), qPrintable(during));
    QCOMPARE(modified, 1);
    QVERIFY(doc.isModified());
    QString after = wrongPosition(doc);
    QVERIFY2(after.isEmpty(), qPrintable(after));
    // A later edit keeps the index right too.
    doc.insertText(5, QStringLiteral("ż😀\r\n"));
    after = wrongPosition(doc);
    QVERIFY2(after.isEmpty(), qPrintable(after));
    doc.undo();
    doc.undo();
    QCOMPARE(doc.text(), c.text);
    after = wrongPosition(doc);
    QVERIFY2(after.isEmpty(), qPrintable(after));
    doc.redo();
    after = wrongPosition(doc);
    QVERIFY2(after.isEmpty(), qPrintable(after));
}

// A replace all in each of several documents is one undo step in each: undone and redone document by
// document, each gives back its own text.
void ReplaceRangesTest::undoAndRedoInSeveralDocuments()
{
    const Case c = manyLines();
    constexpr int kDocs = 3;
    EditDocument docs[kDocs];
    EditView view;
    QString replaced[kDocs];
    for (int d = 0; d < kDocs; ++d) {
        docs[d].setText(c.text + QString::number(d));
        view.setEditDocument(&docs[d]);
        std::vector<EditDocument::Replacement> edits;
        for (const Edit &e : c.edits)
            edits.push_back({e.offset, e.length, e.text + QString::number(d)});
        QCOMPARE(docs[d].replaceRanges(edits), int(edits.size()));
        replaced[d] = docs[d].text();
        QVERIFY(replaced[d] != c.text + QString::number(d));
    }
    for (int d = kDocs - 1; d >= 0; --d) {
        view.setEditDocument(&docs[d]);
        QVERIFY(docs[d].canUndo());
        docs[d].undo();
        QCOMPARE(docs[d].text(), c.text + QString::number(d));
        QVERIFY(!docs[d].canUndo());
        const QString wrong = wrongPosition(docs[d]);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    for (int d = 0; d < kDocs; ++d) {
        docs[d].redo();
        QCOMPARE(docs[d].text(), replaced[d]);
        const QString wrong = wrongPosition(docs[d]);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

// A shown view that wraps its lines keeps its wrapping and the line of the text at its top through a
// change over most lines (made with the wrapping off for the moment), and shows the new text.
void ReplaceRangesTest::wrappingViewKeepsItsTopLine()
{
    const Case c = manyLines();
    EditDocument doc;
    EditView view;
    view.setWrap(EditWrap::Word);
    view.resize(160, 300);
    prepare(doc, view, c);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The top line before the changed lines (the first thousand lines stay as they are).
    view.setFirstVisibleLine(800);
    QTRY_COMPARE(view.firstVisibleLine(), 800);
    const qsizetype from = doc.positions().lineStartOffset(1000);
    std::vector<EditDocument::Replacement> edits;
    QString expected = c.text.left(from);
    for (const Edit &e : everyOccurrence(c.text, QStringLiteral("needle"), QStringLiteral("pin")))
        if (e.offset >= from)
            edits.push_back({e.offset, e.length, e.text});
    expected += c.text.mid(from).replace(QStringLiteral("needle"), QStringLiteral("pin"));
    QCOMPARE(doc.replaceRanges(edits), int(edits.size()));
    QCOMPARE(view.wrap(), EditWrap::Word);
    QCOMPARE(view.firstVisibleLine(), 800);
    QCOMPARE(doc.text(), expected);
    // Still there once the view has wrapped the lines again.
    QTest::qWait(50);
    QCOMPARE(view.firstVisibleLine(), 800);
    doc.undo();
    QCOMPARE(doc.text(), c.text);
}

QTEST_MAIN(ReplaceRangesTest)
#include "test_replace_ranges.moc"
