// FileStoreW: the detection order on real files, line splitting, joining, the cursor readers, content
// guesses and the load errors.
#include "CodePages.h"
#include "FileStoreW.h"
#include "TextUnicodeTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Turns a UTF-16 string into UTF-8 for gtest comparisons and messages. A null pointer becomes the
// text "(null)", so a failing check still prints something readable instead of crashing.
std::string U8(const char16_t *text)
{
    return text ? QString::fromUtf16(text).toStdString() : std::string("(null)");
}

class FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Fixes the ANSI code page for every test, so the ANSI rows do not depend on the machine's
        // settings. For example, 0xE9 and 0x80 must give "café €". TearDown passes 0 to drop the
        // override again.
        platform::setAnsiCodePageOverride(1252);
    }
    void TearDown() override { platform::setAnsiCodePageOverride(0); }

    // Writes the bytes into the temporary folder and returns the path as UTF-16, the form
    // loadFileEx takes. Every call with the default name overwrites the same "t.txt", so each load
    // sees only its own bytes.
    std::u16string write(const std::string &bytes, const char *name = "t.txt")
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        f.close();
        return path.toStdU16String();
    }

    QTemporaryDir dir;
};

// Emits each code unit low byte first, with no signature and no terminating zero. Callers prepend
// "\xFF\xFE" themselves when a row needs a signature.
std::string Utf16LE(const char16_t *text)
{
    std::string out;
    for (; *text; ++text) {
        out += char(*text & 0xFF);
        out += char(*text >> 8);
    }
    return out;
}

// Same as Utf16LE, but high byte first, matching the "\xFE\xFF" signature.
std::string Utf16BE(const char16_t *text)
{
    std::string out;
    for (; *text; ++text) {
        out += char(*text >> 8);
        out += char(*text & 0xFF);
    }
    return out;
}

// Collects every line of the store in order, so a whole load can be compared against one vector.
std::vector<std::string> Lines(const FileStoreW &store)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < store.lineCount(); ++i)
        out.push_back(U8(store.getLine(i)));
    return out;
}

}  // namespace

