// The text work behind the document dialogs: replacement-list escapes, pairs and files; the head read
// into the meta editor's fields and written back; the lines found and replaced across documents.
#include "frm_meta.h"
#include "search_ex.h"
#include "swaps.h"
#include "code_pages.h"

#include <gtest/gtest.h>

using namespace mirex;

namespace {
QString q(const char* s) { return QString::fromUtf8(s); }
} // namespace

// ---------------------------------------------------------------- replacement lists

TEST(SwapEscapes, DecodeTable) {
    // Each pair is typed text and what DecodeSwapEscapes must give. "//" gives one slash and "/P"
    // gives CR LF. "/T" gives a tab, "/C" a carriage return, and "/L" and "/F" a line feed each.
    // Unknown letters, the lowercase "/p" and a trailing slash stay as typed. "////" giving "//"
    // shows that pairs are taken left to right, so "///P" is a slash followed by CR LF.
    const std::pair<const char*, const char*> cases[] = {
        {"a//b", "a/b"},      {"/P", "\r\n"},   {"/p", "/p"},       {"///P", "/\r\n"}, {"/X", "/X"},
        {"/T/C/L/F", "\t\r\n\n"}, {"x/", "x/"}, {"////", "//"},     {"", ""},
    };
    // The input is streamed into the failure message, so a failing row names its own text.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DecodeSwapEscapes(q(in)), q(out)) << in;
    // Kept outside the table because the expected text is built with a QChar rather than a UTF-8
    // literal; "/S" must give a no-break space.
    EXPECT_EQ(DecodeSwapEscapes(q("a/Sb")), q("a") + QChar(0x00A0) + q("b"));
}

// Each list is given as raw text, one pair per line with before and after split by a tab, and it
// goes through ParseSwapLines before it is applied.
TEST(SwapApply, PairsTable) {
    struct Case {
        const char* name;
        const char* text;
        const char* pairs;
        bool ignoreCase;
        const char* expected;
    };
    // In "pairs apply in order", "a ab" first becomes "b bb" and then "c cc", so each pair works
    // on the output of the pairs before it. In "empty before changes nothing", a line with an
    // empty before and a line with no tab both leave the text alone. With ignoreCase set, "ąB"
    // matches both "Ąb" and "ąb".
    const Case cases[] = {
        {"escapes in both texts", "x a/b y", "a//b\tc/Pd", false, "x c\r\nd y"},
        {"pairs apply in order", "a ab", "a\tb\nb\tc", false, "c cc"},
        {"case kept", "Ala ala", "ala\tkot", false, "Ala kot"},
        {"case ignored, Polish letters", "Ąb ąb", "ąB\tx", true, "x x"},
        {"empty before changes nothing", "abc", "\tzzz\nno tab here", false, "abc"},
        {"after may be empty", "a-b-c", "-\t", false, "abc"},
        {"CR LF lines of a file", "ab", "a\tA\r\nb\tB\r\n", false, "AB"},
    };
    // The case name goes into the message; the list parsed from the text feeds ApplySwapsToText
    // directly.
    for (const Case& c : cases)
        EXPECT_EQ(ApplySwapsToText(q(c.text), ParseSwapLines(q(c.pairs)), c.ignoreCase), q(c.expected)) << c.name;
}

// Every row the dialog has is filled, and each after text holds a tab of its own. The file line
// therefore carries two tabs, and reading must split at the first tab only.
TEST(SwapFile, RoundTripOfAFullListIsByteExact) {
    std::vector<TSwapPair> pairs;
    for (int i = 0; i < TfrmSwap::kPairRows; ++i)
        pairs.push_back({q("zażółć ") + QString::number(i), q("gęślą\tjaźń ") + QString::number(i)});
    // The bytes are compared with encodeWin1250 output, so the file is written in that code page
    // and not in UTF-8.
    const QByteArray bytes = WriteSwapFile(pairs);
    // One CR LF per pair means every line is terminated, the last included, and no extra line is
    // written.
    EXPECT_EQ(bytes.count("\r\n"), TfrmSwap::kPairRows);
    EXPECT_TRUE(bytes.startsWith(encodeWin1250(q("zażółć 0\tgęślą\tjaźń 0\r\n"))));
    // Reading with the dialog's row limit must give back the same pairs, the inner tab of each
    // after text included.
    EXPECT_EQ(ReadSwapFile(bytes, TfrmSwap::kPairRows), pairs);
    // A 255th line finds no row.
    const QByteArray longer = bytes + "extra\tline\r\n";
    // The extra line is dropped and the result stays at the limit rather than growing.
    EXPECT_EQ(ReadSwapFile(longer, TfrmSwap::kPairRows).size(), size_t(TfrmSwap::kPairRows));
}

