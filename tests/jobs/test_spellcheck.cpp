// The spell checker on small dictionaries of the test tree (one UTF-8, one Latin-1), the word parser's
// cuts through markup, and the callback the engine drives, in the order the engine calls it.
#include "Options.h"
#include "SpellCheck.h"
#include "SpellChecker.h"
#include "../support/ChildProcess.h"
#include "../support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString kDictionaries = QStringLiteral(JOBS_DICTIONARIES);

QString readAll(const QString& path) { return testsupport::FileText(path); }

TEST(SpellChecker, ChecksWordsInTheDictionarysOwnEncoding)
{
    struct Row {
        const char* language;
        const char* word;
        bool acceptable;
    };
    const Row rows[] = {
        {"xx_TEST", "hello", true},  {"xx_TEST", "Hello", true},  {"xx_TEST", "hellos", true},
        {"xx_TEST", "wrold", false}, {"xx_TEST", "don't", true},  {"xx_TEST", "naïve", true},
        {"xx_TEST", "naive", false}, {"xx_TEST", "", true},       {"yy_LATIN", "café", true},
        {"yy_LATIN", "thé", true},   {"yy_LATIN", "cafe", false},
        {"yy_LATIN", "caf\u0109", false},  // a letter Latin-1 cannot hold is never "right"
    };
    for (const Row& r : rows) {
        platform::SpellChecker checker;
        ASSERT_TRUE(checker.open({kDictionaries}, QString::fromLatin1(r.language), QString())) << r.language;
        EXPECT_EQ(checker.check(QString::fromUtf8(r.word)), r.acceptable) << r.language << " " << r.word;
    }
}

TEST(SpellChecker, MissingDictionaryIsAStateNotAFailure)
{
    QTemporaryDir empty;
    platform::SpellChecker checker;
    EXPECT_FALSE(checker.open({empty.path(), QString()}, QStringLiteral("xx_TEST"), QString()));
    EXPECT_FALSE(checker.isReady());
    EXPECT_TRUE(checker.lastError().contains(QStringLiteral("xx_TEST"))) << checker.lastError().toStdString();
    EXPECT_FALSE(checker.check(QStringLiteral("hello")));
    EXPECT_TRUE(checker.suggest(QStringLiteral("helo")).isEmpty());
    EXPECT_FALSE(checker.addWord(QStringLiteral("hello")));
    // A language that would reach outside the folders is refused.
    EXPECT_FALSE(checker.open({kDictionaries}, QStringLiteral("../dictionaries/xx_TEST"), QString()));
}

TEST(SpellChecker, AnOpenPutOffUntilUseReadsTheDictionaryOnFirstQuestion)
{
    // Each first question of a checker whose open was put off: the dictionary is only copied into the
    // folder after openWhenUsed, so every answer proves the open happened when first asked, not before.
    struct Row {
        const char* first;
        std::function<bool(platform::SpellChecker&)> ask;
    };
    const Row rows[] = {
        {"check", [](platform::SpellChecker& c) { return c.check(QStringLiteral("hello")); }},
        {"isReady", [](platform::SpellChecker& c) { return c.isReady(); }},
        {"suggest", [](platform::SpellChecker& c) { return c.suggest(QStringLiteral("helo")).contains(QStringLiteral("hello")); }},
        {"ignoreWord", [](platform::SpellChecker& c) { return c.ignoreWord(QStringLiteral("wrold")) && c.check(QStringLiteral("wrold")); }},
        {"dictionaryFile", [](platform::SpellChecker& c) { return c.dictionaryFile().endsWith(QStringLiteral("xx_TEST.dic")); }},
    };
    for (const Row& r : rows) {
        QTemporaryDir folder;
        platform::SpellChecker checker;
        checker.openWhenUsed({folder.path()}, QStringLiteral("xx_TEST"), QString());
        for (const char* ext : {".aff", ".dic"})
            ASSERT_TRUE(QFile::copy(kDictionaries + QStringLiteral("/xx_TEST") + QLatin1String(ext),
                                    folder.filePath(QStringLiteral("xx_TEST") + QLatin1String(ext))));
        EXPECT_TRUE(r.ask(checker)) << r.first;
        EXPECT_TRUE(checker.isReady()) << r.first;
        EXPECT_TRUE(checker.lastError().isEmpty()) << r.first << checker.lastError().toStdString();
    }
    // Without a dictionary the put-off open reports the reason when asked; an explicit open replaces it.
    QTemporaryDir empty;
    platform::SpellChecker checker;
    checker.openWhenUsed({empty.path()}, QStringLiteral("xx_TEST"), QString());
    EXPECT_FALSE(checker.check(QStringLiteral("hello")));
    EXPECT_TRUE(checker.lastError().contains(QStringLiteral("xx_TEST"))) << checker.lastError().toStdString();
    checker.openWhenUsed({empty.path()}, QStringLiteral("xx_TEST"), QString());
    ASSERT_TRUE(checker.open({kDictionaries}, QStringLiteral("xx_TEST"), QString()));
    EXPECT_TRUE(checker.check(QStringLiteral("hello")));
    EXPECT_EQ(checker.dictionaryFile(), QDir(kDictionaries).filePath(QStringLiteral("xx_TEST.dic")));
}