TEST_F(FileStoreTest, DetectionTable)
{
    const std::string bom8 = "\xEF\xBB\xBF";
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xC5\xBC</a>";
    // One row per load: the bytes, the code page forced on loadFileEx (-1 lets it detect one), and
    // its flags. It also holds what must come out: the chosen code page, hasSignature, the lines
    // and the character count. In these rows hasSignature is 0 only where a Unicode code page was
    // chosen and the bytes carry no signature. ANSI results and the empty file read 1.
    struct Case {
        const char *what;
        std::string bytes;
        int32_t forced;
        int flags;
        int32_t codePage;
        int hasSignature;
        std::vector<std::string> lines;
        int32_t loaded;  // counters[0]
    } cases[] = {
        {"empty file", "", -1, 0, 0, 1, {}, 0},
        {"UTF-8 signature only", bom8, -1, 0, 65001, 1, {}, 0},
        {"UTF-8 with signature", bom8 + "\xC5\xBC\xC3\xB3\xC5\x82w\r\nb", -1, 0, 65001, 1, {"żółw", "b"}, 7},
        {"UTF-16LE with signature", "\xFF\xFE" + Utf16LE(u"ab\r\ncd"), -1, 0, 1200, 1, {"ab", "cd"}, 6},
        {"UTF-16LE without signature", Utf16LE(u"ab\ncd"), -1, 0, 1200, 0, {"ab", "cd"}, 5},
        {"UTF-16LE, no test: ANSI to the first zero byte", Utf16LE(u"ab\ncd"), -1, 2, 0, 1, {"a"}, 10},
        {"UTF-16LE ends at its first zero unit", "\xFF\xFE" + Utf16LE(u"a") + std::string(2, '\0') + Utf16LE(u"b"),
         -1, 0, 1200, 1, {"a"}, 3},
        {"UTF-16BE with signature", "\xFE\xFF" + Utf16BE(u"ab"), -1, 0, 1201, 1, {"ab"}, 2},
        {"UTF-16BE signature, no zero byte", "\xFE\xFF" + Utf16BE(u"\u017B\u0141"), -1, 0, 1201, 1, {"ŻŁ"}, 2},
        {"ANSI with high bytes", "caf\xE9 \x80", -1, 0, 0, 1, {"café €"}, 6},
        {"odd size skips the UTF-16 test", std::string("a\0b", 3), -1, 0, 0, 1, {"a"}, 3},
        {"declaration honoured", decl, -1, 4, 65001, 0, {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<a>ż</a>"}, 47},
        {"declaration ignored without the flag", decl, -1, 0, 0, 1,
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<a>Å¼</a>"}, 48},
        {"declaration after white space, name in any case", " \r\n<?xml encoding='uTf-8'?>\xC5\xBC", -1, 4, 65001, 0,
         {" ", "<?xml encoding='uTf-8'?>ż"}, 28},
        {"'>' before '?>' does not count", "<?xml x='>' encoding='utf-8'?>\xC5\xBC", -1, 4, 0, 1,
         {"<?xml x='>' encoding='utf-8'?>Å¼"}, 32},
        {"declaration without encoding", "<?xml version='utf-8'?>\xC5\xBC", -1, 4, 0, 1, {"<?xml version='utf-8'?>Å¼"}, 25},
        {"forced UTF-8 without signature", "\xC5\xBC", 65001, 0, 65001, 0, {"ż"}, 1},
        {"forced UTF-8 skips its signature", bom8 + "x", 65001, 0, 65001, 1, {"x"}, 1},
        {"forced ISO-8859-1", "\xE9\x80", 28591, 0, 28591, 1, {"é\u0080"}, 2},
        {"forced 1250 converts through 1250", "\xB9\x9C", 1250, 0, 1250, 1, {"ąś"}, 2},
        {"forced UTF-16BE without signature keeps its first unit", Utf16BE(u"ab"), 1201, 0, 1201, 0, {"ab"}, 2},
        {"forced UTF-16BE skips a real signature", "\xFE\xFF" + Utf16BE(u"ab"), 1201, 0, 1201, 1, {"ab"}, 2},
        {"forced UTF-16LE", Utf16LE(u"xy"), 1200, 0, 1200, 0, {"xy"}, 2},
        {"CR CR LF kept", "a\r\r\nb", -1, 0, 0, 1, {"a", "", "b"}, 5},
        {"CR CR LF folded", "a\r\r\nb", -1, 1, 0, 1, {"a", "b"}, 5},
        {"lone CR and LF end lines", "a\rb\nc\r\n", -1, 0, 0, 1, {"a", "b", "c"}, 7},
    };
    // counters[0] counts converted characters, line breaks included and any signature left out. In
    // "declaration honoured", the declaration is 38 units, plus one LF, plus "<a>ż</a>" as 8
    // units, which makes 47. Without flag 4 the two bytes of "ż" become two ANSI characters, which
    // makes 48.
    for (const Case &c : cases) {
        FileStoreW store;
        const std::u16string path = write(c.bytes);
        // These rows use three flags. Flag 1 folds CR CR LF into one break. Flag 2 skips the
        // UTF-16 test, so UTF-16 bytes are read as ANSI and the line ends at the first zero byte.
        // Flag 4 lets an XML declaration naming UTF-8 choose the code page.
        ASSERT_EQ(store.loadFileEx(path.c_str(), "rb", c.forced, c.flags), 1) << c.what;
        EXPECT_EQ(store.codePage, c.codePage) << c.what;
        EXPECT_EQ(int(store.hasSignature), c.hasSignature) << c.what;
        EXPECT_EQ(Lines(store), c.lines) << c.what;
        EXPECT_EQ(store.counters[0], c.loaded) << c.what;
        // The stored file name must be exactly the path handed in.
        EXPECT_EQ(store.fileName.view(), path) << c.what;
        EXPECT_FALSE(store.error.hasError) << c.what;
    }
}

TEST(TextUnicodeTest, LooksAtALeadingWindowOnly)
{
    using namespace textunicode;
    auto test = [](const std::string &bytes, int mask = kLoaderMask) {
        return TestTextUnicode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), mask);
    };
    // Without a signature, ASCII text in UTF-16LE shows both ASCII units and zero bytes. With a
    // signature, a non-ASCII unit gives only kSignature, while "a" also has a zero high byte.
    EXPECT_EQ(test(Utf16LE(u"ab")), kAscii16 | kNullBytes);
    EXPECT_EQ(test("\xFF\xFE" + Utf16LE(u"\u0105")), kSignature);
    EXPECT_EQ(test("\xFF\xFE" + Utf16LE(u"a")), kSignature | kNullBytes);
    EXPECT_EQ(test("abcd"), 0);
    EXPECT_EQ(test(Utf16LE(u"ab"), kSignature), 0);  // only the bits asked for
    EXPECT_EQ(test("a"), 0);                         // shorter than one unit
    // A zero byte past the window does not make an 8-bit text UTF-16; one inside it does.
    std::string text(kWindowBytes, 'x');
    EXPECT_EQ(test(text + std::string(2, '\0')), 0);
    text[kWindowBytes - 1] = '\0';
    EXPECT_EQ(test(text), kNullBytes);
    // Only the window's units must be ASCII for the ASCII16 answer.
    EXPECT_EQ(test(Utf16LE(std::u16string(kWindowBytes / 2, u'a').c_str()) + "\x05\x01"), kAscii16 | kNullBytes);
}

TEST_F(FileStoreTest, LoadErrorsAreKeptAndNamed)
{
    FileStoreW store;
    // A missing file.
    const std::u16string missing = dir.filePath(QStringLiteral("missing.txt")).toStdU16String();
    // Each failure returns kFailed and records its own error code. The file name is still stored,
    // so messages can name it.
    EXPECT_EQ(store.loadFileEx(missing.c_str(), "rb", -1, 0), FileStoreW::kFailed);
    EXPECT_EQ(store.error.code, FileStoreW::kErrCannotOpen);
    EXPECT_EQ(store.fileName.view(), missing);
    // A folder cannot be opened as a file.
    const std::u16string folder = dir.path().toStdU16String();
    EXPECT_EQ(store.loadFileEx(folder.c_str(), "rb", -1, 0), FileStoreW::kFailed);
    EXPECT_EQ(store.error.code, FileStoreW::kErrCannotOpen);
    // No file at all.
    EXPECT_EQ(store.loadFileEx(static_cast<FILE *>(nullptr), true, -1, 0), FileStoreW::kFailed);
    EXPECT_EQ(store.error.code, FileStoreW::kErrNullFile);

    // A stream that cannot seek: the error survives the clean-up after the failed load.
    int fds[2];
    // A pipe holding three bytes, closed for writing; a pipe cannot seek, so finding its size by
    // seeking to the end fails.
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "abc", 3), 3);
    close(fds[1]);
    FILE *pipeFile = fdopen(fds[0], "rb");
    ASSERT_NE(pipeFile, nullptr);
    // Text added beforehand shows that the failed load empties the store: lineCount is 0
    // afterwards, while the error is still set.
    store.addText(u"old", 0);
    EXPECT_EQ(store.loadFileEx(pipeFile, true, -1, 0), FileStoreW::kFailed);
    EXPECT_EQ(store.error.code, FileStoreW::kErrSeekEnd);
    EXPECT_TRUE(store.error.hasError);
    EXPECT_EQ(store.lineCount(), 0);

    // A file too large for the strings' 32-bit lengths is refused before anything is allocated (a sparse
    // file: no disk space is used).
    const QString hugePath = dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile huge(hugePath);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // One byte beyond kMaxFileSize is enough to be refused. The refusal is reported as
        // kErrAllocate, with a message naming loadWholeFile.
        ASSERT_TRUE(huge.resize(FileStoreW::kMaxFileSize + 1));
    }
    const std::u16string hugeName = hugePath.toStdU16String();
    EXPECT_EQ(store.loadFileEx(hugeName.c_str(), "rb", -1, 0), FileStoreW::kFailed);
    EXPECT_EQ(store.error.code, FileStoreW::kErrAllocate);
    StrStoreW message;
    store.error.getErrorString(message);
    EXPECT_NE(message.find(u"new char[] failed in loadWholeFile()"), -1) << U8(message.getString());
    EXPECT_EQ(store.fileName.view(), hugeName);

    // A good load afterwards starts clean.
    const std::u16string good = write("x\ny");
    // After the failures, a good load clears hasError and replaces the lines.
    EXPECT_EQ(store.loadFileEx(good.c_str(), "rb", -1, 0), 1);
    EXPECT_FALSE(store.error.hasError);
    EXPECT_EQ(store.lineCount(), 2);
}

