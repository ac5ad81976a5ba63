// The file-type table: built-in rows, the registry round trip, lookups, scheme loading with its box,
// and the element names.
#include "EditDocument.h"
#include "KvexRegistryExW.h"
#include "Options.h"
#include "Parsers.h"
#include "fileinfoclass.h"

#include <DialogSeam.h>

#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

namespace {
// The expected scheme paths below are built from this variable, so they match only when it names
// the same folder that initTestCase hands to the program.
QString programDir() { return qEnvironmentVariable("QUORIN_PROGRAM_DIR"); }

// Maps a null result to the text "<null>" so that a null pointer from GetText or
// FindParserNameByDescription can be compared as a string, which is why "<null>" appears in the
// expected values.
QString q(const char16_t *text) { return text ? QString::fromUtf16(text) : QStringLiteral("<null>"); }

// Each case builds its own list with DeleteParserItem as the item deleter, so no case sees rows
// that another case added.
std::unique_ptr<PointerArrayManagerW> newList()
{
    return std::make_unique<PointerArrayManagerW>(DeleteParserItem);
}

// Rows keep the order in which they were added, and builtInRows and namesByDescription rely on
// that order for their indexes.
parserclass *at(PointerArrayManagerW &list, int i) { return list.item<parserclass>(i); }

// Appends an entry key, which callers begin with a backslash, to kFileTypesAndParsersKey. For
// example, "\\V9_SYNTAX_Lua" gives the path of the Lua entry.
StrStoreW keyOf(const char16_t *entryKey)
{
    StrStoreW key(kFileTypesAndParsersKey);
    key.appendString(entryKey);
    return key;
}
}  // namespace

// QtTest runs these slots in declaration order, and the order matters: values that
// registryRoundTrip, storedEmptySchemeFileLoadsNothing and javaScriptModulesAreJavaScript write
// stay in the registry and shape what later cases read back.
class FileTypesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void builtInRows();
    void registryRoundTrip();
    void storedEmptySchemeFileLoadsNothing();
    void javaScriptModulesAreJavaScript();
    void getText_data();
    void getText();
    void namesByDescription();
    void tagNames();
    void shippedSchemesLoad();
    void failedSchemeShowsOneBox_data();
    void failedSchemeShowsOneBox();
    void schemeReadWhenFirstNeeded();
    void brokenSchemeReadWhenNeededIsReportedOnce();

private:
    // Owns the program object that the global theprogram points to for the whole run.
    std::unique_ptr<prgclass> program_;
};

void FileTypesTest::initTestCase()
{
    FolderSources sources;
    sources.programfolder = programDir();
    // Later cases reach the program's own parser table through theprogram->volatileinfo, so the
    // global must be set before any slot runs.
    program_ = std::make_unique<prgclass>(sources);
    theprogram = program_.get();
}

void FileTypesTest::cleanupTestCase()
{
    // The global is cleared before the object is destroyed, so it never points at a freed program.
    theprogram = nullptr;
    program_.reset();
}

