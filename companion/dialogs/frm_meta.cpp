// The meta-section editor: the head read into fields and written back, and the dialog over them.
#include "frm_meta.h"

#include "msg_box.h"
#include "settings.h"

#include "DialogSeam.h"
#include "ReadableColor.h"
#include "StandardDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mirex {

// Each entry is "code|name": the language code before the bar, its Polish name after it. The list
// is built once and kept for the whole run; its order is the order cbLang shows, and ParseHead,
// Fields and SetFields all take the code as the text before the bar.
const QStringList& MetaLanguages() {
    static const QStringList list = {
    "af|afrykanerski", "sq|albański", "en|angielski", "en-au|angielski (Australia)", "en-ca|angielski (Kanada)",
    "en-us|angielski (Stany Zjednoczone)", "en-gb|angielski (Wielka Brytania)", "ar|arabski",
    "ar-dz|arabski (Algieria)", "ar-sa|arabski (Arabia Saudyjska)", "ar-eg|arabski (Egipt)", "ar-ae|arabski (ZEA)",
    "hy|armeński", "az|azerski", "eu|baskijski", "bn|bengalski", "be|białoruski", "bs|bośniacki", "br|bretoński",
    "bg|bułgarski", "zh|chiński", "zh-cn|chiński (ChRL)", "zh-hk|chiński (Hongkong)", "zh-tw|chiński (Tajwan)",
    "hr|chorwacki", "cs|czeski", "da|duński", "eo|esperanto", "et|estoński", "fo|farerski", "fi|fiński",
    "fr|francuski", "fr-be|francuski (Belgia)", "fr-ca|francuski (Kanada)", "fr-lu|francuski (Luksemburg)",
    "fr-ch|francuski (Szwajcaria)", "fy|fryzyjski", "gd|gaelicki szkocki", "gl|galicyjski", "el|grecki",
    "ka|gruziński", "gu|gudżarati", "he|hebrajski", "hi|hindi", "es|hiszpański", "es-ar|hiszpański (Argentyna)",
    "es-cl|hiszpański (Chile)", "es-co|hiszpański (Kolumbia)", "es-mx|hiszpański (Meksyk)",
    "es-ve|hiszpański (Wenezuela)", "nl|holenderski", "nl-be|holenderski (Belgia)", "id|indonezyjski",
    "ia|interlingua", "ga|irlandzki", "is|islandzki", "ja|japoński", "yi|jidysz", "kn|kannada", "ca|kataloński",
    "kk|kazachski", "km|khmerski", "ky|kirgiski", "ko|koreański", "co|korsykański", "ku|kurdyjski", "lo|laotański",
    "lt|litewski", "lb|luksemburski", "la|łacina", "lv|łotewski", "mk|macedoński", "ml|malajalam", "ms|malajski",
    "mt|maltański", "mi|maoryski", "mr|marathi", "mn|mongolski", "ne|nepalski", "de|niemiecki",
    "de-at|niemiecki (Austria)", "de-lu|niemiecki (Luksemburg)", "de-ch|niemiecki (Szwajcaria)", "no|norweski",
    "nb|norweski (bokmål)", "nn|norweski (nynorsk)", "oc|oksytański", "pa|pendżabski", "fa|perski", "pl|polski",
    "pt|portugalski", "pt-br|portugalski (Brazylia)", "rm|retoromański", "ru|rosyjski", "ro|rumuński", "sr|serbski",
    "sk|słowacki", "sl|słoweński", "so|somalijski", "sw|suahili", "sv|szwedzki", "sv-fi|szwedzki (Finlandia)",
    "tg|tadżycki", "th|tajski", "ta|tamilski", "tt|tatarski", "te|telugu", "tr|turecki", "uk|ukraiński", "ur|urdu",
    "uz|uzbecki", "cy|walijski", "hu|węgierski", "vi|wietnamski", "it|włoski", "it-ch|włoski (Szwajcaria)",
    "xh|xhosa", "zu|zuluski",
    };
    return list;
}

// The robots values the dialog offers, written with no space after the commas. ParseHead accepts a
// document's rule only when it equals one of these after its spaces are squeezed, and SetFields
// selects by its position here.
const QStringList& MetaRobotsRules() {
    static const QStringList list = {
        QStringLiteral("index"),        QStringLiteral("noindex"),        QStringLiteral("follow"),
        QStringLiteral("nofollow"),     QStringLiteral("index,nofollow"), QStringLiteral("noindex,follow"),
        QStringLiteral("all"),          QStringLiteral("index,follow"),   QStringLiteral("none"),
        QStringLiteral("noindex,nofollow")};
    return list;
}

// Each entry is the rel value followed by a Polish label in brackets. AddNavigationRow keeps only
// the part before "(", lower-cased, so "Prev (Poprzednia)" becomes "prev"; "Alternate" becomes
// "alternate", which BuildHead writes as an RSS link.
const QStringList& MetaLinkTypes() {
    static const QStringList list = {
        QStringLiteral("Start (Strona główna)"),   QStringLiteral("Top (Strona główna)"),
        QStringLiteral("Up (Do góry)"),            QStringLiteral("First (Pierwsza)"),
        QStringLiteral("Prev (Poprzednia)"),       QStringLiteral("Previous (Poprzednia)"),
        QStringLiteral("Next (Następna)"),         QStringLiteral("Last (Ostatnia)"),
        QStringLiteral("Contents (Zawartość)"),    QStringLiteral("ToC (Zawartość)"),
        QStringLiteral("Glossary (Słowniczek)"),   QStringLiteral("Index (Indeks)"),
        QStringLiteral("Help (Pomoc)"),            QStringLiteral("Search (Szukaj)"),
        QStringLiteral("Author (Autor)"),          QStringLiteral("Copyright (Prawa autorskie)"),
        QStringLiteral("Alternate (Kanał RSS)")};
    return list;
}