TEST(SwapFile, EmptyBeforeIsNotWrittenAndLinesKeepTheirRows) {
    // A pair with an empty before is left out of the file entirely. A pair with an empty after
    // still writes its tab, giving "c\t".
    EXPECT_EQ(WriteSwapFile({{q("a"), q("b")}, {QString(), q("lost")}, {q("c"), QString()}}), QByteArray("a\tb\r\nc\t\r\n"));
    // The input mixes LF and CR LF endings and has a blank middle line. The limit of 10 is above
    // the line count, and the result has 3 entries, so reading does not pad up to the limit.
    const std::vector<TSwapPair> read = ReadSwapFile("a\tb\n\nc\r\n", 10);
    // ASSERT stops the test before read[1] and read[2] are indexed on a short result.
    ASSERT_EQ(read.size(), 3u);
    // The blank line still takes a row, as an empty pair, so "c" keeps row 2.
    EXPECT_EQ(read[1], TSwapPair{});
    // A line with no tab is read as a before with an empty after.
    EXPECT_EQ(read[2], (TSwapPair{q("c"), QString()}));
    int lost = 0;
    // The optional second argument receives how many characters could not be encoded.
    WriteSwapFile({{q("€ → ☃"), q("x")}}, &lost);
    EXPECT_EQ(lost, 2); // the euro sign is in the code page, the arrow and the snowman are not
}

// A plain name gets ".swa" added. A name that already has an extension keeps it, with surrounding
// blanks trimmed. Any slash, backslash, "..", or an empty or blank name gives no name at all.
TEST(SwapFile, TypedNamesStayInTheListsFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"polskie", "polskie.swa"}, {" lista.txt ", "lista.txt"}, {"../x", nullptr}, {"/etc/passwd", nullptr},
        {"a\\b", nullptr},          {"..", nullptr},             {"", nullptr},      {"  ", nullptr},
    };
    // A null expected value marks a name that must be refused, which is an empty optional.
    for (const auto& [typed, expected] : cases) {
        const std::optional<QString> name = SwapFileNameFor(q(typed));
        if (expected)
            EXPECT_EQ(name.value_or(QString()), q(expected)) << typed;
        else
            EXPECT_FALSE(name.has_value()) << typed;
    }
}

// ---------------------------------------------------------------- the head

namespace {

// Keeps what ParseHead cut from the document together with the fields it filled, so a test can
// rebuild the document from both.
struct HeadRun {
    THeadCut cut;
    THeadFields fields;
};

// The start fields are moved in before ParseHead runs. This lets a test preset values and see
// which ones ParseHead overwrites; ParseHead fills the fields in place and returns the cut.
HeadRun parse(const QString& doc, THeadFields start = {}) {
    HeadRun r;
    r.fields = std::move(start);
    r.cut = ParseHead(doc, r.fields, 2);
    return r;
}

// BuildHead writes the fields as head text with the given indent and the line break found in the
// document, and InsertHead puts that text where the cut left its placeholder. The two-space
// default matches the expected texts in RebuildTable.
QString rebuild(const HeadRun& r, const QString& indent = QStringLiteral("  ")) {
    return InsertHead(r.cut, BuildHead(r.fields, indent, r.cut.LineBreak));
}

} // namespace

// The counts pin the contents of the dialog's combo boxes. The first and last languages show the
// list is ordered by code.
TEST(MetaHead, LanguageAndRobotsLists) {
    EXPECT_EQ(MetaLanguages().size(), 118);
    EXPECT_EQ(MetaLanguages().first(), q("af|afrykanerski"));
    EXPECT_EQ(MetaLanguages().last(), q("zu|zuluski"));
    for (const char* item : {"pl|polski", "de-at|niemiecki (Austria)", "en-us|angielski (Stany Zjednoczone)"})
        EXPECT_TRUE(MetaLanguages().contains(q(item))) << item;
    // Exactly one bar per language entry lets each entry be split into a code and a display name.
    for (const QString& item : MetaLanguages())
        EXPECT_EQ(item.count(u'|'), 1) << qPrintable(item);
    EXPECT_EQ(MetaRobotsRules().size(), 10);
    EXPECT_EQ(MetaLinkTypes().size(), 17);
}