void FileTypesTest::builtInRows()
{
    auto list = newList();
    // AddDefaultParsers returns 0 on success and -1 for a null list. A fresh table holds 18 rows
    // in the order of names.
    QCOMPARE(AddDefaultParsers(list.get()), 0);
    QCOMPARE(list->getCount(), 18u);
    const QStringList names = {"default", "HTML", "JavaScript", "VB", "PHP", "CSS", "C", "CPP", "DELPHI",
                               "DFM", "Lua", "Perl", "Python", "Rexx", "SQL", "TCL", "TEXTFILE", "XML"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(at(*list, i)->name.toQString(), names[i]);

    // The second argument picks the key. With 1, rows are matched by name, ignoring case ("html"
    // finds HTML). With 2, they are matched by file type number, and -1 gives the colour row at
    // index 0.
    parserclass *color = FindParser(list.get(), 2, -1, nullptr);
    QCOMPARE(color, at(*list, 0));
    QCOMPARE(color->parserflags, 0x7fff000b);
    QCOMPARE(color->schemefile.toQString(), programDir() + QStringLiteral("/ParserSchemes/color/default.xml"));
    parserclass *html = FindParser(list.get(), 1, 0, u"html");
    QCOMPARE(html, at(*list, 1));
    QCOMPARE(html->parserflags, 0x7fff0007);
    QCOMPARE(html->schemefile.toQString(), programDir() + QStringLiteral("/ParserSchemes/syntax/HTML.xml"));
    QVERIFY(html->fileextensions.toQString().startsWith(QStringLiteral("HTM,HTML,SHTM")));
    QCOMPARE(html->delimiters.toQString(), QStringLiteral("{}+-*()=,;><$[]^|'\""));
    // A row with file type 33 exists but stores no extensions. Type 16 is the row with PW,PYW.
    QCOMPARE(FindParser(list.get(), 2, 33, nullptr)->fileextensions.toQString(), QString());
    QCOMPARE(FindParser(list.get(), 2, 16, nullptr)->fileextensions.toQString(), QStringLiteral("PW,PYW"));
    // The TEXTFILE row has no scheme file. The lookup by "TextFile" shows again that name matching
    // ignores case.
    QVERIFY(FindParser(list.get(), 1, 0, u"TextFile")->schemefile.isEmpty());
    // A scheme file name need not follow the row name: the row of type 3 reads Pascal.xml.
    QCOMPARE(FindParser(list.get(), 2, 3, nullptr)->schemefile.toQString(),
             programDir() + QStringLiteral("/ParserSchemes/syntax/Pascal.xml"));
    // An unknown type, an unknown key kind (3) and a null list all give null.
    QVERIFY(!FindParser(list.get(), 2, 99, nullptr));
    QVERIFY(!FindParser(list.get(), 3, 1, u"HTML"));
    QVERIFY(!FindParser(nullptr, 1, 0, u"HTML"));
    QCOMPARE(AddDefaultParsers(nullptr), -1);
}

// From an empty registry the table writes all six values of every entry; what the user changed and
// wrote comes back on the next start.
void FileTypesTest::registryRoundTrip()
{
    auto first = newList();
    QCOMPARE(AddDefaultParsers(first.get()), 0);
    {
        // The reader lives in its own block, so it is gone before WriteParsers and the next
        // AddDefaultParsers use the same keys.
        KvexRegistryExW reg(0);
        // Entry keys are a colour or syntax prefix plus the row name: V9_COLOR_default for row 0,
        // V9_SYNTAX_XML for XML.
        QVERIFY(reg.OpenKeyReadOnlyEx(keyOf(u"\\V9_COLOR_default").getString()));
        StrStoreW scheme;
        QVERIFY(reg.ReadStringEx(u"SchemeFile", scheme));
        QCOMPARE(scheme.toQString(), at(*first, 0)->schemefile.toQString());
        reg.CloseKey();
        QVERIFY(reg.OpenKeyReadOnlyEx(keyOf(u"\\V9_SYNTAX_XML").getString()));
        int32_t type = 0;
        QVERIFY(reg.ReadIntegerEx(u"FileType", type));
        // XML is stored as file type 22, the same number the third list uses to find it further
        // down.
        QCOMPARE(type, 22);
        // Checks that all six value names are present, not only the two read above.
        for (const char16_t *value : {u"ParserFlags", u"FileType", u"Delimiters", u"Description", u"FileExtensions",
                                      u"SchemeFile"})
            QVERIFY2(reg.ValueExists(QString::fromUtf16(value)), qPrintable(q(value)));
    }
    // Three CSS fields change, including clearing PARSERFLAG_HIGHLIGHT, so the read-back shows
    // that extensions, flags and delimiters are all stored.
    parserclass *css = FindParser(first.get(), 1, 0, u"CSS");
    css->fileextensions.setString(u"CSS,SCSS");
    css->parserflags &= ~PARSERFLAG_HIGHLIGHT;
    css->delimiters.setString(u"{};");
    QCOMPARE(WriteParsers(first.get(), kFileTypesAndParsersKey), 0);

    // A second AddDefaultParsers reads the stored values over the built-in ones, so every field of
    // every row must equal the first list's.
    auto second = newList();
    QCOMPARE(AddDefaultParsers(second.get()), 0);
    QCOMPARE(second->getCount(), first->getCount());
    for (int i = 0; i < int(first->getCount()); ++i) {
        const parserclass *a = at(*first, i), *b = at(*second, i);
        QCOMPARE(b->name.toQString(), a->name.toQString());
        QCOMPARE(b->filetype, a->filetype);
        QCOMPARE(b->parserflags, a->parserflags);
        QCOMPARE(b->description.toQString(), a->description.toQString());
        QCOMPARE(b->fileextensions.toQString(), a->fileextensions.toQString());
        QCOMPARE(b->schemefile.toQString(), a->schemefile.toQString());
        QCOMPARE(b->delimiters.toQString(), a->delimiters.toQString());
    }
    // GetText with 3 reports the highlighting state. The flag cleared above comes back as "Off".
    QCOMPARE(q(FindParser(second.get(), 1, 0, u"css")->GetText(3, 0)), QStringLiteral("Off"));

    // The settings writer stores the program's own table.
    PointerArrayManagerW *own = theprogram->volatileinfo->parsers.get();
    // WriteProgramParsers takes no list and returns true on success. The third list finding
    // "XML,XSL" under type 22 shows that it wrote the program's own table to the same entries.
    QCOMPARE(AddDefaultParsers(own), 0);
    FindParser(own, 1, 0, u"XML")->fileextensions.setString(u"XML,XSL");
    QVERIFY(WriteProgramParsers());
    auto third = newList();
    QCOMPARE(AddDefaultParsers(third.get()), 0);
    QCOMPARE(FindParser(third.get(), 2, 22, nullptr)->fileextensions.toQString(), QStringLiteral("XML,XSL"));
}

void FileTypesTest::storedEmptySchemeFileLoadsNothing()
{
    {
        KvexRegistryExW reg(0);
        // The empty value written here stays in the registry. shippedSchemesLoad and
        // schemeReadWhenFirstNeeded set Lua's path again for that reason.
        QVERIFY(reg.OpenKeyEx(keyOf(u"\\V9_SYNTAX_Lua").getString(), true));
        QVERIFY(reg.WriteStringEx(u"SchemeFile", u""));
    }
    auto list = newList();
    QCOMPARE(AddDefaultParsers(list.get()), 0);
    parserclass *lua = FindParser(list.get(), 1, 0, u"Lua");
    // A stored empty SchemeFile replaces the built-in Lua path instead of being skipped.
    QVERIFY(lua->schemefile.isEmpty());
    EditDocument master;
    // A row with no scheme file gives 1 and adds nothing to the master. A null document or a null
    // row gives -1.
    QCOMPARE(LoadParserScheme(&master, lua), 1);
    QCOMPARE(master.syntaxSchemes().count(), 0);
    QCOMPARE(LoadParserScheme(nullptr, lua), -1);
    QCOMPARE(LoadParserScheme(&master, nullptr), -1);
}

// .mjs and .cjs files (JavaScript modules) are JavaScript, also in a table that an earlier start stored
// with the built-in "JS"; a list the user changed is left as it is.
void FileTypesTest::javaScriptModulesAreJavaScript()
{
    // A failing QVERIFY inside this lambda returns only from the lambda, so the failure is
    // recorded while the loop goes on.
    const auto storeJavaScriptExtensions = [](const char16_t *value) {
        KvexRegistryExW reg(0);
        QVERIFY(reg.OpenKeyEx(keyOf(u"\\V9_SYNTAX_JavaScript").getString(), true));
        QVERIFY(reg.WriteStringEx(u"FileExtensions", value));
    };
    // Exactly "JS" is widened to JS,MJS,CJS. A list the user changed ("JS,JSX") is kept, and a
    // list already widened is not extended twice.
    const struct {
        const char16_t *stored;
        QString read;
    } cases[] = {
        {u"JS", QStringLiteral("JS,MJS,CJS")},
        {u"JS,JSX", QStringLiteral("JS,JSX")},
        {u"JS,MJS,CJS", QStringLiteral("JS,MJS,CJS")},
    };
    for (const auto &c : cases) {
        storeJavaScriptExtensions(c.stored);
        auto list = newList();
        QCOMPARE(AddDefaultParsers(list.get()), 0);
        // Type 13 is the JavaScript row.
        QCOMPARE(FindParser(list.get(), 2, 13, nullptr)->fileextensions.toQString(), c.read);
    }

    PointerArrayManagerW *own = theprogram->volatileinfo->parsers.get();
    // The program table was filled in registryRoundTrip. Emptying it first leaves only the rows
    // read now, with the last stored extensions "JS,MJS,CJS".
    own->clear(true);
    QCOMPARE(AddDefaultParsers(own), 0);
    // Extensions match without regard to case (conf.CJS), and the whole extension must match:
    // ".mjsx" gives filetypes::Other rather than matching MJS as a prefix.
    for (const char16_t *name : {u"/site/lib.js", u"/site/app.mjs", u"/site/conf.CJS"})
        QCOMPARE(GetFileTypeOfName(name, nullptr, 0), 13);
    QCOMPARE(GetFileTypeOfName(u"/site/app.mjsx", nullptr, 0), int(filetypes::Other));
}

// The value of what selects the text: 1 gives extensions, 2 the description, 3 the highlighting
// state, and any other value gives null. Extensions come back only when filetype is the row's own
// type (11) or -1.
void FileTypesTest::getText_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("filetype");
    QTest::addColumn<QString>("expected");
    QTest::addRow("extensions, own type") << 1 << 11 << QStringLiteral("CSS");
    QTest::addRow("extensions, any type") << 1 << -1 << QStringLiteral("CSS");
    QTest::addRow("extensions, other type") << 1 << 1 << QStringLiteral("<null>");
    QTest::addRow("description") << 2 << 0 << QStringLiteral("CSS");
    QTest::addRow("highlighting") << 3 << 0 << QStringLiteral("On");
    QTest::addRow("unknown") << 4 << 0 << QStringLiteral("<null>");
}

