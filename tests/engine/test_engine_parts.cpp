// The engine's parts on their own: the tag tokenizer under broken markup, column conversion, the
// positions of style and script messages, the tools that the C-interface test does not reach, files in
// legacy code pages, and configuration files.
#include "EngineRun.h"
#include "abi/QuorinEngineAbi.h"
#include "EngineTextFile.h"
#include "HtmlValidator.h"
#include "MarkupNesting.h"
#include "PathologicalPages.h"
#include "MarkupTokenizer.h"
#include "MarkupTools.h"
#include "SourceChecks.h"
#include "TidyArena.h"
#include "../support/ChildProcess.h"
#include <SafeFileWriter.h>

#include <gtest/gtest.h>
#include <tidy/tidy.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace qengine;

namespace {

std::u16string slice(std::u16string_view t, size_t b, size_t e) { return std::u16string(t.substr(b, e - b)); }

TEST(MarkupTokenizer, SurvivesBrokenMarkup)
{
    struct Case {
        std::u16string text;
        std::vector<MarkupToken::Kind> kinds;
    } cases[] = {
        {u"a < b", {MarkupToken::Text}},
        {u"<p class=\"open", {MarkupToken::StartTag}},
        {u"<p <b>x", {MarkupToken::StartTag, MarkupToken::StartTag, MarkupToken::Text}},
        {u"<!-- never closed", {MarkupToken::Comment}},
        {u"<script>if (a<b) x='</p>'</script>",
         {MarkupToken::StartTag, MarkupToken::RawText, MarkupToken::EndTag}},
        {u"<?php echo '<b>'; ?><b>", {MarkupToken::Processing, MarkupToken::StartTag}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        const auto tokens = tokenizeMarkup(c.text);
        ASSERT_EQ(tokens.size(), c.kinds.size()) << QString::fromStdU16String(c.text).toStdString();
        size_t covered = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].kind, c.kinds[i]);
            EXPECT_EQ(tokens[i].begin, covered);  // nothing skipped, nothing twice
            covered = tokens[i].end;
        }
        EXPECT_EQ(covered, c.text.size());
    }
}

TEST(MarkupTokenizer, AttributesWithAndWithoutQuotes)
{
    const std::u16string t = u"<img src=a.png alt='x y' ismap data-x = \"q\"/>";
    const auto tokens = tokenizeMarkup(t);
    ASSERT_EQ(tokens.size(), 1u);
    const auto& a = tokens[0].attributes;
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(slice(t, a[0].valueBegin, a[0].valueEnd), u"a.png");
    EXPECT_EQ(a[0].quote, 0);
    EXPECT_EQ(slice(t, a[1].valueBegin, a[1].valueEnd), u"x y");
    EXPECT_EQ(a[1].quote, u'\'');
    EXPECT_FALSE(a[2].hasValue);
    EXPECT_EQ(slice(t, a[3].nameBegin, a[3].nameEnd), u"data-x");
    EXPECT_EQ(slice(t, a[3].valueBegin, a[3].valueEnd), u"q");
}

TEST(ColumnConversion, CodePointsToUtf16Units)
{
    EXPECT_EQ(codePointColumnToUtf16(u"abc", 3), 3);
    EXPECT_EQ(codePointColumnToUtf16(u"\t\U0001F600<", 3), 4);  // the emoji takes two units
    EXPECT_EQ(codePointColumnToUtf16(u"ab", 9), 3);             // past the end: just after it
    // A lone high surrogate is one code point, and the letter after it stays its own.
    const char16_t lone[] = {0xD800, u'a', u'<', 0};
    EXPECT_EQ(codePointColumnToUtf16(lone, 3), 3);
}

// One walk over a line answers many columns: rising ones from where it stands, an earlier one from the
// line's start again; every answer is the one-off conversion's.
TEST(ColumnConversion, WalkAgreesWithOneOffConversion)
{
    const std::u16string line = u"<b>\x1b\x01x</b>\x1b<i>\x1b\U0001F600\x07\t<zork>\x1b</zork>\x1f<p>\x1b";
    for (const std::vector<int32_t>& columns : {std::vector<int32_t>{1, 2, 5, 5, 9, 14, 20, 40},
                                               std::vector<int32_t>{30, 3, 12, 11, 1, 25}}) {
        TidyColumnWalk walk(line);
        for (const int32_t c : columns) {
            SCOPED_TRACE(c);
            EXPECT_EQ(walk.to(c), tidyColumnToUtf16(line, c));
        }
    }
    EXPECT_EQ(tidyColumnToUtf16(u"\x01\x02" u"a", 1), 3);  // uncounted characters before the first are passed
    EXPECT_EQ(tidyColumnToUtf16(u"<b>\x1b<", 5), 5);    // an escape straight after a start tag counts
    EXPECT_EQ(tidyColumnToUtf16(u"</b>\x1b<", 5), 6);   // after an end tag it does not (one past the end)
}