TEST(FileStoreLines, AddLineSequences)
{
    // One addLine call: its text, its flags and the return value expected.
    struct Step {
        const char16_t *text;
        int flags;
        int32_t result;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        std::vector<std::string> lines;
        // open is the value expected in counters[2] after all steps: 1 while the last line is left
        // open for the next call to continue.
        int32_t open;
    } cases[] = {
        {"final LF adds no empty line", {{u"a\nb\n", 0, 0}}, {"a", "b"}, 0},
        {"CR before LF and a final CR go", {{u"a\r\nb\r", 0, 0}}, {"a", "b"}, 0},
        {"empty text is one empty line", {{u"", 0, 0}}, {""}, 0},
        {"empty lines in the middle stay", {{u"a\n\n\nb", 0, 0}}, {"a", "", "", "b"}, 0},
        {"flag 4 keeps the last line open", {{u"ab", 4, 0}, {u"cd\nef", 0, 0}}, {"abcd", "ef"}, 0},
        {"flag 4 closes after a final LF", {{u"ab\n", 4, 0}, {u"cd", 0, 0}}, {"ab", "cd"}, 0},
        {"flag 1 leaves it open whatever the text", {{u"ab\n", 1, 0}, {u"cd", 1, 0}}, {"abcd"}, 1},
        {"flag 2 decodes basic entities per line", {{u"&lt;a&gt; &amp;amp;\nx&quot;", 2, 0}}, {"<a> &amp;", "x&quot;"}, 0},
        {"flag 8 decodes every reference", {{u"&eacute;&#65;&lt;", 8 | 2, 0}}, {"éA<"}, 0},
        {"open line continued with decoding", {{u"a", 1, 0}, {u"&amp;b\nc", 2, 0}}, {"a&b", "c"}, 0},
    };
    // In the rows, flag 4 leaves the last line open unless the text ends with LF, and flag 1
    // leaves it open regardless. Flag 2 decodes only &lt;, &gt; and &amp;, once, so "&amp;amp;"
    // becomes "&amp;" and "&quot;" stays. Adding flag 8 decodes named and numeric references as
    // well.
    for (const Case &c : cases) {
        FileStoreW store;
        for (const Step &s : c.steps) {
            // addLine takes ownership: on success the unique_ptr comes back empty.
            auto line = std::make_unique<StrStoreW>(s.text);
            EXPECT_EQ(store.addLine(line, s.flags), s.result) << c.what;
            EXPECT_FALSE(line) << c.what;  // consumed
        }
        EXPECT_EQ(Lines(store), c.lines) << c.what;
        EXPECT_EQ(store.counters[2], c.open) << c.what;
    }

    // Continuing an open last line that is gone: -2, and the caller keeps the text.
    FileStoreW store;
    // Leaving the last line open and then clearing all lines leaves the store set to continue a
    // line that no longer exists. addLine then refuses with -2 and does not take the text. addText
    // reports the same state as -1.
    store.addText(u"a", FileStoreW::kLeaveLastLineOpen);
    store.lines.clear(true);
    auto line = std::make_unique<StrStoreW>(u"b");
    EXPECT_EQ(store.addLine(line, 0), -2);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->view(), u"b");
    EXPECT_EQ(store.addText(u"c", 0), -1);
}