namespace {

// The document's line break is taken from its first break. When the first '\r' comes before any
// '\n', the result is "\r\n" if a '\n' follows it and "\r" if not; for "a\r\nb", r is 1 and n is
// 2, giving "\r\n", while "a\nb\r\n" gives "\n".
QString lineBreakOf(const QString& text) {
    const qsizetype n = text.indexOf(u'\n');
    const qsizetype r = text.indexOf(u'\r');
    if (r >= 0 && (n < 0 || r < n))
        return r + 1 < text.size() && text[r + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    return QStringLiteral("\n"); // also for a text without line breaks, as a new document types
}

// The start of "<name" followed by ">" or white space, from `from`; -1 when none.
qsizetype findStartTag(const QString& lower, const QString& name, qsizetype from = 0) {
    const QString open = u'<' + name;
    // The search moves on one character after each rejected hit, so "<header>" is skipped when
    // looking for "head": the character after "<head" is 'e'. A name at the very end of the text,
    // with nothing after it, is not accepted.
    for (qsizetype at = lower.indexOf(open, from); at >= 0; at = lower.indexOf(open, at + 1)) {
        const qsizetype after = at + open.size();
        if (after < lower.size() && (lower[after] == u'>' || lower[after].isSpace()))
            return at;
    }
    return -1;
}

// Past a line break at `at`, when there is one.
qsizetype skipLineBreak(const QString& text, qsizetype at) {
    // One break of any of the three forms is skipped: "\r\n", a lone "\r" or a lone "\n"; a second
    // break stays.
    if (at < text.size() && text[at] == u'\r')
        ++at;
    if (at < text.size() && text[at] == u'\n')
        ++at;
    return at;
}

// Replacing again until nothing is left is needed because one pass can leave a new match: "<
// meta" with "< " made "<" becomes "< meta" after the first pass and "<meta" after the second.
void collapse(QString& s, const QString& from, const QString& to) {
    while (s.contains(from))
        s.replace(from, to);
}

// Only the first occurrence is removed, matched case-insensitively unless told otherwise; text
// without it is left alone.
void removeFirst(QString& s, const QString& what, Qt::CaseSensitivity cs = Qt::CaseInsensitive) {
    const qsizetype at = s.indexOf(what, 0, cs);
    if (at >= 0)
        s.remove(at, what.size());
}

// The value starts right after the first "content=" (8 characters), found in any letter case. One
// leading quote of either kind is dropped, the value is cut at the next double quote or, when
// there is none, at the next single quote, and any quotes left are removed: content="html, css"
// gives html, css. Without "content=" the result is empty.
QString contentValue(const QString& element) {
    const qsizetype at = element.indexOf(QStringLiteral("content="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    QString v = element.mid(at + 8);
    if (v.startsWith(u'"') || v.startsWith(u'\''))
        v.remove(0, 1);
    qsizetype end = v.indexOf(u'"');
    if (end < 0)
        end = v.indexOf(u'\'');
    if (end >= 0)
        v.truncate(end);
    v.remove(u'"');
    v.remove(u'\'');
    return v;
}

// True only when every word occurs somewhere in the text; an empty list gives true.
bool hasAll(const QString& lower, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (!lower.contains(QLatin1String(w)))
            return false;
    return true;
}

} // namespace

// Navigation, ContentTypeFound and OtherHead are reset; every other field of f is written only
// when the document has its element, so a field the document lacks keeps the value f held on
// entry. The returned cut holds the document with its head content replaced by kHeadPlaceholder,
// the placeholder's position and the document's line break, ready for InsertHead.
THeadCut ParseHead(const QString& document, THeadFields& f, int tabWidth) {
    f.Navigation.clear();
    f.ContentTypeFound = false;
    f.OtherHead.clear();
    // A negative tab width gives no indent at all.
    const QString indent(std::max(0, tabWidth), u' ');

    THeadCut cut;
    cut.LineBreak = lineBreakOf(document);
    QString text = document;
    QString lower = text.toLower();
    // Tags are looked up in a lower-cased copy, so "<HEAD>" is found as well, and the positions
    // are then used in the text itself.
    qsizetype head = findStartTag(lower, QStringLiteral("head"));
    qsizetype contentStart = -1;
    if (head < 0) {
        // No head: an empty one right after the html start tag, so the page's text stays where it is.
        const qsizetype html = findStartTag(lower, QStringLiteral("html"));
        const qsizetype gt = html >= 0 ? lower.indexOf(u'>', html) : -1;
        // Worked case: for "<html>\n<body>" the insert point is 7, just past "<html>" and its
        // break; "<head>\n</head>\n" goes there and contentStart is 14, between the two tags.
        // Without an html tag the empty head goes at the very start.
        qsizetype at = gt >= 0 ? skipLineBreak(text, gt + 1) : 0;
        const QString fresh = QStringLiteral("<head>") + cut.LineBreak;
        text.insert(at, fresh + QStringLiteral("</head>") + cut.LineBreak);
        contentStart = at + fresh.size();
    } else {
        const qsizetype gt = lower.indexOf(u'>', head);
        // The head content starts after the start tag's ">" and at most one line break, so the
        // break that ends the tag line stays with the tag.
        contentStart = skipLineBreak(text, gt + 1);
    }
    // Recomputed because an inserted empty head has shifted every later position.
    lower = text.toLower();
    qsizetype contentEnd = lower.indexOf(QStringLiteral("</head>"), contentStart);
    // No closing tag: one is inserted before the body start tag, or at the end of the text when
    // there is no body, and the head content runs up to it.
    if (contentEnd < 0) {
        const qsizetype body = findStartTag(lower, QStringLiteral("body"), contentStart);
        contentEnd = body >= 0 ? body : text.size();
        text.insert(contentEnd, QStringLiteral("</head>") + cut.LineBreak);
    }
    QString content = text.mid(contentStart, contentEnd - contentStart);
    // From here on cut.Text carries the placeholder where the content was, and cut.At is where
    // InsertHead expects to find it.
    text.replace(contentStart, contentEnd - contentStart, kHeadPlaceholder);
    cut.Text = text;
    cut.At = contentStart;

    // Spaces after "<" are squeezed out so "< meta" and "< title>" are recognised by the searches
    // below.
    collapse(content, QStringLiteral("< "), QStringLiteral("<"));

    // Split into the title and meta elements; everything else is kept as it stands.
    QString other;
    QStringList elements;
    QString rest = content;
    // Each round takes whichever of the next "<meta " and "<title>" comes first. A title runs to
    // its "</title>" inclusive, a meta element to the next ">"; either runs to the end when the
    // closing text is missing. The text before it joins other, and the loop goes on with what
    // follows. Only "<meta" followed by a space and a bare "<title>" are seen; other spellings
    // stay in other untouched.
    for (;;) {
        const QString low = rest.toLower();
        const qsizetype m = low.indexOf(QStringLiteral("<meta "));
        const qsizetype t = low.indexOf(QStringLiteral("<title>"));
        if (m < 0 && t < 0)
            break;
        qsizetype start, end;
        if (t >= 0 && (m < 0 || t < m)) {
            start = t;
            end = low.indexOf(QStringLiteral("</title>"), t);
            end = end < 0 ? rest.size() : end + 8;
        } else {
            start = m;
            end = low.indexOf(u'>', m);
            end = end < 0 ? rest.size() : end + 1;
        }
        // The "\r\n" keeps the kept pieces on separate lines; the split on '\n' and trimming below
        // drop the '\r' again.
        other += rest.left(start) + QStringLiteral("\r\n");
        elements << rest.mid(start, end - start).trimmed();
        rest = rest.mid(end);
    }
    other += rest;

    // Elements are sorted by which name occurs anywhere in the element text, and the first test
    // that matches wins, so the order of the tests counts: "authoring-tool" also contains
    // "author", hence the author test excludes "authoring".
    for (const QString& element : elements) {
        // The tags are removed in any letter case and the rest is kept as written; a later title
        // replaces an earlier one.
        if (element.startsWith(QStringLiteral("<title>"), Qt::CaseInsensitive)) {
            QString title = element;
            title.remove(QStringLiteral("<title>"), Qt::CaseInsensitive);
            title.remove(QStringLiteral("</title>"), Qt::CaseInsensitive);
            f.Title = {true, title};
            continue;
        }
        QString e = element;
        // After these steps `<meta name = "x" content = "y" />` reads `name="x" content="y"`, with
        // the trailing space left for trimmed() below.
        removeFirst(e, QStringLiteral("<meta "));
        removeFirst(e, QStringLiteral("/>"), Qt::CaseSensitive);
        removeFirst(e, QStringLiteral(">"), Qt::CaseSensitive);
        collapse(e, QStringLiteral("= "), QStringLiteral("="));
        collapse(e, QStringLiteral(" ="), QStringLiteral("="));
        const QString value = contentValue(e);
        const QString low = e.toLower();
        // A content-type element whose value has no "charset=" falls through to the later tests.
        if (hasAll(low, {"content-type", "http-equiv"}) && value.contains(QStringLiteral("charset="), Qt::CaseInsensitive)) {
            f.ContentType = value;
            f.ContentTypeFound = true;
        } else if (hasAll(low, {"content-language", "http-equiv"})) {
            // LanguageChecked is set even for an unlisted code, while Language changes only when
            // an entry's code equals the value; the "|" in the prefix keeps "en" from matching
            // "en-us". For "en-US" the prefix "en-us|" picks the entry with code "en-us".
            f.LanguageChecked = true;
            const QString prefix = value.toLower() + u'|';
            for (const QString& item : MetaLanguages())
                if (item.startsWith(prefix))
                    f.Language = item.section(u'|', 0, 0);
        } else if (low.contains(QLatin1String("description"))) {
            f.Description = {true, value};
        } else if (low.contains(QLatin1String("keywords"))) {
            f.Keywords = {true, value};
        } else if (low.contains(QLatin1String("reply-to"))) {
            f.ReplyTo = {true, value};
        } else if (low.contains(QLatin1String("author")) && !low.contains(QLatin1String("authoring"))) {
            f.Author = {true, value};
        } else if (low.contains(QLatin1String("generator"))) {
            f.Generator = {true, value};
        } else if (low.contains(QLatin1String("authoring-tool"))) {
            f.Authoring = {true, value};
        } else if (low.contains(QLatin1String("expires"))) {
            f.Expires = {true, value};
        } else if (low.contains(QLatin1String("creation-date"))) {
            f.Creation = {true, value};
        } else if (low.contains(QLatin1String("refresh"))) {
            // For "5; URL=next.html" the seconds are 5 and the URL is "next.html": the part after
            // ';' is trimmed and everything up to and including its "url=" is dropped. A number
            // that does not parse gives 0, and others are kept within the spin box's 0 .. 32000.
            f.RefreshChecked = true;
            const qsizetype semi = value.indexOf(u';');
            bool ok = false;
            const int seconds = value.left(semi < 0 ? value.size() : semi).trimmed().toInt(&ok);
            f.RefreshSeconds = ok ? std::clamp(seconds, 0, 32000) : 0;
            QString url = semi < 0 ? QString() : value.mid(semi + 1).trimmed();
            const qsizetype u = url.indexOf(QStringLiteral("url="), 0, Qt::CaseInsensitive);
            if (u >= 0)
                url = url.mid(u + 4);
            f.RefreshUrl = url;
        } else if (low.contains(QLatin1String("robots"))) {
            // The rule is lower-cased and its comma spacing squeezed, so "INDEX , NOFOLLOW"
            // becomes "index,nofollow", a listed rule. An unlisted rule still sets RobotsChecked
            // but leaves Robots as it was.
            f.RobotsChecked = true;
            QString rule = value.toLower().trimmed();
            collapse(rule, QStringLiteral(", "), QStringLiteral(","));
            collapse(rule, QStringLiteral(" ,"), QStringLiteral(","));
            if (MetaRobotsRules().contains(rule))
                f.Robots = rule;
        } else {
            // Any other meta element is rebuilt on a line of its own, indented and self-closed;
            // its spacing around "=" is the squeezed form from above.
            other += QStringLiteral("\r\n") + indent + QStringLiteral("<meta ") + e.trimmed() + QStringLiteral(" />");
        }
    }

    // Other head text is kept line by line without blank lines, each line re-indented; lines
    // holding "<head" or "</head>" in lower case are not indented.
    for (QString line : other.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.contains(QLatin1String("<head")) && !line.contains(QLatin1String("</head>")))
            line.prepend(indent);
        f.OtherHead << line;
    }
    return cut;
}

// Writes each element on its own line with the given indent and line break, in a fixed order:
// content type, description, keywords, language, author, reply-to, generator, authoring tool,
// robots, expiry, creation date, refresh, the navigation links, the title and last the kept head
// lines.
QString BuildHead(const THeadFields& f, const QString& indent, const QString& eol) {
    QString out;
    auto meta = [&](const char* kind, const char* name, const QString& value) {
        out += indent + QStringLiteral("<meta %1=\"%2\" content=\"").arg(QLatin1String(kind), QLatin1String(name)) + value +
               QStringLiteral("\" />") + eol;
    };
    auto named = [&](const char* name, const TMetaField& field) {
        if (field.Checked)
            meta("name", name, field.Value);
    };
    // The content type is written only when ContentTypeFound is set, so the codepage field's text
    // is dropped when the document had none.
    if (f.ContentTypeFound)
        meta("http-equiv", "content-type", f.ContentType);
    // Line breaks typed in the memo would spread the element over lines, so '\r' is dropped and
    // '\n' becomes a space: "a\r\nb" is written as "a b".
    named("description", TMetaField{f.Description.Checked, QString(f.Description.Value).remove(u'\r').replace(u'\n', u' ')});
    named("keywords", TMetaField{f.Keywords.Checked, QString(f.Keywords.Value).remove(u'\r').replace(u'\n', u' ')});
    if (f.LanguageChecked)
        meta("http-equiv", "content-language", f.Language);
    named("author", f.Author);
    named("reply-to", f.ReplyTo);
    named("generator", f.Generator);
    named("authoring-tool", f.Authoring);
    if (f.RobotsChecked)
        meta("name", "robots", f.Robots);
    named("expires", f.Expires);
    named("creation-date", f.Creation);
    if (f.RefreshChecked) {
        // http-equiv: a refresh given by name does nothing in a browser.
        QString value = QString::number(f.RefreshSeconds);
        if (!f.RefreshUrl.isEmpty())
            value += QStringLiteral("; url=") + f.RefreshUrl;
        meta("http-equiv", "refresh", value);
    }
    // Navigation rows come out in the list's order; "alternate" gets an RSS type and title.
    for (const auto& [rel, href] : f.Navigation) {
        if (rel == u"alternate")
            out += indent + QStringLiteral("<link rel=\"") + rel +
                   QStringLiteral("\" type=\"application/rss+xml\" title=\"RSS\" href=\"") + href + QStringLiteral("\" />") + eol;
        else
            out += indent + QStringLiteral("<link rel=\"") + rel + QStringLiteral("\" href=\"") + href +
                   QStringLiteral("\" />") + eol;
    }
    if (f.Title.Checked)
        out += indent + QStringLiteral("<title>") + f.Title.Value + QStringLiteral("</title>") + eol;
    // Kept head lines already carry their indent from ParseHead, so they are written as they are,
    // whatever indent is passed.
    for (const QString& line : f.OtherHead)
        out += line + eol;
    return out;
}

QString InsertHead(const THeadCut& cut, const QString& head) {
    // The cut text is returned as it is unless the placeholder sits exactly at cut.At, as when no
    // cut was made (At negative) or the text has changed since.
    if (cut.At < 0 || QStringView(cut.Text).mid(cut.At, kHeadPlaceholder.size()) != kHeadPlaceholder)
        return cut.Text;
    QString out = cut.Text;
    out.replace(cut.At, kHeadPlaceholder.size(), head);
    return out;
}

// The English form is the weekday, two-digit day, month abbreviation, four-digit year and time in
// English, followed by a fixed " +0100" whatever the time's zone; the other form is the system
// locale's short date and the time.
QString FormatMetaDate(const QDateTime& when, bool english) {
    if (english)
        return QLocale(QLocale::English).toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) +
               QStringLiteral(" +0100");
    return QLocale().toString(when.date(), QLocale::ShortFormat) + u' ' + when.time().toString(QStringLiteral("HH:mm:ss"));
}

// Reads the English form of FormatMetaDate by fixed positions: "ddd, dd MMM yyyy HH:mm:ss" has the
// day at 5, the month name at 8, the year at 12 and the time at 17. Each part that does not parse
// is taken from now, so a value in another layout keeps only what happens to fit.
QDateTime ReadMetaDate(const QString& value, const QDateTime& now) {
    static const QStringList months = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    bool ok = false;
    int day = value.mid(5, 2).toInt(&ok);
    if (!ok)
        day = now.date().day();
    int month = int(months.indexOf(value.mid(8, 3).toLower())) + 1;
    if (month <= 0)
        month = now.date().month();
    // The length check rejects a year cut short at the end of the value, such as "202".
    int year = value.mid(12, 4).toInt(&ok);
    if (!ok || value.mid(12, 4).size() != 4)
        year = now.date().year();
    QTime time = QTime::fromString(value.mid(17, 8), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = now.time();
    // An impossible year or month falls back to now's year and month. A day outside the month
    // becomes now's day, capped at the month's length: "31" in a 30-day month gives now's day, at
    // most 30.
    QDate first(year, month, 1);
    if (!first.isValid())
        first = QDate(now.date().year(), now.date().month(), 1);
    if (day < 1 || day > first.daysInMonth())
        day = std::min(now.date().day(), first.daysInMonth());
    const QDate date(first.year(), first.month(), day);
    return QDateTime(date, time);
}

// ---------------------------------------------------------------- the dialog

namespace {

// The language list: the code in bold, the name 70 pixels to the right.
class TLanguageDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The item's background and selection are drawn by the style with the text emptied, then the
    // code (from the whole "code|name" in Qt::UserRole) is painted in bold 4 pixels in and the
    // name in the normal font 70 pixels further, both in the selected-text colour when the item is
    // selected.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString item = index.data(Qt::UserRole).toString();
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        p->save();
        p->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color() : o.palette.text().color());
        QFont bold = o.font;
        bold.setBold(true);
        p->setFont(bold);
        const QRect r = o.rect.adjusted(4, 0, 0, 0);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, item.section(u'|', 0, 0));
        p->setFont(o.font);
        p->drawText(r.adjusted(70, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, item.section(u'|', 1));
        p->restore();
    }
};

} // namespace