// Documents and the document after "Wstaw" without changes: the head in the fixed order, indented.
TEST(MetaHead, RebuildTable) {
    struct Case {
        const char* name;
        const char* document;
        const char* expected;
    };
    // Each case gives a document and the expected rebuild. Recognised metas come back
    // double-quoted and ending in " />", in a fixed order: a content type with a charset first,
    // then description before title. An unrecognised meta keeps its single-quoted value, and links
    // are kept verbatim after the recognised fields. Refresh "URL=" becomes "url=", and robots
    // values lose their blanks and are lowercased. A missing head is created after the html start
    // tag, or at the very front. A head with no end tag ends before the body, and an unfinished
    // title runs to the end of the head. Placeholder-like text in the body is not treated as the
    // cut.
    const Case cases[] = {
        {"title and description",
         "<html>\n<head>\n<title>Strona</title>\n<meta name=\"description\" content=\"Opis\">\n</head>\n<body>x</body>\n</html>\n",
         "<html>\n<head>\n  <meta name=\"description\" content=\"Opis\" />\n  <title>Strona</title>\n</head>\n<body>x</body>\n</html>\n"},
        {"CR LF document keeps CR LF",
         "<head>\r\n  <title>T</title>\r\n</head>\r\n<p>a</p>\r\n",
         "<head>\r\n  <title>T</title>\r\n</head>\r\n<p>a</p>\r\n"},
        {"content type without charset stays as another meta",
         "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html\">\n</head>\n",
         "<head>\n  <meta http-equiv=\"Content-Type\" content=\"text/html\" />\n</head>\n"},
        {"content type with charset is written first",
         "<head>\n<title>T</title>\n<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />\n</head>\n",
         "<head>\n  <meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />\n  <title>T</title>\n</head>\n"},
        {"other meta: only spacing and its end change",
         "<head>\n< meta name = \"viewport\" content= 'width=device-width'>\n</head>\n",
         "<head>\n  <meta name=\"viewport\" content='width=device-width' />\n</head>\n"},
        {"link elements and other text are kept",
         "<head>\n<link rel=\"stylesheet\" href=\"a.css\">\n<title>T</title>\n</head>\n",
         "<head>\n  <title>T</title>\n  <link rel=\"stylesheet\" href=\"a.css\">\n</head>\n"},
        {"refresh with an address",
         "<head><meta http-equiv=\"refresh\" content=\"5; URL=next.html\"></head><body></body>",
         "<head>  <meta http-equiv=\"refresh\" content=\"5; url=next.html\" />\n</head><body></body>"},
        {"robots rule with blanks is recognised",
         "<head>\n<meta name=\"robots\" content=\" Index , Follow\">\n</head>\n",
         "<head>\n  <meta name=\"robots\" content=\"index,follow\" />\n</head>\n"},
        {"head with attributes",
         "<!DOCTYPE html>\n<html>\n<head profile=\"x\">\n<title>T</title>\n</head>\n<body>\n  <p>keep</p>\n</body>\n",
         "<!DOCTYPE html>\n<html>\n<head profile=\"x\">\n  <title>T</title>\n</head>\n<body>\n  <p>keep</p>\n</body>\n"},
        {"no head: an empty one after the html start tag",
         "<!DOCTYPE html>\n<html lang=\"pl\">\n<body>\n\n  <p>keep</p>\n</body>\n</html>\n",
         "<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n</head>\n<body>\n\n  <p>keep</p>\n</body>\n</html>\n"},
        {"no html either: the head goes in front", "  <p>a</p>\n", "<head>\n</head>\n  <p>a</p>\n"},
        {"no end of the head: it ends before the body",
         "<html>\n<head>\n<title>T</title>\n<body>\n  text\n</body>\n",
         "<html>\n<head>\n  <title>T</title>\n</head>\n<body>\n  text\n</body>\n"},
        {"placeholder text in the page is left alone",
         "<head>\n<title>T</title>\n</head>\n<p>#MIREX_HEADER#</p>\n",
         "<head>\n  <title>T</title>\n</head>\n<p>#MIREX_HEADER#</p>\n"},
        {"unfinished title takes the rest of the head",
         "<head>\n<title>T\n</head>\n<p>x</p>\n",
         "<head>\n  <title>T</title>\n</head>\n<p>x</p>\n"},
    };
    // Two checks run per case: the expected rebuild, and that rebuilding the expected text changes
    // nothing.
    for (const Case& c : cases) {
        const HeadRun r = parse(q(c.document));
        // Every cut holds the placeholder, even when the document had no head, so InsertHead
        // always has a place to write.
        EXPECT_TRUE(r.cut.Text.contains(kHeadPlaceholder)) << c.name;
        EXPECT_EQ(rebuild(r), q(c.expected)) << c.name;
        // Written once, the head reads back to the same text.
        EXPECT_EQ(rebuild(parse(q(c.expected))), q(c.expected)) << c.name;
    }
}

