// Reading our colour and syntax scheme files, and the named scheme collections of edit documents.
#include "EditSchemes.h"

#include "RegularFile.h"

#include <QFile>
#include <QXmlStreamReader>

namespace platform {

namespace {

// Gives the reader's current location, appended to every parse error.
QString where(const QXmlStreamReader &xml)
{
    return QStringLiteral("line %1, column %2").arg(xml.lineNumber()).arg(xml.columnNumber());
}

// Stores the message only when the caller passed a place for it. It always answers false, so
// callers can report and fail in one step.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool parseBool(QStringView v)
{
    // Only "1", "true" and "yes" (the last two in any case) are true. Anything else, including a
    // missing attribute's empty value, is false.
    return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0 || v.compare(u"yes", Qt::CaseInsensitive) == 0;
}

// "#RRGGBB", or empty / "inherit" for the editor's own colour.
bool parseColor(QStringView text, std::optional<QColor> &out)
{
    // Both an empty value and "inherit" clear the colour, so the class takes the editor's own.
    if (text.isEmpty() || text.compare(u"inherit", Qt::CaseInsensitive) == 0) {
        out.reset();
        return true;
    }
    // Exactly '#' and six characters are accepted; short forms such as "#fff" are refused.
    if (text.size() != 7 || text[0] != u'#')
        return false;
    bool ok = false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return false;
    // Splits the hex value into channels. For example, "#1E90FF" gives 0x1E90FF: red 0x1E = 30,
    // green 0x90 = 144, blue 0xFF = 255.
    out = QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

QStringList words(const QString &text)
{
    // Splits on runs of whitespace and drops empty pieces, so line breaks and indentation inside
    // element text yield no empty words.
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool compileRegex(const QString &pattern, bool caseSensitive, QRegularExpression &out, QString &why)
{
    QRegularExpression::PatternOptions opts = QRegularExpression::NoPatternOption;
    if (!caseSensitive)
        opts |= QRegularExpression::CaseInsensitiveOption;
    // Case-insensitive schemes compile every pattern with the case-insensitive option.
    out = QRegularExpression(pattern, opts);
    if (!out.isValid()) {
        why = QStringLiteral("bad pattern \"%1\": %2").arg(pattern, out.errorString());
        return false;
    }
    // A pattern that can match nothing would stall the rule lexer.
    if (out.match(QString()).hasMatch()) {
        why = QStringLiteral("pattern \"%1\" matches empty text").arg(pattern);
        return false;
    }
    // Optimizing compiles the pattern now instead of on first use, since rule patterns are matched
    // over and over.
    out.optimize();
    return true;
}

}  // namespace

// --- colour schemes ------------------------------------------------------------------------------------

const SchemeClass *ColorScheme::find(const QString &className) const
{
    // The class asked for, else the "default" class, else null when the scheme has neither.
    auto it = classes.constFind(className);
    if (it != classes.constEnd())
        return &it.value();
    it = classes.constFind(QStringLiteral("default"));
    return it != classes.constEnd() ? &it.value() : nullptr;
}

std::shared_ptr<const ColorScheme> ColorScheme::parse(const QByteArray &data, QString *error)
{
    auto scheme = std::make_shared<ColorScheme>();
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement() || xml.name() != u"colorscheme") {
        fail(error, xml.hasError() ? QStringLiteral("%1 (%2)").arg(xml.errorString(), where(xml))
                                   : QStringLiteral("the root element is not <colorscheme>"));
        return nullptr;
    }
    scheme->name = xml.attributes().value(QLatin1String("name")).toString();
    // readNextStartElement answers false both at the root's end tag and on a parse error. The
    // hasError check after the loop tells these apart.
    while (xml.readNextStartElement()) {
        if (xml.name() != u"class") {
            fail(error, QStringLiteral("unknown element <%1> (%2)").arg(xml.name().toString(), where(xml)));
            return nullptr;
        }
        const QXmlStreamAttributes a = xml.attributes();
        SchemeClass c;
        c.name = a.value(QLatin1String("name")).toString();
        if (c.name.isEmpty()) {
            fail(error, QStringLiteral("a <class> without a name (%1)").arg(where(xml)));
            return nullptr;
        }
        // A missing fg or bg attribute reads as empty, which parseColor takes as inherit.
        if (!parseColor(a.value(QLatin1String("fg")), c.foreground) || !parseColor(a.value(QLatin1String("bg")), c.background)) {
            fail(error, QStringLiteral("bad colour in class \"%1\" (%2)").arg(c.name, where(xml)));
            return nullptr;
        }
        c.bold = parseBool(a.value(QLatin1String("bold")));
        c.italic = parseBool(a.value(QLatin1String("italic")));
        c.underline = parseBool(a.value(QLatin1String("underline")));
        scheme->classes.insert(c.name, c);
        // Skips any content inside <class>, so nested elements are neither read nor refused.
        xml.skipCurrentElement();
    }
    if (xml.hasError()) {
        fail(error, QStringLiteral("%1 (%2)").arg(xml.errorString(), where(xml)));
        return nullptr;
    }
    return scheme;
}

// --- syntax schemes ------------------------------------------------------------------------------------

bool SyntaxScheme::isKnownLexer(const QByteArray &name)
{
    static const QList<QByteArray> known = {"hypertext", "phpscript", "xml",  "css", "cpp", "vb",
                                            "vbscript",  "pascal",    "lua",  "perl", "python", "sql",
                                            "tcl",       "props",     "bash", "batch", "makefile"};
    return known.contains(name);
}

int SyntaxScheme::ruleStyle(const QString &className) const
{
    const int i = ruleClasses.indexOf(className);
    // Rule styles are 1-based positions in ruleClasses, and an unknown class gets style 0. For
    // example, with ruleClasses {"keyword", "string"}, "string" gets style 2.
    return i < 0 ? 0 : i + 1;
}

std::shared_ptr<const SyntaxScheme> SyntaxScheme::parse(const QByteArray &data, QString *error)
{
    auto scheme = std::make_shared<SyntaxScheme>();
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement() || xml.name() != u"syntaxscheme") {
        fail(error, xml.hasError() ? QStringLiteral("%1 (%2)").arg(xml.errorString(), where(xml))
                                   : QStringLiteral("the root element is not <syntaxscheme>"));
        return nullptr;
    }
    const QXmlStreamAttributes root = xml.attributes();
    scheme->name = root.value(QLatin1String("name")).toString();
    const QByteArray lexer = root.value(QLatin1String("lexer")).toLatin1();
    if (lexer != "rules" && !isKnownLexer(lexer)) {
        fail(error, QStringLiteral("unknown lexer \"%1\"").arg(QString::fromLatin1(lexer)));
        return nullptr;
    }
    // The "rules" lexer is stored as an empty name; any other accepted name is kept as it is.
    scheme->lexer = lexer == "rules" ? QByteArray() : lexer;
    // Case sensitivity is on when the attribute is absent. When present it goes through parseBool,
    // so "0" or "no" turns it off.
    scheme->caseSensitive = !root.hasAttribute(QLatin1String("casesensitive")) || parseBool(root.value(QLatin1String("casesensitive")));