TfrmMeta::TfrmMeta(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMeta"));
    setWindowTitle(QStringLiteral("Edytor sekcji <meta>"));
    pcMeta = new QTabWidget(this);
    auto* basic = new QWidget;
    auto* extra = new QWidget;
    auto* nav = new QWidget;
    pcMeta->addTab(basic, QStringLiteral("Informacje podstawowe"));
    pcMeta->addTab(extra, QStringLiteral("Informacje dodatkowe"));
    pcMeta->addTab(nav, QStringLiteral("Nawigacja *)"));
    pcMeta->setTabToolTip(2, QStringLiteral("UWAGA! Ta zakładka jest nadal w opracowaniu!"));

    // Each box carries the meta name as its tooltip. Toggling it updates which fields are enabled,
    // and turning it on moves the focus to the next widget in the focus chain, which by creation
    // order is the field made right after the box.
    auto check = [this](const char* caption, const char* hint) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setToolTip(QString::fromUtf8(hint));
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
            updateEnabled();
            if (on)
                c->nextInFocusChain()->setFocus();
        });
        return c;
    };
    auto line = [this](const QString& text = QString()) {
        auto* e = new QLineEdit(text, this);
        return e;
    };

    auto* g1 = new QGridLayout(basic);
    chbTitle = check("Tytuł", "<title>");
    edTitle = line();
    edCodepage = line(QStringLiteral("text/html; charset=iso-8859-2"));
    chbLang = check("Język strony", "content-language");
    cbLang = new QComboBox(this);
    // Each item shows "code - name" and carries the whole "code|name" entry as its data, which the
    // delegate paints from and Fields and SetFields read the code from.
    for (const QString& item : MetaLanguages()) {
        cbLang->addItem(item.section(u'|', 0, 0) + QStringLiteral(" - ") + item.section(u'|', 1), item);
    }
    cbLang->setItemDelegate(new TLanguageDelegate(cbLang));
    // Polish is the preselected language; it stays when SetFields finds no matching code.
    cbLang->setCurrentIndex(int(MetaLanguages().indexOf(QStringLiteral("pl|polski"))));
    chbDesc = check("Krótki opis", "description");
    memDesc = new QPlainTextEdit(this);
    chbKeywords = check("Słowa kluczowe", "keywords");
    memKeywords = new QPlainTextEdit(this);
    for (QPlainTextEdit* m : {memDesc, memKeywords})
        m->setTabChangesFocus(true);
    int row = 0;
    g1->addWidget(chbTitle, row, 0);
    g1->addWidget(edTitle, row++, 1);
    g1->addWidget(new QLabel(QStringLiteral("Kodowanie"), this), row, 0);
    g1->addWidget(edCodepage, row++, 1);
    g1->addWidget(chbLang, row, 0);
    g1->addWidget(cbLang, row++, 1);
    g1->addWidget(chbDesc, row, 0, Qt::AlignTop);
    g1->addWidget(memDesc, row++, 1);
    g1->addWidget(chbKeywords, row, 0, Qt::AlignTop);
    g1->addWidget(memKeywords, row++, 1);

    auto* g2 = new QGridLayout(extra);
    chbAuthor = check("Autor", "author");
    edAuthor = line();
    chbReplyTo = check("E-mail kontaktowy", "reply-to");
    edReply = line();
    chbGenerator = check("Edytor (generator)", "generator");
    edGenerator = line(QStringLiteral("Mirex"));
    chbAuthoring = check("Edytor (authoring)", "authoring-tool");
    edAuthoring = line(QStringLiteral("Mirex"));
    chbRobots = check("Roboty", "robots");
    cbRobots = new QComboBox(this);
    cbRobots->addItems(MetaRobotsRules());
    cbRobots->setCurrentIndex(int(MetaRobotsRules().indexOf(QStringLiteral("index,nofollow"))));
    chbCreation = check("Data utworzenia", "creation-date");
    edCreation = line();
    dtCreation = new QDateEdit(QDate::currentDate(), this);
    tmCreation = new QTimeEdit(QTime::currentTime(), this);
    chbExpires = check("Ważność wygasa", "expires");
    edExpires = line();
    dtExpires = new QDateEdit(QDate::currentDate(), this);
    tmExpires = new QTimeEdit(QTime::currentTime(), this);
    for (QDateEdit* d : {dtCreation, dtExpires})
        d->setCalendarPopup(true);
    for (QTimeEdit* t : {tmCreation, tmExpires})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    chbRefresh = check("Odśwież i przejdź", "refresh");
    seRefresh = new QSpinBox(this);
    seRefresh->setRange(0, 32000);
    edRefreshUrl = line();
    row = 0;
    const std::pair<QCheckBox*, QLineEdit*> simple[] = {
        {chbAuthor, edAuthor}, {chbReplyTo, edReply}, {chbGenerator, edGenerator}, {chbAuthoring, edAuthoring}};
    for (const auto& [c, e] : simple) {
        g2->addWidget(c, row, 0);
        g2->addWidget(e, row++, 1, 1, 3);
    }
    g2->addWidget(chbRobots, row, 0);
    g2->addWidget(cbRobots, row++, 1, 1, 3);
    const std::tuple<QCheckBox*, QLineEdit*, QDateEdit*, QTimeEdit*> dated[] = {
        {chbCreation, edCreation, dtCreation, tmCreation}, {chbExpires, edExpires, dtExpires, tmExpires}};
    for (const auto& [c, e, d, t] : dated) {
        g2->addWidget(c, row, 0);
        g2->addWidget(e, row, 1);
        g2->addWidget(d, row, 2);
        g2->addWidget(t, row++, 3);
        QLineEdit* text = e;
        QDateEdit* date = d;
        QTimeEdit* time = t;
        // Moving either picker rewrites the text field with the picked date and time in the form
        // the settings ask for, replacing anything typed there.
        auto write = [this, text, date, time] {
            text->setText(FormatMetaDate(QDateTime(date->date(), time->time()), Settings().UseEnglishTimeFormat));
        };
        connect(d, &QDateEdit::dateChanged, this, write);
        connect(t, &QTimeEdit::timeChanged, this, write);
    }
    g2->addWidget(chbRefresh, row, 0);
    g2->addWidget(seRefresh, row, 1);
    g2->addWidget(edRefreshUrl, row++, 2, 1, 2);
    g2->setColumnStretch(1, 1);
    g2->setRowStretch(row, 1);

    auto* g3 = new QGridLayout(nav);
    auto* note = new QLabel(QStringLiteral("Uwaga! Ta zakładka jest nadal w opracowaniu. Główne ograniczenie jest takie, "
                                           "że można za jej pomocą wstawiać elementy, natomiast Mirex nie odczytuje ich "
                                           "z dokumentu przy ponownym otwarciu okna."),
                            this);
    note->setWordWrap(true);
    // Red that reads on the dialog's own background, light or dark.
    note->setStyleSheet(QStringLiteral("color: %1")
                            .arg(platform::readableOn(Qt::red, palette().color(QPalette::Window)).name()));
    cbRel = new QComboBox(this);
    cbRel->addItems(MetaLinkTypes());
    edHref = line();
    auto* browse = new QPushButton(QStringLiteral("Przeglądaj..."), this);
    btnAddNav = new QPushButton(QStringLiteral("Wpisz na listę"), this);
    btnDelNav = new QPushButton(QStringLiteral("Usuń z listy"), this);
    btnClearNav = new QPushButton(QStringLiteral("Wyczyść listę"), this);
    lvNav = new QTreeWidget(this);
    lvNav->setHeaderLabels({QStringLiteral("Typ (rel=)"), QStringLiteral("Adres strony (href=)")});
    lvNav->setRootIsDecorated(false);
    lvNav->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvNav->setSortingEnabled(true);
    lvNav->sortByColumn(0, Qt::AscendingOrder);
    g3->addWidget(note, 0, 0, 1, 3);
    g3->addWidget(cbRel, 1, 0);
    g3->addWidget(edHref, 1, 1);
    g3->addWidget(browse, 1, 2);
    auto* navButtons = new QHBoxLayout;
    navButtons->addWidget(btnAddNav);
    navButtons->addWidget(btnDelNav);
    navButtons->addWidget(btnClearNav);
    navButtons->addStretch();
    g3->addLayout(navButtons, 2, 0, 1, 3);
    g3->addWidget(lvNav, 3, 0, 1, 3);
    g3->setColumnStretch(1, 1);
    connect(btnAddNav, &QPushButton::clicked, this, &TfrmMeta::AddNavigationRow);
    connect(btnDelNav, &QPushButton::clicked, this, &TfrmMeta::DeleteNavigationRows);
    connect(btnClearNav, &QPushButton::clicked, this, &TfrmMeta::ClearNavigation);
    connect(lvNav, &QTreeWidget::itemDoubleClicked, this, &TfrmMeta::ReadNavigationRow);
    connect(lvNav, &QTreeWidget::itemSelectionChanged, this, &TfrmMeta::updateEnabled);
    // Choosing a rel moves straight to the address field with its text selected for typing over.
    connect(cbRel, &QComboBox::activated, this, [this] {
        edHref->setFocus();
        edHref->selectAll();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        // The file is offered from the document's folder and, when the document has a name,
        // written as a path relative to that folder with forward slashes, so "img/x.png" for a
        // file in its img subfolder.
        const QString folder = QFileInfo(DocumentFileName).absolutePath();
        const QString chosen = platform::chooseOpenFile(this, QStringLiteral("Przeglądaj..."), folder,
                                                        QStringLiteral("Wszystkie pliki (*)"));
        if (chosen.isEmpty())
            return;
        QString rel = DocumentFileName.isEmpty() ? chosen : QDir(folder).relativeFilePath(chosen);
        edHref->setText(rel.replace(u'\\', u'/'));
    });

    chbAddTabs = new QCheckBox(QStringLiteral("Dodawaj wcięcia przy wstawianiu"), this);
    chbAddTabs->setChecked(true);
    auto* ok = new QPushButton(QStringLiteral("Wstaw"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chbAddTabs);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcMeta, 1);
    layout->addLayout(bottom);
    resize(620, 440);
    updateEnabled();
}