TEST(FileStoreLines, JoinSortAndVisit)
{
    FileStoreW store;
    store.addText(u"b\na\nB", 0);
    StrStoreW joined;
    // kJoinLines joins with LF, and adding kJoinWithCrLf joins with CR LF. No separator follows
    // the last line, and a null target gives null.
    EXPECT_EQ(U8(store.getWholeText(&joined, FileStoreW::kJoinLines | FileStoreW::kJoinWithCrLf)), "b\r\na\r\nB");
    EXPECT_EQ(U8(store.getWholeText(&joined, FileStoreW::kJoinLines)), "b\na\nB");
    EXPECT_EQ(store.getWholeText(nullptr, FileStoreW::kJoinLines), nullptr);

    // The case-sensitive order compares code units, so "B" (0x42) sorts before "a" (0x61) and "b"
    // (0x62).
    store.sortLinesAscending();
    EXPECT_EQ(Lines(store), (std::vector<std::string>{"B", "a", "b"}));
    store.sortLinesDescending();
    EXPECT_EQ(Lines(store), (std::vector<std::string>{"b", "a", "B"}));
    // Ignoring case, "a" comes first ascending and last descending. The relative order of "b" and
    // "B" is not checked.
    store.sortLinesAscendingNoCase();
    EXPECT_EQ(U8(store.getLine(0)), "a");
    store.sortLinesDescendingNoCase();
    EXPECT_EQ(U8(store.getLine(2)), "a");

    SpecificLocationW copy;
    // gotoLine takes a zero-based index but sets cursor.line one-based (2 for index 1), with
    // column -1. It also sets counters[1] and currentline, and copies the location into the
    // optional argument.
    EXPECT_EQ(U8(store.gotoLine(1, &copy)), U8(store.getLine(1)));
    EXPECT_EQ(store.cursor.line, 2);
    EXPECT_EQ(store.cursor.column, -1);
    EXPECT_EQ(store.counters[1], 2);
    EXPECT_EQ(store.currentline, store.getLine(1));
    EXPECT_EQ(copy.line, 2);
    // Index 3 is past the three lines, so the result is null and the cursor is then at the end. A
    // negative index to getLine is null too.
    EXPECT_EQ(store.gotoLine(3), nullptr);
    EXPECT_EQ(store.getLine(-1), nullptr);
    EXPECT_TRUE(store.isAtEnd());
}

