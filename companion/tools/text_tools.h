// The editor's text tools as functions on text: case, tag case, sorting, white space, tags, attributes,
// Polish letters, joining and wrapping lines, the range between delimiters, line and block comments,
// closing a start tag on ">", the inserted date, the go-to-line answer, the status-bar texts and the
// code-page declaration rewrite. Nothing here touches a widget; the editing commands (edit_commands)
// take the selection or the whole text, call these and put the result back as one undo step.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace mirex {

// The line break a tool writes: the one the text already uses (CR LF, LF or CR, the first found), else
// `fallback`. A file keeps one kind of line break when a tool rewrites part of it.
QString LineBreakOf(const QString& text, const QString& fallback = QStringLiteral("\r\n"));

// Case: 0 upper, 1 lower, 2 a capital at the start and after ! ? . ( ) ] } < / \ > " ', 3 as 2 and also
// after a blank.
QString ChangeTextCase(const QString& text, int kind);
// Upper- or lower-cases tag names and attribute names (not quoted values). Declarations, comments,
// "<?xml" and "<?php" blocks stay; so do the contents of script and style elements and of "<?...?>"
// blocks, where a "<" is code, not a tag.
QString ChangeTagCase(const QString& text, bool upper);
// Lines sorted by the user's locale, ignoring case, duplicates kept; descending is the reverse order.
QString SortLines(const QString& text, bool ascending);
// Every run of blanks becomes one blank (tabs stay).
QString DeleteSpaces(const QString& text);
// Lines empty after trimming go.
QString DeleteEmptyLines(const QString& text);
// White space at both ends of every line goes.
QString DeleteWhiteSpaces(const QString& text);
// The i-th character of `source` becomes the i-th of `target`; the caller checks the lengths match.
QString RemovePolishLetters(const QString& text, const QString& source, const QString& target);
// Comments, declarations and processing instructions go, then every tag, then the empty lines.
QString StripTags(const QString& text);
// Attributes of start tags go; with `keepListed` those whose name followed by "=" occurs in `held`
// (LeaveAttributes as held in memory, "href=src=...") stay.
QString StripAttributes(const QString& text, bool keepListed, const QString& held);
// Every line break goes; the lines run together without a blank.
QString JoinParagraphs(const QString& text);
// Lines longer than `maxLength` break at the last blank, tab or hyphen before the limit; a longer word
// stays whole; existing breaks stay.
QString WrapLines(const QString& text, int maxLength);

// The range [Start, End) between delimiters around `caret` (SelectBetweenDelimiters). `delimiters`: three
// characters D1 D2 D3, empty for the default "_\"'". With D2 == D3 the pair is D1 ... D2 and the start is
// found by matching the bracket; otherwise the nearest D2 or D3 before the caret.
struct TTextRange {
    qsizetype Start = 0;
    qsizetype End = 0;
};
TTextRange DelimitedRange(const QString& text, qsizetype caret, QString delimiters, bool inclusive);
// The opening bracket matching the closing bracket at `close`, nesting counted; -1 when there is none.
qsizetype MatchingOpenBracket(const QString& text, qsizetype close, QChar open, QChar closing);

// Comment markers of a language ("HTML", "CSS", "PHP", ...): a line comment (may be empty) and a block
// comment's start and end (may be empty).
struct TCommentMarkers {
    QString Line;
    QString BlockStart;
    QString BlockEnd;
};
TCommentMarkers CommentMarkersFor(const QString& language);
// Toggles the line comment on every line of `lines` (whole lines): when every non-blank line is
// commented, the comment goes, else every non-blank line gets it. Languages without a line comment
// wrap each line in the block markers.
QString ToggleLineComment(const QString& lines, const QString& language);
// The text wrapped in the block markers, or unwrapped when it already is.
QString ToggleBlockComment(const QString& text, const QString& language);

// What typing ">" inserts after the caret, given the text before the caret: the end tag of the start
// tag being closed, or empty (not a start tag, self-closing, an end tag, "<?" or a comment opening, or a
// ">" nearer than the "<").
QString AutoCloseTagFor(const QString& textBeforeCaret);
// What typing "/" directly after "<" completes: the name and ">" of the nearest start tag before it that
// is still open, or empty.
QString AutoCloseSlashFor(const QString& textBeforeCaret);

// The inserted date and time: "ddd" short day name, "dd" two-digit day, "d" day, "dddd" long day name,
// "mmm" short month name, "mmmm" long, "mm" two-digit month, "m" month, "yyyy" and "yy" year, "hh" "h"
// "nn" "n" "ss" "s" the clock, "tt" the locale's long time, "t" its short time, text in quotes copied;
// other characters are copied. English or Polish names and times.
QString FormatInsertDateTime(const QString& format, const QDateTime& when, bool english);

// The line (from 1) "Idź do..." goes to: the typed number when it is a line, else the last line.
int GoToLineTarget(const QString& answer, int lineCount);
// The selection as search text: trimmed, and only when it holds no line break; empty otherwise.
QString SearchTextFromSelection(const QString& selection);

// Status-bar texts: "Rozmiar: %d B (%s KB)" and "K: %d, W: %d" (column and line from 1).
QString SizeStatusText(qint64 bytes);
QString CaretStatusText(int column, int line);
// The results line of a found or replaced text: the path, " -> Linia: " and the line from 1.
QString SearchResultLine(const QString& path, int line);

// The code-page declaration of a document rewritten from one code page to another (0-3): the charset of
// a meta element or the encoding of the XML declaration naming the source ("win-1250" and
// "windows-1250" both name code page 0) is replaced by the target's name ("windows-1250" for code page
// 0, which browsers recognise); a byte-order mark or blank lines before "<?xml" at the head go.
QString RewriteCodePageDeclaration(const QString& text, uint8_t source, uint8_t target);

} // namespace mirex