// Each field is enabled only while its box is checked; the navigation buttons follow the rel
// choice, the selection and whether the list has rows. It runs at construction, on every toggle
// and selection change and after each list edit.
void TfrmMeta::updateEnabled() {
    edTitle->setEnabled(chbTitle->isChecked());
    cbLang->setEnabled(chbLang->isChecked());
    memDesc->setEnabled(chbDesc->isChecked());
    memKeywords->setEnabled(chbKeywords->isChecked());
    edAuthor->setEnabled(chbAuthor->isChecked());
    edReply->setEnabled(chbReplyTo->isChecked());
    edGenerator->setEnabled(chbGenerator->isChecked());
    edAuthoring->setEnabled(chbAuthoring->isChecked());
    cbRobots->setEnabled(chbRobots->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(edCreation), static_cast<QWidget*>(dtCreation), static_cast<QWidget*>(tmCreation)})
        w->setEnabled(chbCreation->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(edExpires), static_cast<QWidget*>(dtExpires), static_cast<QWidget*>(tmExpires)})
        w->setEnabled(chbExpires->isChecked());
    seRefresh->setEnabled(chbRefresh->isChecked());
    edRefreshUrl->setEnabled(chbRefresh->isChecked());
    btnAddNav->setEnabled(cbRel->currentIndex() >= 0);
    btnDelNav->setEnabled(!lvNav->selectedItems().isEmpty());
    btnClearNav->setEnabled(lvNav->topLevelItemCount() > 0);
}

