// An edit view of both programs: a widget that shows one EditDocument at a time and applies the
// document's schemes or built-in lexer, word characters, line break and our marker look whenever it shows
// it (Scintilla keeps lexer styles, folds and marker looks per view). Also holds the folding commands,
// the editing commands, the editor's look and the removal of the editor's own key bindings for keys that
// the window owns. The Scintilla widget is held inside and reached by nobody else, so every position
// the programs see is a UTF-16 offset or a (line, character) pair. One hidden instance, the worker view,
// serves documents that no view shows.
#pragma once

#include "EditPositions.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QsciLexer;
class QsciScintilla;

namespace searchengine {
struct FindNoticeTexts;
}

namespace platform {

class EditDocument;
enum class LineBreak;
class SchemeLexer;
enum class BuiltInLexer;
class ColorScheme;
class SyntaxScheme;


// What a view shows of a document, kept while the view shows another one: Scintilla resets the caret,
// selection, scroll position and folds of a view whenever its document changes.
struct EditViewState {
    int64_t anchor = 0;        // UTF-16 offsets
    int64_t caret = 0;
    int firstVisibleLine = 0;  // a document line
    int xOffset = 0;
    std::vector<int> foldedLines;  // fold headers that were folded
};

class EditWidget;

// How the view wraps lines that are wider than it.
enum class EditWrap { None, Word, Character, Whitespace };

// Keys the window may take over before the editor runs its own command for them.
enum class EditKeyCommand { Tab, BackTab };
// The version of the editing component the views are built on ("2.13.3").
QString EditComponentVersion();

class EditView : public QWidget {
    Q_OBJECT
public:
    explicit EditView(QWidget *parent = nullptr);
    ~EditView() override;

    // Shows a document (null: a blank document of the view's own). The view re-applies the document's
    // schemes and word characters now and whenever they change.
    void setEditDocument(EditDocument *document);
    EditDocument *editDocument() const { return document_; }

    // The hidden view that documents without a view of their own work through.
    static EditView *worker();
    bool isWorker() const { return worker_; }

    // The view a widget belongs to: the view itself or the editor inside it (focus and event-filter
    // targets are the editor inside); null for any other widget.
    static EditView *of(const QObject *object);
    // Filters the events of the editor inside (keys, focus and mouse presses arrive there).
    void installEditorEventFilter(QObject *filter);
    void removeEditorEventFilter(QObject *filter);

    // The editor's own text colour, background and font: the colour scheme's classes without colours of
    // their own take these, and so does every style of a built-in lexer.
    void setBaseStyle(const QColor &text, const QColor &background, const QFont &font);
    QColor baseTextColor() const { return baseText_; }
    QColor baseBackground() const { return baseBackground_; }
    QFont baseFont() const { return baseFont_; }
    // The font plain text is drawn in now (style 0's face and size, whatever lexer is set).
    QFont textFont() const;
    // The face and size of every style the text may be drawn in (all but the line numbers' margin), in
    // style order: each is the base font's whatever the lexer.
    std::vector<QFont> textStyleFonts() const;

    // Background and text colour of message lines of a kind (kLineMark*) and of the flashed line.
    void setLineMarkColors(int kind, const QColor &background, const QColor &text);
    void setFlashColors(const QColor &background, const QColor &text);
    // The line this view flashes (one at a time; -1 clears it). Other views of the document do not show it.
    void setFlashLine(int line);
    int flashLine() const;
    int flashSlot() const { return flashSlot_; }

    // The caret as a UTF-16 offset and as (line, character), through the position adapter.
    int64_t caretOffset() const;
    void setCaretOffset(int64_t offset);
    LineCharacter caretLineCharacter() const;

