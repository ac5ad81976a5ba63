// The language table, document captions and the document record's small helpers.
#include "docs.h"

#include <QFileInfo>

namespace mirex {

namespace {
// Each row lists a language's extensions, each with its dot, separated by ';'. The first one is
// the extension DefaultExtForLanguage gives for that language.
const std::vector<TLanguageRow> DefaultLanguages = {
    {QStringLiteral("HTML"), QStringLiteral(".html;.htm;.xhtml;.shtml;.htd;.htt;.cfm;.tpl;.hta")},
    {QStringLiteral("PHP"), QStringLiteral(".php;.php3;.php4;.php5;.phtml,.inc")},
    {QStringLiteral("XML"), QStringLiteral(".xml;.xslt;.svg;.xul;.xsd;.dtd;.axl;.xrc;.bpk;.bpr;.ant;.rss")},
    {QStringLiteral("WML"), QStringLiteral(".wml")},
    {QStringLiteral("PERL"), QStringLiteral(".pl;.pm;.cgi;.pod")},
    {QStringLiteral("CSS"), QStringLiteral(".css")},
    {QStringLiteral("SQL"), QStringLiteral(".sql")},
    {QStringLiteral("VBScript"), QStringLiteral(".vbs;.dsm")},
    {QStringLiteral("JavaScript"), QStringLiteral(".js;.mjs;.cjs")},
    {QStringLiteral("Python"), QStringLiteral(".py;.pyw")},
    {QStringLiteral("Batch"), QStringLiteral(".bat;.cmd;.nt")},
    {QStringLiteral("Apache Config"), QStringLiteral(".conf")},
    {QStringLiteral("Properties"), QStringLiteral(".ini;.properties;.inf;.reg;.url;.cfg;.cnf")},
    {QStringLiteral("Scheme"), QStringLiteral(".scm;.smd;.ss")},
    {QStringLiteral("NULL"), QStringLiteral(".txt")},
};

// The extension with its dot, as the table holds it; empty when the name has none. Only the file
// name counts, so a dot in a folder name is no extension.
QString extensionOf(const QString& path) {
    // lastIndexOf gives -1 when there is no '/', so +1 keeps the whole path. Example: "dir.x/file"
    // gives "file", which has no dot, so the result is empty; "a.tar.gz" gives ".gz".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}
} // namespace

const std::vector<TLanguageRow>& DefaultLanguageTable() { return DefaultLanguages; }

QString LanguageForFileExt(const QString& path) {
    // Lowered, so "PAGE.HTML" is looked up as ".html".
    const QString ext = extensionOf(path).toLower();
    QString result = QStringLiteral("NULL");
    // Returning before the loop is needed: an empty extension is contained in every row, so the
    // loop would give the last row.
    if (ext.isEmpty())
        return result;
    // The match is a substring test, and the loop keeps scanning, so the last matching row
    // decides. Example: ".htm" is found inside the HTML row's ".html;.htm;…".
    for (const TLanguageRow& row : Settings().Languages)
        if (row.Extensions.contains(ext))
            result = row.Language;
    return result;
}

QString DefaultExtForLanguage(const QString& language) {
    const auto& table = Settings().Languages;
    // The running table must not be empty, because row 0 is the fallback.
    const TLanguageRow* found = &table.front();
    for (const TLanguageRow& row : table)
        if (row.Language.compare(language, Qt::CaseInsensitive) == 0)
            found = &row;
    // The text before the first ';', e.g. ".html" for HTML; a row with a single extension gives
    // all of it.
    return found->Extensions.section(QLatin1Char(';'), 0, 0);
}

// A name that names a folder or a vanished file counts as no file, so the caption falls back to
// the untitled name.
bool TMirexDocument::hasFile() const { return !FileName.isEmpty() && QFileInfo(FileName).isFile(); }

QString DocumentTabCaption(const TMirexDocument& doc) {
    QString caption = doc.hasFile() ? QFileInfo(doc.FileName).fileName() : UntitledName;
    switch (doc.CodePage) {
    case cpIso88592: caption += QStringLiteral(" (ISO)       "); break;
    case cpUtf8: caption += QStringLiteral(" (UTF-8)       "); break;
    case cpUtf16: caption += QStringLiteral(" (UTF-16)       "); break;
    // Every other code page, including cpUnknown (a new record's default), shows as "(Win)".
    default: caption += QStringLiteral(" (Win)       "); break;
    }
    return caption;
}

TMirexDocument::TMirexDocument() {
    // Line breaks read from a file are kept unchanged; Enter types LF until another break is set.
    Doc.setLineBreakPolicy(platform::LineBreakPolicy::KeepAsGiven);
    Doc.setTypedLineBreak(platform::LineBreak::Lf);
}

QString DisplayCaption(const QString& caption) {
    QString c = caption.trimmed();
    // Every '<' and '>' is removed, not only those at the ends: FreshCaption "<bez_nazwy>" becomes
    // "bez_nazwy".
    c.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return c;
}

namespace {
// One body serves QString and QByteArrayView, because both index to a character that compares with
// u'\r'. Only the first break counts: "a\r\nb\n" gives CrLf, and a lone '\r' at the very end gives
// Cr.
template <typename Text>
platform::LineBreak firstLineBreak(const Text& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'\r')
            return i + 1 < n && text[i + 1] == u'\n' ? platform::LineBreak::CrLf : platform::LineBreak::Cr;
        if (text[i] == u'\n')
            return platform::LineBreak::Lf;
    }
    return platform::LineBreak::Lf;
}
} // namespace

platform::LineBreak detectLineBreak(const QString& text) { return firstLineBreak(text); }
platform::LineBreak detectLineBreak(QByteArrayView text) { return firstLineBreak(text); }

platform::BuiltInLexer LexerForLanguage(const QString& language) {
    using platform::BuiltInLexer;
    // Upper-cased, so the comparison ignores case. PHP and WML share the HTML lexer, Apache Config
    // shares Properties, and VBScript, Scheme and NULL get none.
    const QString key = language.toUpper();
    if (key == QLatin1String("HTML") || key == QLatin1String("PHP") || key == QLatin1String("WML"))
        return BuiltInLexer::Html;
    if (key == QLatin1String("XML"))
        return BuiltInLexer::Xml;
    if (key == QLatin1String("CSS"))
        return BuiltInLexer::Css;
    if (key == QLatin1String("JAVASCRIPT"))
        return BuiltInLexer::JavaScript;
    if (key == QLatin1String("SQL"))
        return BuiltInLexer::Sql;
    if (key == QLatin1String("PERL"))
        return BuiltInLexer::Perl;
    if (key == QLatin1String("PYTHON"))
        return BuiltInLexer::Python;
    if (key == QLatin1String("BATCH"))
        return BuiltInLexer::Batch;
    if (key == QLatin1String("PROPERTIES") || key == QLatin1String("APACHE CONFIG"))
        return BuiltInLexer::Properties;
    return BuiltInLexer::None;
}

} // namespace mirex