    // Keeps classes in order of first appearance without duplicates, which fixes the style number
    // ruleStyle gives each one.
    auto addRuleClass = [&](const QString &c) {
        if (!scheme->ruleClasses.contains(c))
            scheme->ruleClasses.append(c);
    };
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView el = xml.name();
        QString why;
        if (el == u"property") {
            scheme->properties.append(qMakePair(a.value(QLatin1String("name")).toLatin1(), a.value(QLatin1String("value")).toLatin1()));
            xml.skipCurrentElement();
        } else if (el == u"keywords") {
            const QString className = a.value(QLatin1String("class")).toString();
            // readElementText reads through the end tag, so this branch needs no
            // skipCurrentElement.
            const QString text = xml.readElementText();
            if (scheme->usesRules()) {
                if (className.isEmpty()) {
                    fail(error, QStringLiteral("rule keywords need a class (%1)").arg(where(xml)));
                    return nullptr;
                }
                addRuleClass(className);
                for (const QString &w : words(text))
                    scheme->ruleKeywords.insert(scheme->caseSensitive ? w : w.toLower(), className);
            } else {
                bool ok = false;
                const int set = a.value(QLatin1String("set")).toInt(&ok);
                // Keyword sets are numbered 0 to 8; a missing or non-numeric set fails the toInt
                // check.
                if (!ok || set < 0 || set > 8) {
                    fail(error, QStringLiteral("keyword set must be 0 to 8 (%1)").arg(where(xml)));
                    return nullptr;
                }
                // Several <keywords> with the same set append to one space-separated list.
                QByteArray &list = scheme->keywords[set];
                for (const QString &w : words(text)) {
                    if (!list.isEmpty())
                        list.append(' ');
                    list.append(w.toUtf8());
                }
            }
        } else if (el == u"style") {
            bool ok = false;
            const int id = a.value(QLatin1String("id")).toInt(&ok);
            const QString className = a.value(QLatin1String("class")).toString();
            // Ids 32 to 39 are refused because Scintilla reserves them for its predefined styles.
            if (!ok || id < 0 || id > 255 || (id >= 32 && id <= 39) || className.isEmpty()) {
                fail(error, QStringLiteral("a <style> needs an id of 0-31 or 40-255 and a class (%1)").arg(where(xml)));
                return nullptr;
            }
            scheme->styleClasses.insert(id, className);
            xml.skipCurrentElement();
        } else if (el == u"rule" || el == u"span") {
            if (!scheme->usesRules()) {
                fail(error, QStringLiteral("<%1> belongs to rule schemes (%2)").arg(el.toString(), where(xml)));
                return nullptr;
            }
            SchemeRule rule;
            rule.className = a.value(QLatin1String("class")).toString();
            bool ok = !rule.className.isEmpty();
            if (ok && el == u"rule")
                ok = compileRegex(a.value(QLatin1String("pattern")).toString(), scheme->caseSensitive, rule.pattern, why);
            else if (ok)
                ok = compileRegex(a.value(QLatin1String("begin")).toString(), scheme->caseSensitive, rule.begin, why) &&
                     compileRegex(a.value(QLatin1String("end")).toString(), scheme->caseSensitive, rule.end, why);
            if (!ok) {
                fail(error, QStringLiteral("bad <%1>: %2 (%3)")
                                .arg(el.toString(), why.isEmpty() ? QStringLiteral("class missing") : why, where(xml)));
                return nullptr;
            }
            addRuleClass(rule.className);
            scheme->rules.push_back(std::move(rule));
            xml.skipCurrentElement();
        } else if (el == u"embed") {
            if (a.value(QLatin1String("language")) != u"css") {
                fail(error, QStringLiteral("only CSS can be embedded (%1)").arg(where(xml)));
                return nullptr;
            }
            scheme->embedsCss = true;
            xml.skipCurrentElement();
        } else if (el == u"fold") {
            // Fold words follow the same case rule as the keywords.
            for (const QString &w : words(a.value(QLatin1String("open")).toString()))
                scheme->foldOpen.append(scheme->caseSensitive ? w : w.toLower());
            for (const QString &w : words(a.value(QLatin1String("close")).toString()))
                scheme->foldClose.append(scheme->caseSensitive ? w : w.toLower());
            xml.skipCurrentElement();
        } else {
            fail(error, QStringLiteral("unknown element <%1> (%2)").arg(el.toString(), where(xml)));
            return nullptr;
        }
    }
    if (xml.hasError()) {
        fail(error, QStringLiteral("%1 (%2)").arg(xml.errorString(), where(xml)));
        return nullptr;
    }
    // Rule styles must fit below the styles Scintilla reserves (32 and up).
    if (scheme->usesRules() && scheme->ruleClasses.size() > 31) {
        fail(error, QStringLiteral("too many classes for a rule scheme"));
        return nullptr;
    }
    return scheme;
}