void FileTypesTest::getText()
{
    QFETCH(int, what);
    QFETCH(int, filetype);
    QFETCH(QString, expected);
    auto list = newList();
    // AddParser takes description, name, file type, extensions, scheme file, delimiters and flags
    // in that order, as namesByDescription confirms, and returns the new row.
    parserclass *css = AddParser(list.get(), u"CSS", u"CSS", 11, u"CSS", u"CSS.xml", nullptr, 0);
    QVERIFY(css);
    QCOMPARE(q(css->GetText(what, filetype)), expected);
}

void FileTypesTest::namesByDescription()
{
    auto list = newList();
    AddParser(list.get(), u"HTML", u"HTML", 1, u"HTM", nullptr, nullptr, 0);
    AddParser(list.get(), u"Style sheets", u"CSS", 11, u"CSS", nullptr, u";", 0);
    AddParser(list.get(), u"style SHEETS", u"CSS2", 11, u"CSS2", nullptr, nullptr, 0);
    // Descriptions match without regard to case. The last argument is the row to start from: 0
    // finds CSS first, 2 skips to CSS2, and a negative start acts like 0. A null description takes
    // the row at the start. A start of 3 is past the last row. Key kind 2 finds nothing.
    QCOMPARE(q(FindParserNameByDescription(list.get(), 1, u"STYLE sheets", 0)), QStringLiteral("CSS"));
    QCOMPARE(q(FindParserNameByDescription(list.get(), 1, u"style sheets", 2)), QStringLiteral("CSS2"));
    QCOMPARE(q(FindParserNameByDescription(list.get(), 1, u"html", -4)), QStringLiteral("HTML"));
    QCOMPARE(q(FindParserNameByDescription(list.get(), 1, nullptr, 1)), QStringLiteral("CSS"));
    QCOMPARE(q(FindParserNameByDescription(list.get(), 1, u"html", 3)), QStringLiteral("<null>"));
    QCOMPARE(q(FindParserNameByDescription(list.get(), 2, u"html", 0)), QStringLiteral("<null>"));
    // Delimiters are stored as given, and a null scheme argument leaves schemefile empty.
    QCOMPARE(at(*list, 1)->delimiters.toQString(), QStringLiteral(";"));
    QVERIFY(at(*list, 0)->schemefile.isEmpty());
}