// A put-off open whose dictionary is read in the background answers as one read when first asked: the
// user's words are in, a question while it is read waits for it, and a dictionary read for one
// language is not taken for another.
TEST(SpellChecker, ADictionaryReadInTheBackground)
{
    QTemporaryDir home;
    const QString words = home.filePath(QStringLiteral("userwords.dic"));
    {
        QFile f(words);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("quorin\n");
    }
    platform::SpellChecker checker;
    checker.readPutOffInBackground();  // nothing put off: nothing read
    EXPECT_FALSE(checker.isReadingInBackground());
    checker.openWhenUsed({kDictionaries}, QStringLiteral("xx_TEST"), words);
    checker.readPutOffInBackground();
    EXPECT_TRUE(checker.isOpenPutOff());
    EXPECT_TRUE(checker.check(QStringLiteral("hello")));  // waits for the reading
    EXPECT_FALSE(checker.isReadingInBackground());
    EXPECT_TRUE(checker.check(QStringLiteral("quorin")));
    EXPECT_FALSE(checker.check(QStringLiteral("wrold")));
    EXPECT_EQ(checker.dictionaryFile(), QDir(kDictionaries).filePath(QStringLiteral("xx_TEST.dic")));

    // Read for one language, then put off for another that has no dictionary: the reading is not used.
    platform::SpellChecker other;
    other.openWhenUsed({kDictionaries}, QStringLiteral("xx_TEST"), QString());
    other.readPutOffInBackground();
    other.openWhenUsed({kDictionaries}, QStringLiteral("zz_NONE"), QString());
    EXPECT_FALSE(other.isReadingInBackground());
    EXPECT_FALSE(other.check(QStringLiteral("hello")));
    EXPECT_TRUE(other.lastError().contains(QStringLiteral("zz_NONE"))) << other.lastError().toStdString();

    // A missing dictionary starts no reading; the open reports it when asked.
    QTemporaryDir empty;
    platform::SpellChecker missing;
    missing.openWhenUsed({empty.path()}, QStringLiteral("xx_TEST"), QString());
    missing.readPutOffInBackground();
    EXPECT_FALSE(missing.isReadingInBackground());
    EXPECT_FALSE(missing.isReady());
    EXPECT_TRUE(missing.lastError().contains(QStringLiteral("xx_TEST")));
}

TEST(SpellChecker, AddedWordsAreKeptInTheUserFile)
{
    QTemporaryDir home;
    const QString words = home.filePath(QStringLiteral("Dictionary/userwords.dic"));
    {
        platform::SpellChecker checker;
        ASSERT_TRUE(checker.open({kDictionaries}, QStringLiteral("xx_TEST"), words));
        EXPECT_FALSE(checker.check(QStringLiteral("quorin")));
        EXPECT_TRUE(checker.addWord(QStringLiteral("quorin")));
        EXPECT_TRUE(checker.addWord(QStringLiteral("tagsmith")));
        EXPECT_TRUE(checker.check(QStringLiteral("quorin")));
        EXPECT_FALSE(checker.addWord(QStringLiteral("two\nlines")));
    }
    EXPECT_EQ(readAll(words), QStringLiteral("quorin\ntagsmith\n"));
    platform::SpellChecker again;
    ASSERT_TRUE(again.open({kDictionaries}, QStringLiteral("xx_TEST"), words));
    EXPECT_TRUE(again.check(QStringLiteral("tagsmith")));

    // A user file that cannot be written keeps the word for the session only, and says so.
    QFile blocker(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform::SpellChecker blocked;
    ASSERT_TRUE(blocked.open({kDictionaries}, QStringLiteral("xx_TEST"), home.filePath(QStringLiteral("file/words.dic"))));
    EXPECT_FALSE(blocked.addWord(QStringLiteral("quorin")));
    EXPECT_TRUE(blocked.check(QStringLiteral("quorin")));
    EXPECT_TRUE(blocked.lastError().contains(QStringLiteral("file/words.dic"))) << blocked.lastError().toStdString();
}

// The list is rewritten through the safe writer: a list kept elsewhere behind a link stays a link, and a
// rewrite cut part-way (the child may write 1 KB) leaves every old word in place.
TEST(SpellChecker, UserFileBehindALinkSurvivesACutRewrite)
{
    QTemporaryDir home;
    const QString real = home.filePath(QStringLiteral("synced-words.dic"));
    const QString words = home.filePath(QStringLiteral("userwords.dic"));
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("word%1\n").arg(i);
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(many.toUtf8());
    }
    ASSERT_TRUE(QFile::link(real, words));
    platform::SpellChecker checker;
    ASSERT_TRUE(checker.open({kDictionaries}, QStringLiteral("xx_TEST"), words));
    const int code = testsupport::runInChild([&] { return checker.addWord(QStringLiteral("quorin")) ? 1 : 0; },
                                             {1024, false});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readAll(real), many);
    EXPECT_TRUE(checker.addWord(QStringLiteral("tagsmith")));
    EXPECT_TRUE(QFileInfo(words).isSymLink());
    EXPECT_EQ(readAll(real), many + QStringLiteral("tagsmith\n"));
}

