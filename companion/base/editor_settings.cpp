#include "editor_settings.h"

#include "ini_file.h"
#include "settings.h"

#include "EditDocument.h"
#include "EditView.h"

#include <QRegularExpression>

namespace mirex {

namespace {

// A value as QSettings reads it back: quoted, with "\" and the quote escaped, where it holds a character
// that QSettings would take for a list separator, a comment, an escape or padding.
QString settingsValueText(const QString& value) {
    static const QRegularExpression special(QStringLiteral("[\"\\\\,;=]|^\\s|\\s$"));
    if (!value.contains(special))
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The value settingsValueText wrote, unquoted again.
QString settingsValueFromText(const QString& stored) {
    const QString t = stored.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('"')) || !t.endsWith(QLatin1Char('"')))
        return stored;
    QString out;
    for (qsizetype i = 1; i + 1 < t.size(); ++i) {
        if (t[i] == QLatin1Char('\\') && i + 2 < t.size())
            ++i;
        out += t[i];
    }
    return out;
}

// The wrap mode as the editor settings file stores it: 0 none, 1 at words, 2 at any character, 3 at
// white space.
int wrapModeNumber(platform::EditWrap wrap) {
    using W = platform::EditWrap;
    return wrap == W::Word ? 1 : wrap == W::Character ? 2 : wrap == W::Whitespace ? 3 : 0;
}

platform::EditWrap wrapFromNumber(int number) {
    using W = platform::EditWrap;
    return number == 1 ? W::Word : number == 2 ? W::Character : number == 3 ? W::Whitespace : W::None;
}

} // namespace

// Scintilla keeps these per document: they go to the document the view shows each time it changes.
void ApplyDocumentSettings(platform::EditView& view, const TSettings& s) {
    platform::EditView* e = &view;
    e->setTabWidth(s.TabWidth);
    e->setIndentationWidth(s.IndentWidth);
    e->setAutoIndent(s.KeepIndent);
    e->setTabIndents(s.TabIndents);
    e->setBackspaceUnindents(s.BackspaceUnIndents);
    e->setIndentationGuides(s.IndentationGuides);
    e->setIndentationsUseTabs(s.UseTabs);
    e->setWhitespaceVisible(s.ShowWhiteSpaces);
    e->setLineBreaksVisible(s.ShowWhiteSpaces && s.ShowEOLAsWhiteSpace);
}

// Read back by LoadEditorSettings, in the form QSettings gives ini files (values quoted where needed,
// "true" and "false" for switches), so the file stays readable by other tools. Saved through the ini file class, which keeps the other lines and writes safely.
bool SaveEditorSettings(const platform::EditView& editor, const QString& path) {
    IniFile sci(path);
    const platform::EditView* e = &editor;
    const QString section = QStringLiteral("Editor");
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    // The font the editor was given (its widget font is not the text's once a lexer colours it).
    sci.WriteString(section, QStringLiteral("FontFamily"), settingsValueText(e->baseFont().family()));
    sci.WriteInteger(section, QStringLiteral("FontSize"), e->baseFont().pointSize());
    sci.WriteInteger(section, QStringLiteral("WrapMode"), wrapModeNumber(e->wrap()));
    sci.WriteString(section, QStringLiteral("CaretLineVisible"), flag(e->caretLineVisible()));
    sci.WriteString(section, QStringLiteral("LineNumbers"), flag(e->lineNumbersVisible()));
    sci.WriteString(section, QStringLiteral("TextColor"), e->baseTextColor().name());
    sci.WriteString(section, QStringLiteral("BackColor"), e->baseBackground().name());
    return sci.UpdateFile();
}

platform::WholeFile LoadEditorSettings(platform::EditView& editor, const QString& path) {
    const IniFile sci(path);
    if (!sci.readResult().ok())
        return sci.readResult();
    const QString section = QStringLiteral("Editor");
    auto text = [&](const char* key, const QString& def) {
        return settingsValueFromText(sci.ReadString(section, QString::fromLatin1(key), def));
    };
    auto flag = [&](const char* key, bool def) {
        const QString v = text(key, QString()).trimmed();
        if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        int n = 0;
        return IniFile::parseInteger(v, &n) ? n != 0 : def;
    };
    platform::EditView* e = &editor;
    QFont font = e->baseFont();
    const QString family = text("FontFamily", QString());
    if (!family.isEmpty())
        font.setFamily(family);
    const int size = sci.ReadInteger(section, QStringLiteral("FontSize"), font.pointSize());
    if (size > 0)
        font.setPointSize(size);
    QColor fore(text("TextColor", QString()));
    QColor back(text("BackColor", QString()));
    e->setBaseStyle(fore.isValid() ? fore : e->baseTextColor(), back.isValid() ? back : e->baseBackground(), font);
    e->setMarginsFont(font);
    e->setWrap(wrapFromNumber(sci.ReadInteger(section, QStringLiteral("WrapMode"), wrapModeNumber(e->wrap()))));
    e->setCaretLineVisible(flag("CaretLineVisible", true));
    e->setLineNumbersVisible(flag("LineNumbers", true));
    return sci.readResult();
}

} // namespace mirex