void FileTypesTest::tagNames()
{
    PointerArrayManagerW list;
    // BuildTagNameList returns 0 and fills 92 names. A second call empties the list first, so the
    // count stays 92 instead of doubling.
    QCOMPARE(BuildTagNameList(&list), 0);
    QCOMPARE(list.getCount(), 92u);
    QCOMPARE(BuildTagNameList(&list), 0);  // built again: emptied first
    QCOMPARE(list.getCount(), 92u);
    QVERIFY(FindTagName(&list, u"TABLE"));
    // Lookup ignores case and returns the stored lower-case text.
    QCOMPARE(FindTagName(&list, u"Var")->text.toQString(), QStringLiteral("var"));
    // The empty string, a prefix ("tabl") and the names br, img and hr all find nothing.
    for (const char16_t *none : {u"br", u"img", u"hr", u"", u"tabl"})
        QVERIFY2(!FindTagName(&list, none), qPrintable(q(none)));
    QVERIFY(!FindTagName(nullptr, u"a"));
}

// The shipped scheme files all load into the master document, and a document copies and selects them.
void FileTypesTest::shippedSchemesLoad()
{
    auto list = newList();
    QCOMPARE(AddDefaultParsers(list.get()), 0);
    // An earlier case stored an empty scheme file for Lua; put the built-in one back.
    FindParser(list.get(), 1, 0, u"Lua")->schemefile.setQString(programDir() + QStringLiteral("/ParserSchemes/syntax/Lua.xml"));
    EditDocument master;
    // LoadParserSchemes returns 0 when every file loads. This gives 1 colour scheme and 16 syntax
    // schemes: 18 rows, minus the colour row, minus TEXTFILE, which has no file.
    QCOMPARE(LoadParserSchemes(list.get(), &master), 0);
    QCOMPARE(master.colorSchemes().count(), 1);
    QCOMPARE(master.syntaxSchemes().count(), 16);
    EditDocument doc;
    // A copied document selects schemes by row name. Colour rows and rows without a file are
    // skipped because they have no syntax scheme to select.
    doc.copySchemesFrom(master);
    QVERIFY(doc.setColorScheme(QStringLiteral("default")));
    for (int i = 0; i < int(list->getCount()); ++i) {
        const parserclass *p = at(*list, i);
        if ((p->parserflags & PARSERFLAG_COLORSCHEME) || p->schemefile.isEmpty())
            continue;
        QString error;
        QVERIFY2(doc.setSyntaxScheme(p->name.toQString(), &error), qPrintable(error));
    }
}

