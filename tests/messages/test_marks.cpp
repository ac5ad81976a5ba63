// Message bookmarks and line marks in a real edit document: where bookmarks land, the limits and the
// once-per-run notice, which kind marks a line, and lines that follow edits (and their undo).
#include "EditDocument.h"
#include "EditView.h"
#include "msginfoclass.h"

#include <QtTest>

#include <memory>

using namespace platform;

namespace {

// One message as a test states it: type, 1-based line and character. In lineMarkKinds, types 1, 2
// and 4 give error, warning and comment marks, type 3 gives none.
struct MessageRow {
    int type, line, character;
};

// A message list owning messages made from (type, line, character).
std::unique_ptr<PointerArrayManagerW> makeList(std::initializer_list<MessageRow> rows)
{
    // PrepareMessageList runs before any message is added. Numbers count up from 1 in row order,
    // so linesFollowEdits can tell from the numbers it records which messages moved.
    // SetMessageLineText fills linetext, which linesFollowEdits later expects to read as the line
    // number.
    auto list = std::make_unique<PointerArrayManagerW>();
    PrepareMessageList(*list);
    int number = 0;
    for (const MessageRow& s : rows) {
        auto* m = new msginfoclass;
        m->type = s.type;
        m->line = s.line;
        m->character = s.character;
        m->number = ++number;
        SetMessageLineText(*m);
        list->addItem(m);
    }
    return list;
}

// The index is 0-based and follows the order the messages were added, which is also the order
// bookmark numbers are handed out.
msginfoclass& at(PointerArrayManagerW& list, int i) { return *list.item<msginfoclass>(i); }

// n messages, each on line 1.
std::unique_ptr<PointerArrayManagerW> manyOnFirstLine(int n)
{
    auto list = std::make_unique<PointerArrayManagerW>();
    PrepareMessageList(*list);
    for (int i = 0; i < n; ++i) {
        auto* m = new msginfoclass;
        m->type = 1;
        m->line = 1;
        m->character = 1;
        m->number = i + 1;
        list->addItem(m);
    }
    return list;
}

// Every kind of line marking is switched on; the lineMarkKinds rows clear one or more of these
// bits.
constexpr uint32_t kAllMarks = linemarkflag::MarkLines | linemarkflag::Errors | linemarkflag::Warnings |
                               linemarkflag::Comments;

}  // namespace

class MarksTest : public QObject {
    Q_OBJECT
private slots:
    // Resets the shared run flags before every test function and every data row, so each one
    // starts as a new run; the once-per-run notice test depends on that.
    void init() { messagerunflags() = MessageRunFlags(); }