// Reads every control back into fields. ContentTypeFound and the kept head lines come from the
// dynamic properties "found" and "otherHead" that SetFields sets, so they are false and empty
// before SetFields has run. Navigation rows are taken in the list's current, sorted order.
THeadFields TfrmMeta::Fields() const {
    THeadFields f;
    auto field = [](QCheckBox* c, const QString& v) { return TMetaField{c->isChecked(), v}; };
    f.Title = field(chbTitle, edTitle->text());
    f.Description = field(chbDesc, memDesc->toPlainText());
    f.Keywords = field(chbKeywords, memKeywords->toPlainText());
    f.Author = field(chbAuthor, edAuthor->text());
    f.ReplyTo = field(chbReplyTo, edReply->text());
    f.Generator = field(chbGenerator, edGenerator->text());
    f.Authoring = field(chbAuthoring, edAuthoring->text());
    f.Creation = field(chbCreation, edCreation->text());
    f.Expires = field(chbExpires, edExpires->text());
    f.ContentType = edCodepage->text();
    f.ContentTypeFound = edCodepage->property("found").toBool();
    f.LanguageChecked = chbLang->isChecked();
    f.Language = cbLang->currentData().toString().section(u'|', 0, 0);
    f.RobotsChecked = chbRobots->isChecked();
    f.Robots = cbRobots->currentText();
    f.RefreshChecked = chbRefresh->isChecked();
    f.RefreshSeconds = seRefresh->value();
    f.RefreshUrl = edRefreshUrl->text();
    for (int i = 0; i < lvNav->topLevelItemCount(); ++i)
        f.Navigation.emplace_back(lvNav->topLevelItem(i)->text(0), lvNav->topLevelItem(i)->text(1));
    f.OtherHead = property("otherHead").toStringList();
    return f;
}

