// One edit document of either program: the text (in UTF-8 inside Scintilla; the main program's documents
// hold CR LF line breaks, the companion's keep the breaks they were given), shared by any number of edit views, with our own modified flag, read-only state, word
// separators, the scheme collections and the active scheme names that each view applies, markers for
// bookmarks, message lines and the flashed line, and numbered position marks that move with edits.
// A document that no view shows works through the hidden worker view. Not a widget.
#pragma once

#include "EmbeddedCss.h"
#include "EditPositions.h"
#include "EditSchemes.h"
#include "PositionMarks.h"

#include <QObject>
#include <QPointer>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

#include <memory>
#include <vector>

class QFile;
class QsciDocument;
class QsciScintillaBase;

namespace platform {

namespace replaceplan {
struct Record;
}

class EditView;

// Marker numbers, shared by every view.
constexpr int kBookmarkMarkerFirst = 0;   // bookmarks 0-9 use markers 0-9
constexpr int kBookmarkCount = 10;
constexpr int kLineMarkerFirst = 10;      // message line kind k (1-3) uses marker 9 + k
constexpr int kLineMarkKinds = 3;
constexpr int kLineTextIndicatorFirst = 8;  // text colour of message line kind k: indicator 7 + k
// A loaded file's line break on a line whose break is not the file's first one (mixed line breaks):
// marker 18 + the LineBreak (CR LF, LF, CR). Never drawn; markers follow their lines through edits.
constexpr int kLineBreakMarkerFirst = 18;
constexpr int kLineBreakMarkerCount = 3;
// The flashed line belongs to one view: each view flashes with a marker and text indicator of its own
// slot, which only it draws (split views of one document do not flash each other's lines).
constexpr int kFlashSlots = 4;
constexpr int kFlashMarkerFirst = 14;         // markers 14-17
constexpr int kFlashTextIndicatorFirst = 11;  // indicators 11-14
// A view's matched braces take the text colour of indicator 22 + 2 * its slot, an unmatched brace that of
// 23 + 2 * its slot (indicators 22-29), which only that view draws.
constexpr int kBraceIndicatorFirst = 22;

// Kinds of message lines.
constexpr int kLineMarkNone = 0;
constexpr int kLineMarkError = 1;
constexpr int kLineMarkWarning = 2;
constexpr int kLineMarkComment = 3;

// Line breaks a document can be saved with (the text itself always holds CR LF).
enum class LineBreak { CrLf, Lf, Cr };
// The line break of the "SaveFileFormat" setting: 1 CR LF, 2 LF, 3 CR, anything else CR LF.
constexpr LineBreak lineBreakFromSaveFileFormat(int format)
{
    return format == 2 ? LineBreak::Lf : format == 3 ? LineBreak::Cr : LineBreak::CrLf;
}

// How a document holds line breaks. HoldCrLf: every text given to it becomes CR LF (the main program,
// which saves with the line break of its setting). KeepAsGiven: the text keeps the breaks it came with
// and Enter types the document's typed line break (the companion, which writes files back as they were).
enum class LineBreakPolicy { HoldCrLf, KeepAsGiven };

// The editor's own lexers for a document that has no syntax scheme of ours.
enum class BuiltInLexer { None, Html, Xml, Css, JavaScript, Sql, Perl, Python, Batch, Properties };

class EditDocument : public QObject {
    Q_OBJECT
public:
    explicit EditDocument(QObject *parent = nullptr);
    ~EditDocument() override;
    EditDocument(const EditDocument &) = delete;
    EditDocument &operator=(const EditDocument &) = delete;

