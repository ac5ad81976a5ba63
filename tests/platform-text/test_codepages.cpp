// The code-page table: every entry converts, single-byte pages round-trip all their bytes, the ANSI page
// follows the locale and the environment, byte-order marks are found, and losses are reported.
#include "CodePages.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {
std::u16string decode(int32_t cp, const std::string& bytes, ConversionReport* r = nullptr) {
    std::u16string out;
    EXPECT_TRUE(decodeToUtf16(cp, bytes.data(), bytes.size(), out, r)) << cp;
    return out;
}
std::string encode(int32_t cp, const std::u16string& text, ConversionReport* r = nullptr) {
    std::string out;
    EXPECT_TRUE(encodeFromUtf16(cp, text.data(), text.size(), out, r)) << cp;
    return out;
}
} // namespace

TEST(CodePages, EveryTableEntryOpensAndConvertsAscii) {
    int32_t previous = -1;
    for (const CodePageInfo& e : codePageTable()) {
        EXPECT_GT(e.codePage, previous) << "table must stay sorted";
        previous = e.codePage;
        // EBCDIC and UTF-16/32 do not carry ASCII bytes as they are; they still must round-trip.
        std::u16string text = u"Hello <p>";
        ConversionReport r;
        std::string bytes = encode(e.codePage, text, &r);
        EXPECT_EQ(r.substituted, 0) << e.codePage;
        EXPECT_EQ(decode(e.codePage, bytes), text) << e.codePage;
    }
}

TEST(CodePages, UnknownCodePagesFail) {
    std::u16string out = u"x";
    EXPECT_FALSE(decodeToUtf16(12345, "ab", 2, out));
    EXPECT_TRUE(out.empty());
    std::string bytes;
    EXPECT_FALSE(encodeFromUtf16(-7, u"ab", 2, bytes));
    EXPECT_FALSE(isCodePageSupported(1361));
    EXPECT_TRUE(isCodePageSupported(1250));
}

TEST(CodePages, WindowsPagesRoundTripEveryByte) {
    // Undefined bytes (0x81 of 1252, 0xD2 of 1253, 0xD9 of 1255...) must survive a load and save like the
    // rest in the pages that can be the ANSI page.
    for (int32_t cp : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 28591, 28592}) {
        std::string all;
        for (int b = 0; b < 256; ++b)
            all.push_back(char(b));
        ConversionReport dr;
        std::u16string text = decode(cp, all, &dr);
        ASSERT_EQ(text.size(), 256u) << cp;
        std::string back = encode(cp, text);
        size_t lost = 0;
        for (int b = 0; b < 256; ++b)
            if (back[size_t(b)] != all[size_t(b)]) ++lost;
        // Bytes that are not characters of the page are reported on the way in; all others come back.
        EXPECT_EQ(lost, size_t(dr.substituted)) << cp;
        if ((cp >= 1250 && cp <= 1258) || cp == 874 || cp == 28591) {
            EXPECT_EQ(dr.substituted, 0) << cp;
        }
    }
}

TEST(CodePages, HolesOfWindowsPagesArePrivateUseCharacters) {
    EXPECT_EQ(decode(1253, "\xD2"), u"\uF7D2");
    EXPECT_EQ(encode(1253, u"\uF7D2"), "\xD2");
    EXPECT_EQ(decode(1252, "\x81"), u"\u0081"); // a C1 control, as the page itself defines it
    ConversionReport r;
    EXPECT_EQ(decode(28596, "\xA1", &r), u"\uFFFD"); // ISO pages keep their holes
    EXPECT_EQ(r.substituted, 1);
}

