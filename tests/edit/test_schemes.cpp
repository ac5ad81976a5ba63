// Scheme files: good, missing and malformed ones; the shipped schemes; the rule lexer.
#include "EditDocument.h"
#include "EditSchemes.h"
#include "EditView.h"
#include "EditWidget.h"
#include "EmbeddedCss.h"
#include "SchemeLexer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using SB = QsciScintillaBase;

// Qt Test fixture: each private slot runs as one test case, and a slot whose name ends in _data
// fills the rows that the slot of the same name without the suffix fetches.
class SchemesTest : public QObject {
    Q_OBJECT
private slots:
    void loadsGoodAndReportsMissing();
    void malformed_data();
    void malformed();
    void shippedSchemes();
    void ruleLexer();
    void cssInsideStyleElements();
};

void SchemesTest::loadsGoodAndReportsMissing()
{
    // The temporary directory and the files written into it are removed when it goes out of scope.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xml"));
    QFile f(good);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One class named default, with a hex foreground and a background of inherit.
    f.write(R"(<colorscheme name="x"><class name="default" fg="#102030" bg="inherit"/></colorscheme>)");
    f.close();
    SchemeCollection colors(SchemeKind::Color);
    // The item is added under "Default", but the lookup below asks for "default" and must get the
    // same item back, so finding by name ignores case.
    SchemeItem *item = colors.add(QStringLiteral("Default"));
    QString error;
    QVERIFY2(item->loadFromFile(good, &error), qPrintable(error));
    QCOMPARE(colors.find(QStringLiteral("default")), item);
    // A class the scheme does not define falls back to default, so its foreground is #102030, that
    // is red 0x10, green 0x20, blue 0x30.
    QCOMPARE(*item->color()->find(QStringLiteral("anything"))->foreground, QColor(0x10, 0x20, 0x30));
    // "inherit" leaves the background unset instead of giving it a colour.
    QVERIFY(!item->color()->find(QStringLiteral("default"))->background);

    const QString missing = dir.filePath(QStringLiteral("missing.xml"));
    // A failed load after a good one leaves the item unloaded, so the earlier data does not
    // survive, and the error text names the path.
    QVERIFY(!item->loadFromFile(missing, &error));
    QVERIFY(!item->isLoaded());
    QVERIFY2(error.contains(missing), qPrintable(error));
}

void SchemesTest::malformed_data()
{
    // The kind is stored as an int and cast back to SchemeKind in malformed(); reason is a piece
    // of text the error message must contain.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");
    const int color = int(SchemeKind::Color), syntax = int(SchemeKind::Syntax);
    // Truncated XML: the error must give the parser's position.
    QTest::addRow("not xml") << syntax << QByteArray("<syntaxscheme lexer=\"css\"><style") << QStringLiteral("line 1");
    // A colour scheme must have a <colorscheme> root, so a syntax root is refused.
    QTest::addRow("wrong root") << color << QByteArray("<syntaxscheme/>") << QStringLiteral("<colorscheme>");
    QTest::addRow("unknown lexer") << syntax << QByteArray("<syntaxscheme lexer=\"cobol\"/>") << QStringLiteral("cobol");
    // The loader refuses style id 33 as reserved, and the error names the <style> element.
    QTest::addRow("reserved style") << syntax
                                    << QByteArray("<syntaxscheme lexer=\"css\"><style id=\"33\" class=\"a\"/></syntaxscheme>")
                                    << QStringLiteral("<style>");
    // Only colour values like #rrggbb are accepted; a colour name such as red fails.
    QTest::addRow("bad colour") << color << QByteArray("<colorscheme><class name=\"a\" fg=\"red\"/></colorscheme>")
                                << QStringLiteral("colour");
    // "(" is an unbalanced regular expression.
    QTest::addRow("bad pattern") << syntax
                                 << QByteArray("<syntaxscheme lexer=\"rules\"><rule class=\"a\" pattern=\"(\"/></syntaxscheme>")
                                 << QStringLiteral("bad pattern");
    // "x*" can match zero characters, and the loader refuses any rule pattern that can.
    QTest::addRow("empty match") << syntax
                                 << QByteArray("<syntaxscheme lexer=\"rules\"><rule class=\"a\" pattern=\"x*\"/></syntaxscheme>")
                                 << QStringLiteral("empty");
    // An element the syntax format does not know is named in the error.
    QTest::addRow("unknown element") << syntax << QByteArray("<syntaxscheme lexer=\"css\"><colour/></syntaxscheme>")
                                     << QStringLiteral("<colour>");
}

void SchemesTest::malformed()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    // A fresh item for each row, so no row sees state from another.
    SchemeItem item(SchemeKind(kind), QStringLiteral("x"));
    QString error;
    QVERIFY(!item.loadFromData(xml, &error));
    QVERIFY(!item.isLoaded());
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// Every shipped scheme loads, names a lexer Scintilla has, and uses only classes of the colour scheme.
void SchemesTest::shippedSchemes()
{
    // Needs QUORIN_PROGRAM_DIR to point at the program's directory; otherwise the load below
    // fails.
    const QDir root(qEnvironmentVariable("QUORIN_PROGRAM_DIR") + QStringLiteral("/ParserSchemes"));
    SchemeItem color(SchemeKind::Color, QStringLiteral("default"));
    QString error;
    QVERIFY2(color.loadFromFile(root.filePath(QStringLiteral("color/default.xml")), &error), qPrintable(error));
    const QStringList files = QDir(root.filePath(QStringLiteral("syntax"))).entryList({QStringLiteral("*.xml")});
    // The exact count of shipped syntax files: adding or removing one means changing this number.
    QCOMPARE(files.size(), 16);
    // The view supplies a Scintilla instance to ask whether a lexer name is known.
    EditView view;
    for (const QString &file : files) {
        SchemeItem item(SchemeKind::Syntax, file);
        QVERIFY2(item.loadFromFile(root.filePath(QStringLiteral("syntax/") + file), &error), qPrintable(error));
        const SyntaxScheme &s = *item.syntax();
        for (const QString &c : s.styleClasses)
            QVERIFY2(color.color()->classes.contains(c), qPrintable(file + QStringLiteral(": ") + c));
        for (const QString &c : s.ruleClasses)
            QVERIFY2(color.color()->classes.contains(c), qPrintable(file + QStringLiteral(": ") + c));
        // Rule schemes are coloured by SchemeLexer, not by a Scintilla lexer, so only the others
        // are checked against Scintilla.
        if (!s.usesRules()) {
            scintillaOf(view)->SendScintilla(SB::SCI_SETLEXERLANGUAGE, 0ul, s.lexer.constData());
            // SCLEX_NULL back means Scintilla has no lexer of that name.
            QVERIFY2(scintillaOf(view)->SendScintilla(SB::SCI_GETLEXER) != SB::SCLEX_NULL, qPrintable(file));
        }
    }
}

void SchemesTest::ruleLexer()
{
    // A case-insensitive rule scheme with a brace comment span, a quoted-string rule, two keywords
    // and an object/end fold pair.
    const QByteArray scheme = R"(<syntaxscheme name="R" lexer="rules" casesensitive="0">
      <span class="comment" begin="\{" end="\}"/>
      <rule class="string" pattern="'[^']*'"/>
      <keywords class="keyword">object end</keywords>
      <fold open="object" close="end"/>
    </syntaxscheme>)";
    EditDocument doc;
    QString error;
    // The scheme goes into the document's own collection and is then chosen by name.
    QVERIFY2(doc.syntaxSchemes().add(QStringLiteral("R"))->loadFromData(scheme, &error), qPrintable(error));
    QVERIFY(doc.setSyntaxScheme(QStringLiteral("R")));
    doc.setText(QStringLiteral("OBJECT Form1\n  Caption = 'Zażółć'\n  { two\nlines } x\n  object Inner\n  end\nend\nafter"));
    EditView view;
    view.setEditDocument(&doc);
    // Colourises the whole document from 0 to the end at once, so the styles read below are final.
    scintillaOf(view)->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    auto *lexer = qobject_cast<SchemeLexer *>(scintillaOf(view)->lexer());
    QVERIFY(lexer);
    // Turns a line and character into Scintilla's byte position, reads the style number there and
    // maps it back to a class name through the lexer.
    auto classAt = [&](int line, int character) {
        const intptr_t pos = doc.positions().positionFromLineCharacter(line, character);
        return lexer->className(static_cast<int>(scintillaOf(view)->SendScintilla(SB::SCI_GETSTYLEAT, static_cast<unsigned long>(pos))));
    };
    // Upper-case OBJECT is still a keyword because casesensitive is 0.
    QCOMPARE(classAt(0, 0), QStringLiteral("keyword"));
    QCOMPARE(classAt(0, 8), QStringLiteral("default"));
    QCOMPARE(classAt(1, 16), QStringLiteral("string"));  // after the Polish letters: byte lengths right
    QCOMPARE(classAt(2, 5), QStringLiteral("comment"));
    QCOMPARE(classAt(3, 2), QStringLiteral("comment"));  // the span goes on across the line
    QCOMPARE(classAt(3, 8), QStringLiteral("default"));
    // Folds: the outer object holds everything up to its end, the inner one nests.
    QCOMPARE(view.topFoldLine(5), 0);
    QCOMPARE(view.topFoldLine(6), 0);
    QCOMPARE(view.topFoldLine(7), -1);
    QVERIFY(scintillaOf(view)->SendScintilla(SB::SCI_GETFOLDLEVEL, 4) & SB::SC_FOLDLEVELHEADERFLAG);

    // A line over the parse limit stays default; the lines after it are styled as before.
    doc.setMaxLineLengthToParse(40);
    doc.setText(QStringLiteral("object A\n'%1'\n'short'\nend").arg(QString(60, u'x')));
    scintillaOf(view)->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    QCOMPARE(classAt(1, 0), QStringLiteral("default"));
    QCOMPARE(classAt(2, 0), QStringLiteral("string"));
    QCOMPARE(view.topFoldLine(3), 0);
}