    // The selection as UTF-16 offsets (anchor and caret; equal when nothing is selected).
    void selectionOffsets(int64_t &anchor, int64_t &caret) const;
    void setSelectionOffsets(int64_t anchor, int64_t caret);
    bool hasSelectedText() const;
    QString selectedText() const;
    // Replaces the selection (or inserts at the caret) as one undoable edit; the caret ends after it.
    void replaceSelection(const QString &text);
    // The display column of the selection's start (tabs expanded to the tab width).
    int selectionStartColumn() const;
    // Inserts text at the caret as an undoable edit, leaving the caret where it was (typing a paste).
    void insertAtCaret(const QString &text);
    // The commands of the Enter, Tab and Backspace keys at the caret, as the view is set: a new line (with
    // auto-indent), a tab (indenting or spaces), and one level of unindent when the caret stands in a
    // line's indentation (elsewhere it deletes nothing).
    void newLineCommand();
    void tabCommand();
    void unindentCommand();

    EditViewState saveState() const;
    // Restores a saved state onto the document the view shows now (offsets and lines are clamped).
    void restoreState(const EditViewState &state);
    // The document line shown at the top, and scrolling a document line to the top.
    int firstVisibleLine() const;
    void setFirstVisibleLine(int line);
    // Scrolls (and unfolds) so the line shows.
    void ensureLineVisible(int line);
    // Whether the line shows now: not folded away, and its first row among the rows on screen. Asking a
    // shown line to show repaints the whole view, so callers that ask on every key ask this first.
    bool isLineShown(int line) const;
    void ensureCaretVisible();
    // Styles the text through the line of `offset` and a screen below it before the view is to show
    // it, in slices with the window answering (the widget would otherwise style everything up to there
    // in one go as it paints): past a moment the search's notice shows, and its Cancel (or Escape)
    // stops it. False when stopped. `shownForMs`: how long the wait before this one took.
    bool styleThroughAnswering(int64_t offset, QWidget *window, const searchengine::FindNoticeTexts &texts,
                               int shownForMs = 0);
    // Repaints the text area now (marker and indicator changes made outside the view).
    void repaintText();
    // The area the text is drawn in (it receives the paints, mouse presses and drops).
    QWidget *textArea() const;
    // The y of a line's middle in the text area (a line scrolled out of view lies outside it).
    int lineMiddleY(int line) const;
    // The style the lexer gave the character at an offset (0 where nothing styled it yet).
    int styleAt(int64_t offset) const;

    // --- editing commands -------------------------------------------------------------------------
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    // Read-only: the document's own state, or the view's (a view that shows text to read).
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    // Deletes the caret's line; deletes from the caret to the line's end; types a plain line break
    // (no indentation added).
    void deleteLine();
    void deleteToLineEnd();
    void newLine();
    // Indents or unindents every line the selection touches (the caret's line without one) by the
    // indentation width, as one undoable edit. toPrevious: to the next indentation step the nearest
    // non-blank line above shows, else by the width.
    void indentLines(bool toPrevious);
    void unindentLines(bool toPrevious);
    // Typing replaces the character after the caret (the Insert key switches it).
    bool overwriteMode() const;
    void setOverwriteMode(bool on);