TEST(SourceChecks, PositionsOfBalanceFaults)
{
    const std::u16string t = u"a {\n  b: \"x;\n}\n]";
    const LineIndex index(t);
    std::vector<EngineMessage> out;
    checkStyleSheet(t, 0, t.size(), index, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].line, 2);  // the string that runs to the end of its line
    EXPECT_EQ(out[0].character, 6);
    EXPECT_EQ(out[1].line, 4);  // the bracket nothing opened
    EXPECT_EQ(out[1].character, 1);
}

TEST(SourceChecks, ScriptRegexAndDivision)
{
    const std::u16string ok = u"var r = /[}]/g; var h = w / 2; f(a, /\\)/);";
    const LineIndex index(ok);
    std::vector<EngineMessage> out;
    checkScript(ok, 0, ok.size(), index, out);
    EXPECT_TRUE(out.empty());
}

TEST(SourceChecks, StyleBlockInADocumentReportsDocumentLines)
{
    const std::vector<std::u16string> lines{u"<!DOCTYPE html>", u"<html><head><title>t</title><style>",
                                            u"p { color: red;", u"</style></head><body></body></html>"};
    ValidationInput in;
    in.lines = &lines;
    const EngineResults r = validateDocument(in, EngineSettings{});
    bool found = false;
    for (const auto& m : r.messages)
        found = found || (m.flags == kMessageFromCss && m.line == 3 && m.character == 3);
    EXPECT_TRUE(found);
}

TEST(Tools, BlankLinesTemplateAndUnknown)
{
    ToolContext c{QStringLiteral("yyyy"), QStringLiteral("HH"), QStringLiteral("page.html")};
    EXPECT_EQ(runTextTool(kToolRemoveBlankLines, u"a\n\n  \nb\n", c).text, u"a\nb");
    const std::u16string filled = runTextTool(kToolTemplate, u"<p>{file} {date}</p>", c).text;
    EXPECT_EQ(filled.substr(0, 13), u"<p>page.html ");
    EXPECT_EQ(filled.size(), std::u16string(u"<p>page.html 2026</p>").size());
    EXPECT_FALSE(runTextTool(99, u"x", c).known);
    EXPECT_TRUE(toolRewrites(kToolRemoveComments));
    EXPECT_FALSE(toolRewrites(kToolLowerCase));
}

TEST(EngineTextFile, LegacyCodePagesRoundTrip)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* lineBreak;
        int32_t codePage;  // 0: whatever the ANSI page is
        size_t line;
        std::u16string text;
    } cases[] = {
        // Latin-1 / Windows-1252, not UTF-8.
        {"legacy", QByteArray("<p>caf\xe9</p>\n"), "\n", 0, 0, u"<p>caf\u00e9</p>"},
        // Detected as the program's documents are: the <meta> charset names the page, whatever the ANSI page is.
        {"declared", QByteArray("<meta charset=\"windows-1250\">\r\n<p>\xB9</p>\r\n"), "\r\n", 1250, 1,
         u"<p>\u0105</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("page.html");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        EngineTextFile file;
        QString error;
        ASSERT_TRUE(readEngineTextFile(path, file, error)) << error.toStdString();
        if (c.codePage) {
            EXPECT_EQ(file.codePage, c.codePage);
        }
        ASSERT_EQ(file.lines.size(), c.line + 1);
        EXPECT_EQ(file.lines[c.line], c.text);
        ASSERT_TRUE(writeEngineTextFile(path, file, QString::fromLatin1(c.lineBreak), error));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
    }
}

TEST(EngineTextFile, UnwritableCharacterLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("legacy.html");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("caf\xe9");
    }
    EngineTextFile file;
    QString error;
    ASSERT_TRUE(readEngineTextFile(path, file, error));
    file.lines[0] += u"\u4e2d";  // no place for it in a single-byte page
    EXPECT_FALSE(writeEngineTextFile(path, file, QStringLiteral("\n"), error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("caf\xe9"));
}