TEST(FileStoreGuesses, ContentTable)
{
    // Case and leading spaces do not matter for the HTML and JavaScript keywords. Blank lines or
    // an earlier statement do not hide a later "function". In the last row, however, a line that
    // already looks like CSS wins over the JavaScript one.
    struct Case {
        const char16_t *text;
        bool html, css, js;
    } cases[] = {
        {u"<!DOCTYPE html>\n<p>", true, false, false},
        {u"  <HTML lang=en>", true, false, false},
        {u"body, p {\n color: red }", false, true, false},
        {u"/* sheet */\np{}", false, true, false},
        {u"function f() {\n}", false, false, true},
        {u"  FUNCTION g()", false, false, true},
        {u"\n\nvar x = 1;\n", false, false, false},
        {u"a < b { }", false, false, false},
        {u"x = 1;\nfunction f() {}", false, false, true},
        {u"p { x }\nfunction f() {}", false, true, false},
    };
    for (const Case &c : cases) {
        FileStoreW store;
        store.addText(c.text, 0);
        EXPECT_EQ(store.looksLikeHtml(), c.html) << U8(c.text);
        EXPECT_EQ(store.looksLikeCss(), c.css) << U8(c.text);
        EXPECT_EQ(store.looksLikeJavaScript(), c.js) << U8(c.text);
    }
}

TEST(FileStoreCursor, TokensOfAStartTag)
{
    FileStoreW store;
    // The start tag spans two lines. The quoted value of data-x runs across the line break, which
    // comes back as one space in its token ("two lines").
    store.addText(u"  <item caption = 'Bold text' key=b-1 data-x=\"two\nlines\">rest", 0);
    store.gotoLine(0);
    StrStoreExW token;
    std::vector<std::string> tokens;
    // At most 20 reads, so a cursor that stops moving ends the loop instead of hanging. Tokens
    // skip the white space around "=" and return quoted values without their quotes.
    for (int i = 0; i < 20 && !store.isAtEnd(); ++i) {
        store.readToken(&token);
        tokens.push_back(U8(token.getString()));
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"<", "item", "caption", "=", "Bold text", "key", "=", "b-1",
                                                "data-x", "=", "two lines", ">", "rest"}));
    // Once the text has ended, a further read gives an empty token.
    store.readToken(&token);
    EXPECT_EQ(token.getStringLength(), 0);  // the text has ended
}