// The HTML lexer leaves style sheets plain; our indicators colour them and follow edits.
void SchemesTest::cssInsideStyleElements()
{
    // The hypertext lexer, with CSS marked inside style elements by the embed element.
    const QByteArray html = R"(<syntaxscheme name="HTML" lexer="hypertext"><embed language="css"/></syntaxscheme>)";
    EditDocument doc;
    QString error;
    QVERIFY2(doc.syntaxSchemes().add(QStringLiteral("HTML"))->loadFromData(html, &error), qPrintable(error));
    QVERIFY(doc.setSyntaxScheme(QStringLiteral("HTML")));
    doc.setText(QStringLiteral("<p>color: blue;</p>\n<STYLE type=\"text/css\">\nbody > p { color: red; margin: 0 }\n"
                               "/* note */ @media print { a { top: 'x' } }\n</style>\n<p>color: blue;</p>"));
    // Applies the CSS marking now instead of on a later turn of the event loop, so the checks
    // below see it.
    doc.flushEmbeddedCss();
    EditView view;
    view.setEditDocument(&doc);
    // The class marked at the first occurrence of `what` after `after`; -1 for none.
    auto classOf = [&](const QString &what, const QString &after = QString()) {
        // The search starts at the first occurrence of after, so a later "color" can be picked
        // out.
        const int64_t offset = doc.text().indexOf(what, after.isEmpty() ? 0 : doc.text().indexOf(after));
        const intptr_t pos = doc.positions().positionFromOffset(offset);
        // Each class has its own indicator from kCssIndicatorFirst on; the first one set at the
        // position gives the class. Here 0 is comments, 1 selectors, 2 property names and
        // at-rules, 3 words and strings in values, 4 numbers.
        for (int k = 0; k < kCssIndicatorCount; ++k)
            if (scintillaOf(view)->SendScintilla(SB::SCI_INDICATORVALUEAT, static_cast<unsigned long>(kCssIndicatorFirst + k),
                                   static_cast<long>(pos)))
                return k;
        return -1;
    };
    QCOMPARE(classOf(QStringLiteral("color")), -1);  // outside any style sheet
    QCOMPARE(classOf(QStringLiteral("body")), 1);
    QCOMPARE(classOf(QStringLiteral("> p")), 1);
    QCOMPARE(classOf(QStringLiteral("color"), QStringLiteral("body")), 2);
    QCOMPARE(classOf(QStringLiteral("red")), 3);
    QCOMPARE(classOf(QStringLiteral("0 }")), 4);
    QCOMPARE(classOf(QStringLiteral("note")), 0);
    QCOMPARE(classOf(QStringLiteral("@media")), 2);
    QCOMPARE(classOf(QStringLiteral("a {")), 1);
    QCOMPARE(classOf(QStringLiteral("'x'")), 3);
    QCOMPARE(classOf(QStringLiteral("color"), QStringLiteral("</style>")), -1);

    // Typing a new rule inside the sheet colours it on the next turn of the event loop.
    view.setCaretOffset(doc.text().indexOf(QStringLiteral("/* note")));
    QTest::keyClicks(&view, QStringLiteral("h1 { left: 5px } "));
    // QTRY waits, because typing leaves the marking to the event loop.
    QTRY_COMPARE(classOf(QStringLiteral("left")), 2);
    QCOMPARE(classOf(QStringLiteral("5px")), 4);
    // Without its start tag the sheet is plain text again.
    const int64_t tag = doc.text().indexOf(QStringLiteral("<STYLE"));
    // Removing "<S" spoils the start tag, so the sheet below it is no longer one.
    doc.removeText(tag, 2);
    doc.flushEmbeddedCss();
    QCOMPARE(classOf(QStringLiteral("body")), -1);
    QCOMPARE(classOf(QStringLiteral("left")), -1);
    // A scheme without it takes the colouring away.
    doc.insertText(tag, QStringLiteral("<S"));
    doc.flushEmbeddedCss();
    QCOMPARE(classOf(QStringLiteral("body")), 1);
    // An empty scheme name drops the HTML scheme, and its markings go at once, with no flush.
    QVERIFY(doc.setSyntaxScheme(QString()));
    QCOMPARE(classOf(QStringLiteral("body")), -1);

    // Typed a key at a time, each key refreshed before the next: a sheet whose start tag comes a
    // letter at a time, a rule typed inside a sheet opened further back, and the start tag taken
    // away again further back than the keys.
    QVERIFY(doc.setSyntaxScheme(QStringLiteral("HTML")));
    doc.setText(QStringLiteral("<p>color: blue;</p>\n"));
    doc.flushEmbeddedCss();
    // Flushes after every key, so each step is marked from the state the previous key left.
    const auto type = [&](const QString &keys) {
        for (const QChar c : keys) {
            QTest::keyClicks(&view, QString(c));
            doc.flushEmbeddedCss();
        }
    };
    view.setCaretOffset(doc.text().size());
    // The start tag arrives a letter at a time before the rule inside it.
    type(QStringLiteral("<style> b { color: red } "));
    QCOMPARE(classOf(QStringLiteral("color"), QStringLiteral("<style>")), 2);
    QCOMPARE(classOf(QStringLiteral("red")), 3);
    type(QStringLiteral("i { top: 1px }"));
    QCOMPARE(classOf(QStringLiteral("top")), 2);
    QCOMPARE(classOf(QStringLiteral("1px")), 4);
    // After the end tag, p { left: 0 } is plain HTML text again.
    type(QStringLiteral("</style> p { left: 0 }"));
    QCOMPARE(classOf(QStringLiteral("left")), -1);
    // Drops the "<" of the start tag, behind the point where the keys are typed.
    doc.removeText(doc.text().indexOf(QStringLiteral("<style>")), 1);
    doc.flushEmbeddedCss();
    type(QStringLiteral(" "));
    // Searches from "style>", since "<style>" no longer exists.
    QCOMPARE(classOf(QStringLiteral("color"), QStringLiteral("style>")), -1);
    QCOMPARE(classOf(QStringLiteral("top")), -1);
}

// QTEST_MAIN builds main(); the moc include is needed because the Q_OBJECT class is defined in
// this file.
QTEST_MAIN(SchemesTest)
#include "test_schemes.moc"