// The file mode's rewrite goes through the safe writer: a write cut part-way (the child may write 1 KB)
// leaves the old file whole and the error says which step failed.
TEST(EngineTextFile, CutRewriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    ASSERT_TRUE(platform::WriteFileSafely(path, "<p>old</p>\n"));
    EngineTextFile file;
    QString error;
    ASSERT_TRUE(readEngineTextFile(path, file, error));
    file.lines[0] = std::u16string(50000, u'x');
    const int code = testsupport::runInChild(
        [&] {
            QString why;
            return !writeEngineTextFile(path, file, QStringLiteral("\n"), why) && why.contains("part-way") ? 0 : 1;
        },
        {1024, false});
    EXPECT_EQ(code, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<p>old</p>\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(Configuration, MissingOrBrokenFilesFail)
{
    QTemporaryDir dir;
    EngineSettings s;
    EXPECT_LT(loadConfiguration(s, dir.filePath("none.qvcfg")), 0);
    const QString broken = dir.filePath("broken.qvcfg");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a configuration\n");
    }
    EXPECT_LT(loadConfiguration(s, broken), 0);
    const QString good = dir.filePath("good.qvcfg");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# comment\nversion = 7\nmax-messages = 5\ncss = 0\n");
    }
    ASSERT_EQ(loadConfiguration(s, good), 0);
    EXPECT_EQ(s.configVersion, QStringLiteral("7"));
    EXPECT_EQ(s.maxMessages, 5);
    EXPECT_FALSE(s.groupFlag(1022, 1));
}

TEST(Validation, TooManyMessagesAreCutAndSaidSo)
{
    std::vector<std::u16string> lines{u"<!DOCTYPE html>", u"<html><head><title>t</title></head><body>"};
    for (int i = 0; i < 20; ++i)
        lines.push_back(u"<zork>");
    lines.push_back(u"</body></html>");
    EngineSettings s;
    s.maxMessages = 5;
    ValidationInput in;
    in.lines = &lines;
    const EngineResults r = validateDocument(in, s);
    ASSERT_EQ(r.messages.size(), 6u);
    EXPECT_EQ(r.messages.back().type, 4);
    EXPECT_EQ(r.comments, 1);
    // The results say how many the list shows of how many were found: all those an uncut run lists,
    // also those past the room kept while checking.
    const EngineResults uncut = validateDocument(in, EngineSettings{});
    EXPECT_EQ(uncut.shownMessages, -1);
    EXPECT_EQ(uncut.foundMessages, -1);
    ASSERT_GT(uncut.messages.size(), 11u);
    EXPECT_EQ(r.shownMessages, 5);
    EXPECT_EQ(r.foundMessages, int32_t(uncut.messages.size()));
}

TEST(HelpTopics, PathsOutsideTheHelpFolderAreRefused)
{
    for (const char* topic : {"../secret.htm", "a/b.htm", "..", "x\\y.htm"})
        EXPECT_TRUE(helpTopicPath(QString::fromLatin1(topic)).isEmpty()) << topic;
}

}  // namespace

