// The texts the insert dialogs build and the data they read: link and image elements, the table import
// and its text, the grid's moves, palette files and the entity table with its inserts.
#include "AddGraph.h"
#include "AddLink.h"
#include "AddTable.h"
#include "code_pages.h"
#include "doc_outline.h"
#include "entity_form.h"
#include "frmColors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Registers the mirex2 resource bundle with Qt. EntityTable is only asked for after this call.
static void initResources() {
    Q_INIT_RESOURCE(mirex2);
}

using namespace mirex;

namespace {

// Turns a QString into std::string, so EXPECT_EQ can compare it with a char literal and print both
// sides on failure.
std::string S(const QString& s) {
    return s.toStdString();
}

// One row of the link table: a label printed on failure, the dialog fields, and the exact tag the
// builder must return.
struct LinkCase {
    const char* what;
    TLinkFields fields;
    const char* expected;
};

TEST(InsertTexts, LinkElement) {
    // Only href and content are set here. Every other field keeps its default, so Slashes starts
    // true and each case adds just what it tests.
    auto f = [](const char* href, const char* content) {
        TLinkFields l;
        l.Href = QString::fromUtf8(href);
        l.Content = QString::fromUtf8(content);
        return l;
    };
    TLinkFields all = f("a.html", "A");
    all.StyleId = QStringLiteral("top");
    all.StyleClass = QStringLiteral("nav");
    all.Title = QStringLiteral("Do góry");
    all.Target = QStringLiteral("_blank");
    TLinkFields withId = f("#x", "X");
    withId.StyleId = QStringLiteral("top");
    // Clearing Slashes is the only way to keep backslashes; by default dir\sub\a.html becomes
    // dir/sub/a.html.
    TLinkFields keepSlashes = f("a\\b.html", "c");
    keepSlashes.Slashes = false;
    const LinkCase cases[] = {
        {"plain", f("http://x.pl/", "x"), "<a href=\"http://x.pl/\">x</a>"},
        {"id gives id and name", withId, "<a href=\"#x\" id=\"top\" name=\"top\">X</a>"},
        {"every attribute in order", all,
         "<a href=\"a.html\" id=\"top\" name=\"top\" class=\"nav\" title=\"Do góry\" "
         "target=\"_blank\">A</a>"},
        {"backslashes turned", f("dir\\sub\\a.html", "a"), "<a href=\"dir/sub/a.html\">a</a>"},
        {"backslashes kept", keepSlashes, "<a href=\"a\\b.html\">c</a>"},
        {"empty content", f("http://", ""), "<a href=\"http://\"></a>"},
    };
    // Each case compares the whole tag. This checks both the attribute order (href, id, name,
    // class, title, target) and that unset attributes are left out; an id is always written twice,
    // as id and as name.
    for (const LinkCase& c : cases)
        EXPECT_EQ(S(BuildLinkTag(c.fields)), c.expected) << c.what;

    EXPECT_EQ(S(InitialHref(QStringLiteral("jan@example.pl"))), "mailto:jan@example.pl");
    EXPECT_EQ(S(InitialHref(QStringLiteral("strona"))), "http://");
    EXPECT_EQ(S(InitialHref(QString())), "http://");
}

TEST(InsertTexts, AnchorTargetsAndRelativePaths) {
    // The anchors of a page, as the outline finds them: "#" and the name, each once.
    const QString page = QStringLiteral("<a name=\"gora\">x</a><p><a id='dol' class=\"k\"></a>"
                                        "<a href=\"#gora\">do góry</a><a name=\"gora\"></a>");
    // The page names gora twice and dol once, through name and id with either kind of quote; the
    // href="#gora" link is not a target. The expected list is sorted and holds each name once.
    EXPECT_EQ(AnchorTargetsForList(CollectAnchorTargets(page)),
              QStringList({QStringLiteral("#dol"), QStringLiteral("#gora")}));
    // Given lines of the form <a #name"> directly, the list keeps first-seen order (gora before
    // dol) and drops the repeated gora. So the sorting in the check above comes from
    // CollectAnchorTargets.
    EXPECT_EQ(AnchorTargetsForList(QStringLiteral("<a #gora\">\n <a #dol\" x>\n<a #gora\">")),
              QStringList({QStringLiteral("#gora"), QStringLiteral("#dol")}));

    // The picture path is made relative to the document's folder: /w/img/a.png seen from
    // /w/index.html is img/a.png.
    EXPECT_EQ(S(RelativeToDocument(QStringLiteral("/w/img/a.png"), QStringLiteral("/w/index.html"))),
              "img/a.png");
    EXPECT_EQ(S(RelativeToDocument(QStringLiteral("/w/a.png"), QStringLiteral("/w/index.html"))), "a.png");
    // Going from /w/x/ back to / takes ../../ before img/a.png.
    EXPECT_EQ(S(RelativeToDocument(QStringLiteral("/img/a.png"), QStringLiteral("/w/x/index.html"))),
              "../../img/a.png");
    // With an empty document path the absolute path comes back unchanged.
    EXPECT_EQ(S(RelativeToDocument(QStringLiteral("/img/a.png"), QString())), "/img/a.png");
}

TEST(InsertTexts, ImageTag) {
    struct Case {
        const char* what;
        TImageFields f;
        const char* expected;
    };
    TImageFields bare;
    bare.Src = QStringLiteral("a.png");
    TImageFields all = bare;
    all.Alt = QStringLiteral("Logo");
    all.Title = QStringLiteral("Nasze logo");
    all.Width = QStringLiteral("120");
    all.Height = QStringLiteral("40");
    all.StyleClass = QStringLiteral("logo");
    all.StyleId = QStringLiteral("l1");
    TImageFields backslash;
    backslash.Src = QStringLiteral("img\\a.png");
    backslash.Alt = QStringLiteral("a");
    TImageFields widthOnly = bare;
    widthOnly.Width = QStringLiteral("10");
    // alt is always written, right after src, even when empty. Other attributes appear only when
    // set, in the order title, width, height, class, id, and the tag closes with " />".
    const Case cases[] = {
        {"alt always, also empty", bare, "<img src=\"a.png\" alt=\"\" />"},
        {"every attribute in order", all,
         "<img src=\"a.png\" alt=\"Logo\" title=\"Nasze logo\" width=\"120\" height=\"40\" class=\"logo\" "
         "id=\"l1\" />"},
        {"backslashes turned", backslash, "<img src=\"img/a.png\" alt=\"a\" />"},
        {"only what is given", widthOnly, "<img src=\"a.png\" alt=\"\" width=\"10\" />"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(BuildImageTag(c.f)), c.expected) << c.what;
}

TEST(InsertTexts, PictureReading) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // A 300×120 picture is read against a 100×100 box. Size reports the full picture, while the
    // preview must fit the box's width.
    TPictureInfo info = ReadPicture(png, QSize(100, 100));
    EXPECT_EQ(info.Size, QSize(300, 120));
    EXPECT_FALSE(info.Preview.isNull());
    EXPECT_LE(info.Preview.width(), 100);
    EXPECT_TRUE(info.Message.isEmpty());

    // A picture whose data is cut off, and a file that is no picture at all: no preview, a message,
    // no crash.
    QFile full(png);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Only the first 60 bytes of the saved PNG are kept, so the header survives but the image data
    // does not.
    out.write(bytes.left(60));
    out.close();
    info = ReadPicture(cut, QSize(100, 100));
    EXPECT_TRUE(info.Preview.isNull());
    EXPECT_FALSE(info.Message.isEmpty());
    const QString text = dir.filePath(QStringLiteral("x.png"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // Plain text under a .png name: the name alone yields no picture, so Size stays invalid and a
    // message is set.
    t.write("to nie jest obraz");
    t.close();
    info = ReadPicture(text, QSize(100, 100));
    EXPECT_FALSE(info.Size.isValid());
    EXPECT_FALSE(info.Message.isEmpty());
}

// ---------------------------------------------------------------- table

QStringList Row(const TTableData& g, int r) {
    // Reads one row across all columns, so cells that were never set come back as empty strings.
    QStringList out;
    for (int c = 0; c < g.ColCount(); ++c)
        out << g.Cell(r, c);
    return out;
}

TEST(InsertTexts, SplittingDelimitedLines) {
    struct Case {
        const char* line;
        const char* sep;
        QStringList fields;
    };
    // Only the last empty field is dropped: "a;;" gives a and one empty field, while "a;;b" keeps
    // its empty middle field.
    const Case cases[] = {
        {"a;b;c", ";", {"a", "b", "c"}},
        {"d;e;f;", ";", {"d", "e", "f"}}, // a separator at the end adds no field
        {"a;;b", ";", {"a", "", "b"}},
        {"a;;", ";", {"a", ""}},
        {"a\tb", "\t", {"a", "b"}},
        {"a, b", ",", {"a", " b"}},
        {"x::y::z", "::", {"x", "y", "z"}},
        {"whole;line", "", {"whole;line"}}, // an empty separator keeps the line whole
        {"\"a,b\",c", ",", {"a,b", "c"}},   // a quoted field holds the separator
        {"\"say \"\"hi\"\"\",x", ",", {"say \"hi\"", "x"}},
        {"\"open,quote", ",", {"\"open,quote"}}, // no closing quote: the text as it stands
        {"", ";", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitDelimitedLine(QString::fromUtf8(c.line), QString::fromUtf8(c.sep)), c.fields)
            << c.line;
}

TEST(InsertTexts, ImportingData) {
    TTableData g;
    // Two, one and three values: three rows and three columns, the missing cells empty.
    ImportDelimited(g, QStringLiteral("a;b\nc\nd;e;f;\n"), QStringLiteral(";"), true);
    // The widest line, d;e;f; with its trailing separator dropped, sets three columns; shorter
    // rows are padded with empty cells.
    ASSERT_EQ(g.RowCount(), 3);
    ASSERT_EQ(g.ColCount(), 3);
    EXPECT_EQ(Row(g, 0), QStringList({"a", "b", ""}));
    EXPECT_EQ(Row(g, 1), QStringList({"c", "", ""}));
    EXPECT_EQ(Row(g, 2), QStringList({"d", "e", "f"}));

    // A final argument of true trims spaces around each value, and the \r of the line end goes
    // too. The grid shrinks from three columns to two.
    ImportDelimited(g, QStringLiteral(" a , b \r\n c "), QStringLiteral(","), true);
    EXPECT_EQ(Row(g, 0), QStringList({"a", "b"}));
    EXPECT_EQ(Row(g, 1), QStringList({"c", ""}));
    ImportDelimited(g, QStringLiteral(" a , b "), QStringLiteral(","), false);
    EXPECT_EQ(Row(g, 0), QStringList({" a ", " b "}));

    // Nothing to import: one empty cell, the old cells gone.
    ImportDelimited(g, QString(), QStringLiteral("\t"), true);
    // Empty input still leaves a 1×1 grid, but StoredCells shows that no cell holds text.
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.StoredCells(), 0);
}

TEST(InsertTexts, GridMovesAndTheLargestGrid) {
    TTableData g;
    ImportDelimited(g, QStringLiteral("1\t2\t3\n4\t5\t6"), QStringLiteral("\t"), true);
    TTableData t = g;
    // Transposing swaps rows and columns: 2×3 becomes 3×2, and row 0 now reads the first column, 1
    // and 4.
    t.Transpose();
    ASSERT_EQ(t.RowCount(), 3);
    ASSERT_EQ(t.ColCount(), 2);
    EXPECT_EQ(Row(t, 0), QStringList({"1", "4"}));
    EXPECT_EQ(Row(t, 2), QStringList({"3", "6"}));
    t.Transpose();
    EXPECT_EQ(Row(t, 1), Row(g, 1));

    TTableData r = g;
    // Reversing columns and then rows turns row 0 from 1 2 3 into 6 5 4. Doing both again restores
    // the grid.
    r.ReverseColumns();
    EXPECT_EQ(Row(r, 0), QStringList({"3", "2", "1"}));
    r.ReverseRows();
    EXPECT_EQ(Row(r, 0), QStringList({"6", "5", "4"}));
    r.ReverseRows();
    r.ReverseColumns();
    EXPECT_EQ(Row(r, 0), Row(g, 0));

    TTableData m = g;
    // MoveColumn(0, 2) takes column 0 out and reinserts it at index 2, so 1 2 3 becomes 2 3 1.
    // MoveColumn(2, 0) undoes this.
    m.MoveColumn(0, 2);
    EXPECT_EQ(Row(m, 0), QStringList({"2", "3", "1"}));
    m.MoveColumn(2, 0);
    EXPECT_EQ(Row(m, 0), Row(g, 0));
    m.MoveRow(1, 0);
    EXPECT_EQ(Row(m, 0), QStringList({"4", "5", "6"}));

    // Shrinking drops the cells outside; the largest grid holds only what has text.
    m.Resize(1, 2);
    EXPECT_EQ(m.StoredCells(), 2);
    TTableData big;
    // A kMaxSize square costs nothing until filled, since only cells with text are stored.
    big.Resize(TTableData::kMaxSize, TTableData::kMaxSize);
    big.SetCell(31999, 31999, QStringLiteral("z"));
    // Transposing leaves the diagonal cell (31999, 31999) in place. ReverseRows then moves it to
    // row kMaxSize - 1 - 31999, which is row 0 only when kMaxSize is 32000.
    big.Transpose();
    big.ReverseRows();
    EXPECT_EQ(big.Cell(0, 31999), QStringLiteral("z"));
    EXPECT_EQ(big.StoredCells(), 1);
    // Sizes are clamped: 40000 rows become kMaxSize, and zero columns become one.
    big.Resize(40000, 0);
    EXPECT_EQ(big.RowCount(), TTableData::kMaxSize);
    EXPECT_EQ(big.ColCount(), 1);
}

TEST(InsertTexts, TableText) {
    TTableData g;
    // The source grid has three rows of two: A B, then 1 and an empty cell, then 2 3.
    ImportDelimited(g, QStringLiteral("A;B\n1;\n2;3"), QStringLiteral(";"), true);
    struct Case {
        const char* what;
        std::function<void(TTableOptions&)> set;
        const char* expected;
    };
    // The first case shows the defaults: border 1 is not written, cellspacing is 0, summary is
    // empty, and each row gets lines of its own indented by four and eight spaces, ending in \r\n.
    const Case cases[] = {
        {"defaults: border 1 writes no border", [](TTableOptions&) {},
         "<table cellspacing=\"0\" summary=\"\">\r\n<tbody>\r\n"
         "    <tr>\r\n        <td>A</td><td>B</td>\r\n    </tr>\r\n"
         "    <tr>\r\n        <td>1</td><td></td>\r\n    </tr>\r\n"
         "    <tr>\r\n        <td>2</td><td>3</td>\r\n    </tr>\r\n"
         "</tbody>\r\n</table>"},
        {"border 0, caption as summary, class and id",
         [](TTableOptions& o) {
             // Border 0 is written out, unlike the default 1. The title becomes both the summary
             // and a caption, and with SeparateRow off the rows run together on one line.
             o.Border = 0;
             o.Spacing = 2;
             o.Title = QStringLiteral("Ceny");
             o.StyleClass = QStringLiteral("c");
             o.StyleId = QStringLiteral("t");
             o.SeparateRow = false;
         },
         "<table border=\"0\" cellspacing=\"2\" summary=\"Ceny\" class=\"c\" "
         "id=\"t\">\r\n<caption>Ceny</caption>\r\n"
         "<tbody>\r\n<tr><td>A</td><td>B</td></tr><tr><td>1</td><td></td></tr><tr><td>2</td><td>3</td></tr>"
         "</tbody>\r\n</table>"},
        {"title not as summary",
         [](TTableOptions& o) {
             o.Title = QStringLiteral("T");
             // With CaptionAsSummary off, the title appears only as the caption and summary stays
             // empty.
             o.CaptionAsSummary = false;
             o.SeparateRow = false;
         },
         "<table cellspacing=\"0\" summary=\"\">\r\n<caption>T</caption>\r\n<tbody>\r\n"
         "<tr><td>A</td><td>B</td></tr><tr><td>1</td><td></td></tr><tr><td>2</td><td>3</td></tr></"
         "tbody>\r\n</table>"},
        {"only the footer: empty thead, tfoot before tbody", [](TTableOptions& o) { o.InsFoot = true; },
         "<table cellspacing=\"0\" summary=\"\">\r\n<thead>\r\n</thead>\r\n"
         "<tfoot>\r\n    <tr>\r\n        <td>2</td><td>3</td>\r\n    </tr>\r\n</tfoot>\r\n<tbody>\r\n"
         "    <tr>\r\n        <td>A</td><td>B</td>\r\n    </tr>\r\n"
         "    <tr>\r\n        <td>1</td><td></td>\r\n    </tr>\r\n</tbody>\r\n</table>"},
        {"header with separate cells, indentation and fill text",
         [](TTableOptions& o) {
             // InsHeader moves the first row into thead with th cells, and an empty tfoot still
             // follows. SeparateCell puts each cell on its own line, FillEmpty writes &nbsp; for
             // the empty cell, and Indent 2 with TabWidth 2 steps two spaces per level.
             o.InsHeader = true;
             o.SeparateCell = true;
             o.FillEmpty = true;
             o.Indent = 2;
             o.TabWidth = 2;
         },
         "<table cellspacing=\"0\" summary=\"\">\r\n"
         "  <thead>\r\n    <tr>\r\n      <th>A</th>\r\n      <th>B</th>\r\n    </tr>\r\n  </thead>\r\n"
         "  <tfoot>\r\n  </tfoot>\r\n  <tbody>\r\n"
         "    <tr>\r\n      <td>1</td>\r\n      <td>&nbsp;</td>\r\n    </tr>\r\n"
         "    <tr>\r\n      <td>2</td>\r\n      <td>3</td>\r\n    </tr>\r\n"
         "  </tbody>\r\n  </table>"},
    };
    // A fresh TTableOptions per case keeps one case's settings out of the next. In the footer
    // case, InsFoot alone moves the last row, 2 3, into a tfoot placed before tbody and leaves an
    // empty thead.
    for (const Case& c : cases) {
        TTableOptions o;
        c.set(o);
        EXPECT_EQ(S(BuildTableText(g, o)), c.expected) << c.what;
    }
    // An empty grid is one empty cell.
    EXPECT_EQ(
        S(BuildTableText(TTableData{}, TTableOptions{})),
        "<table cellspacing=\"0\" summary=\"\">\r\n<tbody>\r\n    <tr>\r\n        <td></td>\r\n    </tr>\r\n"
        "</tbody>\r\n</table>");
}

// ---------------------------------------------------------------- palettes

TEST(InsertTexts, PaletteFiles) {
    // The three header lines and the blank and space-only lines add no colour. A missing value
    // reads as 0 and one above 255 as 255, so 10 20 gives (10, 20, 0) and 300 1 2 gives (255, 1,
    // 2).
    const std::vector<uint32_t> pal = ParsePalText(QStringLiteral(
        "JASC\r\nPaleta\r\n-----\r\n255 0 0\r\n0\t128\t255\r\n10 20\r\n300 1 2\r\n\r\n  \r\n"));
    EXPECT_EQ(pal, (std::vector<uint32_t>{PaletteColor(255, 0, 0), PaletteColor(0, 128, 255),
                                          PaletteColor(10, 20, 0), PaletteColor(255, 1, 2)}));

    // In the GIMP form the header and # lines add nothing, and a name after the tab is ignored.
    // The expected list reads 12 x 7 as (12, 255, 7) and clamps 300 -5 9 to (255, 0, 9).
    const std::vector<uint32_t> gpl =
        ParseGplText(QStringLiteral("GIMP Palette\nName: Test\nColumns: 4\n#\n  0   0 255\tBlue\n255 255   "
                                    "0\tYellow\n12 x 7\t\n300 -5 9\tOut\n1 2 3\n"));
    EXPECT_EQ(gpl, (std::vector<uint32_t>{PaletteColor(0, 0, 255), PaletteColor(255, 255, 0),
                                          PaletteColor(12, 255, 7), PaletteColor(255, 0, 9)}));

    // Saved and read back: the same 256 colours.
    std::vector<uint32_t> cells(kPaletteSize, kPaletteWhite);
    // Each cell gets a colour from its index: cell 0 is (0, 255, 0) and cell 1 is (1, 254, 7). A
    // round trip that shifted or dropped a cell would therefore fail.
    for (int i = 0; i < kPaletteSize; ++i)
        cells[size_t(i)] = PaletteColor(i, 255 - i, (i * 7) % 256);
    // The text starts with a Windows-1250 title line, a version line built from the given string,
    // and 29 dashes. Then comes one tab-separated colour per line.
    const QByteArray file = PalFileText(cells, QStringLiteral("2.1.0.0"));
    EXPECT_TRUE(
        file.startsWith(encodeWin1250(QStringLiteral("Mirex - Paleta kolorów\r\nWersja 2.1.0.0\r\n")) +
                        QByteArray(29, '-') + "\r\n0\t255\t0\r\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("moja.pal"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    // Reading the written file back must give an empty Error and all kPaletteSize colours in their
    // original order.
    TPaletteRead read = ReadPaletteFile(path);
    EXPECT_TRUE(read.Error.isEmpty());
    EXPECT_EQ(read.Colors, cells);

    // Damaged or missing files are refused; the two other formats read nothing.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile w(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(bytes);
        return dir.filePath(QLatin1String(name));
    };
    // PNG bytes under a .pal name, a GIMP header with no colours, and a path that does not exist
    // all set Error.
    EXPECT_FALSE(
        ReadPaletteFile(write("zla.pal", QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 18))).Error.isEmpty());
    EXPECT_FALSE(ReadPaletteFile(write("pusta.gpl", "GIMP Palette\nName: x\n")).Error.isEmpty());
    EXPECT_FALSE(ReadPaletteFile(dir.filePath(QStringLiteral("brak.pal"))).Error.isEmpty());
    // A .ccf file gives neither an error nor any colours, even though its line holds three
    // numbers.
    read = ReadPaletteFile(write("inna.ccf", "1 2 3\n"));
    EXPECT_TRUE(read.Error.isEmpty());
    EXPECT_TRUE(read.Colors.empty());
    // Any other extension reads the PAL form.
    EXPECT_EQ(ReadPaletteFile(write("kolory.txt", "1 2 3\n")).Colors,
              (std::vector<uint32_t>{PaletteColor(1, 2, 3)}));
}

TEST(InsertTexts, AddingColours) {
    std::vector<uint32_t> cells(kPaletteSize, kPaletteWhite);
    cells[0] = PaletteColor(1, 1, 1);
    cells[2] = PaletteColor(9, 9, 9);
    // White marks a free cell. With cells 0 and 2 taken, index 1 is the first white cell, so it is
    // the answer.
    EXPECT_EQ(AddColorTo(cells, PaletteColor(5, 5, 5)), 1);  // the first free place
    EXPECT_EQ(AddColorTo(cells, PaletteColor(9, 9, 9)), -1); // held already, though behind a free place
    // Adding white itself gives -1, as does a colour already present or a palette with no white
    // cell left.
    EXPECT_EQ(AddColorTo(cells, kPaletteWhite), -1);
    std::fill(cells.begin(), cells.end(), PaletteColor(1, 2, 3));
    EXPECT_EQ(AddColorTo(cells, PaletteColor(4, 5, 6)), -1); // full
}

// ---------------------------------------------------------------- entities

TEST(InsertTexts, EntityTable) {
    initResources();
    const std::vector<TEntityRow>& table = EntityTable();
    // The table must hold at least 250 rows and begin with the double quote, number 34.
    ASSERT_GE(table.size(), 250u);
    EXPECT_EQ(S(table.front().Number), "&#34;");
    EXPECT_EQ(S(table.front().Name), "&quot;");
    int last = 0;
    QStringList names;
    for (const TEntityRow& e : table) {
        // Code points must rise strictly from row to row, so the table is sorted with no repeated
        // number. Because last starts at 0, every code point must be above 0.
        const int cp = EntityCodePoint(e);
        EXPECT_GT(cp, last) << S(e.Number);
        last = cp;
        // Each name is a full & ... ; reference and appears only once.
        EXPECT_TRUE(e.Name.startsWith('&') && e.Name.endsWith(';')) << S(e.Name);
        EXPECT_FALSE(names.contains(e.Name)) << S(e.Name);
        names << e.Name;
        // English, then the Polish in brackets.
        EXPECT_TRUE(e.Description.endsWith(')') && e.Description.contains(" (")) << S(e.Description);
    }
    // Spot checks across Latin letters, currency, arrows, punctuation and &apos;.
    for (const char* name :
         {"&nbsp;", "&Aacute;", "&euro;", "&rArr;", "&hArr;", "&hellip;", "&diams;", "&apos;"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    // The row for &oacute; is found by name, and its description must carry the Polish wording.
    const auto ugrave =
        std::find_if(table.begin(), table.end(), [](const TEntityRow& e) { return e.Name == "&oacute;"; });
    ASSERT_NE(ugrave, table.end());
    EXPECT_TRUE(ugrave->Description.contains(QStringLiteral("mała litera o z akcentem ostrym")));
}

TEST(InsertTexts, EntityInserts) {
    auto row = [](const char* number, const char* name) {
        return TEntityRow{QLatin1String(number), QLatin1String(name), QString()};
    };
    struct Case {
        TEntityRow e;
        TEntityColumn column;
        uint8_t codePage;
        const char* text;
    };
    // The Character column gives the literal character only when the code page can hold it, such
    // as é (233) in Windows-1250 or ¥ (165) in UTF-16. Otherwise it gives the numeric reference.
    // &lt; in this column inserts a bare <.
    const Case cases[] = {
        {row("&#8658;", "&rArr;"), TEntityColumn::Character, cpUtf8, "&#8658;"}, // above 255: the reference
        {row("&#233;", "&eacute;"), TEntityColumn::Character, cpWin1250, "é"},
        {row("&#185;", "&sup1;"), TEntityColumn::Character, cpUtf8, "¹"},
        {row("&#185;", "&sup1;"), TEntityColumn::Character, cpWin1250, "&#185;"}, // never "ą"
        {row("&#165;", "&yen;"), TEntityColumn::Character, cpWin1250, "&#165;"},
        {row("&#165;", "&yen;"), TEntityColumn::Character, cpIso88592, "&#165;"},
        {row("&#165;", "&yen;"), TEntityColumn::Character, cpUtf16, "¥"},
        {row("&#60;", "&lt;"), TEntityColumn::Character, cpWin1250, "<"},
        {row("&#193;", "&Aacute;"), TEntityColumn::Name, cpWin1250, "&Aacute;"},
        {row("&#193;", "&Aacute;"), TEntityColumn::Number, cpWin1250, "&#193;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(ComputeEntityInsert(c.e, c.column, c.codePage).Text()), c.text) << S(c.e.Name);
    const TEntityInsert byName =
        ComputeEntityInsert(row("&#193;", "&Aacute;"), TEntityColumn::Name, cpWin1250);
    // By name the insert keeps the bare name Aacute and the pattern &%s;, which together make
    // &Aacute;.
    EXPECT_EQ(S(byName.Name), "Aacute");
    EXPECT_EQ(S(byName.Pattern), "&%s;");
    const TEntityInsert character =
        ComputeEntityInsert(row("&#233;", "&eacute;"), TEntityColumn::Character, cpUtf8);
    // For a character, the name is the character itself and the pattern is plain %s.
    EXPECT_EQ(S(character.Name), "é");
    EXPECT_EQ(S(character.Pattern), "%s");
}

} // namespace
