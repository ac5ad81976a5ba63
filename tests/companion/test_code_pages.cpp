// Code pages and document files without a window: the byte tables, recognition, byte-identical round
// trips of fixture files in every code page, the language table, captions, project lists, recent list.
#include "code_pages.h"
#include "docs.h"
#include "files_man.h"
#include "SafeFileWriter.h"

#include "../support/EncodingFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace mirex;

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << "\"" << s.toStdString() << "\""; }

namespace {

// Reads a fixture from the companion folder under QUORIN_FIXTURES; a file that won't open is a
// non-fatal failure and gives an empty array.
QByteArray fixture(const char* name) {
    QFile f(qEnvironmentVariable("QUORIN_FIXTURES") + QStringLiteral("/companion/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The 256 byte values in order, so each table is tried on every possible byte.
QByteArray allBytes() {
    QByteArray b(256, 0);
    for (int i = 0; i < 256; ++i)
        b[i] = char(i);
    return b;
}

} // namespace

// 256 distinct characters from 256 bytes means no two bytes decode alike; encoding them back must
// give the same bytes with nothing lost, and lost starts at -1 so the encoder must set it.
TEST(CodePageTables, EightBitTablesAreOneToOneOverAllBytes) {
    for (auto [decode, encode] : {std::pair{&decodeWin1250, &encodeWin1250}, std::pair{&decodeIso88592, &encodeIso88592}}) {
        const QString text = decode(allBytes());
        std::set<char16_t> distinct;
        for (QChar c : text)
            distinct.insert(c.unicode());
        EXPECT_EQ(distinct.size(), 256u);
        int lost = -1;
        EXPECT_EQ(encode(text, &lost), allBytes());
        EXPECT_EQ(lost, 0);
    }
}

// Rows where the two tables differ and rows where they agree; some bytes map to the code point of
// the same number in one or both tables.
TEST(CodePageTables, CharactersWhereTheCodePagesDiffer) {
    struct Case {
        uint8_t byte;
        char16_t win, iso;
    };
    const Case cases[] = {
        {0xB9, u'ą', u'š'}, {0xA5, u'Ą', u'Ľ'}, {0xB1, u'±', u'ą'}, {0xA1, u'ˇ', u'Ą'}, {0x9C, u'ś', 0x9C},
        {0xB6, u'¶', u'ś'}, {0xBE, u'ľ', u'ž'}, {0x84, u'„', u'„'}, {0x80, u'€', u'€'}, {0x81, 0x81, 0x81},
        {0xEA, u'ę', u'ę'}, {0xB3, u'ł', u'ł'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win1250Char(c.byte), c.win) << std::hex << int(c.byte);
        EXPECT_EQ(iso88592Char(c.byte), c.iso) << std::hex << int(c.byte);
    }
    int lost = 0;
    // Each character a code page cannot hold becomes one '?' and counts once; the emoji, two
    // UTF-16 units, also counts once, giving "a?b?" and 2.
    EXPECT_EQ(encodeWin1250(QStringLiteral("a☃b😀"), &lost), QByteArray("a?b?"));
    EXPECT_EQ(lost, 2);
}

// Each map may change only its six listed bytes; an ISO byte must become the Windows byte that
// shows the same character, every other byte passes through, and the six ISO bytes survive a round
// trip.
TEST(CodePageTables, SixPairMapsSwapOnlyThePolishLetters) {
    const QByteArray toWin = IsoToWin1250(allBytes());
    const QByteArray toIso = Win1250ToIso(allBytes());
    const std::set<int> isoBytes = {0xA1, 0xA6, 0xAC, 0xB1, 0xB6, 0xBC};
    const std::set<int> winBytes = {0xA5, 0x8C, 0x8F, 0xB9, 0x9C, 0x9F};
    for (int b = 0; b < 256; ++b) {
        if (isoBytes.count(b)) {
            EXPECT_EQ(QChar(win1250Char(uint8_t(toWin[b]))), QChar(iso88592Char(uint8_t(b)))) << b;
        } else {
            EXPECT_EQ(uint8_t(toWin[b]), b);
        }
        if (!winBytes.count(b)) {
            EXPECT_EQ(uint8_t(toIso[b]), b);
        }
    }
    EXPECT_EQ(Win1250ToIso(IsoToWin1250(QByteArray("\xa1\xa6\xac\xb1\xb6\xbc"))), QByteArray("\xa1\xa6\xac\xb1\xb6\xbc"));
}

TEST(Recognition, DetectCodePage) {
    struct Case {
        const char* name;
        QByteArray text;
        bool lettersOnly;
        uint8_t expected;
    };
    // Puts the declaration past the 20480 bytes that are searched, so it is never seen.
    const QByteArray farHead = QByteArray(21000, 'x') + "</head>charset=utf-8";
    // Each row pairs input with the expected page: declarations are read only up to the head's end
    // or body start, in any case; lettersOnly skips them; where no declaration decides, the
    // letters pick the page.
    const Case cases[] = {
        {"charset iso in head", "<head><meta charset=iso-8859-2></head>\xb9", false, cpIso88592},
        {"windows-1250 does not decide, the letters do", "<meta charset=\"windows-1250\"></head>\xb9", false, cpWin1250},
        {"utf-16 after utf-8 wins", "<meta content=\"charset=utf-8\"><meta charset=utf-16></head>", false, cpUtf16},
        {"xml declaration without charset=", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", false, cpUtf8},
        {"ascii only", "<p>plain</p>", false, cpUnknown},
        {"declaration after the head is not read", "<head></head><body>charset=utf-8 \xb1", false, cpIso88592},
        {"declaration beyond 20480 bytes", farHead, false, cpUnknown},
        {"name before charset= does not count", "utf-8 <meta charset=x>", false, cpUnknown},
        {"blanks and line breaks are removed", "<meta charset = \r\n iso-8859-2>", false, cpIso88592},
        {"signature", "\xef\xbb\xbfplain", false, cpUtf8},
        {"letters only skips declarations", "<meta charset=iso-8859-2>\xc5\x82", true, cpUtf8},
        {"UTF-8 N with cedilla counts", "\xc5\x85", true, cpUtf8},
        {"ISO letters before Windows letters", "\xb9\xb1", true, cpIso88592},
        {"upper-case head", "<HEAD><META CHARSET=ISO-8859-2></HEAD>\xb9", false, cpIso88592},
        {"upper-case body start ends the head", "<META><BODY>charset=utf-8 \xb1", false, cpIso88592},
        {"a near miss before the head's end", "<meta charset=utf-8></hea></HEAD>", false, cpUtf8},
        {"xml declaration's end ends the search", "<?XML version=\"1.0\"?><a>charset=iso-8859-2</a>", false, cpUnknown},
        {"head end beyond 20480 bytes", QByteArray("<meta charset=utf-8>") + QByteArray(21000, 'x') + "</HEAD>",
         false, cpUtf8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectCodePage(c.text, c.lettersOnly), c.expected) << c.name;
}

// Each fixture loads in its code page and an unchanged document saves back to the same bytes.
TEST(DocumentFiles, FixturesRoundTripByteForByte) {
    struct Case {
        const char* file;
        uint8_t codePage;
        const char* caption;
        QString mustContain;
    };
    // Each caption is the file name, the code page's short name in brackets, then trailing blanks.
    const Case cases[] = {
        {"iso-8859-2.html", cpIso88592, "iso-8859-2.html (ISO)       ", QStringLiteral("Šťastný Ľubo, žluťoučký")},
        {"windows-1250.html", cpWin1250, "windows-1250.html (Win)       ", QStringLiteral("gęślą jaźń – „cytat” … €")},
        {"utf-8.xml", cpUtf8, "utf-8.xml (UTF-8)       ", QStringLiteral("☃ 日本")},
        {"utf-8-bom.txt", cpUtf8, "utf-8-bom.txt (UTF-8)       ", QStringLiteral("Notatka: Zażółć")},
        {"utf-16le.html", cpUtf16, "utf-16le.html (UTF-16)       ", QStringLiteral("☃ po NUL")},
        {"utf-16be.html", cpUtf16, "utf-16be.html (UTF-16)       ", QStringLiteral("☃ po NUL")},
        {"bad-utf-8.html", cpWin1250, "bad-utf-8.html (Win)       ", QStringLiteral("grążka")},
    };
    // Default settings throughout, so recognition here rests on the bytes and the file name alone.
    const TSettings settings;
    for (const Case& c : cases) {
        const QByteArray bytes = fixture(c.file);
        const TLoadedText loaded = DecodeDocumentBytes(bytes, QString::fromLatin1(c.file), settings);
        EXPECT_EQ(loaded.CodePage, c.codePage) << c.file;
        EXPECT_TRUE(loaded.Text.contains(c.mustContain)) << c.file << ": " << loaded.Text.toStdString();
        // A signature is taken off the text and kept in FileSignature, which the encoder gets back
        // below.
        EXPECT_FALSE(loaded.Text.startsWith(QChar(0xFEFF))) << c.file;
        int lost = -1;
        // An unchanged document saved with its loaded code page and signature must give its exact
        // bytes, with nothing lost.
        EXPECT_EQ(EncodeDocumentText(loaded.Text, loaded.CodePage, loaded.FileSignature, false, &lost), bytes) << c.file;
        EXPECT_EQ(lost, 0) << c.file;
        // Kept as UTF-8 for the editor: the same text, without the signature, and nothing decoded.
        const TLoadedText kept = DecodeDocumentBytes(bytes, QString::fromLatin1(c.file), settings, true);
        EXPECT_EQ(kept.AsUtf8, c.codePage == cpUtf8) << c.file;
        EXPECT_EQ(kept.CodePage, loaded.CodePage) << c.file;
        EXPECT_EQ(kept.FileSignature, loaded.FileSignature) << c.file;
        EXPECT_EQ(kept.AsUtf8 ? QString::fromUtf8(kept.Utf8) : kept.Text, loaded.Text) << c.file;
        if (kept.AsUtf8)
            EXPECT_TRUE(kept.Text.isEmpty()) << c.file;

        // DocumentTabCaption is built from the file name and the code page set here.
        TMirexDocument doc;
        doc.FileName = qEnvironmentVariable("QUORIN_FIXTURES") + QStringLiteral("/companion/") + QString::fromLatin1(c.file);
        doc.CodePage = loaded.CodePage;
        EXPECT_EQ(DocumentTabCaption(doc), QString::fromUtf8(c.caption));
    }
    // Invalid UTF-8 is reported, and the bytes are kept as they are.
    EXPECT_TRUE(DecodeDocumentBytes(fixture("bad-utf-8.html"), "x.html", settings).InvalidUtf8);
}

TEST(DocumentFiles, SavingRules) {
    TSettings settings;
    // A new UTF-8 document gets the signature exactly when UseBOM is on; loading drops it again.
    const QByteArray withBom = EncodeDocumentText(QStringLiteral("zażółć"), cpUtf8, Signature::None, true);
    EXPECT_TRUE(withBom.startsWith("\xef\xbb\xbf"));
    EXPECT_EQ(DecodeDocumentBytes(withBom, "a.html", settings).Text, QStringLiteral("zażółć"));
    EXPECT_FALSE(EncodeDocumentText(QStringLiteral("z"), cpUtf8, Signature::None, false).startsWith("\xef"));
    // A new UTF-16 document is FF FE and two bytes a character.
    EXPECT_EQ(EncodeDocumentText(QStringLiteral("ab"), cpUtf16, Signature::None, false), QByteArray("\xff\xfe" "a\0b\0", 6));
    // Characters an 8-bit code page cannot hold are counted, so the user can be told.
    int lost = 0;
    // "ą" is 0xB1 in ISO-8859-2; the snowman has no byte there, so it is written as '?' and
    // counted.
    EXPECT_EQ(EncodeDocumentText(QStringLiteral("ą☃"), cpIso88592, Signature::None, false, &lost), QByteArray("\xb1?"));
    EXPECT_EQ(lost, 1);
    // An undetermined ASCII file takes the default code page when AutoCodePage is on.
    settings.AutoCodePage = true;
    settings.DefaultCodePage = cpIso88592;
    // "plain" has no declaration and no letters above ASCII, so only AutoCodePage gives it a page.
    EXPECT_EQ(DecodeDocumentBytes("plain", "a.html", settings).CodePage, cpIso88592);
    settings.AutoCodePage = false;
    EXPECT_EQ(DecodeDocumentBytes("plain", "a.html", settings).CodePage, cpUnknown);
    // With AlwaysCheckCharset off a .txt file is judged by its letters only.
    settings.AlwaysCheckCharset = false;
    // For the .txt name the UTF-8 letters win over the charset= text; the .htm name still reads
    // the declaration.
    EXPECT_EQ(DecodeDocumentBytes("charset=iso-8859-2 \xc5\x82", "n.txt", settings).CodePage, cpUtf8);
    EXPECT_EQ(DecodeDocumentBytes("<meta charset=iso-8859-2> \xc5\x82", "n.htm", settings).CodePage, cpIso88592);
    // UTF-32 is not taken for UTF-16 with an empty text.
    const TLoadedText u32 = DecodeDocumentBytes(QByteArray("\xff\xfe\0\0a\0\0\0", 8), "a.txt", settings);
    EXPECT_EQ(u32.Text, QStringLiteral("a"));
    EXPECT_EQ(EncodeDocumentText(u32.Text, u32.CodePage, u32.FileSignature, false), QByteArray("\xff\xfe\0\0a\0\0\0", 8));
}

// A default code page of UTF-8 on bytes that are no UTF-8: the document keeps the bytes as they are (read as
// Windows-1250, saved back unchanged) and says on which line the first wrong byte stands.
TEST(DocumentFiles, BytesThatAreNoUtf8AreKeptAndTheLineIsTold) {
    TSettings settings;
    settings.AutoCodePage = true;
    settings.DefaultCodePage = cpUtf8;
    const std::pair<QByteArray, int> cases[] = {
        {QByteArray("caf\xe9"), 1},
        {QByteArray("<p>\r\nok \xc5\x82\r\n\r\nx\xe9\xff\n"), 4},
        {QByteArray("a\rb\nc\xc5"), 3},
    };
    for (const auto& [bytes, line] : cases) {
        const TLoadedText loaded = DecodeDocumentBytes(bytes, "n.txt", settings);
        EXPECT_TRUE(loaded.InvalidUtf8) << bytes.toStdString();
        EXPECT_EQ(loaded.InvalidUtf8Line, line) << bytes.toStdString();
        EXPECT_EQ(loaded.CodePage, cpWin1250);
        int lost = -1;
        EXPECT_EQ(EncodeDocumentText(loaded.Text, loaded.CodePage, loaded.FileSignature, false, &lost), bytes);
        EXPECT_EQ(lost, 0);
    }
    const TLoadedText valid = DecodeDocumentBytes("caf\xc3\xa9", "n.txt", settings);
    EXPECT_FALSE(valid.InvalidUtf8);
    EXPECT_EQ(valid.InvalidUtf8Line, 0);
}

TEST(Languages, ByExtension) {
    // Settings are reset so a language table changed by an earlier test does not change these
    // answers.
    Settings() = TSettings{};
    // Extensions match in any case; a dot in a directory name does not count, so "/dir.php/file"
    // has no extension and gets "NULL".
    const std::pair<const char*, const char*> cases[] = {
        {"page.HTML", "HTML"}, {"x.p", "Properties"}, {"x.inc", "PHP"}, {"noext", "NULL"},
        {"/dir.php/file", "NULL"}, {"s.css", "CSS"}, {"a.rss", "XML"}, {"bez_nazwy.html", "HTML"},
    };
    for (const auto& [path, language] : cases)
        EXPECT_EQ(LanguageForFileExt(QString::fromLatin1(path)), QString::fromLatin1(language)) << path;
    // Names match in any case, and an unknown language falls back to ".html".
    EXPECT_EQ(DefaultExtForLanguage("html"), ".html");
    EXPECT_EQ(DefaultExtForLanguage("PHP"), ".php");
    EXPECT_EQ(DefaultExtForLanguage("NULL"), ".txt");
    EXPECT_EQ(DefaultExtForLanguage("Klingon"), ".html");
}

// Lines may end in CRLF and use backslashes; the blank line is skipped, "..\\" climbs above the
// project folder, an absolute path is kept, and a drive path is taken as relative to the project
// folder.
TEST(ProjectFiles, RelativeAndWindowsMadeEntries) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/site/css");
    const QString project = root + "/site/p.mirex";
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("index.html\r\ncss\\style.css\r\n\r\n..\\other.html\r\n" + root.toUtf8() + "/abs.html\r\nC:\\win\\x.html\r\n");
    f.close();
    EXPECT_EQ(ReadProjectFile(project), QStringList({root + "/site/index.html", root + "/site/css/style.css",
                                                     root + "/other.html", root + "/abs.html",
                                                     root + "/site/C:/win/x.html"}));
    // Writing turns paths back into relative ones with slashes, one per line ending in LF.
    EXPECT_EQ(ProjectFileText({root + "/site/index.html", root + "/site/css/style.css", root + "/other.html"}, project),
              QByteArray("index.html\ncss/style.css\n../other.html\n"));
}

// Each new name goes to the front; after eleven, index 9 holds "/f2", so "/f1" was pushed out.
TEST(RecentFiles, MostRecentFirstWithoutRepeats) {
    Settings() = TSettings{};
    for (int i = 1; i <= 11; ++i)
        AddToRecentFiles(nullptr, QStringLiteral("/f%1").arg(i));
    auto& r = Settings().RecentFiles;
    EXPECT_EQ(r[0], "/f11");
    EXPECT_EQ(r[9], "/f2"); // the eleventh pushed out the oldest
    // Adding a listed name moves it to the front instead of adding a second copy.
    AddToRecentFiles(nullptr, "/f5");
    EXPECT_EQ(r[0], "/f5");
    EXPECT_EQ(r[1], "/f11");
    EXPECT_EQ(std::count(r.begin(), r.end(), QStringLiteral("/f5")), 1);
    // The comparison is case-sensitive, so "/F5" is a new entry.
    AddToRecentFiles(nullptr, "/F5"); // another file on this file system
    EXPECT_EQ(r[0], "/F5");
    EXPECT_EQ(r[1], "/f5");
}

TEST(Files, AtomicWriteAndSmallHelpers) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.txt";
    // A second write to the same path replaces the content.
    ASSERT_TRUE(platform::WriteFileSafely(path, "one"));
    ASSERT_TRUE(platform::WriteFileSafely(path, "two"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "two");
    QString error;
    // A write into a missing folder fails and fills the error text.
    EXPECT_FALSE(platform::WriteFileSafely(dir.path() + "/missing/b.txt", "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // The colour is read with red in the low byte: 0x00FF8000 has red 00, green 80, blue FF,
    // giving "#0080ff".
    EXPECT_EQ(ColorToHtmlHex(0x00FF8000), "#0080ff");
    EXPECT_EQ(BackslashesToSlashes("a\\b\\c"), "a/b/c");
    EXPECT_EQ(GetFileSize64(path), 3);
    // A missing file reports size 0.
    EXPECT_EQ(GetFileSize64(dir.path() + "/none"), 0);
    // Saving through a link writes the file it points to; the link stays a link.
    const QString link = dir.path() + "/link.txt";
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(platform::WriteFileSafely(link, "three"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile target(path);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "three");
    // Leaving only owner read permission makes the file count as read-only.
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_TRUE(IsReadOnlyFile(path));
}

// The table of small files in tests/fixtures/encodings (cases.txt says what each holds): the code page
// mirex2 picks, the text it shows, and what an unchanged save writes: the same bytes, unless bytes the
// file's form could not read were replaced (the save then asks first, see the window tests).
TEST(DocumentFiles, EncodingFixtureTable) {
    // The fixture table is expected to hold more than 20 cases.
    const std::vector<testsupport::EncodingCase> cases = testsupport::EncodingCases();
    EXPECT_GT(cases.size(), 20u);
    const TSettings settings;
    for (const testsupport::EncodingCase& c : cases) {
        const std::string name = c.name.toStdString();
        const TLoadedText loaded = DecodeDocumentBytes(c.bytes, c.name, settings);
        // A negative mirexCodePage means the case sets no expected code page.
        if (c.mirexCodePage >= 0)
            EXPECT_EQ(loaded.CodePage, c.mirexCodePage) << name;
        if (c.mirexShowsText)
            EXPECT_EQ(loaded.Text, c.text) << name;
        int lost = 0;
        const QByteArray saved =
            EncodeDocumentText(loaded.Text, loaded.CodePage, loaded.FileSignature, settings.UseBOM, &lost);
        EXPECT_EQ(lost, 0) << name;
        // Only a load with no unreadable bytes must save back to the same bytes; otherwise the
        // saved bytes must differ.
        if (loaded.Unreadable == 0)
            EXPECT_EQ(saved, c.bytes) << name;
        else
            EXPECT_NE(saved, c.bytes) << name << ": the unreadable bytes are told, and a save asks";
    }
}
