// The words completion offers while typing: from the language's built-in list, what a word is made of,
// and when a typed start is worth a list.
#include <QtTest>

#include "auto_complete.h"

using namespace mirex;

// Each row goes through ForLanguage(language), so these tests see completion only as a language's
// word list and the two queries made on it: CandidatesFor and WordBefore.
class TestAutoComplete : public QObject {
    Q_OBJECT
private slots:
    void candidates_data();
    void candidates();
    void wordBefore_data();
    void wordBefore();
    void wordsAreNamesEachOnce();
};

void TestAutoComplete::candidates_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected"); // the first ones, in order; empty: no list
    QTest::addColumn<int>("count");
    // The count column is the full length of the list, while expected checks only its head: "str"
    // in PHP must give exactly 13 words, and "str_replace" comes before "strcasecmp".
    QTest::addRow("php str") << "PHP" << "str" << QStringList{"str_replace", "strcasecmp", "strchr"} << 13;
    // The case of the typed start does not matter: "STRL" still finds the lower-case "strlen", and
    // only that word.
    QTest::addRow("php upper case typed") << "PHP" << "STRL" << QStringList{"strlen"} << 1;
    // Two letters are below the threshold, so "st" gets no list even though many PHP words begin
    // with it.
    QTest::addRow("php too short") << "PHP" << "st" << QStringList{} << 0;
    // A start that already equals its only match is not worth a list; when longer words share that
    // start, the exact word stays in the list and comes first.
    QTest::addRow("php whole word, only one") << "PHP" << "strlen" << QStringList{} << 0;
    QTest::addRow("php whole word, longer ones too") << "PHP" << "include" << QStringList{"include", "include_once"}
                                                     << 2;
    QTest::addRow("php nothing begins so") << "PHP" << "xyz" << QStringList{} << 0;
    // In HTML the "<" is part of the word, so "<t" matches element names. "tab" without it matches
    // nothing, and a lone "<" is too short.
    QTest::addRow("html element") << "HTML" << "<ta" << QStringList{"<table"} << 1;
    QTest::addRow("html opener and one letter") << "HTML" << "<t" << QStringList{"<table", "<tbody", "<td"} << 10;
    QTest::addRow("html word without opener") << "HTML" << "tab" << QStringList{} << 0;
    QTest::addRow("html opener alone") << "HTML" << "<" << QStringList{} << 0;
    QTest::addRow("css property") << "CSS" << "backg" << QStringList{"background", "background-attachment"} << 6;
    // A language with no built-in list gives an empty result rather than failing.
    QTest::addRow("language without a list") << "SQL" << "sel" << QStringList{} << 0;
}

void TestAutoComplete::candidates()
{
    QFETCH(QString, language);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(int, count);
    const QStringList got = TCompletionWords::ForLanguage(language).CandidatesFor(typed);
    // mid(0, size) compares only the head of the list, so an empty expected row checks just the
    // count.
    QCOMPARE(got.mid(0, expected.size()), expected);
    QCOMPARE(got.size(), count);
}

void TestAutoComplete::wordBefore_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("word");
    QTest::addRow("php after a blank") << "PHP" << "$a = str" << "str";
    QTest::addRow("php after a bracket") << "PHP" << "echo(str_re" << "str_re";
    // Letters beyond ASCII count as word letters, so the whole word after the blank comes back.
    QTest::addRow("php Polish letters are word letters") << "PHP" << " zażółć" << "zażółć";
    // An opener directly before the letters belongs to the word, but after ">" the plain letters
    // alone are returned.
    QTest::addRow("html element start") << "HTML" << "<p><ta" << "<ta";
    QTest::addRow("html text word") << "HTML" << "<p>tab" << "tab";
    QTest::addRow("css after a brace") << "CSS" << "p{backg" << "backg";
    // Empty text before the caret gives an empty word.
    QTest::addRow("nothing before") << "PHP" << "" << "";
}

void TestAutoComplete::wordBefore()
{
    QFETCH(QString, language);
    QFETCH(QString, before);
    QFETCH(QString, word);
    QCOMPARE(TCompletionWords::ForLanguage(language).WordBefore(before), word);
}

void TestAutoComplete::wordsAreNamesEachOnce()
{
    // A name with a short and a full call tip ("<a" twice) is offered once; parameters never show.
    const QStringList html = TCompletionWords::ForLanguage(QStringLiteral("HTML")).Words;
    QCOMPARE(html.count(QStringLiteral("<a")), 1);
    QVERIFY(html.contains(QStringLiteral("<br")));
    for (const QString &w : html)
        QVERIFY2(!w.contains(u' ') && !w.contains(u'=') && !w.endsWith(u'>'), qPrintable(w));
    const QStringList php = TCompletionWords::ForLanguage(QStringLiteral("PHP")).Words;
    QVERIFY(php.contains(QStringLiteral("while")));
    for (const QString &w : php)
        QVERIFY2(!w.contains(u'('), qPrintable(w));
}

QTEST_MAIN(TestAutoComplete)
#include "test_auto_complete.moc"