TEST(WordParser, SkipsMarkupAddressesAndNumbers)
{
    struct Row {
        const char* text;
        QStringList words;
    };
    const Row rows[] = {
        {"Hello wrold &amp; x", {"Hello", "wrold", "x"}},
        {"<p class=\"note\">Some <b>bold</b> text</p>", {"Some", "bold", "text"}},
        {"<!-- a comment -->after", {"after"}},
        {"see http://example.com/a?b=c and www.example.org now", {"see", "and", "now"}},
        {"write to me@example.org today", {"write", "to", "today"}},
        {"abc123 4th word 2026", {"word"}},
        {"don't 'quoted' rock'n'roll", {"don't", "quoted", "rock'n'roll"}},
        {"caf\xc3\xa9&nbsp;noir&#233;s", {"caf\xc3\xa9", "noir", "s"}},
        {"fish&chips", {"fish", "chips"}},
        {"a < b, c > d", {"a", "b", "c", "d"}},
        // Letters outside the Basic Multilingual Plane (Gothic, CJK extension B) stay inside their word.
        {"\xf0\x90\x8c\xb0\xf0\x90\x8c\xb1 x\xf0\xa0\x80\x80y", {"\xf0\x90\x8c\xb0\xf0\x90\x8c\xb1", "x\xf0\xa0\x80\x80y"}},
        {"NASA and ALL-CAPS", {"NASA", "and", "ALL", "CAPS"}},
        {"", {}},
    };
    for (const Row& r : rows) {
        platform::WordParser parser;
        parser.setText(QString::fromUtf8(r.text));
        QStringList got;
        QString word;
        while (parser.next(word))
            got << word;
        EXPECT_EQ(got, r.words) << r.text << " -> " << got.join(QLatin1Char('|')).toStdString();
    }
}

QString wordAt(intptr_t pointer)
{
    return pointer ? QString::fromUtf16(reinterpret_cast<const char16_t*>(pointer)) : QStringLiteral("<null>");
}

TEST(SpellCheckCallback, WithoutACheckerEveryRequestAnswersNothing)
{
    SetSpellCheckComponent(nullptr);
    EXPECT_EQ(SpellCheckCallback(u"text", spellflag::BeginText), -1);
    EXPECT_EQ(SpellCheckCallback(nullptr, spellflag::NextWord), 0);
    EXPECT_EQ(SpellCheckCallback(u"hello", spellflag::CheckWord), 0);
    EXPECT_EQ(SpellCheckCallback(u"hello", spellflag::AddWord), 0);
    EXPECT_EQ(SpellCheckCallback(nullptr, spellflag::Reload), 0);
    EXPECT_EQ(SpellCheckCallback(nullptr, spellflag::EndText), 0);
    // A checker without a dictionary cannot begin a text either.
    platform::SpellChecker none;
    SetSpellCheckComponent(&none);
    EXPECT_EQ(SpellCheckCallback(u"text", spellflag::BeginText), -1);
    EXPECT_EQ(SpellCheckCallback(nullptr, spellflag::NextWord), 0);
    SetSpellCheckComponent(nullptr);
}