void FileTypesTest::failedSchemeShowsOneBox_data()
{
    // Empty content means no file is written, so the row points at a missing path.
    QTest::addColumn<QByteArray>("content");  // empty: the file is missing
    QTest::addColumn<bool>("colour");
    QTest::addRow("missing syntax file") << QByteArray() << false;
    QTest::addRow("malformed syntax file") << QByteArray("<syntaxscheme lexer=\"hypertext\"><style id=") << false;
    QTest::addRow("malformed colour file") << QByteArray("<colorscheme><class/></colorscheme>") << true;
}

void FileTypesTest::failedSchemeShowsOneBox()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, colour);
    QTemporaryDir dir;
    // The space in the file name checks that the message quotes the path exactly as given.
    const QString bad = dir.filePath(QStringLiteral("bad scheme.xml"));
    if (!content.isEmpty()) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    auto list = newList();
    // XML comes before the broken row and CSS after it, which shows that loading stops at the
    // first failure.
    parserclass *first = AddParser(list.get(), u"XML", u"XML", 22, u"XML", u"xml.xml", nullptr, 0);
    parserclass *broken = AddParser(list.get(), u"Broken", u"Broken", 40, u"BRK", u"x.xml", nullptr,
                                    colour ? PARSERFLAG_COLORSCHEME : 0);
    AddParser(list.get(), u"CSS", u"CSS", 11, u"CSS", u"CSS.xml", nullptr, 0);
    QVERIFY(first && broken);
    broken->schemefile.setQString(bad);

    // ScriptedDialogs answers each box with IDOK and records it, so the count below proves that
    // exactly one box was shown.
    ScriptedDialogs script;
    script.answer(IDOK);
    EditDocument master;
    // A failed file makes LoadParserSchemes return -2, whichever kind of scheme failed.
    QCOMPARE(LoadParserSchemes(list.get(), &master), -2);
    QCOMPARE(script.seen().size(), size_t(1));
    const DialogRequest &box = script.seen().front();
    QCOMPARE(box.caption, QStringLiteral("Tagsmith: Could Not Load Scheme"));
    QCOMPARE(box.text, QStringLiteral("Could not load the editor parser %1 scheme (filename: \"%2\").")
                           .arg(colour ? QStringLiteral("color") : QStringLiteral("syntax"), bad));
    QCOMPARE(box.instruction, colour ? QStringLiteral("Can't load color scheme.") : QStringLiteral("Can't load syntax scheme."));
    QCOMPARE(box.type, 0x10010u);
    // The failing item stays, empty; the entry after it was not loaded.
    SchemeCollection &collection = colour ? master.colorSchemes() : master.syntaxSchemes();
    QVERIFY(collection.find(QStringLiteral("Broken")));
    QVERIFY(!collection.find(QStringLiteral("Broken"))->isLoaded());
    QVERIFY(master.syntaxSchemes().find(QStringLiteral("XML"))->isLoaded());
    QVERIFY(!master.syntaxSchemes().find(QStringLiteral("CSS")));
}