TEST(FileStoreCursor, CharacterReadersOnOneLine)
{
    FileStoreW store;
    store.addText(u"ab  cd<x\nnext", 0);
    // gotoLine puts the cursor on the first character. setCursor takes a one-based line (0 keeps
    // the current one) and a one-based column, so column 2 is 'b'.
    store.gotoLine(0);
    EXPECT_EQ(store.getCursorChar(), u'a');
    EXPECT_EQ(store.peekNextChar(0), u'b');
    store.setCursor(0, 2);  // line 0 is ignored, the column is taken
    EXPECT_EQ(store.getCursorChar(), u'b');
    // kSkipWhiteSpaceFirst passes the two spaces after 'b' to reach 'c'; with flag 0 the very next
    // character, a space, is returned.
    EXPECT_EQ(store.peekNextChar(FileStoreW::kSkipWhiteSpaceFirst), u'c');
    EXPECT_EQ(store.peekNextChar(0), u' ');
    store.setCursor(1, 3);
    EXPECT_EQ(store.peekNextChar(FileStoreW::kSkipWhiteSpaceFirst), u'c');
    // With kMoveAfterMatch the cursor ends on the character after the match, here '<'.
    EXPECT_TRUE(store.matchText(u"cd", FileStoreW::kSkipWhiteSpaceFirst | FileStoreW::kMoveAfterMatch));
    EXPECT_EQ(store.getCursorChar(), u'<');
    EXPECT_FALSE(store.matchText(u"<xy", 0));
    EXPECT_FALSE(store.findCharInLine(u'<', FileStoreW::kReaderRequired));  // only after the cursor
    EXPECT_FALSE(store.findCharInLine(u'x', 0));                             // flag 1 is required
    EXPECT_TRUE(store.findCharInLine(u'x', FileStoreW::kReaderRequired));
    EXPECT_TRUE(store.findTextInLine(u"x", FileStoreW::kReaderRequired));

    store.gotoLine(0);
    StrStoreExW target;
    // readToChar copies from the cursor up to, but not including, the character, and leaves the
    // cursor on it. When the character is missing it returns 0 and empties the target.
    EXPECT_EQ(store.readToChar(&target, u'<', FileStoreW::kReaderRequired), 1);
    EXPECT_EQ(U8(target.getString()), "ab  cd");
    EXPECT_EQ(store.getCursorChar(), u'<');
    EXPECT_EQ(store.readToChar(&target, u'#', FileStoreW::kReaderRequired), 0);
    EXPECT_EQ(target.getStringLength(), 0);
    const char16_t *p = store.getCursorPointer();
    ASSERT_NE(p, nullptr);
    // setCursorToPointer accepts only pointers inside the current line. p + 100 lies outside it,
    // so the cursor stays on 'x'.
    store.setCursorToPointer(p + 1);
    EXPECT_EQ(store.getCursorChar(), u'x');
    store.setCursorToPointer(p + 100);  // beyond the line: ignored
    EXPECT_EQ(store.getCursorChar(), u'x');
    // 'x' is the last character of the first line, so the next character is 0.
    EXPECT_EQ(store.peekNextChar(0), 0);
    EXPECT_EQ(store.skipWhiteSpace(), 0);
    // The first line has 8 characters, so column 9 is its terminating zero. skipWhiteSpace there
    // moves on to the next line's first character, yet it still returns 0.
    store.setCursor(1, 9);  // the end of line 1
    EXPECT_EQ(store.getCursorChar(), 0);
    EXPECT_FALSE(store.isAtEnd());
    EXPECT_EQ(store.skipWhiteSpace(), 0);
    EXPECT_EQ(store.cursor.line, 2);
    EXPECT_EQ(store.getCursorChar(), u'n');
}