    // --- text -------------------------------------------------------------------------------------
    QString text() const;
    // The text as the editor holds it, UTF-8 (byte positions are the editor's), without a copy: valid
    // until the text next changes.
    QByteArrayView utf8Text() const;
    // Hands the text to `take` in slices of about `sliceBytes` (never ending inside a UTF-8 character
    // nor between the CR and the LF of a line break), straight from the editor's buffer: no slice moves
    // more of the buffer than itself, where utf8Text() first moves everything after the last edit. A
    // slice is valid only inside its call. False when `take` stopped the reading by answering false.
    bool readUtf8Slices(qsizetype sliceBytes, const std::function<bool(QByteArrayView slice)> &take) const;
    // Replaces the text as a fresh start (line breaks held by the policy): the undo history is emptied and the
    // document is unmodified afterwards (loading, reloading).
    // Under an open's progress (OpenProgress.h) a big text goes in slices; false when the progress
    // stopped it, the document then empty.
    bool setText(const QString &text);
    // The same for text that is UTF-8 already (a file's checked bytes): handed to the editor as it is,
    // with no UTF-16 copy between (under HoldCrLf it goes through setText, which holds the line breaks).
    bool setUtf8Text(const QByteArray &utf8);
    // Replaces the text as one undoable edit that marks the document modified (tool output).
    void replaceText(const QString &text);
    // Appends one line (a line break goes between it and the text before, none after); also to a
    // read-only document, as loading does.
    void appendLine(const QString &line);
    void clear() { setText(QString()); }
    int lineCount() const;
    // A line's text without its line break; empty for a line outside the document.
    QString lineText(int line) const;
    // True when every line is empty.
    bool isEmpty() const;
    // Byte length of the text in Scintilla.
    intptr_t byteLength() const;
    // Text of the byte range [from, to).
    QString textRange(intptr_t from, intptr_t to) const;
    // Inserts text at a UTF-16 offset as an undoable edit (line breaks held by the policy).
    void insertText(int64_t offset, const QString &text);
    // Removes `length` UTF-16 units at `offset` as an undoable edit.
    void removeText(int64_t offset, int64_t length);
    // Replaces ranges of the text as it is now (UTF-16 offsets, sorted, not overlapping) as one undoable
    // edit: the editor takes the span that covers them all as one change, and bookmarks, message lines,
    // position marks and each view's selection go where replacing the ranges one by one would put them
    // (a mark at or inside a replaced range goes behind its new text). Undoing it gives back the text
    // and the marks as they were. Returns how many ranges were replaced (0 for a read-only document).
    struct Replacement {
        int64_t offset = 0;
        int64_t length = 0;
        QString text;
    };
    int replaceRanges(const std::vector<Replacement> &replacements);
    void beginUndoAction();
    void endUndoAction();
    bool canUndo() const;
    // Forgets every edit so far (nothing to undo or redo).
    void clearUndoHistory();
    void undo();
    void redo();

    // The line-break policy (HoldCrLf unless set; set it before the first text) and the line break
    // that Enter types (always CR LF under HoldCrLf).
    void setLineBreakPolicy(LineBreakPolicy policy);
    LineBreakPolicy lineBreakPolicy() const { return lineBreakPolicy_; }
    void setTypedLineBreak(LineBreak lineBreak);
    LineBreak typedLineBreak() const { return typedLineBreak_; }

    // --- state ------------------------------------------------------------------------------------
    // Modified: edited since the last load or save, or marked modified by the program.
    bool isModified() const;
    // false sets the save point; true marks the document modified until the next setModified(false).
    void setModified(bool modified);
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    // Characters that end a word (the file type's delimiters); white space always does.
    QString wordSeparators() const { return wordSeparators_; }
    void setWordSeparators(const QString &separators);
    // The Scintilla word-character set derived from the separators (for views and lexers).
    QByteArray wordCharacters() const;

    // Lines longer than this (in bytes; 0: no limit) are left unstyled by our rule lexer, so typing in a
    // huge single line never re-styles all of it. Scintilla's built-in lexers take no such limit.
    void setMaxLineLengthToParse(int bytes) { maxLineLengthToParse_ = bytes; }
    int maxLineLengthToParse() const { return maxLineLengthToParse_; }

    // Opaque back-pointer for the program's own document record.
    void setTag(void *tag) { tag_ = tag; }
    void *tag() const { return tag_; }

    // The built-in lexer the views colour the text with while no syntax scheme is active.
    void setBuiltInLexer(BuiltInLexer lexer);
    BuiltInLexer builtInLexer() const { return builtInLexer_; }

    // --- schemes ----------------------------------------------------------------------------------
    SchemeCollection &colorSchemes() { return colorSchemes_; }
    SchemeCollection &syntaxSchemes() { return syntaxSchemes_; }
    const SchemeCollection &colorSchemes() const { return colorSchemes_; }
    const SchemeCollection &syntaxSchemes() const { return syntaxSchemes_; }
    // Copies both collections (sharing the compiled schemes) from another document, e.g. the master.
    void copySchemesFrom(const EditDocument &other);
    // Chooses the active colour scheme by name; false (with a reason) when the collection has none of
    // that name or it holds no loaded scheme.
    bool setColorScheme(const QString &name, QString *error = nullptr);
    // Chooses the active syntax scheme by name; an empty name means no colouring.
    bool setSyntaxScheme(const QString &name, QString *error = nullptr);
    QString colorSchemeName() const { return colorSchemeName_; }
    QString syntaxSchemeName() const { return syntaxSchemeName_; }
    std::shared_ptr<const ColorScheme> activeColorScheme() const;
    std::shared_ptr<const SyntaxScheme> activeSyntaxScheme() const;