// The window loads only the colour scheme when it is made; a file type's scheme is read into the master
// when a document first needs it, once, and every document needing it gets the master's scheme.
void FileTypesTest::schemeReadWhenFirstNeeded()
{
    auto list = newList();
    QCOMPARE(AddDefaultParsers(list.get()), 0);
    FindParser(list.get(), 1, 0, u"Lua")->schemefile.setQString(programDir() + QStringLiteral("/ParserSchemes/syntax/Lua.xml"));
    EditDocument master;
    // With SCHEMELOAD_COLORONLY only the colour scheme is read, and the syntax collection stays
    // empty.
    QCOMPARE(LoadParserSchemes(list.get(), &master, SCHEMELOAD_COLORONLY), 0);
    QCOMPARE(master.colorSchemes().count(), 1);
    QCOMPARE(master.syntaxSchemes().count(), 0);

    EditDocument first, second;
    first.copySchemesFrom(master);
    second.copySchemesFrom(master);
    parserclass *css = FindParser(list.get(), 1, 0, u"CSS");
    // EnsureParserScheme reads CSS into the master, hands it to the document and returns 0.
    QCOMPARE(EnsureParserScheme(&master, &first, css), 0);
    QCOMPARE(master.syntaxSchemes().count(), 1);
    QVERIFY(master.syntaxSchemes().find(QStringLiteral("CSS"))->isLoaded());
    QVERIFY(first.setColorScheme(QStringLiteral("default")));
    QString error;
    QVERIFY2(first.setSyntaxScheme(QStringLiteral("CSS"), &error), qPrintable(error));
    QVERIFY(first.activeSyntaxScheme());

    // The second document of the type shares the scheme read for the first; nothing is read again.
    QCOMPARE(EnsureParserScheme(&master, &second, css), 0);
    QCOMPARE(EnsureParserScheme(&master, &second, css), 0);
    QCOMPARE(master.syntaxSchemes().count(), 1);
    QCOMPARE(second.syntaxSchemes().count(), 1);
    QVERIFY(second.setSyntaxScheme(QStringLiteral("CSS")));
    // Both documents hold the same scheme object, the master's one, not separate copies.
    QCOMPARE(second.activeSyntaxScheme(), first.activeSyntaxScheme());
    // Only the scheme of the needed type is handed over.
    QVERIFY(!second.syntaxSchemes().find(QStringLiteral("HTML")));

    // A document made after the load copies it with the rest of the master.
    EditDocument later;
    later.copySchemesFrom(master);
    QVERIFY(later.setSyntaxScheme(QStringLiteral("CSS")));

    // No scheme file, or a missing argument.
    parserclass *text = FindParser(list.get(), 1, 0, u"TEXTFILE");
    // A row without a scheme file gives 0 and adds nothing. A null master or a null row gives -1.
    QCOMPARE(EnsureParserScheme(&master, &first, text), 0);
    QCOMPARE(master.syntaxSchemes().count(), 1);
    QCOMPARE(EnsureParserScheme(nullptr, &first, css), -1);
    QCOMPARE(EnsureParserScheme(&master, &first, nullptr), -1);
    // The master itself, with no document.
    QCOMPARE(EnsureParserScheme(&master, nullptr, FindParser(list.get(), 1, 0, u"HTML")), 0);
    QVERIFY(master.syntaxSchemes().find(QStringLiteral("HTML"))->isLoaded());
}

// A broken scheme file read when its type is first needed gives its box once, however many documents
// of that type follow, and they are left without the scheme.
void FileTypesTest::brokenSchemeReadWhenNeededIsReportedOnce()
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("broken.xml"));
    auto list = newList();
    parserclass *broken = AddParser(list.get(), u"Broken", u"Broken", 40, u"BRK", u"x.xml", nullptr, 0);
    broken->schemefile.setQString(bad);  // missing
    ScriptedDialogs script;
    script.answer(IDOK);
    EditDocument master, first, second;
    // The first failure returns -3 and shows the box. A later call for another document returns 0
    // with no box, and that document never gets the scheme.
    QCOMPARE(EnsureParserScheme(&master, &first, broken), -3);
    QCOMPARE(EnsureParserScheme(&master, &second, broken), 0);
    QCOMPARE(script.seen().size(), size_t(1));
    QCOMPARE(script.seen().front().text,
             QStringLiteral("Could not load the editor parser syntax scheme (filename: \"%1\").").arg(bad));
    QVERIFY(!second.setSyntaxScheme(QStringLiteral("Broken")));
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FileTypesTest)
#include "test_filetypes.moc"