TEST(MetaHead, FullHeadRoundTrip) {
    const QString doc = q("<html>\r\n<head>\r\n"
                          "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1250\">\r\n"
                          "<meta name=\"keywords\" content=\"a, b\">\r\n"
                          "<meta name=\"description\" content='Krótki opis'>\r\n"
                          "<meta http-equiv=\"content-language\" content=\"DE-AT\">\r\n"
                          "<meta name=\"author\" content=\"Jan\">\r\n"
                          "<meta name=\"reply-to\" content=\"jan@example.com\">\r\n"
                          "<meta name=\"generator\" content=\"Gen\">\r\n"
                          "<meta name=\"authoring-tool\" content=\"Tool\">\r\n"
                          "<meta name=\"robots\" content=\"none\">\r\n"
                          "<meta name=\"creation-date\" content=\"Mon, 05 Feb 2024 13:01:02 +0100\">\r\n"
                          "<meta name=\"expires\" content=\"Tue, 06 Feb 2024 14:00:00 +0100\">\r\n"
                          "<meta http-equiv=\"refresh\" content=\"30\">\r\n"
                          "<title>Tytuł</title>\r\n"
                          "<style>p { }</style>\r\n"
                          "</head>\r\n<body></body>\r\n</html>");
    // A windows-1250 head with CR LF breaks, in which every recognised field is present once plus
    // one style element that no rule claims.
    HeadRun r = parse(doc);
    const THeadFields& f = r.fields;
    EXPECT_TRUE(f.ContentTypeFound);
    EXPECT_EQ(f.ContentType, q("text/html; charset=windows-1250"));
    EXPECT_EQ(f.Keywords.Value, q("a, b"));
    EXPECT_EQ(f.Description.Value, q("Krótki opis"));
    EXPECT_TRUE(f.LanguageChecked);
    // "DE-AT" is stored lowercased as the language code.
    EXPECT_EQ(f.Language, q("de-at"));
    EXPECT_EQ(f.Author.Value, q("Jan"));
    EXPECT_EQ(f.ReplyTo.Value, q("jan@example.com"));
    EXPECT_EQ(f.Generator.Value, q("Gen"));
    EXPECT_EQ(f.Authoring.Value, q("Tool"));
    EXPECT_EQ(f.Robots, q("none"));
    EXPECT_TRUE(f.Creation.Checked && f.Expires.Checked);
    EXPECT_TRUE(f.RefreshChecked);
    EXPECT_EQ(f.RefreshSeconds, 30);
    // A refresh value with no url part gives the seconds and leaves the address empty.
    EXPECT_TRUE(f.RefreshUrl.isEmpty());
    EXPECT_EQ(f.Title.Value, q("Tytuł"));
    // The unclaimed style line is stored with two leading spaces. Rebuilding with an empty indent
    // still writes them, so that indent lives in the stored line itself.
    EXPECT_EQ(f.OtherHead, QStringList{q("  <style>p { }</style>")});
    // Navigation is set after parsing. The "alternate" row is written with an RSS type and title
    // added, while "next" gets only rel and href.
    r.fields.Navigation = {{q("alternate"), q("rss.xml")}, {q("next"), q("b.html")}};
    // An empty indent puts every written line at column 0, which makes the fixed order easy to
    // read in the expected text.
    const QString out = rebuild(r, QString());
    // The rebuild order is content type, description, keywords, language, author, reply-to,
    // generator, authoring tool, robots, expires before creation date, refresh, navigation links,
    // title, then the other lines. The single-quoted description comes back double-quoted.
    EXPECT_EQ(out, q("<html>\r\n<head>\r\n"
                     "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1250\" />\r\n"
                     "<meta name=\"description\" content=\"Krótki opis\" />\r\n"
                     "<meta name=\"keywords\" content=\"a, b\" />\r\n"
                     "<meta http-equiv=\"content-language\" content=\"de-at\" />\r\n"
                     "<meta name=\"author\" content=\"Jan\" />\r\n"
                     "<meta name=\"reply-to\" content=\"jan@example.com\" />\r\n"
                     "<meta name=\"generator\" content=\"Gen\" />\r\n"
                     "<meta name=\"authoring-tool\" content=\"Tool\" />\r\n"
                     "<meta name=\"robots\" content=\"none\" />\r\n"
                     "<meta name=\"expires\" content=\"Tue, 06 Feb 2024 14:00:00 +0100\" />\r\n"
                     "<meta name=\"creation-date\" content=\"Mon, 05 Feb 2024 13:01:02 +0100\" />\r\n"
                     "<meta http-equiv=\"refresh\" content=\"30\" />\r\n"
                     "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"RSS\" href=\"rss.xml\" />\r\n"
                     "<link rel=\"next\" href=\"b.html\" />\r\n"
                     "<title>Tytuł</title>\r\n"
                     "  <style>p { }</style>\r\n"
                     "</head>\r\n<body></body>\r\n</html>"));
    // The links written are not read back as navigation rows; they stay with the head's other lines.
    const HeadRun again = parse(out);
    EXPECT_TRUE(again.fields.Navigation.empty());
    EXPECT_TRUE(again.fields.OtherHead.join(u'\n').contains(q("rel=\"next\"")));
}