    // --- look and behaviour -----------------------------------------------------------------------
    void setTabWidth(int width);
    int tabWidth() const;
    // 0: the tab width.
    void setIndentationWidth(int width);
    int indentationWidth() const;
    void setAutoIndent(bool on);
    void setTabIndents(bool on);
    void setBackspaceUnindents(bool on);
    bool backspaceUnindents() const;
    void setIndentationGuides(bool on);
    void setIndentationsUseTabs(bool on);
    bool indentationsUseTabs() const;
    void setWhitespaceVisible(bool visible);
    // The line ends shown as the breaks the document's file has (a document that holds every break as
    // CR LF for a file of LF breaks shows LF), those of a document read from no file as `newDocuments`
    // (the break its save will write).
    void setLineBreaksVisible(bool visible);
    bool lineBreaksVisible() const { return lineBreaksVisible_; }
    void setLineBreakOfNewDocuments(LineBreak newDocuments);
    void setWrap(EditWrap wrap);
    EditWrap wrap() const;
    void setCaretLineVisible(bool visible);
    bool caretLineVisible() const;
    void setCaretLineBackground(const QColor &color);
    void setLineNumbersVisible(bool visible);
    bool lineNumbersVisible() const;
    // Width of the line-number margin: as wide as `sample` in the margins' font (setLineNumberPadding
    // makes it follow the largest line number instead).
    void setLineNumberWidth(const QString &sample);
    void setMarginsFont(const QFont &font);
    // The bookmark bar (the margin that shows bookmark digits) and the code-folding bar.
    void setBookmarkBarVisible(bool visible);
    bool bookmarkBarVisible() const;
    void setFoldBarVisible(bool visible);
    bool foldBarVisible() const;
    // Margins 0-2 off (a view that shows text to read).
    void hideMargins();
    // The brace beside the caret and its partner shown in the widget's matched-brace colour (an
    // unmatched one in its unmatched colour).
    void setBraceMatching(bool on);
    // Styles only what the window shows; Scintilla styles the rest when it comes into view. (Styling a
    // whole large document at once would stall every open and every change of lexer.)
    void setStyleVisibleOnly(bool on);
    // Local files dropped on the view go to filesDropped instead of being inserted as text.
    void setTakesFileDrops(bool on);
    // Keep blanks off: Enter removes the spaces and tabs just before the caret first, so no line is left
    // with white space at its end (one undoable edit with the line break).
    void setKeepBlanks(bool on);
    bool keepBlanks() const;
    // The gutter: fold bar, bookmark bar, line numbers with their padding (pixels either side).
    void setFoldMarginVisible(bool visible);
    bool foldMarginVisible() const;
    void setBookmarkMarginVisible(bool visible);
    bool bookmarkMarginVisible() const;
    // From then on the line-number margin is as wide as the document's largest line number needs (one
    // digit to spare), through every change of the line count, the document and the font.
    void setLineNumberPadding(int left, int right);
    // The line-number margin's width now (pixels).
    int lineNumberMarginWidth() const;
    void setLineNumberColor(const QColor &color);
    void setFoldMarginLineColor(const QColor &color);
    // The horizontal scroll bar follows the widest line shown so far (on, starting afresh from the lines
    // shown now) or stays at a fixed width, so a huge document never measures its lines.
    void setPreciseScrollBars(bool on);
    bool preciseScrollBars() const;
    // The Tab key moves the focus on instead of typing (views that show text to read).
    void setTabMovesFocus(bool on);
    // The pop-up menu of the view (null: none); the window's handler fills and enables it on aboutToShow.
    void setContextMenu(QMenu *menu);
    QMenu *contextMenu() const { return contextMenu_; }
    // The window's hook for Tab and Shift+Tab: true when it did the command itself.
    void setKeyCommandHook(std::function<bool(EditKeyCommand)> hook);

    // --- the window's view options ---------------------------------------------------------------
    // The right-margin line (Scintilla's edge line) at a column.
    void setWrapRulerVisible(bool visible);
    bool wrapRulerVisible() const;
    void setWrapRulerColumn(int column);
    int wrapRulerColumn() const;
    // Wrapping at a text column instead of the window's width (0: the window). Scintilla wraps only at
    // the window's width, so the view narrows the text area by a right margin, again on every resize.
    void setWrapColumn(int column);
    int wrapColumn() const { return wrapColumn_; }
    // What the screen shows of a document line as it is wrapped now: its characters on each row.
    std::vector<int> rowLengthsOfLine(int line) const;
    // The caret stays on characters (true) or may move into the space after a line's end.
    void setCursorBoundToCharacters(bool bound);
    bool cursorBoundToCharacters() const;
    // The wrap symbol drawn in the line-number bar at the start of each continued line (the end-of-line
    // wrap sign of the special characters is left as it is).
    void setWrapSymbolInMargin(bool on);
    bool wrapSymbolInMargin() const;
    bool autoIndent() const;

    // --- printing ---------------------------------------------------------------------------------
    // A printer that formats the text as this view does, lines wrapped at words.
    static std::unique_ptr<QPrinter> makePrinter();
    // Prints the whole text on a printer from makePrinter(); black on white when `blackOnWhite`.
    bool print(QPrinter &printer, bool blackOnWhite);