void TfrmMeta::SetFields(const THeadFields& f) {
    auto set = [](QCheckBox* c, const TMetaField& field, auto&& fill) {
        c->setChecked(field.Checked);
        fill(field.Value);
    };
    set(chbTitle, f.Title, [this](const QString& v) { edTitle->setText(v); });
    set(chbDesc, f.Description, [this](const QString& v) { memDesc->setPlainText(v); });
    set(chbKeywords, f.Keywords, [this](const QString& v) { memKeywords->setPlainText(v); });
    set(chbAuthor, f.Author, [this](const QString& v) { edAuthor->setText(v); });
    set(chbReplyTo, f.ReplyTo, [this](const QString& v) { edReply->setText(v); });
    set(chbGenerator, f.Generator, [this](const QString& v) { edGenerator->setText(v); });
    set(chbAuthoring, f.Authoring, [this](const QString& v) { edAuthoring->setText(v); });
    edCodepage->setText(f.ContentType);
    edCodepage->setProperty("found", f.ContentTypeFound);
    chbLang->setChecked(f.LanguageChecked);
    // The language selection is left as it was when no item's code matches.
    for (int i = 0; i < cbLang->count(); ++i)
        if (cbLang->itemData(i).toString().section(u'|', 0, 0) == f.Language)
            cbLang->setCurrentIndex(i);
    chbRobots->setChecked(f.RobotsChecked);
    // An unknown rule gives index -1, which leaves the box with no selection and makes Fields read
    // an empty rule.
    cbRobots->setCurrentIndex(int(MetaRobotsRules().indexOf(f.Robots)));
    chbRefresh->setChecked(f.RefreshChecked);
    seRefresh->setValue(f.RefreshSeconds);
    edRefreshUrl->setText(f.RefreshUrl);
    // The text fields of the dates are set after the pickers, which would write over them.
    const std::tuple<QCheckBox*, QLineEdit*, QDateEdit*, QTimeEdit*, const TMetaField*> dated[] = {
        {chbCreation, edCreation, dtCreation, tmCreation, &f.Creation}, {chbExpires, edExpires, dtExpires, tmExpires, &f.Expires}};
    for (const auto& [c, e, d, t, field] : dated) {
        c->setChecked(field->Checked);
        // The pickers move only for a checked date; an unchecked one keeps the pickers where they
        // stand, but its text is still set.
        if (field->Checked) {
            const QDateTime when = ReadMetaDate(field->Value, QDateTime::currentDateTime());
            QSignalBlocker bd(d), bt(t);
            d->setDate(when.date());
            t->setTime(when.time());
        }
        e->setText(field->Value);
    }
    lvNav->clear();
    // Rows are added as they come; the list's sorting puts them in order.
    for (const auto& [rel, href] : f.Navigation)
        new QTreeWidgetItem(lvNav, {rel, href});
    setProperty("otherHead", f.OtherHead);
    updateEnabled();
}