// The preset fields show which ones ParseHead resets and which it leaves. Author is kept because
// the document has no author meta. ContentTypeFound and Navigation are cleared even so.
TEST(MetaHead, FieldsTheDocumentDoesNotFillKeepTheirValues) {
    THeadFields before;
    before.Author = {true, q("Ktoś")};
    before.ContentTypeFound = true;
    before.Navigation = {{q("next"), q("x")}};
    before.Language = q("fr");
    // An unknown language code still ticks the language box, but the preset choice stays selected.
    HeadRun r = parse(q("<head><meta http-equiv=\"content-language\" content=\"xx\"></head>"), before);
    EXPECT_EQ(r.fields.Author.Value, q("Ktoś"));
    EXPECT_FALSE(r.fields.ContentTypeFound);
    EXPECT_TRUE(r.fields.Navigation.empty());
    EXPECT_TRUE(r.fields.LanguageChecked);
    EXPECT_EQ(r.fields.Language, q("fr")); // no language "xx": the choice stays
}

// Each meta must turn on exactly one of the four fields. A name matches regardless of case,
// "author" in the content does not count, and "authoring-tool" is not taken as author.
TEST(MetaHead, RuleOrderDecidesTheField) {
    const std::pair<const char*, const char*> cases[] = {
        {"<meta name=\"Author\" content=\"Jan\">", "author"},
        {"<meta name=\"description\" content=\"author\">", "description"},
        {"<meta name=\"authoring-tool\" content=\"x\">", "authoring"},
        {"<meta name=\"Refresh\" content=\"abc; url = a.html\">", "refresh"},
    };
    for (const auto& [meta, field] : cases) {
        const HeadRun r = parse(q("<head>") + q(meta) + q("</head>"));
        const QString f = q(field);
        // All four flags are compared for every meta, so a meta that filled two fields would fail.
        EXPECT_EQ(r.fields.Author.Checked, f == u"author") << meta;
        EXPECT_EQ(r.fields.Description.Checked, f == u"description") << meta;
        EXPECT_EQ(r.fields.Authoring.Checked, f == u"authoring") << meta;
        EXPECT_EQ(r.fields.RefreshChecked, f == u"refresh") << meta;
        if (f == u"refresh") {
            EXPECT_EQ(r.fields.RefreshSeconds, 0);
            EXPECT_EQ(r.fields.RefreshUrl, q("a.html"));
        }
    }
}

