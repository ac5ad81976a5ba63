// An edit view of the main program: a QsciScintilla that shows one EditDocument at a time and applies the
// document's schemes, word characters and our marker look whenever it shows it (Scintilla keeps lexer
// styles, folds and marker looks per view). Also holds the folding commands and the removal of
// QScintilla's own key bindings for keys that the window owns. One hidden instance, the worker view,
// serves documents that no view shows.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>

#include <memory>

namespace platform {

class EditDocument;
class SchemeLexer;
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

class EditView : public QsciScintilla {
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

    // The editor's own text colour, background and font: the colour scheme's classes without colours of
    // their own take these.
    void setBaseStyle(const QColor &text, const QColor &background, const QFont &font);
    QColor baseTextColor() const { return baseText_; }
    QColor baseBackground() const { return baseBackground_; }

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

    // The selection as UTF-16 offsets (anchor and caret; equal when nothing is selected).
    void selectionOffsets(int64_t &anchor, int64_t &caret) const;
    void setSelectionOffsets(int64_t anchor, int64_t caret);

    EditViewState saveState() const;
    // Restores a saved state onto the document the view shows now (offsets and lines are clamped).
    void restoreState(const EditViewState &state);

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
    bool isLineVisible(int line) const;

    // --- keys -------------------------------------------------------------------------------------
    // Removes QScintilla's binding of a key (Qt key code with modifiers), so the window's shortcut gets
    // it. Returns false when nothing was bound to it.
    bool removeKeyBinding(int key);
    // Which command a key is bound to, null when none.
    QsciCommand *commandForKey(int key) const;

signals:
    void documentShown(platform::EditDocument *document);

private:
    void applyAppearance();
    SchemeLexer *lexerFor(const std::shared_ptr<const SyntaxScheme> &syntax,
                          const std::shared_ptr<const ColorScheme> &color);

    QPointer<EditDocument> document_;
    QMetaObject::Connection appearanceConnection_;
    bool worker_ = false;
    int flashSlot_ = 0;
    QColor baseText_ = Qt::black;
    QColor baseBackground_ = Qt::white;
    QFont baseFont_;
    // One lexer per (syntax scheme, colour scheme) pair this view has shown; lexers are per view.
    QHash<QPair<const void *, const void *>, SchemeLexer *> lexers_;
    // The schemes the lexers above were made from stay alive while the view may use them.
    std::vector<std::shared_ptr<const void>> keepAlive_;
};

}  // namespace platform
