#include "editor_settings.h"

#include "ini_file.h"
#include "settings.h"

#include "EditDocument.h"
#include "EditView.h"

#include <QRegularExpression>
#include <QSettings>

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

// Read back with QSettings (LoadEditorSettings), so the values keep the form it writes: "true" and
// "false" for switches. Saved through the ini file class, which keeps the other lines and writes safely.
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

void LoadEditorSettings(platform::EditView& editor, const QString& path) {
    QSettings sci(path, QSettings::IniFormat);
    if (sci.status() != QSettings::NoError)
        return;
    platform::EditView* e = &editor;
    QFont font = e->baseFont();
    font.setFamily(sci.value(QStringLiteral("Editor/FontFamily"), font.family()).toString());
    const int size = sci.value(QStringLiteral("Editor/FontSize"), font.pointSize()).toInt();
    if (size > 0)
        font.setPointSize(size);
    QColor text(sci.value(QStringLiteral("Editor/TextColor")).toString());
    QColor back(sci.value(QStringLiteral("Editor/BackColor")).toString());
    e->setBaseStyle(text.isValid() ? text : e->baseTextColor(), back.isValid() ? back : e->baseBackground(), font);
    e->setMarginsFont(font);
    e->setWrap(wrapFromNumber(sci.value(QStringLiteral("Editor/WrapMode"), wrapModeNumber(e->wrap())).toInt()));
    e->setCaretLineVisible(sci.value(QStringLiteral("Editor/CaretLineVisible"), true).toBool());
    e->setLineNumbersVisible(sci.value(QStringLiteral("Editor/LineNumbers"), true).toBool());
}

} // namespace mirex