// Passing true selects the English day and month names, which the date metas need.
TEST(MetaHead, Dates) {
    const QDateTime when(QDate(2024, 2, 5), QTime(13, 1, 2));
    EXPECT_EQ(FormatMetaDate(when, true), q("Mon, 05 Feb 2024 13:01:02 +0100"));
    // With an invalid fallback the round trip still gives back the same value, so nothing in a
    // well-formed text comes from the fallback.
    EXPECT_EQ(ReadMetaDate(FormatMetaDate(when, true), QDateTime()), when);
    const QDateTime now(QDate(2030, 7, 20), QTime(8, 9, 10));
    // Each part that cannot be read, or gives no valid date or time, is taken from now. The month
    // is matched regardless of case, and an unreadable day takes now's day, 20. "31 Feb" takes day
    // 20 as well, and hour 25 takes now's whole time. An unknown month and broken year take now's
    // month and year but keep day 06, and empty text gives now itself.
    const std::pair<const char*, QDateTime> cases[] = {
        {"Tue, 06 FEB 2024 14:00:00 +0100", QDateTime(QDate(2024, 2, 6), QTime(14, 0))},
        {"Tue, xx Feb 2024 14:00:00", QDateTime(QDate(2024, 2, 20), QTime(14, 0))},
        {"Tue, 31 Feb 2024 25:00:00", QDateTime(QDate(2024, 2, 20), QTime(8, 9, 10))},
        {"Tue, 06 Foo 20x4", QDateTime(QDate(2030, 7, 6), QTime(8, 9, 10))},
        {"", now},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ReadMetaDate(q(value), now), expected) << value;
}

// ---------------------------------------------------------------- lines across documents

TEST(SearchExLines, FoundAndReplacedLines) {
    // Found lists the 1-based lines that hold a match, each line once. Replaced gives the lines in
    // the resulting text where replacements land.
    struct Case {
        const char* name;
        const char* text;
        const char* search;
        TSearchOptions options;
        const char* replacement;
        std::vector<int> found;
        std::vector<int> replaced;
        const char* result;
    };
    const Case cases[] = {
        {"twice on one line is one line", "kot i kot\nnic\nkot", "kot", {}, "pies", {1, 3}, {1, 3}, "pies i pies\nnic\npies"},
        {"CR LF and lone CR breaks", "a\r\nb a\rc\ra", "a", {}, "x", {1, 2, 4}, {1, 2, 4}, "x\r\nb x\rc\rx"},
        {"a replacement that adds lines moves the later ones", "a\na\na", "a", {}, "1\n2", {1, 2, 3}, {1, 3, 5},
         "1\n2\n1\n2\n1\n2"},
        {"a replacement that takes lines away", "x\ny\nx\ny", "x\\ny", {false, false, true}, "z", {1, 3}, {1, 2}, "z\nz"},
        {"whole words", "kot kotek\nkotek", "kot", {false, true, false}, "K", {1}, {1}, "K kotek\nkotek"},
        {"case must match", "Kot kot", "kot", {true, false, false}, "x", {1}, {1}, "Kot x"},
        {"groups in the replacement", "a1 b2", "([a-z])(\\d)", {false, false, true}, "\\2\\1", {1}, {1}, "1a 2b"},
        {"nothing found", "abc", "zzz", {}, "x", {}, {}, "abc"},
    };
    for (const Case& c : cases) {
        // isValid is asserted first, so a bad pattern fails with its case name rather than giving
        // empty results.
        const TSearchPattern p(q(c.search), c.options);
        ASSERT_TRUE(p.isValid()) << c.name;
        EXPECT_EQ(FoundLines(q(c.text), p), c.found) << c.name;
        // PlanReplacements only plans. The range offsets point into the original text, and the
        // lines refer to the text after every range is applied.
        const TReplacePlan plan = PlanReplacements(q(c.text), p, q(c.replacement));
        EXPECT_EQ(plan.Lines, c.replaced) << c.name;
        QString out = q(c.text);
        // The ranges are applied last to first, so a replacement of a different length never
        // shifts the offsets of ranges not yet applied.
        for (auto it = plan.Ranges.rbegin(); it != plan.Ranges.rend(); ++it)
            out.replace(it->offset, it->length, it->text);
        EXPECT_EQ(out, q(c.result)) << c.name;
    }
}

TEST(SearchExLines, RefusedMatchesStay) {
    const TSearchPattern p(q("a"), {});
    int asked = 0;
    const TReplacePlan plan = PlanReplacements(q("a\na\na"), p, q("b"), [&](const TSearchMatch&) { return ++asked != 2; });
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(plan.Ranges.size(), 2u);
    EXPECT_EQ(plan.Lines, (std::vector<int>{1, 3}));
}