TEST(CodePages, KnownCharacters) {
    struct Row {
        int32_t cp;
        std::string bytes;
        std::u16string text;
    };
    const Row rows[] = {
        {1252, "\x80\xE9", u"\u20AC\u00E9"},
        {1250, "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF",
         u"\u0105\u0107\u0119\u0142\u0144\u00F3\u015B\u017A\u017C"},
        {1251, "\xCF\xF0\xE8", u"\u041F\u0440\u0438"},
        {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
        {65001, "\xC5\xBC\xF0\x9F\x98\x80", u"\u017C\U0001F600"},
        {1200, std::string("A\0\x3D\xD8\x00\xDE", 6), u"A\U0001F600"},
        {1201, std::string("\0A", 2), u"A"},
        {12000, std::string("A\0\0\0", 4), u"A"},
        {28605, "\xA4", u"\u20AC"},
        {65000, "+AQU-", u"\u0105"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(decode(r.cp, r.bytes), r.text) << r.cp;
        EXPECT_EQ(encode(r.cp, r.text), r.bytes) << r.cp;
    }
}

TEST(CodePages, DecodingReportsInvalidBytes) {
    ConversionReport r;
    EXPECT_EQ(decode(65001,
                     "ab\xFF"
                     "c\xC3",
                     &r),
              u"ab\uFFFDc\uFFFD");
    EXPECT_EQ(r.substituted, 2);
    EXPECT_EQ(r.firstIndex, 2);
    EXPECT_EQ(decode(20127, "a\xE9", &r), u"a\uFFFD");
    EXPECT_EQ(r.substituted, 1);
    EXPECT_EQ(r.firstIndex, 1);
    EXPECT_EQ(decode(932, "a\x82", &r), u"a\uFFFD"); // a lead byte without its trail byte
    EXPECT_EQ(r.substituted, 1);
    EXPECT_EQ(decode(1252, "plain", &r), u"plain");
    EXPECT_EQ(r.substituted, 0);
    EXPECT_EQ(r.firstIndex, -1);
}

TEST(CodePages, EncodingReportsUnmappableCharacters) {
    ConversionReport r;
    EXPECT_EQ(encode(1252, u"a\u0105b\U0001F600c", &r), "a?b?c"); // the pair is one character, one '?'
    EXPECT_EQ(r.substituted, 2);
    EXPECT_EQ(r.firstIndex, 1);
    EXPECT_EQ(encode(932, u"x\u0105", &r), "x?");
    EXPECT_EQ(r.substituted, 1);
    EXPECT_EQ(r.firstIndex, 1);
    // No best-fit look-alikes: U+0100 is not silently written as 'A'.
    EXPECT_EQ(encode(1252, u"\u0100", &r), "?");
    EXPECT_EQ(r.substituted, 1);
    // A lone surrogate cannot go to UTF-8 as it stands; it is replaced and reported.
    EXPECT_EQ(encode(65001, std::u16string(1, char16_t(0xD800)), &r), "\xEF\xBF\xBD");
    EXPECT_EQ(r.substituted, 1);
    EXPECT_TRUE(canEncode(1250, u"\u0105", 1));
    EXPECT_FALSE(canEncode(1252, u"\u0105", 1));
}

TEST(CodePages, ByteOrderMarks) {
    struct Row {
        std::string bytes;
        int32_t cp;
        int32_t length;
    };
    const Row rows[] = {
        {"\xEF\xBB\xBFx", 65001, 3},
        {std::string("\xFF\xFE\0\0", 4), 12000, 4},
        {std::string("\0\0\xFE\xFF", 4), 12001, 4},
        {"\xFF\xFEx\0", 1200, 2},
        {"\xFE\xFF", 1201, 2},
        {"\xEF\xBB", 0, 0},
        {"", 0, 0},
        {"<html>", 0, 0},
    };
    for (const Row& r : rows) {
        ByteOrderMark m = detectByteOrderMark(r.bytes.data(), r.bytes.size());
        EXPECT_EQ(m.codePage, r.cp) << r.bytes;
        EXPECT_EQ(m.length, r.length) << r.bytes;
    }
    for (int32_t cp : {65001, 1200, 1201, 12000, 12001}) {
        std::string_view bom = byteOrderMark(cp);
        ByteOrderMark m = detectByteOrderMark(bom.data(), bom.size());
        EXPECT_EQ(m.codePage, cp);
        EXPECT_EQ(size_t(m.length), bom.size());
    }
    EXPECT_TRUE(byteOrderMark(1252).empty());
}

TEST(CodePages, AnsiCodePageFromLocale) {
    struct Row {
        const char* locale;
        int32_t cp;
    };
    const Row rows[] = {
        {"pl_PL.UTF-8", 1250},
        {"cs_CZ", 1250},
        {"ru_RU.UTF-8", 1251},
        {"uk_UA", 1251},
        {"el_GR.UTF-8", 1253},
        {"tr_TR", 1254},
        {"he_IL", 1255},
        {"ar_EG", 1256},
        {"lt_LT", 1257},
        {"vi_VN", 1258},
        {"th_TH", 874},
        {"ja_JP.UTF-8", 932},
        {"ko_KR", 949},
        {"zh_CN.UTF-8", 936},
        {"zh_TW.UTF-8", 950},
        {"zh_HK", 950},
        {"sr_RS", 1251},
        {"sr_RS@latin", 1250},
        {"en_US.UTF-8", 1252},
        {"de_DE", 1252},
        {"C", 1252},
        {"POSIX", 1252},
        {"", 1252},
        {"C.UTF-8", 1252},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ansiCodePageForLocale(r.locale), r.cp) << r.locale;
}

TEST(CodePages, AnsiCodePageFromEnvironment) {
    struct Row {
        const char *variable, *lcAll, *lcCtype, *lang;
        int32_t cp;
    };
    const Row rows[] = {
        {"1251", "pl_PL.UTF-8", nullptr, nullptr, 1251}, // the variable wins over the locale
        {"65001", nullptr, nullptr, "pl_PL", 1250},      // never UTF-8: ignored
        {"1200", nullptr, nullptr, "ru_RU", 1251},
        {"12x", nullptr, nullptr, "ja_JP", 932},
        {"4242", nullptr, nullptr, nullptr, 1252},
        {"", "el_GR", "pl_PL", "ru_RU", 1253}, // LC_ALL before LC_CTYPE before LANG
        {nullptr, nullptr, "pl_PL", "ru_RU", 1250},
        {nullptr, "", "", "tr_TR", 1254},
        {nullptr, nullptr, nullptr, nullptr, 1252},
        {"932", nullptr, nullptr, nullptr, 932},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ansiCodePageFrom(r.variable, r.lcAll, r.lcCtype, r.lang), r.cp)
            << (r.variable ? r.variable : "-");
    EXPECT_STREQ(kAnsiCodePageVariable, "QUORIN_ANSI_CODEPAGE");
}

// The variable reaches a fresh process (and so the engine, which links its own copy of this table).
TEST(CodePages, EnvironmentVariableSetsTheAnsiPageOfANewProcess) {
    if (std::getenv("QUORIN_CODEPAGES_CHILD")) {
        std::printf("ansi=%d\n", int(ansiCodePage()));
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORIN_CODEPAGES_CHILD", "1");
    env.insert(kAnsiCodePageVariable, "1257");
    env.insert("LC_ALL", "ja_JP.UTF-8");
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=CodePages.EnvironmentVariableSetsTheAnsiPageOfANewProcess")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_TRUE(child.readAllStandardOutput().contains("ansi=1257"));
}

TEST(CodePages, AnsiOverrideAcceptsOnlyLegacyPages) {
    int32_t before = ansiCodePage();
    EXPECT_NE(before, 65001);
    EXPECT_FALSE(setAnsiCodePageOverride(65001));
    EXPECT_FALSE(setAnsiCodePageOverride(1200));
    EXPECT_FALSE(setAnsiCodePageOverride(4242));
    EXPECT_EQ(ansiCodePage(), before);
    ASSERT_TRUE(setAnsiCodePageOverride(1250));
    EXPECT_EQ(ansiCodePage(), 1250);
    EXPECT_EQ(resolveCodePage(codepage::Ansi), 1250);
    EXPECT_EQ(decode(codepage::Ansi, "\xB9"), u"\u0105");
    ASSERT_TRUE(setAnsiCodePageOverride(0));
    EXPECT_EQ(ansiCodePage(), before);
}

TEST(CodePages, IcuNamesMapBack) {
    EXPECT_EQ(codePageForIcuName("windows-1250"), 1250);
    EXPECT_EQ(codePageForIcuName("UTF-8"), 65001);
    EXPECT_EQ(codePageForIcuName("utf8"), 65001);
    EXPECT_EQ(codePageForIcuName("Shift_JIS"), 932);
    EXPECT_EQ(codePageForIcuName("ISO-8859-2"), 28592);
    EXPECT_EQ(codePageForIcuName("no-such-charset"), -1);
}

// Names a declaration or a header gives: the table's own names decide before ICU's aliases, and blanks and
// quotes around a name do not count.
TEST(CodePages, CharsetNames) {
    const std::pair<const char*, int32_t> rows[] = {
        {"utf-16", 1201}, {"UTF-32", 12001}, {" \"UTF-8\" ", 65001}, {"'latin2'", 28592},
        {"Shift-JIS", 932}, {"", -1},       {"\"\"", -1},         {"utf-8 x", -1},
    };
    for (const auto& [name, codePage] : rows)
        EXPECT_EQ(codePageForCharset(name), codePage) << name;
}

TEST(CodePages, QtTextsConvertBothWays) {
    QString text = QString::fromUtf8("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
    QByteArray bytes = encodeFromQString(1250, text);
    EXPECT_EQ(bytes, QByteArray("za\xBF\xF3\xB3\xE6"));
    EXPECT_EQ(decodeToQString(1250, bytes), text);
}

// The one detector of file code pages, which the editor's documents and the engine's file-mode jobs share.
TEST(CodePages, DetectionOrder) {
    ASSERT_TRUE(setAnsiCodePageOverride(1250)); // an ANSI page that differs from every answer below
    const QByteArray farHead = QByteArray(int(kDeclarationWindow), ' ') + "<meta charset=\"iso-8859-2\">\xB1";
    struct Case {
        const char* name;
        QByteArray bytes;
        int32_t codePage;
        bool signature;
        int64_t invalidUtf8At = -1; // where bytes that look like UTF-8 stop being UTF-8
    } cases[] = {
        {"utf-8 signature", QByteArray("\xEF\xBB\xBFplain"), 65001, true},
        {"utf-16 le signature", QByteArray("\xFF\xFE<\0p\0", 6), 1200, true},
        {"utf-32 le signature wins over utf-16", QByteArray("\xFF\xFE\0\0<\0\0\0", 8), 12000, true},
        {"signature wins over a declaration", QByteArray("\xEF\xBB\xBF<meta charset=windows-1252>"), 65001, true},
        {"xml declaration", QByteArray("<?xml version=\"1.0\" encoding='ISO-8859-2'?><a>\xB1</a>"), 28592, false},
        {"meta charset without quotes", QByteArray("<meta charset=windows-1251><p>\xE0</p>"), 1251, false},
        {"http-equiv content type", QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                               "charset=ISO-8859-7\">\xE1"), 28597, false},
        {"declared multi-byte page whose bytes agree", QByteArray("<meta charset=\"Shift_JIS\">\x82\xA0"), 932, false},
        {"declared multi-byte page whose bytes do not", QByteArray("<meta charset=\"Shift_JIS\">\x82\xFF"), 1250, false},
        {"declared utf-8, valid", QByteArray("<meta charset=utf-8>\xC5\x82"), 65001, false},
        {"declared utf-8 but invalid bytes", QByteArray("<meta charset=utf-8>caf\xE9"), 1250, false, 23},
        {"utf-8 sequences, then a byte that is not", QByteArray("\xC5\x82 ok \xE9"), 1250, false, 6},
        {"a legacy byte first is no utf-8 at all", QByteArray("caf\xE9 \xC5\x82"), 1250, false},
        // Pages that browsers refuse are never taken from a declaration.
        {"declared utf-7", QByteArray("<meta charset=\"utf-7\">+ADw-script+AD4-"), 1250, false},
        {"xml declaration of utf-7", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-a+AD4-"), 1250, false},
        {"utf-7 signature is no signature", QByteArray("+/v8-+ADw-script+AD4-"), 1250, false},
        {"declared utf-16 without a signature", QByteArray("<meta charset=utf-16>\xC5\x82"), 65001, false},
        {"unknown charset, utf-8 bytes", QByteArray("<meta charset=\"x-nothing\">\xC5\x82"), 65001, false},
        {"declaration past the first 4 KB", farHead, 1250, false},
        {"plain ascii is the ansi page", QByteArray("<p>plain</p>"), 1250, false},
        {"utf-16 le without a signature", QByteArray("<\0p\0>\0", 6), 1200, false},
        {"utf-16 be without a signature", QByteArray("\0<\0p\0>", 6), 1201, false},
        {"utf-16 le, not all ascii", QByteArray("<\0p\0>\0\x1F\x04 \0\x1F\x04<\0/\0", 16), 1200, false},
        {"a stray zero byte in 8-bit text", QByteArray("ab\0cd\xb1\r\nlast", 12), 1250, false},
        // The prober takes this for Greek; its punctuation bytes would be C1 controls there.
        {"western bytes the prober misreads", QByteArray("Bytes without a declared charset: \x81\x8d\x8f\x90\x9d "
                                                         "\xe9\xe8\xa3\r\nsecond line\r\n"), 1250, false},
        {"undeclared cyrillic", QByteArray("<p>\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! \xdd\xf2\xee "
                                           "\xef\xf0\xe8\xec\xe5\xf0 \xf2\xe5\xea\xf1\xf2\xe0.</p>"), 1251, false},
        {"empty file", QByteArray(), 1250, false},
        {"utf-8 multi-byte", QByteArray("\xE2\x82\xAC 5"), 65001, false},
        {"overlong utf-8 is none", QByteArray("\xC0\xAF"), 1250, false},
        {"utf-8 surrogate is none", QByteArray("\xED\xA0\x80"), 1250, false},
        {"cut utf-8 sequence at the end", QByteArray("ok \xE2\x82"), 1250, false},
        {"above U+10FFFF is none", QByteArray("\xF4\x90\x80\x80"), 1250, false},
    };
    for (const Case& c : cases) {
        const DetectedCodePage found = detectFileCodePage(c.bytes);
        EXPECT_EQ(found.codePage, c.codePage) << c.name;
        EXPECT_EQ(found.signature, c.signature) << c.name;
        EXPECT_EQ(found.invalidUtf8At, c.invalidUtf8At) << c.name;
        EXPECT_EQ(found.signatureLength, c.signature ? int32_t(byteOrderMark(c.codePage).size()) : 0) << c.name;
        bool signature = !c.signature;
        EXPECT_EQ(detectCodePage(c.bytes, &signature), c.codePage) << c.name;
        EXPECT_EQ(signature, c.signature) << c.name;
    }
    setAnsiCodePageOverride(0);
}

// The UTF-8 check passes over runs of ASCII in whole words: a sequence judged at every offset within
// and across a word, between ASCII runs of every length, gets the same answer, and so does one cut
// short by the end of the text.
TEST(CodePages, Utf8CheckWhereverTheSequenceFalls) {
    struct Case {
        const char* name;
        std::string sequence;
        bool valid;
    } cases[] = {
        {"two bytes", "\xC5\x82", true},
        {"three bytes", "\xE6\x97\xA5", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"lone continuation byte", "\x80", false},
        {"overlong form", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte without its continuation", "\xE2\x28\xA1", false},
        {"byte never used", "\xFF", false},
    };
    for (const Case& c : cases)
        for (size_t before = 0; before < 18; ++before)
            for (size_t after : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9)}) {
                const std::string text = std::string(before, 'a') + c.sequence + std::string(after, 'b');
                bool multi = false;
                EXPECT_EQ(isValidUtf8(text.data(), text.size(), &multi), c.valid)
                    << c.name << " after " << before << " before " << after;
                if (c.valid) EXPECT_TRUE(multi) << c.name;
                if (!c.valid || c.sequence.size() < 2) continue;
                // The same sequence cut short by the end of the text.
                const std::string cut = std::string(before, 'a') + c.sequence.substr(0, c.sequence.size() - 1);
                EXPECT_FALSE(isValidUtf8(cut.data(), cut.size())) << c.name << " cut after " << before;
            }
    for (size_t n = 0; n < 40; ++n) {
        const std::string ascii(n, 'x');
        bool multi = true;
        EXPECT_TRUE(isValidUtf8(ascii.data(), ascii.size(), &multi)) << n;
        EXPECT_FALSE(multi) << n;
    }
}

// UTF-8 handed over in pieces gives the bytes and the report that encoding the whole text at once gives,
// wherever the pieces end between characters: after the first byte of a text, between the halves of
// what is a surrogate pair in UTF-16, between a CR and its LF, right before a character the page cannot
// hold, and with that character alone in the last piece. The report's first index counts UTF-8 bytes.
TEST(CodePages, Utf8PiecesEncodeAsTheWholeText) {
    struct Row {
        int32_t codePage;
        std::u16string text;
    };
    const std::vector<Row> rows = {
        {1250, u"Zażółć\r\ngęślą jaźń\r\n"},
        {1250, u"Zażółć \U0001F600 gęślą\r\n日"},  // an emoji is one "?", the last character another
        {1250, u"\uFEFFżółw"},
        {1252, u"€ café — naïve ż"},
        {37, u"EBCDIC text é\r\n"},  // a single-byte page that does not write ASCII as it is
        {28591, u"a Привет"},
        {1200, u"\uFEFFaż\U0001F600\r\n\uFEFF日"},  // a U+FEFF inside a piece or at its start stays
        {1201, u"aż\U0001F600\r\n日\uFEFF"},
        {12000, u"aż\U0001F600\r\n日"},
        {932, u"日本語のテキスト\r\nabc \U0001F600 カナ"},
        {50220, u"ab日本\r\nc語d\r\nカナ"},  // a page that keeps state between pieces
        {65000, u"a+b żółw\r\n日本\U0001F600\r\nend"},
    };
    for (const Row& r : rows) {
        // Built from the units themselves: fromUtf16 would take a U+FEFF at the start for a signature.
        const QString wide(reinterpret_cast<const QChar*>(r.text.data()), qsizetype(r.text.size()));
        const QByteArray utf8 = wide.toUtf8();
        ConversionReport wholeReport;
        const std::string whole = encode(r.codePage, r.text, &wholeReport);
        // Where the whole conversion met its first loss, in UTF-8 bytes.
        const int64_t firstByte = wholeReport.substituted > 0
                                      ? wide.first(qsizetype(wholeReport.firstIndex)).toUtf8().size()
                                      : -1;
        std::vector<int> borders;
        for (int b = 1; b < utf8.size(); ++b)
            if ((static_cast<unsigned char>(utf8[b]) & 0xC0) != 0x80) borders.push_back(b);
        // One border, and two borders next to each other (pieces of one character).
        std::vector<std::vector<int>> cuts{{}};
        for (size_t i = 0; i < borders.size(); ++i) {
            cuts.push_back({borders[i]});
            if (i + 1 < borders.size()) cuts.push_back({borders[i], borders[i + 1]});
        }
        for (const std::vector<int>& cut : cuts) {
            SCOPED_TRACE("code page " + std::to_string(r.codePage) + ", cut at " +
                         (cut.empty() ? std::string("none") : std::to_string(cut.front())) +
                         (cut.size() > 1 ? " and " + std::to_string(cut.back()) : std::string()));
            PieceEncoder encoder(r.codePage);
            ASSERT_TRUE(encoder.valid());
            QByteArray out;
            int start = 0;
            std::vector<int> ends = cut;
            ends.push_back(int(utf8.size()));
            for (size_t k = 0; k < ends.size(); ++k) {
                ASSERT_TRUE(encoder.encodeUtf8(utf8.constData() + start, size_t(ends[k] - start), out,
                                               k + 1 == ends.size()));
                start = ends[k];
            }
            EXPECT_EQ(out.toStdString(), whole);
            EXPECT_EQ(encoder.report().substituted, wholeReport.substituted);
            EXPECT_EQ(encoder.report().firstIndex, firstByte);
        }
    }
}

// Bytes that are no UTF-8 are read as the replacement character, as the text shows them: lost in a page
// that cannot hold it, written in one that can, and counted where they stand.
TEST(CodePages, Utf8PiecesReadBytesThatAreNoUtf8AsReplacements) {
    const struct {
        int32_t codePage;
        std::string bytes;
        std::string expected;
        int64_t substituted;
        int64_t firstIndex;
    } rows[] = {
        {1250, "a\xFF" "b", "a?b", 1, 1},
        {1250, "ab\xC5", "ab?", 1, 2},           // a character cut at the end of the text
        {1250, "\xE6\x97" "x\xC5\xBC", "?x\xBF", 1, 0},
        {1200, "a\xFF", std::string("a\0\xFD\xFF", 4), 0, -1},
        {1201, "a\xC5\xBC", std::string("\0a\x01\x7C", 4), 0, -1},  // valid ones, swapped for big-endian
        {932, "\xFFx", "?x", 1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.codePage) + ": " + r.expected);
        // Appended after what the buffer holds, whether that ends on a unit's border or not.
        for (const char* kept : {"kept", "odd"}) {
            PieceEncoder encoder(r.codePage);
            QByteArray out(kept);
            ASSERT_TRUE(encoder.encodeUtf8(r.bytes.data(), r.bytes.size(), out, true));
            EXPECT_EQ(out.toStdString(), kept + r.expected);
            EXPECT_EQ(encoder.report().substituted, r.substituted);
            EXPECT_EQ(encoder.report().firstIndex, r.firstIndex);
        }
    }
}

// UTF-8 read as a Qt text keeps a U+FEFF at its start (QString::fromUtf8 drops it as a signature), and
// reads bytes that are no UTF-8 as fromUtf8 does.
TEST(CodePages, Utf8ToQStringKeepsEveryCharacter) {
    const QString kept = utf8ToQString(QByteArrayView("\xEF\xBB\xBF" "ab"));
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].unicode(), 0xFEFF);
    for (const char* bytes : {"ab\xC5", "\xE6\x97x", "a\xFF" "b", "\xED\xA0\x80z", "plain"})
        EXPECT_EQ(utf8ToQString(QByteArrayView(bytes)), QString::fromUtf8(bytes)) << bytes;
}