// --- items and collections -----------------------------------------------------------------------------

bool SchemeItem::loadFromData(const QByteArray &xml, QString *error)
{
    // Earlier results are cleared first, so a failed load leaves the item unloaded rather than
    // holding an old scheme.
    color_.reset();
    syntax_.reset();
    if (kind_ == SchemeKind::Color)
        color_ = ColorScheme::parse(xml, error);
    else
        syntax_ = SyntaxScheme::parse(xml, error);
    return isLoaded();
}

bool SchemeItem::loadFromFile(const QString &path, QString *error)
{
    color_.reset();
    syntax_.reset();
    // Reading stops at kMaxSettingsFileBytes, and a read problem is reported with the path.
    const WholeFile file = readWholeFile(path, kMaxSettingsFileBytes);
    if (!file.ok()) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, readProblemText(file));
        return false;
    }
    QString why;
    if (!loadFromData(file.bytes, &why)) {
        if (error)
            *error = QStringLiteral("\"%1\": %2").arg(path, why);
        return false;
    }
    return true;
}

SchemeItem *SchemeCollection::add(const QString &name)
{
    // Names are not checked for duplicates, and find returns the first item that matches.
    items_.push_back(std::make_unique<SchemeItem>(kind_, name));
    return items_.back().get();
}

SchemeItem *SchemeCollection::find(const QString &name) const
{
    // Names are compared without regard to case, in the order the items were added.
    for (const auto &item : items_)
        if (item->name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

void SchemeCollection::copyFrom(const SchemeCollection &other)
{
    // Without this guard, clearing items_ would destroy the items about to be copied.
    if (&other == this)
        return;
    items_.clear();
    for (const auto &item : other.items_)
        items_.push_back(std::make_unique<SchemeItem>(*item));
}

}  // namespace platform