    // --- positions --------------------------------------------------------------------------------
    const EditPositions &positions() const { return positions_; }
    // Increases with every change of the text.
    uint64_t textVersion() const { return textVersion_; }

    // --- position marks ---------------------------------------------------------------------------
    // Mark `number` at a UTF-16 offset; false for a number outside PositionMarks::kMaxMarks.
    bool setMark(int number, int64_t offset);
    // The mark's UTF-16 offset, -1 when it is not set.
    int64_t markOffset(int number) const;
    void removeMark(int number) { marks_.remove(number); }
    void clearMarks() { marks_.clear(); }
    const PositionMarks &marks() const { return marks_; }

    // --- markers ----------------------------------------------------------------------------------
    // Bookmark n (0-9) on a line (moving it there when set elsewhere); false for a bad number or line.
    bool setBookmark(int number, int line);
    void removeBookmark(int number);
    // The bookmark's line, -1 when not set.
    int bookmarkLine(int number) const;
    // The message-line kind of a line (kLineMark*), kLineMarkNone when none.
    int lineMarkKind(int line) const;
    // Sets the line's kind (replacing another kind); kLineMarkNone removes it.
    bool setLineMarkKind(int line, int kind);
    void clearLineMarks();

    // --- files ------------------------------------------------------------------------------------
    // When a loaded file's text goes into the editor. Now: at once. WhenShown: for a document that no
    // view shows, when a view (or the worker, for any other question of its text) first attaches to
    // it; the file is read and checked at once all the same (its errors, code page and line break are
    // known when loadFromFile returns), and the document is unmodified. Its bytes are not kept
    // meanwhile: the file stays open and is read again through that handle when the text goes in, so
    // a file renamed, replaced or removed in between still gives what was checked (past a number of
    // files kept open so, or for a very big file, the checked text waits in memory instead). Should
    // that second read fail, the document stays empty and read-only, and every save refuses.
    enum class HandOver { Now, WhenShown };
    // Loads a file: code page <= 0 detects it (signature, declared charset, UTF-8, the ANSI code page).
    // On failure the text stays as it was and `error` says why. Under an open's progress (OpenProgress.h)
    // a big file is read, decoded and handed to the editor a slice at a time; when the progress stops it,
    // the load fails, and the text is empty if the stop came while it went in.
    bool loadFromFile(const QString &path, int codePage, QString *error = nullptr, HandOver handOver = HandOver::Now);
    // A text loaded WhenShown that has not gone into the editor yet, and handing it over now.
    bool isTextPending() const { return textPending_; }
    void handOverText();
    // The code page and signature of the last load (or as set).
    int codePage() const { return codePage_; }
    bool hasSignature() const { return signature_; }
    // The line break of the file last loaded (its first one), none when it had none or no file was
    // loaded: a save writes a file back with its own line breaks.
    std::optional<LineBreak> fileLineBreak() const { return fileLineBreak_; }
    // A file of mixed line breaks: the lines (from 0) whose own break is not fileLineBreak(), as they
    // stand after any edits, in line order; a save writes each of them with its own break. Empty for a
    // file of one kind of break, and after the text was replaced (a tool, a conversion).
    std::vector<std::pair<int, LineBreak>> ownLineBreaks() const;
    // The text was replaced (a tool's output) by one of another number of lines while lines kept breaks
    // of their own: those are gone, and a save writes every line with fileLineBreak(). Until a load, a
    // fresh text, or clearLineBreaksJoined (the user has been told).
    bool lineBreaksJoined() const { return lineBreaksJoined_; }
    void clearLineBreaksJoined() { lineBreaksJoined_ = false; }
    void setCodePage(int codePage, bool signature);
    // Bytes of the last load that its code page could not read (a page forced on a file it does not fit):
    // each is U+FFFD in the text, so saving would not give the file back. The line (from 1) of the first,
    // and how many; 0 when the load read everything, after a fresh setText, or once the user accepted them.
    int unreadableLine() const { return unreadableLine_; }
    int64_t unreadableCount() const { return unreadable_; }
    // The user chose to save the text with its replacement characters.
    void acceptUnreadableBytes();
    // Saves with a code page (negative: the ANSI code page, no signature) and a line break, replacing
    // the file only when the whole text was written; a character the code page cannot hold refuses the
    // save, and so do replacement characters of unreadable bytes not accepted yet (the file keeps its
    // bytes until the user chooses). Does not change the modified state. The characters are found in the
    // same pass that writes: `unwritable` (when given) gets the reason when they alone refused the save
    // (how many, the first and its line), and is emptied otherwise.
    bool saveToFile(const QString &path, int codePage, bool signature, LineBreak lineBreak,
                    QString *error = nullptr, QString *unwritable = nullptr) const;

