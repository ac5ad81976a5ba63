// The Tags menu's texts as data: the items that insert an element's start and end tags around the
// selection, the items that differ from that, the declarations, and the inserter item split.
#include "TagItems.h"

#include <QHash>

namespace {

// Items that insert "<name>" and "</name>", keep-case in XHTML documents only.
struct RuleItem {
    // The name of the menu action.
    const char* item;
    // The element name, written the same in both the start and end tags.
    const char* element;
};
// clang-format off
constexpr RuleItem kRuleItems[] = {
    {"TagsBold", "b"}, {"TagsItalic", "i"}, {"TagsUnderline", "u"}, {"TagsBlockquote", "blockquote"},
    {"TagsCenter", "center"}, {"TagsParagraph", "p"},
    {"TagsHeadingsH1", "h1"}, {"TagsHeadingsH2", "h2"}, {"TagsHeadingsH3", "h3"}, {"TagsHeadingsH4", "h4"},
    {"TagsHeadingsH5", "h5"}, {"TagsHeadingsH6", "h6"},
    {"TagsTablesTABLE", "table"}, {"TagsTablesTR", "tr"}, {"TagsTablesTH", "th"}, {"TagsTablesTD", "td"},
    {"TagsTablesCAPTION", "caption"}, {"TagsTablesTHEAD", "thead"}, {"TagsTablesTBODY", "tbody"},
    {"TagsTablesTFOOT", "tfoot"},
    {"TagsFormsSELECT", "select"}, {"TagsFormsTEXTAREA", "textarea"}, {"TagsFormsOPTION", "option"},
    {"TagsFramesFRAMESET", "frameset"}, {"TagsFramesIFRAME", "iframe"}, {"TagsFramesNOFRAMES", "noframes"},
    {"TagsListsOL", "ol"}, {"TagsListsUL", "ul"}, {"TagsListsLI", "li"}, {"TagsListsDD", "dd"},
    {"TagsListsDT", "dt"}, {"TagsListsMENU", "menu"},
    {"TagsTextACRONYM", "acronym"}, {"TagsTextBIG", "big"}, {"TagsTextBLINK", "blink"}, {"TagsTextCITE", "cite"},
    {"TagsTextCODE", "code"}, {"TagsTextDEL", "del"}, {"TagsTextDFN", "dfn"}, {"TagsTextEM", "em"},
    {"TagsTextINS", "ins"}, {"TagsTextKBD", "kbd"}, {"TagsTextQ", "q"}, {"TagsTextS", "s"},
    {"TagsTextSAMP", "samp"}, {"TagsTextSMALL", "small"}, {"TagsTextSTRIKE", "strike"},
    {"TagsTextSTRONG", "strong"}, {"TagsTextSUB", "sub"}, {"TagsTextSUP", "sup"}, {"TagsTextTT", "tt"},
    {"TagsTextVAR", "var"},
    {"TagsMediaAPPLET", "applet"}, {"TagsMediaEMBED", "embed"}, {"TagsMediaOBJECT", "object"},
};
// clang-format on

// Items with texts of their own. A null XHTML start means the item is the same in both kinds; flags -1
// is the rule's (keep-case in XHTML documents only).
struct OwnItem {
    const char* item;
    const char* start;
    const char* end;
    // Insertion flags for the HTML texts, or kRule. With the header's bits, 1 is NewLine, 2 is
    // KeepCase and 3 is both.
    int flags;
    // When null, the HTML texts and flags are used in XHTML documents too, and xhtmlend and
    // xhtmlflags are not read.
    const char* xhtmlstart;
    const char* xhtmlend;
    int xhtmlflags;
};
// Negative, so it cannot be taken for any combination of the non-negative flag bits used in the
// table.
constexpr int kRule = -1;
// clang-format off
constexpr OwnItem kOwnItems[] = {
    {"TagsStartTag", "<", ">", 0, nullptr, nullptr, 0},
    {"TagsEndTag", "</", ">", 0, nullptr, nullptr, 0},
    {"TagsComment", "<!-- ", " -->", 0, nullptr, nullptr, 0},
    {"TagsBreak", "<br>", "", 0, "<br />", "", 2},
    {"TagsBreakAndNewline", "<br>", "", 1, "<br />", "", 3},
    {"TagsHorizontalRule", "<hr>", "", 0, "<hr />", "", 2},
    {"TagsA", "<a href=\"", "\"></a>", kRule, nullptr, nullptr, 0},
    {"TagsFormsFORM", "<form action=\"", "\"></form>", kRule, nullptr, nullptr, 0},
    {"TagsFormsINPUT", "<input type=\"", "\"></input>", kRule, nullptr, nullptr, 0},
    {"TagsTextFONT", "<font ", "></font>", kRule, nullptr, nullptr, 0},
    {"TagsFramesFRAME", "<frame src=\"", "\">", 0, "<frame src=\"", "\" />", 2},
    {"TagsMediaBGSOUND", "<bgsound src=\"", "\">", 0, "<bgsound src=\"", "\" />", 2},
    {"TagsMediaIMG", "<img src=\"", "\" alt=\"\">", 0, "<img src=\"", "\" alt=\"\" />", 2},
    {"TagsMetaDescription", "<meta name=\"description\" content=\"", "\">", 1,
     "<meta name=\"description\" content=\"", "\" />", 3},
    {"TagsMetaKeywords", "<meta name=\"keywords\" content=\"", "\">", 1,
     "<meta name=\"keywords\" content=\"", "\" />", 3},
    {"TagsMetaAuthor", "<meta name=\"author\" content=\"", "\">", 1, "<meta name=\"author\" content=\"", "\" />", 3},
    {"TagsMetaCopyright", "<meta name=\"copyright\" content=\"", "\">", 1,
     "<meta name=\"copyright\" content=\"", "\" />", 3},
    {"TagsMetaRSACiRating", "<meta http-equiv=\"PICS-Label\" content='", "'>", 1,
     "<meta http-equiv=\"PICS-Label\" content='", "' />", 3},
    {"TagsMetaCSS1", "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">", "", 1,
     "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\" />", "", 3},
    {"TagsMetaCSS2", "<meta http-equiv=\"Content-Style-Type\" content=\"text/css2\">", "", 1,
     "<meta http-equiv=\"Content-Style-Type\" content=\"text/css2\" />", "", 3},
    {"TagsEntitiesSpace", "&nbsp;", "", 2, nullptr, nullptr, 0},
    {"TagsEntitiesDoubleQuote", "&quot;", "", 2, nullptr, nullptr, 0},
    {"TagsEntitiesLessThan", "&lt;", "", 2, nullptr, nullptr, 0},
    {"TagsEntitiesGreaterThan", "&gt;", "", 2, nullptr, nullptr, 0},
    {"TagsEntitiesAmpersand", "&amp;", "", 2, nullptr, nullptr, 0},
    {"TagsEntitiesCopyright", "&copy;", "", 2, nullptr, nullptr, 0},
    {"TagsEntitiesTrademark", "&#8482;", "", 2, nullptr, nullptr, 0},
    {"TagsXMLDeclaration", "<?xml version=\"1.0\"?>", "", 3, nullptr, nullptr, 0},
};
// clang-format on

struct Doctype {
    const char* item;
    // The name that follows DOCTYPE, upper case in the HTML 4.01 rows and lower case in the
    // others.
    const char* root;
    const char* publicid;
    const char* systemid;
};
// clang-format off
constexpr Doctype kDoctypes[] = {
    {"TagsHTML401Strict", "HTML", "-//W3C//DTD HTML 4.01//EN", "http://www.w3.org/TR/html4/strict.dtd"},
    {"TagsHTML401Transitional", "HTML", "-//W3C//DTD HTML 4.01 Transitional//EN", "http://www.w3.org/TR/html4/loose.dtd"},
    {"TagsHTML401Frameset", "HTML", "-//W3C//DTD HTML 4.01 Frameset//EN", "http://www.w3.org/TR/html4/frameset.dtd"},
    {"TagsXHTML10Strict", "html", "-//W3C//DTD XHTML 1.0 Strict//EN", "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd"},
    {"TagsXHTML10Transitional", "html", "-//W3C//DTD XHTML 1.0 Transitional//EN", "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd"},
    {"TagsXHTML10Frameset", "html", "-//W3C//DTD XHTML 1.0 Frameset//EN", "http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd"},
    {"TagsXHTMLBasic", "html", "-//W3C//DTD XHTML Basic 1.0//EN", "http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd"},
    {"XHTML111", "html", "-//W3C//DTD XHTML 1.1//EN", "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd"},
    // The second line of the WML prologue.
    {"TagsWMLDoctype", "wml", "-//WAPFORUM//DTD WML 1.2//EN", "http://www.wapforum.org/DTD/wml12.dtd"},
};
// clang-format on

QString Text(const char* s) {
    // The tables are narrow literals and are read as UTF-8.
    return QString::fromUtf8(s);
}

} // namespace