// Starts from the dialog's current fields, so anything the document lacks keeps the dialog's
// defaults. Afterwards DocumentText holds the placeholder in place of the head content until
// FinishHead puts a head back. The free function is named with mirex:: because the member's own
// name would otherwise hide it.
void TfrmMeta::ParseHead() {
    edHref->clear();
    cbRel->setCurrentIndex(0);
    THeadFields f = Fields();
    cut_ = mirex::ParseHead(DocumentText, f, TabWidth);
    cutDone_ = true;
    DocumentText = cut_.Text;
    SetFields(f);
}

// Does nothing unless ParseHead has cut the document since the last call, so a second call cannot
// insert a head twice. The indent is TabWidth spaces when the add-indent box is checked, and the
// line break is the document's own.
void TfrmMeta::FinishHead() {
    if (!cutDone_)
        return;
    const THeadFields f = Fields();
    const QString indent = chbAddTabs->isChecked() ? QString(std::max(0, TabWidth), u' ') : QString();
    DocumentText = InsertHead(cut_, BuildHead(f, indent, cut_.LineBreak));
    cutDone_ = false;
}

void TfrmMeta::AddNavigationRow() {
    if (cbRel->currentIndex() < 0)
        return;
    // The rel is the label's text before "(", lower-cased: "Next (Następna)" gives "next". A row
    // with that rel already listed gets the new address instead of a second row.
    const QString type = cbRel->currentText().section(u'(', 0, 0).trimmed().toLower();
    for (int i = 0; i < lvNav->topLevelItemCount(); ++i)
        if (lvNav->topLevelItem(i)->text(0) == type) {
            lvNav->topLevelItem(i)->setText(1, edHref->text());
            updateEnabled();
            return;
        }
    new QTreeWidgetItem(lvNav, {type, edHref->text()});
    updateEnabled();
}