    // --- folding (fold state belongs to the view) -------------------------------------------------
    // Folds every fold of every level.
    void foldEverything();
    // Unfolds every fold.
    void unfoldEverything();
    // Folds the top-level folds only (what lies inside keeps its own state).
    void foldTopLevel();
    // Unfolds the top-level folds; folds inside them keep their state.
    void unfoldTopLevel();
    // The first line of the top-level fold that holds `line`, -1 when the line is in none.
    int topFoldLine(int line);
    // Folds the top-level fold around `line`; false when there is none.
    bool foldTopAround(int line);
    // Folds every top-level fold from the one that holds `line` (or the first after it) to the end.
    void foldTopLevelFrom(int line);
    bool isLineVisible(int line) const;

    // --- keys -------------------------------------------------------------------------------------
    // Removes the editor's binding of a key (Qt key code with modifiers), so the window's shortcut gets
    // it. Returns false when nothing was bound to it.
    bool removeKeyBinding(int key);
    // Whether the editor binds a key to a command of its own.
    bool bindsKey(int key) const;

signals:
    void documentShown(platform::EditDocument *document);
    void cursorPositionChanged();
    void modificationChanged(bool modified);
    void textChanged();
    // The editor area painted (the first paints start deferred work).
    void painted();
    void filesDropped(const QStringList &paths);
    // A character was typed into the text (after it went in).
    void characterAdded(int character);

protected:
    // Keys sent to the view itself (the focus goes to the editor inside) reach the editor.
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class EditDocument;
    friend class EditWidget;
    friend QsciScintilla *scintillaOf(const EditView &view);
    void applyAppearance();
    QsciLexer *builtInLexer(BuiltInLexer kind);
    SchemeLexer *lexerFor(const std::shared_ptr<const SyntaxScheme> &syntax,
                          const std::shared_ptr<const ColorScheme> &color);

    EditWidget *sci_ = nullptr;
    QPointer<EditDocument> document_;
    int tabWidth_ = 0;          // 0: never set, the editor's own
    int indentationWidth_ = -1; // -1: never set
    int useTabs_ = -1;          // -1: never set, else 0 or 1
    int tabIndents_ = -1;       // the same
    QMetaObject::Connection appearanceConnection_;
    bool worker_ = false;
    bool readOnly_ = false;
    int wrapColumn_ = 0;
    void applyWrapColumn();
    bool lineBreaksVisible_ = false;
    LineBreak newDocumentsBreak_{};  // CR LF
    // The break the view draws at each line end itself, none where the editor's own marks are right.
    bool drawsLineBreaks(LineBreak *shown) const;
    void syncLineBreakMarks();
    void paintLineBreakMarks();
    int flashSlot_ = 0;
    bool braceMatching_ = false;
    long shownBraces_[2] = {-1, -1};  // where the braces are marked now (-1: none)
    bool shownBraceBad_ = false;
    void matchBraces(bool textChanged);
    void markBraces(long brace, long other, bool bad, bool textChanged);
    int lineNumberPadding_ = 0;
    bool fitLineNumbers_ = false;
    int lineNumberDigits_ = 0;  // what the margin's width was measured for (0: measure again)
    void fitLineNumberMargin();
    void fitLayoutCache();
    QPointer<QMenu> contextMenu_;
    QColor baseText_ = Qt::black;
    QColor baseBackground_ = Qt::white;
    QFont baseFont_;
    // One lexer per (syntax scheme, colour scheme) pair this view has shown; lexers are per view.
    QHash<QPair<const void *, const void *>, SchemeLexer *> lexers_;
    // Built-in lexers by kind, made on first use.
    QHash<int, QObject *> builtInLexers_;
    // The schemes the lexers above were made from stay alive while the view may use them.
    std::vector<std::shared_ptr<const void>> keepAlive_;
};

}  // namespace platform