// A linear search by item name that returns the first match. For example, TagsXHTML10Strict gives
// <!DOCTYPE html PUBLIC "public id" "system id"> with that row's texts.
QString DoctypeDeclaration(const QString& item) {
    for (const Doctype& d : kDoctypes)
        if (item == QLatin1String(d.item))
            return QStringLiteral("<!DOCTYPE %1 PUBLIC \"%2\" \"%3\">")
                .arg(Text(d.root), Text(d.publicid), Text(d.systemid));
    return {};
}

std::vector<TagInsertion> TagsItemInsertions(const QString& item, bool xhtml) {
    // The rule flag: KeepCase in XHTML documents, and 0 otherwise so the upper-case option can
    // apply. TagsBold gives "<b>" and "</b>" with flags 2 in XHTML and 0 in HTML.
    const int rule = xhtml ? tagflag::KeepCase : 0;
    for (const RuleItem& r : kRuleItems)
        if (item == QLatin1String(r.item))
            return {{u'<' + Text(r.element) + u'>', QStringLiteral("</") + Text(r.element) + u'>', rule}};
    for (const OwnItem& o : kOwnItems) {
        if (item != QLatin1String(o.item)) continue;
        // The XHTML row is taken only when the document is XHTML and the row has one. Otherwise
        // the HTML texts are used, with kRule replaced by the rule flag.
        if (xhtml && o.xhtmlstart) return {{Text(o.xhtmlstart), Text(o.xhtmlend), o.xhtmlflags}};
        return {{Text(o.start), Text(o.end), o.flags == kRule ? rule : o.flags}};
    }
    // The prologue gives two insertions, the XML declaration and then the WML doctype. Both have
    // flags 3 (NewLine and KeepCase) and no end text.
    if (item == QLatin1String("TagsWMLPrologue"))
        return {{QStringLiteral("<?xml version=\"1.0\"?>"), QString(), 3},
                {DoctypeDeclaration(QStringLiteral("TagsWMLDoctype")), QString(), 3}};
    // TagsWMLDoctype alone inserts nothing. It serves only as the prologue's second part and is
    // also left out of TagsInsertionItems.
    if (item != QLatin1String("TagsWMLDoctype")) {
        const QString declaration = DoctypeDeclaration(item);
        if (!declaration.isEmpty()) return {{declaration, QString(), 3}};
    }
    return {};
}