    void bookmarkPositions_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("character");
        QTest::addColumn<bool>("placed");
        // Offsets are in UTF-16 units, and é is one unit, so it counts as a single character.
        QTest::addColumn<int>("offset");  // UTF-16 offset of the bookmark
        // The text: "ab\r\n" "héllo\r\n" "\r\n" "last" - line starts 0, 4, 11, 13.
        QTest::newRow("no character: line start") << 2 << 0 << true << 4;
        QTest::newRow("character 1") << 2 << 1 << true << 4;
        // Characters are 1-based: character 3 is 2 past the line start, 4 + 2 = 6.
        QTest::newRow("inside the line") << 2 << 3 << true << 6;
        QTest::newRow("last character") << 2 << 5 << true << 8;
        QTest::newRow("past the line's end: its end") << 2 << 40 << true << 9;
        QTest::newRow("empty line") << 3 << 7 << true << 11;
        QTest::newRow("last line") << 4 << 2 << true << 14;
        QTest::newRow("line 0: none") << 0 << 3 << false << -1;
        QTest::newRow("negative line: none") << -1 << 0 << false << -1;
        QTest::newRow("past the text: none") << 5 << 1 << false << -1;
    }
    void bookmarkPositions()
    {
        QFETCH(int, line);
        QFETCH(int, character);
        QFETCH(bool, placed);
        QFETCH(int, offset);
        EditDocument doc;
        doc.setText(QStringLiteral("ab\r\nh\u00e9llo\r\n\r\nlast"));
        auto list = makeList({{1, line, character}});
        // With a single message, a placed bookmark always gets number 0.
        QCOMPARE(PlaceMessageBookmarks(doc, *list, {}), placed ? 1 : 0);
        const msginfoclass& m = at(*list, 0);
        QCOMPARE(m.bookmark, placed ? 0 : -1);
        QCOMPARE(doc.markOffset(0), int64_t(offset));
        if (placed)
            QCOMPARE(FindMessageBookmarkLine(doc, 0, 0), line);
    }

    void bookmarksAreNumberedInOrderAndReplaced()
    {
        EditDocument doc;
        doc.setText(QStringLiteral("one\r\ntwo\r\nthree"));
        auto list = makeList({{1, 2, 1}, {2, 0, 0}, {1, 3, 2}});
        QCOMPARE(PlaceMessageBookmarks(doc, *list, {}), 2);
        QCOMPARE(at(*list, 0).bookmark, 0);
        QCOMPARE(at(*list, 1).bookmark, -1);
        QCOMPARE(at(*list, 2).bookmark, 1);
        // A second placement starts again from 0 and leaves no mark of the first behind.
        auto other = makeList({{1, 1, 1}});
        QCOMPARE(PlaceMessageBookmarks(doc, *other, {}), 1);
        // Placing again first drops every earlier bookmark; only the new one remains.
        QCOMPARE(doc.marks().count(), 1);
        QCOMPARE(FindMessageBookmarkLine(doc, 0, 0), 1);
        QCOMPARE(FindMessageBookmarkLine(doc, 1, 0), -1);
        // Flag 1 deletes the bookmark it found.
        QCOMPARE(FindMessageBookmarkLine(doc, 0, 1), 1);
        QCOMPARE(FindMessageBookmarkLine(doc, 0, 0), -1);
    }

    // The rows sit on either side of the count at which the notice appears: 10001 messages show
    // none, 10002 show it once, and far more still show it only once.
    void bookmarkNoticeOncePerRun_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("notices");
        QTest::newRow("10001 located") << 10001 << 0;
        QTest::newRow("10002 located") << 10002 << 1;
        QTest::newRow("far more") << 12000 << 1;
    }
    void bookmarkNoticeOncePerRun()
    {
        QFETCH(int, messages);
        QFETCH(int, notices);
        EditDocument doc;
        doc.setText(QStringLiteral("<p>text</p>"));
        auto list = manyOnFirstLine(messages);
        int shown = 0, placedWhenShown = -1;
        // Records how many marks exist when the notice fires, which shows it is called partway
        // through placement and not only at the end.
        auto notice = [&] {
            ++shown;
            placedWhenShown = int(doc.marks().count());
        };
        // The notice does not stop placement: every message still gets a bookmark.
        QCOMPARE(PlaceMessageBookmarks(doc, *list, notice), messages);
        QCOMPARE(shown, notices);
        if (notices)
            QCOMPARE(placedWhenShown, kBookmarkNoticeAfter + 1);
        // The same run never shows it again.
        PlaceMessageBookmarks(doc, *list, notice);
        QCOMPARE(shown, notices);
    }

    void bookmarksEndAtTheLastNumber()
    {
        EditDocument doc;
        doc.setText(QStringLiteral("x"));
        // kLastMessageBookmark is the highest bookmark number, so numbers 0 to
        // kLastMessageBookmark give kLastMessageBookmark + 1 bookmarks, and the three messages
        // beyond them get -1.
        const int n = kLastMessageBookmark + 3;
        auto list = manyOnFirstLine(n);
        int shown = 0;
        QCOMPARE(PlaceMessageBookmarks(doc, *list, [&] { ++shown; }), kLastMessageBookmark + 1);
        QCOMPARE(shown, 1);
        QCOMPARE(at(*list, kLastMessageBookmark).bookmark, kLastMessageBookmark);
        QCOMPARE(at(*list, kLastMessageBookmark + 1).bookmark, -1);
        QCOMPARE(at(*list, n - 1).bookmark, -1);
        QCOMPARE(doc.marks().count(), kLastMessageBookmark + 1);
    }

    // Rows cover the priority error over warning over comment, whatever the order of messages on
    // the line. Each cleared flag drops its kind, so the next kind present marks the line instead.
    // With MarkLines cleared, no line is marked at all.
    void lineMarkKinds_data()
    {
        QTest::addColumn<QList<int>>("types");  // messages on line 1, in order
        QTest::addColumn<uint>("flags");
        QTest::addColumn<int>("kind");
        const uint all = kAllMarks;
        QTest::newRow("error") << QList<int>{1} << all << kLineMarkError;
        QTest::newRow("warning") << QList<int>{2} << all << kLineMarkWarning;
        QTest::newRow("comment") << QList<int>{4} << all << kLineMarkComment;
        QTest::newRow("message never marks") << QList<int>{3} << all << kLineMarkNone;
        QTest::newRow("unknown type") << QList<int>{9} << all << kLineMarkNone;
        QTest::newRow("warning after error keeps error") << QList<int>{1, 2} << all << kLineMarkError;
        QTest::newRow("error after warning wins") << QList<int>{2, 1} << all << kLineMarkError;
        QTest::newRow("comment on warning line keeps warning") << QList<int>{2, 4} << all << kLineMarkWarning;
        QTest::newRow("warning after comment wins") << QList<int>{4, 2} << all << kLineMarkWarning;
        QTest::newRow("comment on error line keeps error") << QList<int>{4, 1, 4} << all << kLineMarkError;
        QTest::newRow("marking off") << QList<int>{1, 2, 4} << (all & ~linemarkflag::MarkLines) << kLineMarkNone;
        QTest::newRow("errors off: the warning marks")
            << QList<int>{1, 2} << (all & ~linemarkflag::Errors) << kLineMarkWarning;
        QTest::newRow("errors and warnings off: the comment marks")
            << QList<int>{1, 2, 4} << (all & ~(linemarkflag::Errors | linemarkflag::Warnings)) << kLineMarkComment;
        QTest::newRow("comments off") << QList<int>{4} << (all & ~linemarkflag::Comments) << kLineMarkNone;
    }
    void lineMarkKinds()
    {
        QFETCH(QList<int>, types);
        QFETCH(uint, flags);
        QFETCH(int, kind);
        EditDocument doc;
        doc.setText(QStringLiteral("first\r\nsecond"));
        doc.setLineMarkKind(1, kLineMarkError);  // an old mark is always removed
        auto list = std::make_unique<PointerArrayManagerW>();
        PrepareMessageList(*list);
        // Only type and line are set; the kind of mark depends on nothing else here.
        for (int type : types) {
            auto* m = new msginfoclass;
            m->type = type;
            m->line = 1;
            list->addItem(m);
        }
        MarkMessageLines(doc, *list, flags);
        QCOMPARE(doc.lineMarkKind(0), kind);
        QCOMPARE(doc.lineMarkKind(1), kLineMarkNone);
    }

    void lineMarksOnlyInsideTheText()
    {
        EditDocument doc;
        doc.setText(QStringLiteral("a\r\nb\r\nc"));
        auto list = makeList({{1, 0, 0}, {2, 3, 0}, {1, 4, 0}, {4, 1, 0}});
        QCOMPARE(MarkMessageLines(doc, *list, kAllMarks), 2);
        QCOMPARE(doc.lineMarkKind(0), kLineMarkComment);
        QCOMPARE(doc.lineMarkKind(1), kLineMarkNone);
        QCOMPARE(doc.lineMarkKind(2), kLineMarkWarning);
    }

    void xhtmlDoctype_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");
        QTest::newRow("first line") << "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\r\n<html>" << 1;
        QTest::newRow("second line, lower case") << "<?xml version=\"1.0\"?>\r\n<!doctype html system \"xhtml11.dtd\">" << 1;
        QTest::newRow("third line is too late") << "\r\n\r\n<!DOCTYPE html PUBLIC \"XHTML\">" << 0;
        QTest::newRow("HTML doctype") << "<!DOCTYPE html>\r\n<html>" << 0;
        QTest::newRow("not at the line start") << " <!DOCTYPE html \"xhtml\">" << 0;
        QTest::newRow("xhtml without doctype") << "<html xmlns=\"http://www.w3.org/1999/xhtml\">" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void xhtmlDoctype()
    {
        QFETCH(QString, text);
        QFETCH(int, found);
        EditDocument doc;
        doc.setText(text);
        QCOMPARE(HasXhtmlDoctype(&doc), found);
        // A null document gives 0 rather than failing.
        QCOMPARE(HasXhtmlDoctype(nullptr), 0);
    }

    void linesFollowEdits()
    {
        EditDocument doc;
        doc.setText(QStringLiteral("l1\r\nl2\r\nl3 text\r\nl4\r\nl5"));
        auto list = makeList({{1, 3, 4}, {2, 5, 1}, {4, 1, 1}, {3, 0, 0}});
        PlaceMessageBookmarks(doc, *list, {});
        std::vector<int> moved;
        auto record = [&](msginfoclass& m) { moved.push_back(m.number); };

        // Two lines inserted above the message on line 3, below the one on line 1.
        doc.insertText(doc.positions().lineStartOffset(1), QStringLiteral("new a\r\nnew b\r\n"));
        QCOMPARE(FollowMessageBookmarks(doc, *list, record), 2);
        QCOMPARE(moved, (std::vector<int>{1, 2}));
        QCOMPARE(at(*list, 0).line, 5);
        QCOMPARE(at(*list, 0).linetext.toQString(), QStringLiteral("5"));
        QCOMPARE(at(*list, 1).line, 7);
        QCOMPARE(at(*list, 2).line, 1);
        QCOMPARE(at(*list, 3).line, 0);

        // Nothing changed: nothing moves.
        moved.clear();
        QCOMPARE(FollowMessageBookmarks(doc, *list, record), 0);

        // Three lines deleted above: both come back up; the bookmark keeps its place in the line.
        const int64_t from = doc.positions().lineStartOffset(1);
        doc.removeText(from, doc.positions().lineStartOffset(4) - from);
        QCOMPARE(FollowMessageBookmarks(doc, *list, record), 2);
        QCOMPARE(at(*list, 0).line, 2);
        QCOMPARE(at(*list, 1).line, 4);
        QCOMPARE(doc.markOffset(at(*list, 0).bookmark), doc.positions().offsetFromLineCharacter(1, 3));

        // The line marks follow the moved lines when marked again.
        MarkMessageLines(doc, *list, kAllMarks);
        QCOMPARE(doc.lineMarkKind(1), kLineMarkError);
        QCOMPARE(doc.lineMarkKind(3), kLineMarkWarning);
        QCOMPARE(doc.lineMarkKind(0), kLineMarkComment);
    }

    // A block cut from the view and the cut undone: every message is back on its own line, also
    // those the block held or began at (which the deletion had gathered on one line).
    void linesComeBackWithUndo_data()
    {
        QTest::addColumn<int>("fromline");  // the block: from (line, character) to (line, character), 1-based
        QTest::addColumn<int>("fromchar");
        QTest::addColumn<int>("toline");
        QTest::addColumn<int>("tochar");
        QTest::newRow("whole lines above") << 70 << 1 << 73 << 1;
        QTest::newRow("lines right above, up to the message's line") << 78 << 1 << 80 << 1;
        QTest::newRow("lines from the message's line on") << 80 << 1 << 83 << 1;
        QTest::newRow("lines around the messages") << 79 << 1 << 82 << 1;
        QTest::newRow("from inside a line to inside another") << 77 << 3 << 81 << 2;
    }
    void linesComeBackWithUndo()
    {
        QFETCH(int, fromline);
        QFETCH(int, fromchar);
        QFETCH(int, toline);
        QFETCH(int, tochar);
        QStringList lines;
        for (int i = 1; i <= 100; ++i)
            lines << QStringLiteral("line %1 <p>text</p>").arg(i);
        EditDocument doc;
        // The cut and its undo go through the view, so the document must be attached to it.
        EditView view;
        view.setEditDocument(&doc);
        doc.setText(lines.join(QStringLiteral("\r\n")));
        // An error at the start of line 80, a warning inside line 81, a comment on 79 and one further down.
        auto list = makeList({{1, 80, 1}, {2, 81, 5}, {4, 79, 3}, {1, 85, 2}});
        QCOMPARE(PlaceMessageBookmarks(doc, *list, {}), 4);
        MarkMessageLines(doc, *list, kAllMarks);

        // The data rows are 1-based and offsetFromLineCharacter is 0-based, hence the minus ones.
        const int64_t from = doc.positions().offsetFromLineCharacter(fromline - 1, fromchar - 1);
        const int64_t to = doc.positions().offsetFromLineCharacter(toline - 1, tochar - 1);
        view.setSelectionOffsets(from, to);
        view.cut();
        QCOMPARE(doc.lineCount(), 100 - (toline - fromline));
        // Following and marking while the block is gone moves the messages and their line marks to
        // the shortened text, so the undo has to bring them back.
        FollowMessageBookmarks(doc, *list, {});
        MarkMessageLines(doc, *list, kAllMarks);

        view.undo();
        QCOMPARE(doc.text(), lines.join(QStringLiteral("\r\n")));
        FollowMessageBookmarks(doc, *list, {});
        QCOMPARE(at(*list, 0).line, 80);
        QCOMPARE(at(*list, 1).line, 81);
        QCOMPARE(at(*list, 2).line, 79);
        QCOMPARE(at(*list, 3).line, 85);
        QCOMPARE(at(*list, 1).linetext.toQString(), QStringLiteral("81"));
        // Each bookmark is back on its character, so a second delete and undo keeps them too.
        QCOMPARE(doc.markOffset(at(*list, 1).bookmark), doc.positions().offsetFromLineCharacter(80, 4));
        MarkMessageLines(doc, *list, kAllMarks);
        QCOMPARE(doc.lineMarkKind(79), kLineMarkError);
        QCOMPARE(doc.lineMarkKind(80), kLineMarkWarning);
        QCOMPARE(doc.lineMarkKind(78), kLineMarkComment);
        QCOMPARE(doc.lineMarkKind(84), kLineMarkError);
        // Indexes 81 and 82 hold no message after the undo, so any mark set on them while the
        // block was cut must be gone.
        QCOMPARE(doc.lineMarkKind(81), kLineMarkNone);
        QCOMPARE(doc.lineMarkKind(82), kLineMarkNone);
    }
};

// QTEST_MAIN supplies main and runs MarksTest. The moc include is needed because a Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(MarksTest)
#include "test_marks.moc"