void TfrmMeta::DeleteNavigationRows() {
    if (lvNav->selectedItems().isEmpty())
        return;
    // Asks first, with No as the default answer; deleting the items takes them out of the list.
    if (MessageBox(this, QStringLiteral("Na pewno chcesz usunąć zaznaczone pozycje listy?"), QStringLiteral("Usuń z listy"),
                   MsgIcon::Question, MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
        return;
    qDeleteAll(lvNav->selectedItems());
    updateEnabled();
}

void TfrmMeta::ClearNavigation() {
    if (lvNav->topLevelItemCount() == 0)
        return;
    if (MessageBox(this, QStringLiteral("Na pewno chcesz usunąć wszystkie pozycje listy?"), QStringLiteral("Wyczyść listę"),
                   MsgIcon::Question, MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
        return;
    lvNav->clear();
    updateEnabled();
}

void TfrmMeta::ReadNavigationRow() {
    QTreeWidgetItem* item = lvNav->currentItem();
    if (!item)
        return;
    // Selects the first rel entry whose label starts with the row's rel, in any letter case;
    // "prev" picks "Prev (Poprzednia)" since it comes before "Previous".
    for (int i = 0; i < cbRel->count(); ++i)
        if (cbRel->itemText(i).startsWith(item->text(0), Qt::CaseInsensitive)) {
            cbRel->setCurrentIndex(i);
            break;
        }
    edHref->setText(item->text(1));
}

} // namespace mirex