// The order is rule items, then own items, then doctypes, then the prologue. Each name in it has
// insertions in TagsItemInsertions.
QStringList TagsInsertionItems() {
    QStringList out;
    for (const RuleItem& r : kRuleItems) out << Text(r.item);
    for (const OwnItem& o : kOwnItems) out << Text(o.item);
    for (const Doctype& d : kDoctypes)
        if (QLatin1String(d.item) != QLatin1String("TagsWMLDoctype")) out << Text(d.item);
    out << QStringLiteral("TagsWMLPrologue");
    return out;
}

QString FormatColourValue(const QColor& colour) {
    // %.2x gives two lower-case hex digits per channel, and every QColor channel value from 0 to
    // 255 fits in two. Red 255, green 0 and blue 128 give "#ff0080".
    return QString::asprintf("#%.2x%.2x%.2x", colour.red(), colour.green(), colour.blue());
}

TagInsertion BuildInserterInsertion(const QString& source, int32_t itemflags, bool xhtml) {
    TagInsertion out;
    // Only the NewLine and KeepCase bits pass through. The 0x20 and 0x40 bits of the item are read
    // on their own below.
    out.flags = itemflags & (tagflag::NewLine | tagflag::KeepCase);
    if (xhtml && (itemflags & 0x20)) out.flags |= tagflag::KeepCase;
    QString text = source;
    // "tab | CR backspace" is an item that wants its end on a line of its own: the unindent is dropped.
    text.replace(QStringLiteral("\t|\r\b"), QStringLiteral("\t|\r"));
    const bool xhtmlform = xhtml && (itemflags & 0x40);
    // Turns the last ">" into " />". It reports false when the text has no ">", which lets the
    // caller try the other part.
    auto closeEmpty = [](QString& part) {
        const qsizetype at = part.lastIndexOf(u'>');
        if (at < 0) return false;
        part.replace(at, 1, QStringLiteral(" />"));
        return true;
    };
    const qsizetype bar = text.indexOf(u'|');
    // Without a bar the whole text is the start and the end stays empty, so InsertTagPair replaces
    // the selection instead of wrapping it.
    if (bar < 0) {
        out.start = text;
        if (xhtmlform) closeEmpty(out.start);
    } else {
        out.start = text.left(bar);
        out.end = text.mid(bar + 1);
        // The end part gets " />" first, and the start only when the end has no ">". "<br>|" gives
        // start "<br />", while "<img src=\"|\">" gives end "\" />".
        if (xhtmlform && !closeEmpty(out.end)) closeEmpty(out.start);
    }
    return out;
}
