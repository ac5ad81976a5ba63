// The open document of one tab, the language table (highlighter per file extension) and the tab caption.
// The record holds the text in its own editor document; the main window swaps it into the one editor.
#pragma once
#include "code_pages.h"
#include "settings.h"

#include "EditDocument.h"
#include "EditView.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <vector>

namespace mirex {

// The language of a path by its extension, in the running settings' language table (substring match, last matching row wins; "NULL" for none).
QString LanguageForFileExt(const QString& path);
// The first extension of a language's row (row 0 when the language is unknown).
QString DefaultExtForLanguage(const QString& language);

// The untitled document's name.
inline const QString UntitledName = QStringLiteral("bez_nazwy");
// The tab control's own caption of a fresh empty document; it holds "<" so it can be told apart.
inline const QString FreshCaption = QStringLiteral("<bez_nazwy>");

// What a document's file was when it was last read, saved or compared: another program's write, or the
// file's replacement by a link, gives a different stamp even within the same second.
struct FileStamp {
    bool exists = false;
    bool link = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

class TMirexDocument {
public:
    TMirexDocument();

    QString FileName;          // empty for an untitled document
    QString Caption;           // shown on the tab
    QString Language = QStringLiteral("HTML");
    bool Modified = false;
    bool ReadOnly = false;     // the file was not writable when it was opened
    uint8_t CodePage = cpUnknown;
    QDateTime FileTime;        // the file's last write as seen when opened, saved or last compared
    FileStamp Stamp;           // the file as seen then (not followed through a link)
    Signature FileSignature = Signature::None; // how a Unicode file began, written back the same way
    // Bytes of the file its code page could not read (each U+FFFD in the text): a save asks first, and
    // once the user agreed, or the document was read again, this is 0.
    int64_t Unreadable = 0;

    // Text, undo history and save point. It keeps the line breaks of the file it was read from, and
    // Enter types the file's first line break (LF in a new document).
    platform::EditDocument Doc;

    // View state, kept while another tab is shown.
    platform::EditViewState View;

    bool hasFile() const;      // a file name that names an existing file
};

// The caption of a document: its file name (or "bez_nazwy") and the code-page suffix, e.g.
// "a.html (ISO)       ". Each suffix ends with seven blanks.
QString DocumentTabCaption(const TMirexDocument& doc);
// The caption as the tab shows it: trimmed, without "<" and ">".
QString DisplayCaption(const QString& caption);

// The line break of a text: the first line break found, LF when there is none.
platform::LineBreak detectLineBreak(const QString& text);
platform::LineBreak detectLineBreak(QByteArrayView text);
// The editor's built-in lexer of a language of the language table (none for a language it has none of).
platform::BuiltInLexer LexerForLanguage(const QString& language);

} // namespace mirex