namespace {

std::vector<std::u16string> linesOf(const std::string& html)
{
    std::vector<std::u16string> lines;
    for (const QString& l : QString::fromUtf8(html.data(), qsizetype(html.size())).split(u'\n'))
        lines.push_back(l.toStdU16String());
    return lines;
}

EngineResults validate(const std::vector<std::u16string>& lines)
{
    ValidationInput in;
    in.lines = &lines;
    return validateDocument(in, EngineSettings{});
}

bool says(const EngineResults& r, const char* part)
{
    return std::any_of(r.messages.begin(), r.messages.end(), [&](const EngineMessage& m) {
        return QString::fromStdU16String(m.text).contains(QString::fromLatin1(part));
    });
}

// A PHP file with no markup of its own is not checked as an HTML page (no missing title or doctype);
// PHP inside a page, or text beside the PHP, still is.
TEST(Validation, PhpOnlyFilesAreNoHtmlPages)
{
    const std::vector<std::u16string> phpOnly{u"<?php", u"function f($a) { return \"<p>\" . $a; }", u"?>", u"",
                                              u"<?php echo f(1);"};
    const EngineResults r = validate(phpOnly);
    EXPECT_FALSE(says(r, "title")) << r.messages.size();
    EXPECT_FALSE(says(r, "DOCTYPE"));
    EXPECT_TRUE(r.flagWord & 0x20);
    const std::vector<std::u16string> page{u"<?php $t = 1; ?>", u"<p>text</p>"};
    EXPECT_TRUE(says(validate(page), "title"));
    const std::vector<std::u16string> textBeside{u"<?php $t = 1; ?>", u"plain text"};
    EXPECT_TRUE(says(validate(textBeside), "title"));
}

// Each page either validates or is refused with one message; none takes the process down. The
// deep ones are refused at the first element past the limit; the slow ones stop at the time limit.
TEST(PathologicalPages, NeverCrashTheProgram)
{
    for (const pathological::Page& p : pathological::pages()) {
        SCOPED_TRACE(p.name);
        const std::vector<std::u16string> lines = linesOf(p.html);
        const EngineResults r = validate(lines);
        if (p.outcome) {
            EXPECT_TRUE(says(r, p.outcome));
        } else {
            EXPECT_FALSE(r.messages.empty());
        }
    }
}

// Past the time limit the input is cut and the check says where it stopped (a tiny limit here, so the
// stop does not depend on the machine's speed).
TEST(PathologicalPages, SlowPagesStopAtTheTimeLimit)
{
    const std::string slow = pathological::body(
        pathological::repeat(pathological::repeat("<b>", 9000) + "x" + pathological::repeat("</b>", 9000) + "\n", 12));
    setMarkupCheckTimeLimitForTests(std::chrono::milliseconds(1));
    const EngineResults r = validate(linesOf(slow));
    setMarkupCheckTimeLimitForTests(std::chrono::milliseconds(0));
    EXPECT_TRUE(says(r, "and stopped here: the rest of the page is not checked."));
    EXPECT_GE(r.errors, 1);
}

// Many messages on one long line each point at their own element, whatever order libtidy gives them in.
TEST(TidyPositions, ManyMessagesOnOneLongLine)
{
    std::u16string line = u"<p>";
    std::vector<size_t> at;
    for (int i = 0; i < 300; ++i) {
        line += std::u16string(997, u'x') + (i % 3 == 0 ? u"\x01" : u"\U0001F600");
        at.push_back(line.size());
        line += u"<zork" + std::u16string(1, char16_t(u'a' + i % 26)) + u">y</zork" +
                std::u16string(1, char16_t(u'a' + i % 26)) + u">";
    }
    line += u"</p>";
    const std::vector<std::u16string> lines{u"<!DOCTYPE html>", u"<html><head><title>t</title></head><body>",
                                            line, u"</body></html>"};
    const EngineResults r = validate(lines);
    std::vector<size_t> found;
    for (const EngineMessage& m : r.messages)
        if (QString::fromStdU16String(m.text).contains(QLatin1String("is not recognized"))) {
            EXPECT_EQ(m.line, 3);
            found.push_back(size_t(m.character - 1));
        }
    EXPECT_EQ(found, at);
}

// The text handed over line by line is kept in one piece and given to libtidy as UTF-8 made on the
// way: letters of two, three and four bytes, a lone surrogate and a stop for time all come out as the
// same messages at the same places as the lines validated one by one.
TEST(ValidationText, OnePieceGivesWhatTheLinesGive)
{
    const std::vector<std::u16string> lines = {
        u"<!DOCTYPE html>", u"<html><head><title>t</title></head><body>",
        u"<p>Za\u017c\u00f3\u0142\u0107 \u65e5\u672c <zork>x</zork> \U0001F600<blink>y</blink></p>",
        std::u16string(u"<p>") + char16_t(0xD800) + u"<zork>z</zork><img src=a.png></p>",
        u"<table><tr><td>\U0001F600\U0001F600<q>open", u"</body></html>"};
    EngineJob job;
    job.kind = 6;
    for (const auto& l : lines)
        job.addLine(l);
    std::unique_ptr<EngineResults> out;
    ASSERT_EQ(runJob(nullptr, EngineSettings{}, job, out), 0);
    ASSERT_TRUE(out);
    const EngineResults byLines = validate(lines);
    ASSERT_GE(byLines.messages.size(), 4u);
    ASSERT_EQ(out->messages.size(), byLines.messages.size());
    for (size_t i = 0; i < byLines.messages.size(); ++i) {
        SCOPED_TRACE(QString::fromStdU16String(byLines.messages[i].text).toStdString());
        EXPECT_EQ(out->messages[i].text, byLines.messages[i].text);
        EXPECT_EQ(out->messages[i].line, byLines.messages[i].line);
        EXPECT_EQ(out->messages[i].character, byLines.messages[i].character);
    }
    // The elements after letters of several bytes are found where they stand, in UTF-16 units.
    int found = 0;
    for (const EngineMessage& m : out->messages) {
        const QString text = QString::fromStdU16String(m.text);
        for (const char16_t* tag : {u"<zork>", u"<blink>"})
            if (m.line == 3 && text.contains(QString::fromUtf16(tag))) {
                EXPECT_EQ(size_t(m.character - 1), lines[2].find(tag));
                ++found;
            }
        if (m.line == 4 && text.contains(QLatin1String("<zork>"))) {
            EXPECT_EQ(size_t(m.character - 1), lines[3].find(u"<zork>"));
            ++found;
        }
    }
    EXPECT_GE(found, 3);
}

// A stop asked for ends the run as cancelled, with no results; before the run or while it works.
TEST(ValidationStop, EndsTheRunAsCancelled)
{
    EngineJob job;
    job.kind = 6;
    for (const auto& l : linesOf(pathological::body(pathological::repeat("<p><zork>x</zork>\n", 20000))))
        job.addLine(l);
    std::unique_ptr<EngineResults> out;
    setValidationStopRequested(true);
    EXPECT_EQ(runJob(nullptr, EngineSettings{}, job, out), quorinid::kRunCancelled);
    EXPECT_FALSE(out);
    setValidationStopRequested(false);
    EXPECT_EQ(runJob(nullptr, EngineSettings{}, job, out), 0);
    ASSERT_TRUE(out);
    EXPECT_GE(out->warnings, 1);

    // A page libtidy works on for seconds, stopped from another thread once the run has begun.
    job.clearLines();
    for (const auto& l : linesOf(pathological::body(
             pathological::repeat(pathological::repeat("<b>", 9000) + "x" + pathological::repeat("</b>", 9000) + "\n", 12))))
        job.addLine(l);
    out.reset();
    std::unique_ptr<QThread> stopper(QThread::create([] {
        QThread::msleep(50);
        setValidationStopRequested(true);
    }));
    stopper->start();
    EXPECT_EQ(runJob(nullptr, EngineSettings{}, job, out), quorinid::kRunCancelled);
    stopper->wait();
    setValidationStopRequested(false);
    EXPECT_FALSE(out);
}

TEST(PathologicalPages, DepthPastTheLimitIsOneMessageAtThatElement)
{
    const std::string deep = pathological::body(pathological::repeat("<div>\n", kMaxNestingDepth + 50));
    const EngineResults r = validate(linesOf(deep));
    ASSERT_EQ(r.messages.size(), 1u);
    const EngineMessage& m = r.messages[0];
    EXPECT_EQ(m.type, 1);
    EXPECT_EQ(QString::fromStdU16String(m.text),
              QStringLiteral("Nesting deeper than %1 elements: the markup of this page is not checked.")
                  .arg(kMaxNestingDepth));
    // <html> and <body> are open on line 2, so the limit is passed by the div on line 2 + limit - 1.
    EXPECT_EQ(m.line, 2 + kMaxNestingDepth - 1);
    EXPECT_EQ(m.character, 1);
    EXPECT_EQ(m.length, 5);
}

// Below the limit libtidy runs, on a stack of its own, and its messages come through as usual,
// even from a thread with a small stack that the deep page would run out of.
TEST(PathologicalPages, DeepButAllowedPagesGetLibtidysMessages)
{
    const std::string page =
        pathological::body(pathological::repeat("<div>", kMaxNestingDepth - 10) + "<zork>x</zork>" +
                           pathological::repeat("</div>", kMaxNestingDepth - 10));
    EngineResults r;
    std::unique_ptr<QThread> small(QThread::create([&] { r = validate(linesOf(page)); }));
    small->setStackSize(256 * 1024);
    small->start();
    small->wait();
    EXPECT_TRUE(says(r, "<zork> is not recognized!"));
    EXPECT_FALSE(says(r, "Nesting deeper"));
}

// Flat pages of elements whose end tags are implied stay shallow: a long list or table is not refused.
TEST(PathologicalPages, ImpliedEndTagsKeepFlatPagesShallow)
{
    struct Case {
        const char* name;
        std::string inner;
        int32_t atMost;
    } cases[] = {
        {"list items", "<ul>" + pathological::repeat("<li>x", 20000) + "</ul>", 4},
        {"definitions", "<dl>" + pathological::repeat("<dt>a<dd>b", 20000) + "</dl>", 4},
        {"table cells", "<table>" + pathological::repeat("<tr><td>a<th>b", 20000) + "</table>", 5},
        {"paragraphs", pathological::repeat("<p>x", 20000) + pathological::repeat("<p>y<div>z</div>", 100), 4},
        {"options", "<select>" + pathological::repeat("<option>x", 20000) + "</select>", 4},
        {"void elements", pathological::repeat("<br><img src=a><hr>", 20000), 3},
        {"stray end tags", pathological::repeat("</div></p>", 20000) + "<p>x", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = QString::fromStdString(pathological::body(c.inner)).toStdU16String();
        const NestingMeasure m = measureNesting(text, tokenizeMarkup(text), kMaxNestingDepth);
        EXPECT_FALSE(m.beyondLimit);
        EXPECT_LE(m.maxDepth, c.atMost);
    }
}

// XHTML pages are also read as XML, where nothing closes an element but its own end tag while it is the
// innermost open one: the measure of that depth sizes the XML pass's stack.
TEST(PathologicalPages, XmlDepthFollowsOnlyMatchingEndTags)
{
    using pathological::repeat;
    const struct Case {
        const char* name;
        std::string inner;
        int32_t depth;
    } cases[] = {
        {"closed", repeat("<p>x</p>", 1000), 3},  // <html><head><title> is as deep
        {"unclosed", repeat("<p>x", 1000), 1002},
        {"end tag of an outer element", repeat("<a><b></a>", 500), 1002},
        {"end tag in another case", repeat("<P>x</p>", 1000), 1002},
        {"closed by a slash", repeat("<br/><img src=a />", 1000), 3},
        {"void without a slash", repeat("<br>", 1000), 1002},
        {"tags in a script", "<script>" + repeat("<a>", 1000) + "</script>", 1003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = QString::fromStdString(pathological::body(c.inner)).toStdU16String();
        EXPECT_EQ(measureNesting(text, tokenizeMarkup(text), kMaxNestingDepth).maxXmlDepth, c.depth);
    }
}

// An XHTML page with hundreds of thousands of unclosed elements is flat as HTML but deep as XML: its XML
// pass gets the stack it needs and the page its messages.
TEST(PathologicalPages, DeepAsXmlOnly)
{
    const std::string page =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>\n" +
        pathological::repeat("<p>x\n", 600000) + "</body></html>\n";
    const EngineResults r = validate(linesOf(page));
    EXPECT_GE(r.errors, 1);
    EXPECT_FALSE(says(r, "Nesting deeper"));
}

// libtidy skips some control characters when it counts columns; the message still points at the
// document's own character (one UTF-16 unit each, tabs one).
TEST(TidyPositions, ControlCharactersBeforeAnElement)
{
    struct Case {
        std::u16string before;
    } cases[] = {
        {u""},           {u"abc"},           {u"\x7f\x0b\u00e9"}, {u"\x07"},   {u"\x0b\x0c"},
        {u"\x1b"},       {u"a\x1b b"},       {u"\ufeff"},          {u"\u2028"}, {u"\U0001F600\x01"},
        {u"\t\x1f\x0e"}, {u"<b>\x1b\x1b</b>"},
    };
    for (const Case& c : cases) {
        const std::u16string line = u"<p>" + c.before + u"<zork>x</zork></p>";
        SCOPED_TRACE(QString::fromStdU16String(line).toStdString());
        const std::vector<std::u16string> lines{u"<!DOCTYPE html>", u"<html><head><title>t</title></head><body>",
                                                line, u"</body></html>"};
        const EngineResults r = validate(lines);
        const auto it = std::find_if(r.messages.begin(), r.messages.end(), [](const EngineMessage& m) {
            return QString::fromStdU16String(m.text).contains(QLatin1String("<zork> is not recognized"));
        });
        ASSERT_NE(it, r.messages.end());
        EXPECT_EQ(it->line, 3);
        EXPECT_EQ(it->character, int32_t(line.find(u"<zork>")) + 1);
        EXPECT_EQ(it->length, 6);
    }
}

// A page that declares itself XHTML is also checked as XML: an unclosed <br> breaks it.
TEST(Validation, XhtmlPagesAreCheckedForWellFormedness)
{
    const std::vector<std::u16string> strict{
        u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">",
        u"<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>", u"<body>",
        u"<P>text<br>more</P>", u"</body></html>"};
    const EngineResults r = validate(strict);
    EXPECT_GE(r.errors, 1);
    EXPECT_TRUE(says(r, "unexpected </P> in <br>"));

    std::vector<std::u16string> html = strict;
    html[0] = u"<!DOCTYPE html>";
    EXPECT_FALSE(says(validate(html), "unexpected </P> in <br>"));  // HTML allows it
}

// Everything a validation hands back, one line per message and one for the counts and links.
std::vector<std::string> everything(const EngineResults& r)
{
    std::vector<std::string> out;
    for (const EngineMessage& m : r.messages)
        out.push_back(std::to_string(m.type) + " " + std::to_string(m.line) + ":" + std::to_string(m.character) + "+" +
                      std::to_string(m.length) + " " + std::to_string(m.flags) + " " +
                      QString::fromStdU16String(m.text).toStdString());
    std::string counts = std::to_string(r.errors) + "/" + std::to_string(r.warnings) + "/" + std::to_string(r.notes) +
                         "/" + std::to_string(r.comments) + " flags " + std::to_string(r.flagWord) + " links " +
                         std::to_string(r.linkCount);
    for (const std::u16string& l : r.links)
        counts += " " + QString::fromStdU16String(l).toStdString();
    out.push_back(counts + " base " + QString::fromStdU16String(r.baseHref).toStdString());
    return out;
}

// libtidy's passes run on the caller's thread when its stack has room and on a thread of their own when
// not (here: a thread with a small stack); a page gets the same messages, positions and counts either way.
TEST(Validation, SameFindingsOnTheCallersThreadAndOnAThreadOfTheirOwn)
{
    const std::string xhtml = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>\n<body>\n";
    const struct Case {
        const char* name;
        std::string page;
    } cases[] = {
        {"ordinary faults",
         "<!DOCTYPE html>\n<html><head><title>t</title><base href=\"http://example.org/\">\n"
         "<style>p { color: red;\n</style></head>\n<body><p class=a zork=1>text <b>bold</p>\n"
         "<a href=\"one.html\">1</a> <area href=\"two.html\"><zork>x</zork>\n"
         "<script>var s = 'open;\n</script>\n<?php echo 1; ?>\n</body></html>"},
        {"xhtml", xhtml + "<P>text<br>more</P>\n<p><img src=\"a.png\"></p>\n<div><span>x</div></span>\n</body></html>"},
        {"control characters and pairs",
         "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<p>\x1b\xf0\x9f\x98\x80\x07<zork>x</zork></p>\n"
         "\t<p>\x0b<blink>y</blink>\n</body></html>"},
        {"more messages than the list holds",
         pathological::body("<table>" + pathological::repeat("<tr>x<zork>\n", 800) + "</table>")},
        {"deep but allowed", pathological::body(pathological::repeat("<div>", 300) + "<zork>x</zork>" +
                                                pathological::repeat("</div>", 300))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::u16string> lines = linesOf(c.page);
        const std::vector<std::string> here = everything(validate(lines));
        std::vector<std::string> there;
        std::unique_ptr<QThread> small(QThread::create([&] { there = everything(validate(lines)); }));
        small->setStackSize(256 * 1024);
        small->start();
        small->wait();
        EXPECT_GT(here.size(), 1u);
        EXPECT_EQ(here, there);
    }
}

// libtidy's messages on a page, its memory from the given allocator (or malloc).
std::vector<std::string> tidyMessages(const std::string& page, TidyAllocator* allocator)
{
    std::vector<std::string> out;
    TidyDoc doc = allocator ? tidyCreateWithAllocator(allocator) : tidyCreate();
    tidySetAppData(doc, &out);
    tidySetMessageCallback(doc, [](TidyMessage m) -> Bool {
        auto* o = static_cast<std::vector<std::string>*>(tidyGetAppData(tidyGetMessageDoc(m)));
        o->push_back(std::to_string(tidyGetMessageLine(m)) + ":" + std::to_string(tidyGetMessageColumn(m)) + " " +
                     tidyGetMessage(m));
        return no;
    });
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetInt(doc, TidyShowErrors, 100000);
    tidyOptSetValue(doc, TidyInCharEncoding, "utf8");
    tidyParseString(doc, page.c_str());
    tidyCleanAndRepair(doc);
    tidyRunDiagnostics(doc);
    tidyRelease(doc);
    return out;
}

// libtidy in the arena finds what it finds with malloc, on a page that makes many small blocks, frees
// them, and grows buffers past the size that gets a chunk of its own; a second document finds the first
// one's memory in the pool.
TEST(TidyArena, LibtidyFindsTheSameAsWithMalloc)
{
    std::string page = "<!DOCTYPE html><html><head><title>t</title></head><body>\n";
    for (int i = 0; i < 20000; ++i)
        page += "<p class=x" + std::to_string(i) + "><b><i>text " + std::to_string(i) + "</b></i><zork>\n";
    page += "<p title=\"" + std::string(600000, 'v') + "\">long</p><!-- " + std::string(900000, 'c') + " -->\n";
    page += "</body></html>\n";
    const std::vector<std::string> expected = tidyMessages(page, nullptr);
    ASSERT_GT(expected.size(), 20000u);
    for (int round = 0; round < 2; ++round) {
        TidyArena arena;
        EXPECT_EQ(tidyMessages(page, arena.allocator()), expected) << "round " << round;
    }
}

// Blocks keep their bytes through growth (in place, moved, into a chunk of their own) and freed blocks
// serve later ones; the pool keeps about what the last document used.
TEST(TidyArena, BlocksAndThePool)
{
    TidyArena arena;
    TidyAllocator* a = arena.allocator();
    auto fill = [](void* p, size_t n, char c) { std::memset(p, c, n); };
    auto holds = [](const void* p, size_t n, char c) {
        const char* b = static_cast<const char*>(p);
        return std::all_of(b, b + n, [c](char x) { return x == c; });
    };
    void* first = a->vtbl->alloc(a, 40);
    fill(first, 40, 'a');
    void* grown = a->vtbl->realloc(a, first, 3000);  // the last block grows where it is
    EXPECT_EQ(grown, first);
    EXPECT_TRUE(holds(grown, 40, 'a'));
    void* other = a->vtbl->alloc(a, 100);
    fill(other, 100, 'b');
    void* moved = a->vtbl->realloc(a, grown, 5000);  // no longer last: moved, its bytes with it
    EXPECT_NE(moved, grown);
    EXPECT_TRUE(holds(moved, 40, 'a'));
    void* big = a->vtbl->realloc(a, moved, 3u << 20);
    EXPECT_TRUE(holds(big, 40, 'a'));
    fill(big, 3u << 20, 'c');
    void* bigger = a->vtbl->realloc(a, big, 9u << 20);
    EXPECT_TRUE(holds(bigger, 3u << 20, 'c'));
    EXPECT_TRUE(holds(other, 100, 'b'));
    a->vtbl->free(a, other);
    EXPECT_EQ(a->vtbl->alloc(a, 97), other);  // same size class, reused
    a->vtbl->free(a, bigger);
    a->vtbl->free(a, nullptr);

    std::vector<void*> blocks;
    for (int i = 0; i < 400000; ++i)  // about 100 MB in small blocks
        blocks.push_back(a->vtbl->alloc(a, 240));
    arena.reset();
    EXPECT_GE(TidyArena::pooledBytes(), size_t(90) << 20);
    EXPECT_LE(TidyArena::pooledBytes(), size_t(256) << 20);
    a->vtbl->alloc(a, 64);
    arena.reset();  // a small document after the big one: the big one's memory goes
    EXPECT_LE(TidyArena::pooledBytes(), size_t(16) << 20);
}

// Blocks cost what malloc's cost: a small block and its header take the request rounded up to 16 bytes
// with 8 to spare (24 bytes in 32, 40 in 48), still on 16-byte boundaries; and a buffer that keeps
// doubling, as the lexer's does up to the size of the page, grows without leaving its old chunks behind
// in memory, its bytes kept.
TEST(TidyArena, BlocksTakeWhatMallocsTake)
{
    TidyArena arena;
    TidyAllocator* a = arena.allocator();
    for (const size_t bytes : {size_t(1), size_t(24), size_t(40), size_t(72), size_t(120), size_t(1000)}) {
        SCOPED_TRACE(bytes);
        auto* first = static_cast<char*>(a->vtbl->alloc(a, bytes));
        auto* second = static_cast<char*>(a->vtbl->alloc(a, bytes));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
        EXPECT_EQ(static_cast<size_t>(second - first), std::max<size_t>(32, (bytes + 8 + 15) / 16 * 16));
    }
    size_t size = 1u << 20;
    auto* buffer = static_cast<unsigned char*>(a->vtbl->alloc(a, size));
    const size_t pooled = TidyArena::pooledBytes();
    for (size_t i = 0; i < size; ++i)
        buffer[i] = static_cast<unsigned char>(i * 7);
    for (int step = 0; step < 6; ++step) {
        const size_t grown = size * 2;
        buffer = static_cast<unsigned char*>(a->vtbl->realloc(a, buffer, grown));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(buffer) % 16, 0u);
        for (size_t i = size; i < grown; ++i)
            buffer[i] = static_cast<unsigned char>(i * 7);
        size = grown;
        EXPECT_EQ(TidyArena::pooledBytes(), pooled) << "an old chunk left behind at " << size;
    }
    bool intact = true;
    for (size_t i = 0; i < size && intact; ++i)
        intact = buffer[i] == static_cast<unsigned char>(i * 7);
    EXPECT_TRUE(intact);
    a->vtbl->free(a, buffer);
    arena.reset();
}

// What the pool hands back to the system when a small document follows a big one serves the next big
// document as well: its blocks keep what is written into them, on a fresh arena and on one reused.
TEST(TidyArena, MemoryHandedBackServesLaterDocuments)
{
    TidyArena arena;
    TidyAllocator* a = arena.allocator();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 200000; ++i) {  // about 50 MB
            auto* b = static_cast<unsigned char*>(a->vtbl->alloc(a, 200));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
            std::memset(b, i & 0xFF, 200);
            blocks.push_back(b);
        }
        bool intact = true;
        for (size_t i = 0; i < blocks.size() && intact; ++i)
            intact = blocks[i][0] == (i & 0xFF) && blocks[i][199] == (i & 0xFF);
        EXPECT_TRUE(intact);
        arena.reset();
        a->vtbl->alloc(a, 64);  // a small document: the big one's memory goes back
        arena.reset();
        EXPECT_LE(TidyArena::pooledBytes(), size_t(16) << 20);
    }
}

}  // namespace