    // --- views ------------------------------------------------------------------------------------
    // A view that shows this document: the first attached view, else the worker view, attached now.
    // For the edit layer and its own tests; nothing else sees the Scintilla headers.
    QsciScintillaBase *sci() const;
    const std::vector<QPointer<EditView>> &views() const { return views_; }
    // Brings the CSS colouring of <style> blocks up to date now (it otherwise follows edits on the next
    // turn of the event loop).
    void flushEmbeddedCss();

signals:
    void modifiedChanged(bool modified);
    void textChanged();
    void readOnlyChanged(bool readOnly);
    // The active schemes or word separators changed: views showing the document re-apply them.
    void appearanceChanged();

private:
    friend class EditView;
    void viewAttached(EditView *view);
    void viewDetached(EditView *view);
    void initialiseScintillaDocument(QsciScintillaBase *sci);
    void connectNotifier();
    void onModified(int position, int type, const char *text, int length, int linesAdded, int line,
                    int foldNow, int foldPrev, int token, int annotationLinesAdded);
    void onSavePoint(bool reached);
    // A step of undoing or redoing a replaceRanges change (EditDocumentReplace.cpp).
    void onReplaceStep(int token, bool undo);
    void forgetReplaceRecords();
    bool putText(const QByteArray &utf8, bool undoable);
    void updateEmbeddedCssState();
    void markCssDirty(intptr_t from, intptr_t to);
    QString held(const QString &text) const;
    QsciDocument &qsciDocument() { return *qdoc_; }
    void takePendingText();
    // Puts the line-break markers of a loaded file's mixed breaks on their lines.
    void markLineBreaks(const std::vector<std::pair<int, int>> &lines);

    std::unique_ptr<QsciDocument> qdoc_;
    LineBreakPolicy lineBreakPolicy_ = LineBreakPolicy::HoldCrLf;
    std::optional<LineBreak> fileLineBreak_;
    LineBreak typedLineBreak_ = LineBreak::CrLf;
    BuiltInLexer builtInLexer_ = BuiltInLexer::None;
    std::vector<QPointer<EditView>> views_;
    QPointer<EditView> notifier_;
    QMetaObject::Connection notifierConnections_[3];
    bool initialised_ = false;
    // A file's checked UTF-8 text waiting for the first view (HandOver::WhenShown): its bytes, or the
    // file itself, still open, to read again then (with the code page found at the load).
    QByteArray pendingText_;
    std::unique_ptr<QFile> pendingFile_;
    int pendingCodePage_ = 0;
    std::vector<std::pair<int, int>> pendingLineBreaks_;
    bool lineBreaksJoined_ = false;
    intptr_t pendingLength_ = 0;
    bool textPending_ = false;
    // The text could not be read again when it went in: the document holds none of it, so it is made
    // read-only and every save refuses (it would empty the file).
    QString rereadError_;
    void dropPendingFile();

    bool forcedModified_ = false;
    // Whether the text is modified, as the last view showing it left it: with no view, nothing can change
    // the text (every change goes through a view, the worker's at least), so asking needs no worker.
    bool modifiedWhenLeft_ = false;
    bool leftByAllViews_ = false;
    bool lastModified_ = false;
    bool readOnly_ = false;
    QString wordSeparators_;
    void *tag_ = nullptr;
    int maxLineLengthToParse_ = 0;

    SchemeCollection colorSchemes_{SchemeKind::Color};
    SchemeCollection syntaxSchemes_{SchemeKind::Syntax};
    QString colorSchemeName_;
    QString syntaxSchemeName_;

    EditPositions positions_{*this};
    uint64_t textVersion_ = 1;
    PositionMarks marks_;
    // The last replaceRanges changes, for their undo and redo; the oldest go first.
    std::vector<std::unique_ptr<replaceplan::Record>> replaceRecords_;
    int nextReplaceToken_ = 1;
    bool cssActive_ = false;
    bool cssPending_ = false;
    intptr_t cssDirtyFrom_ = -1;
    intptr_t cssDirtyTo_ = -1;
    EmbeddedCssLookBack cssLookBack_;
    int codePage_ = -1;
    bool signature_ = false;
    int64_t unreadable_ = 0;
    int unreadableLine_ = 0;
};

// Line breaks of any kind (CR LF, LF, CR) converted to one kind.
QString normaliseLineBreaks(const QString &text, LineBreak lineBreak);

}  // namespace platform