TEST(SpellCheckCallback, ATextIsParsedCheckedAndAWordAdded)
{
    QTemporaryDir home;
    platform::SpellChecker checker;
    ASSERT_TRUE(checker.open({kDictionaries}, QStringLiteral("xx_TEST"), home.filePath(QStringLiteral("words.dic"))));
    SetSpellCheckComponent(&checker);

    ASSERT_EQ(SpellCheckCallback(u"Hello wrold &amp; <i>worlds</i>", spellflag::BeginText), 1);
    QStringList words;
    QList<bool> verdicts;
    for (;;) {
        const QString w = wordAt(SpellCheckCallback(nullptr, spellflag::NextWord));
        if (w.isEmpty())
            break;
        words << w;
        verdicts << (SpellCheckCallback(reinterpret_cast<const char16_t*>(w.utf16()), spellflag::CheckWord) != 0);
    }
    EXPECT_EQ(words, (QStringList{"Hello", "wrold", "worlds"}));
    EXPECT_EQ(verdicts, (QList<bool>{true, false, true}));
    // Past the end the word stays empty.
    EXPECT_EQ(wordAt(SpellCheckCallback(nullptr, spellflag::NextWord)), QString());

    EXPECT_EQ(SpellCheckCallback(u"wrold", spellflag::AddWord), 1);
    EXPECT_NE(SpellCheckCallback(u"wrold", spellflag::CheckWord), 0);
    // Reloading reads the dictionaries again, the user's word with them.
    EXPECT_EQ(SpellCheckCallback(nullptr, spellflag::Reload), 0);
    EXPECT_NE(SpellCheckCallback(u"wrold", spellflag::CheckWord), 0);
    // Flags are taken in the callback's order: check wins over the others.
    EXPECT_NE(SpellCheckCallback(u"hello", spellflag::CheckWord | spellflag::AddWord | spellflag::EndText), 0);

    // A second text replaces the first; the end frees the parser.
    ASSERT_EQ(SpellCheckCallback(u"check", spellflag::BeginText), 1);
    EXPECT_EQ(wordAt(SpellCheckCallback(nullptr, spellflag::NextWord)), QStringLiteral("check"));
    EXPECT_EQ(SpellCheckCallback(nullptr, spellflag::EndText), 0);
    EXPECT_EQ(SpellCheckCallback(nullptr, spellflag::NextWord), 0);
    SetSpellCheckComponent(nullptr);
}

TEST(SpellCheckComponent, UsersOwnDictionaryFolderComesFirst)
{
    QTemporaryDir root;
    FolderSources sources;
    sources.programfolder = root.filePath(QStringLiteral("program"));
    sources.appdataroot = root.filePath(QStringLiteral("data"));
    sources.temproot = root.filePath(QStringLiteral("tmp"));
    volatileclass state(sources);
    state.appdatafolder = StrStoreW(root.filePath(QStringLiteral("user")));
    state.programfolder = StrStoreW(sources.programfolder);
    const QStringList folders = SpellDictionaryFolders(state);
    ASSERT_GE(folders.size(), 3);
    EXPECT_EQ(folders.at(0), root.filePath(QStringLiteral("user/Dictionary")));
    EXPECT_EQ(folders.at(1), root.filePath(QStringLiteral("program/Dictionary")));
    EXPECT_TRUE(folders.contains(QStringLiteral("/usr/share/hunspell")));

    // A dictionary in the user's folder wins over the system's one of the same name.
    ASSERT_TRUE(QDir().mkpath(folders.at(0)));
    for (const char* ext : {".aff", ".dic"})
        ASSERT_TRUE(QFile::copy(kDictionaries + QStringLiteral("/xx_TEST") + QLatin1String(ext),
                                folders.at(0) + QStringLiteral("/en_US") + QLatin1String(ext)));
    auto checker = CreateSpellCheckComponent(state);
    ASSERT_TRUE(checker->isReady()) << checker->lastError().toStdString();
    EXPECT_TRUE(checker->dictionaryFile().startsWith(folders.at(0)));
    EXPECT_TRUE(checker->check(QStringLiteral("naïve")));
    EXPECT_EQ(checker->userDictionary(), folders.at(0) + QStringLiteral("/userwords.dic"));
}

TEST(SpellCheckComponent, SystemAmericanDictionaryWhenInstalled)
{
    if (!QFile::exists(QStringLiteral("/usr/share/hunspell/en_US.dic")))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    platform::SpellChecker checker;
    ASSERT_TRUE(checker.open(platform::SpellChecker::systemDictionaryFolders(), QStringLiteral("en_US"), QString()));
    EXPECT_TRUE(checker.check(QStringLiteral("spelling")));
    EXPECT_FALSE(checker.check(QStringLiteral("speling")));
    EXPECT_TRUE(checker.suggest(QStringLiteral("speling")).contains(QStringLiteral("spelling")));
}

}  // namespace