TEST(FileStoreCursor, ReadToTextAcrossLines)
{
    FileStoreW store;
    store.addText(u"<!-- one\n  two   three\nfour --> tail\nlast", 0);
    store.gotoLine(0);
    StrStoreExW target;
    // A null text to search for gives -2.
    EXPECT_EQ(store.readToText(&target, nullptr, 1), -2);
    // The search starts after the cursor's character; without flag 4 it stays on the line.
    EXPECT_EQ(store.readToText(&target, u"-->", FileStoreW::kReaderRequired), 0);
    EXPECT_EQ(target.getStringLength(), 0);
    EXPECT_EQ(store.cursor.line, 1);
    EXPECT_EQ(store.readToText(&target, u"-->", FileStoreW::kReaderRequired | FileStoreW::kAcrossLines), 1);
    EXPECT_EQ(U8(target.getString()), "<!-- one   two   three four ");
    EXPECT_EQ(store.cursor.line, 3);
    EXPECT_EQ(store.getCursorChar(), u' ');
    store.gotoLine(0);
    // kCollapseWhiteSpace also shrinks every run of white space, line breaks included, to a single
    // space.
    EXPECT_EQ(store.readToText(&target, u"-->", 1 | FileStoreW::kAcrossLines | FileStoreW::kCollapseWhiteSpace), 1);
    EXPECT_EQ(U8(target.getString()), "<!-- one two three four ");
    // A text that is never found gives 0 and an empty target, even after reading across every
    // line.
    EXPECT_EQ(store.readToText(&target, u"never", 1 | FileStoreW::kAcrossLines), 0);
    EXPECT_EQ(target.getStringLength(), 0);
}

TEST(FileStoreCursor, ReadAsLines)
{
    FileStoreW store;
    store.addText(u"ab\ncd\nef<gh\n<ij", 0);
    store.gotoLine(0);
    store.setCursor(1, 2);
    FileStoreW target;
    EXPECT_EQ(store.readToCharAsLines(&target, u'<', FileStoreW::kReaderRequired), 0);
    EXPECT_EQ(Lines(target), (std::vector<std::string>{"b", "cd", "ef"}));
    EXPECT_EQ(target.counters[2], 1);  // the piece before the character is an open last line
    EXPECT_EQ(store.cursor.line, 3);
    EXPECT_EQ(store.getCursorChar(), u'<');
    // A character at the very start of a later line adds no piece for that line.
    store.setCursor(3, 4);
    EXPECT_EQ(store.readToCharAsLines(&target, u'<', FileStoreW::kReaderRequired), 0);
    EXPECT_EQ(Lines(target), (std::vector<std::string>{"gh"}));
    EXPECT_EQ(store.cursor.line, 4);
    EXPECT_EQ(store.getCursorChar(), u'<');
    // The text ending first keeps what was read; a null target only moves the cursor.
    store.gotoLine(1);
    EXPECT_EQ(store.readToCharAsLines(nullptr, u'#', FileStoreW::kReaderRequired), 0);
    EXPECT_TRUE(store.isAtEnd());

    store.gotoLine(0);
    // A null target is -1 here, unlike readToCharAsLines, and a null text to search for is -2.
    EXPECT_EQ(store.readToTextAsLines(nullptr, u"<g", 1), -1);
    EXPECT_EQ(store.readToTextAsLines(&target, nullptr, 1), -2);
    // The match "<g" is consumed, so the cursor ends on 'h'.
    EXPECT_EQ(store.readToTextAsLines(&target, u"<g", FileStoreW::kReaderRequired), 0);
    EXPECT_EQ(Lines(target), (std::vector<std::string>{"ab", "cd", "ef"}));
    EXPECT_EQ(store.getCursorChar(), u'h');
    // A missing text gives -3, yet the lines read up to the end stay in the target.
    EXPECT_EQ(store.readToTextAsLines(&target, u"-->", FileStoreW::kReaderRequired), -3);
    EXPECT_EQ(Lines(target), (std::vector<std::string>{"h", "<ij"}));
    EXPECT_TRUE(store.isAtEnd());
}
