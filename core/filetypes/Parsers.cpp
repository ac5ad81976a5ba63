// The file-type table, its registry form, scheme loading and the element-name list.
#include "Parsers.h"

#include "EditDocument.h"
#include "KvexRegistryExW.h"
#include "Options.h"
#include "KvexTDInfo.h"

#include <QApplication>
#include <QMainWindow>
#include <QStringView>

namespace {

// A new entry's delimiters: {}+-*()=,;><$[]^|' and a double quote.
constexpr const char16_t *kDefaultDelimiters = u"{}+-*()=,;><$[]^|'\"";

// Compares two strings ignoring case. A null pointer counts as an empty string, so two nulls
// match, and so do a null and u"".
bool sameText(const char16_t *a, const char16_t *b)
{
    return QStringView(a ? a : u"").compare(QStringView(b ? b : u""), Qt::CaseInsensitive) == 0;
}

// The application's window: the main window once it is up, none before (schemes load while it is built).
QWidget *applicationWindow()
{
    // Only a visible QMainWindow counts. While the main window is still hidden during start-up,
    // error boxes get no owner window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

// Gives the folder recorded in the program's volatile info, or the executable's folder when none
// is recorded or it is empty. Scheme paths are built below it in ParserSchemes/color or
// ParserSchemes/syntax.
QString programFolder()
{
    if (theprogram && theprogram->volatileinfo && !theprogram->volatileinfo->programfolder.isEmpty())
        return theprogram->volatileinfo->programfolder.toQString();
    return QCoreApplication::applicationDirPath();
}

// One row of the built-in table, in the argument order AddParser takes. A null or empty scheme
// file leaves the entry without a scheme path.
struct BuiltIn {
    const char16_t *description;
    const char16_t *name;
    int32_t filetype;
    const char16_t *extensions;
    const char16_t *schemefile;
    int32_t flags;
};

// The built-in file types, in their order. PHP documents come through the HTML entry's extensions, and
// Text File has no scheme.
constexpr BuiltIn kBuiltIns[] = {
    {u"Default Color Scheme", u"default", -1, nullptr, u"default.xml", PARSERFLAG_COLORSCHEME},
    {u"HTML", u"HTML", 1,
     u"HTM,HTML,SHTM,SHTML,ASA,ASP,ASPX,CFM,CFML,DWT,INC,JSP,PHP,PHP3,PHP4,RT,SGML,SGM,SMI,SMIL,VTM,VTML,WML,XHTML",
     u"HTML.xml", PARSERFLAG_LIVESPELLING},
    {u"JavaScript", u"JavaScript", 13, u"JS,MJS,CJS", u"JavaScript.xml", 0},
    {u"VBScript", u"VB", 6, u"VB,VBS", u"VB.xml", 0},
    {u"PHP", u"PHP", 33, u"", u"PHP.xml", 0},
    {u"CSS", u"CSS", 11, u"CSS", u"CSS.xml", 0},
    {u"C", u"C", 2, u"C", u"C.xml", 0},
    {u"C++", u"CPP", 34, u"CPP,H,HPP", u"CPP.xml", 0},
    {u"Delphi", u"DELPHI", 3, u"PAS", u"Pascal.xml", 0},
    {u"DFM Files", u"DFM", 25, u"DFM", u"DFM.xml", 0},
    {u"Lua", u"Lua", 35, u"LUA", u"Lua.xml", 0},
    {u"Perl", u"Perl", 4, u"PERL,PL,PLS,PLX,PM,CGI", u"Perl.xml", 0},
    {u"Python", u"Python", 16, u"PW,PYW", u"Python.xml", 0},
    {u"Rexx", u"Rexx", 36, u"REX", u"Rexx.xml", 0},
    {u"SQL", u"SQL", 9, u"SQL", u"SQL.xml", 0},
    {u"Tcl/Tk", u"TCL", 29, u"TCL,TK", u"TCL.xml", 0},
    {u"Text File", u"TEXTFILE", 8, u"TXT,BAK,VAL,HTACCESS", nullptr, PARSERFLAG_LIVESPELLING},
    {u"XML", u"XML", 22, u"XML", u"xml.xml", 0},
};

// Extension lists that earlier versions wrote as their built-in value: a table that still holds one
// was never changed by the user and reads as today's built-in list (JavaScript modules, .mjs and .cjs,
// came after "JS" had been stored at every first start).
struct FormerBuiltIn {
    const char16_t *name;
    const char16_t *extensions;
};
// Each row pairs a file type name with an extension list exactly as it was stored. Both must match
// for the entry to be upgraded.
constexpr FormerBuiltIn kFormerBuiltIns[] = {
    {u"JavaScript", u"JS"},
};

// Replaces the stored extension list only when both name and list equal a former built-in exactly;
// case counts here, unlike sameText. The new list is taken from the kBuiltIns row of the same
// name. For example, JavaScript with "JS" becomes "JS,MJS,CJS", while "JS,TS" stays as it is.
void upgradeFormerBuiltIn(parserclass &entry)
{
    for (const FormerBuiltIn &former : kFormerBuiltIns) {
        if (entry.name.toQString() != QString::fromUtf16(former.name) ||
            entry.fileextensions.toQString() != QString::fromUtf16(former.extensions))
            continue;
        // A built-in row with null extensions leaves the entry unchanged.
        for (const BuiltIn &b : kBuiltIns)
            if (QString::fromUtf16(b.name) == QString::fromUtf16(former.name) && b.extensions)
                entry.fileextensions.setString(b.extensions);
    }
}

// The elements after whose start tag the editor may add the end tag (none without an end tag).
constexpr const char16_t *kTagNames[] = {
    u"a",        u"abbr",    u"acronym",  u"address", u"applet",   u"b",        u"bdo",      u"big",
    u"blink",    u"blockquote", u"body",  u"button",  u"caption",  u"center",   u"cite",     u"code",
    u"colgroup", u"dd",      u"del",      u"dfn",     u"dir",      u"div",      u"dl",       u"dt",
    u"em",       u"embed",   u"fieldset", u"font",    u"form",     u"frameset", u"h1",       u"h2",
    u"h3",       u"h4",      u"h5",       u"h6",      u"head",     u"html",     u"i",        u"iframe",
    u"ilayer",   u"ins",     u"kbd",      u"label",   u"layer",    u"legend",   u"li",       u"map",
    u"marquee",  u"menu",    u"nobr",     u"noembed", u"noframes", u"nolayer",  u"noscript", u"object",
    u"ol",       u"optgroup", u"option",  u"p",       u"pre",      u"q",        u"rb",       u"rbc",
    u"rp",       u"rt",      u"rtc",      u"ruby",    u"s",        u"samp",     u"script",   u"select",
    u"small",    u"span",    u"strike",   u"strong",  u"style",    u"sub",      u"sup",      u"table",
    u"tbody",    u"td",      u"textarea", u"tfoot",   u"th",       u"thead",    u"title",    u"tr",
    u"tt",       u"u",       u"ul",       u"var",
};
// Keeps the tag name count fixed at 92, so adding or removing a name means updating this check
// too.
static_assert(std::size(kTagNames) == 92);

// The entry's own key below the table's key.
StrStoreW entryKey(const char16_t *key, const parserclass &entry)
{
    // Builds "<key>\V9_COLOR_<name>" for a color scheme and "<key>\V9_SYNTAX_<name>" otherwise, so
    // a color scheme and a file type of the same name get separate keys. For example, the HTML
    // entry under key K gives K\V9_SYNTAX_HTML.
    StrStoreW path(key);
    path.appendString((entry.parserflags & PARSERFLAG_COLORSCHEME) ? u"\\V9_COLOR_" : u"\\V9_SYNTAX_");
    path.appendStore(entry.name);
    return path;
}

}  // namespace

// A new entry starts with the default delimiters. AddParser replaces them only when given a
// non-null delimiters string.
parserclass::parserclass() : delimiters(kDefaultDelimiters) {}

// With what 1, returns the extensions only when type is -1 or equals the entry's file type, else
// null. What 2 gives the description, what 3 gives "On" or "Off" from the highlight flag, and any
// other value gives null.
const char16_t *parserclass::GetText(int32_t what, int32_t type) const
{
    switch (what) {
    case 1:
        return type == -1 || type == filetype ? fileextensions.getString() : nullptr;
    case 2:
        return description.getString();
    case 3:
        return (parserflags & PARSERFLAG_HIGHLIGHT) ? u"On" : u"Off";
    default:
        return nullptr;
    }
}

// Only what 1 is served. A null text matches any entry; otherwise the description must match,
// ignoring case.
const char16_t *parserclass::GetNameForDescription(int32_t what, const char16_t *text) const
{
    if (what != 1)
        return nullptr;
    if (!text || sameText(text, description.getString()))
        return name.getString();
    return nullptr;
}

// The parser list's item deleter: deletes the item as a parserclass and always reports success.
bool DeleteParserItem(void *item)
{
    std::unique_ptr<parserclass> gone(static_cast<parserclass *>(item));
    return true;
}

// The tag name list's item deleter: deletes the item as an etcclass and always reports success.
bool DeleteTagNameItem(void *item)
{
    std::unique_ptr<etcclass> gone(static_cast<etcclass *>(item));
    return true;
}

// Appends a new entry and returns it, with the list holding it from then on. Returns null for a
// null list or when addItem fails. Flags are ORed onto PARSERFLAGS_INITIAL. A scheme file becomes
// a full path: "HTML.xml" without the color flag gives <program
// folder>/ParserSchemes/syntax/HTML.xml.
parserclass *AddParser(PointerArrayManagerW *list, const char16_t *description, const char16_t *name,
                       int32_t filetype, const char16_t *extensions, const char16_t *schemefile,
                       const char16_t *delimiters, int32_t flags)
{
    if (!list)
        return nullptr;
    auto entry = std::make_unique<parserclass>();
    entry->filetype = filetype;
    entry->parserflags = PARSERFLAGS_INITIAL | flags;
    entry->description.setString(description);
    entry->name.setString(name);
    entry->fileextensions.setString(extensions);
    if (schemefile && *schemefile) {
        const QString folder = (entry->parserflags & PARSERFLAG_COLORSCHEME) ? QStringLiteral("color")
                                                                             : QStringLiteral("syntax");
        entry->schemefile.setQString(programFolder() + QStringLiteral("/ParserSchemes/") + folder + u'/' +
                                     QString::fromUtf16(schemefile));
    }
    if (delimiters)
        entry->delimiters.setString(delimiters);
    // The deleter is set only when the list has none, so a list given its own deleter elsewhere
    // keeps it.
    if (!list->itemDeleter)
        list->itemDeleter = DeleteParserItem;
    // On failure the unique_ptr still owns the entry and frees it on return.
    if (list->addItem(entry.get()) < 0)
        return nullptr;
    return entry.release();
}

// Adds every built-in row in table order, then overlays the stored settings. Returns -1 for a null
// list, -2 when any stored entry could not be opened or read, and 0 otherwise. The built-in
// entries stay in the list even on -2.
int32_t AddDefaultParsers(PointerArrayManagerW *list)
{
    if (!list)
        return -1;
    for (const BuiltIn &b : kBuiltIns)
        AddParser(list, b.description, b.name, b.filetype, b.extensions, b.schemefile, nullptr, b.flags);
    return ReadParsers(list, kFileTypesAndParsersKey) < 0 ? -2 : 0;
}

// Opens each entry's own key and reads six values into its members. A key that fails to open, or
// any failed value, sets -2, but the loop carries on with the next entry. Returns -1 for a null
// list.
int32_t ReadParsers(PointerArrayManagerW *list, const char16_t *key)
{
    if (!list)
        return -1;
    int32_t result = 0;
    KvexRegistryExW reg(0);
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    for (uint32_t i = 0; i < list->slotsInUse(); ++i) {
        parserclass *entry = list->item<parserclass>(static_cast<int32_t>(i));
        if (!entry)
            continue;
        const StrStoreW path = entryKey(key, *entry);
        if (!reg.OpenKeyEx(path.getString(), true)) {
            result = -2;
            continue;
        }
        // A value present replaces the member; a missing one is written back from it.
        constexpr int32_t writeBack = KvexRegistryExW::WriteBackMissing;
        // Every value is read even when one fails.
        bool ok = reg.ReadIntegerEx(u"ParserFlags", entry->parserflags, writeBack);
        ok &= reg.ReadIntegerEx(u"FileType", entry->filetype, writeBack);
        ok &= reg.ReadStringEx(u"Delimiters", entry->delimiters, writeBack);
        ok &= reg.ReadStringEx(u"Description", entry->description, writeBack);
        ok &= reg.ReadStringEx(u"FileExtensions", entry->fileextensions, writeBack);
        ok &= reg.ReadStringEx(u"SchemeFile", entry->schemefile, writeBack);
        if (!ok)
            result = -2;
        reg.CloseKey();
        // Runs after the read, so it sees the stored extension list rather than the built-in one.
        upgradeFormerBuiltIn(*entry);
    }
    return result;
}

// Uses the same key layout as ReadParsers and writes all six values of each entry. Returns -2 if
// any key could not be opened or any value failed, though every other entry is still written.
int32_t WriteParsers(PointerArrayManagerW *list, const char16_t *key)
{
    if (!list)
        return -1;
    int32_t result = 0;
    KvexRegistryExW reg(0);
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    for (uint32_t i = 0; i < list->slotsInUse(); ++i) {
        parserclass *entry = list->item<parserclass>(static_cast<int32_t>(i));
        if (!entry)
            continue;
        const StrStoreW path = entryKey(key, *entry);
        if (!reg.OpenKeyEx(path.getString(), true)) {
            result = -2;
            continue;
        }
        bool ok = reg.WriteIntegerEx(u"ParserFlags", entry->parserflags);
        ok &= reg.WriteIntegerEx(u"FileType", entry->filetype);
        ok &= reg.WriteStringEx(u"Delimiters", entry->delimiters);
        ok &= reg.WriteStringEx(u"Description", entry->description);
        ok &= reg.WriteStringEx(u"FileExtensions", entry->fileextensions);
        ok &= reg.WriteStringEx(u"SchemeFile", entry->schemefile);
        if (!ok)
            result = -2;
        reg.CloseKey();
    }
    return result;
}

// Saves the program's own parser list. Returns false when the program, its volatile info or its
// list is missing, or when any write failed.
bool WriteProgramParsers()
{
    if (!theprogram || !theprogram->volatileinfo || !theprogram->volatileinfo->parsers)
        return false;
    return WriteParsers(theprogram->volatileinfo->parsers.get(), kFileTypesAndParsersKey) == 0;
}

// With by 1, finds the first entry whose name matches ignoring case; with by 2, the first entry
// with the given file type. Any other value of by gives null.
parserclass *FindParser(PointerArrayManagerW *list, int32_t by, int32_t filetype, const char16_t *name)
{
    if (!list || (by != 1 && by != 2))
        return nullptr;
    for (uint32_t i = 0; i < list->slotsInUse(); ++i) {
        parserclass *entry = list->item<parserclass>(static_cast<int32_t>(i));
        if (!entry)
            continue;
        if (by == 1 ? sameText(entry->name.getString(), name) : entry->filetype == filetype)
            return entry;
    }
    return nullptr;
}

// Searches from index start, a negative start counting as 0, and returns the first name
// GetNameForDescription yields. With what 1 and a null description, that is the name of the first
// entry from start on.
const char16_t *FindParserNameByDescription(PointerArrayManagerW *list, int32_t what, const char16_t *description,
                                            int32_t start)
{
    if (!list)
        return nullptr;
    for (uint32_t i = static_cast<uint32_t>(std::max(start, 0)); i < list->slotsInUse(); ++i) {
        const parserclass *entry = list->item<parserclass>(static_cast<int32_t>(i));
        if (!entry)
            continue;
        if (const char16_t *found = entry->GetNameForDescription(what, description))
            return found;
    }
    return nullptr;
}

// Adds a new scheme item named after the entry to the document's color or syntax collection, then
// loads the file into it. Returns 1 when the entry has no scheme file, -1 for a null argument, -2
// when no item could be added, -3 when loading failed (after the error box), and 0 when loaded.
int32_t LoadParserScheme(platform::EditDocument *document, parserclass *entry)
{
    if (!document || !entry)
        return -1;
    if (entry->schemefile.isEmpty())
        return 1;
    const bool color = entry->parserflags & PARSERFLAG_COLORSCHEME;
    platform::SchemeCollection &collection = color ? document->colorSchemes() : document->syntaxSchemes();
    platform::SchemeItem *item = collection.add();
    if (!item)
        return -2;
    item->setName(entry->name.toQString());
    QString error;
    if (!item->loadFromFile(entry->schemefile.toQString(), &error)) {
        // The item stays, empty: choosing it later fails as for a scheme that is not there.
        ReportSchemeLoadError(entry, color ? SCHEMEERROR_COLOR : SCHEMEERROR_SYNTAX);
        return -3;
    }
    return 0;
}

// With SCHEMELOAD_COLORONLY only color entries are loaded. Entries without a scheme file return 1
// from LoadParserScheme and are passed over. Returns -1 for a null list.
int32_t LoadParserSchemes(PointerArrayManagerW *list, platform::EditDocument *document, int32_t which)
{
    if (!list)
        return -1;
    for (uint32_t i = 0; i < list->slotsInUse(); ++i) {
        parserclass *entry = list->item<parserclass>(static_cast<int32_t>(i));
        if (!entry)
            continue;
        if (which == SCHEMELOAD_COLORONLY && !(entry->parserflags & PARSERFLAG_COLORSCHEME))
            continue;
        // One box at start-up at most: the first failure ends the loading.
        if (LoadParserScheme(document, entry) < 0)
            return -2;
    }
    return 0;
}

// Loads the entry's scheme into master the first time it is needed. Then gives document a copy of
// master's item unless document already has one of that name. Returns 0 for an entry without a
// scheme file, -1 for a null master or entry, or the load's error value.
int32_t EnsureParserScheme(platform::EditDocument *master, platform::EditDocument *document, parserclass *entry)
{
    if (!master || !entry)
        return -1;
    if (entry->schemefile.isEmpty())
        return 0;
    const bool color = entry->parserflags & PARSERFLAG_COLORSCHEME;
    const QString name = entry->name.toQString();
    platform::SchemeCollection &schemes = color ? master->colorSchemes() : master->syntaxSchemes();
    const platform::SchemeItem *loaded = schemes.find(name);
    if (!loaded) {
        if (const int32_t result = LoadParserScheme(master, entry); result < 0)
            return result;
        // Looks the item up again by name to reach the one just added. If it is still not found,
        // document gets nothing and the result stays 0.
        loaded = schemes.find(name);
    }
    // When document is null or is the master itself, only the master is ensured.
    if (document && document != master && loaded) {
        platform::SchemeCollection &own = color ? document->colorSchemes() : document->syntaxSchemes();
        if (!own.find(name))
            *own.add() = *loaded;  // shares the compiled scheme
    }
    return 0;
}

// Shows an error box naming the scheme file's path, owned by the main window once it is visible. A
// null entry or an unknown kind shows nothing.
void ReportSchemeLoadError(parserclass *entry, int32_t kind)
{
    if (!entry || (kind != SCHEMEERROR_COLOR && kind != SCHEMEERROR_SYNTAX))
        return;
    StrStoreW text(kind == SCHEMEERROR_COLOR ? u"Could not load the editor parser color scheme (filename: \""
                                             : u"Could not load the editor parser syntax scheme (filename: \"");
    text.appendStore(entry->schemefile);
    text.appendString(u"\").");
    KvexTDInfo info;
    info.ownerwindow = applicationWindow();
    info.useownerwindow = 1;
    TaskMessageBox(nullptr, text.getString(), u"Tagsmith: Could Not Load Scheme",
                   platform::MB_SETFOREGROUND | platform::MB_ICONERROR,
                   kind == SCHEMEERROR_COLOR ? u"Can't load color scheme." : u"Can't load syntax scheme.",
                   &info);
}

// Sets the deleter before clearing, then adds the 92 names in table order. Always returns 0, even
// when a name could not be added.
int32_t BuildTagNameList(PointerArrayManagerW *list)
{
    if (!list)
        return 0;
    list->itemDeleter = DeleteTagNameItem;
    list->clear(true);
    for (const char16_t *name : kTagNames)
        AddTagName(list, name);
    return 0;
}

// Returns 0 on success, or -1 for a null list or a failed addItem, in which case the entry is
// freed.
int32_t AddTagName(PointerArrayManagerW *list, const char16_t *text)
{
    if (!list)
        return -1;
    auto entry = std::make_unique<etcclass>();
    entry->text.setString(text);
    if (list->addItem(entry.get()) < 0)
        return -1;
    entry.release();
    return 0;
}

// Returns the first entry whose text matches ignoring case, so "DIV" finds "div". Returns null
// when none matches or the list is null.
etcclass *FindTagName(PointerArrayManagerW *list, const char16_t *text)
{
    if (!list)
        return nullptr;
    for (uint32_t i = 0; i < list->slotsInUse(); ++i) {
        etcclass *entry = list->item<etcclass>(static_cast<int32_t>(i));
        if (entry && sameText(entry->text.getString(), text))
            return entry;
    }
    return nullptr;
}
