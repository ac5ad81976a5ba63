// The Scintilla widget inside an edit view. Only the edit layer sees this header: the rest of both
// programs reaches the editor through EditView and EditDocument, so every conversion between their
// character offsets and Scintilla's byte positions stays in one place.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <QTimer>

#include <functional>

class QMimeData;

namespace platform {

class EditDocument;
class EditView;
enum class EditKeyCommand;

class EditWidget : public QsciScintilla {
    Q_OBJECT
public:
    EditWidget(EditView *owner, QWidget *parent);

    EditView *owner() const { return owner_; }

    // Styling of what the window shows only (EditView::setStyleVisibleOnly).
    bool styleVisibleOnly = false;
    // Local files dropped on the editor go to the view's filesDropped signal instead of the text.
    bool takeFileDrops = false;
    // EditView::setKeepBlanks, setTabMovesFocus and setKeyCommandHook.
    bool keepBlanks = true;
    bool tabMovesFocus = false;
    std::function<bool(EditKeyCommand)> keyCommandHook;
    // The document the view shows (set by the view).
    QPointer<EditDocument> shownDocument;
    // Which of the document's changes the editor reports (a Scintilla event mask), and whether the view's
    // textChanged follows the document's (true) or the editor's own reports.
    void reportChanges(long eventMask, bool fromDocument);

    void recolor(int start = 0, int end = -1) override;

    // Has the widget build its table of display lines in a pause of the input a moment from now (see
    // EditWidget.cpp).
    void buildDisplayTableSoon();

    // Lazy wrapping (see EditWidget.cpp): on for a shown view that wraps a document of many lines.
    bool wrapsLazily() const;
    // The widget's idle timer, stopped while the view wraps lazily; started again when it no longer does.
    void parkIdle(QTimer *timer);
    void resumeIdleUnlessLazy();
    // Runs a caret command of the widget with every line one row high, so that it never lays out the
    // whole document first; the lines on the screen are wrapped again at the next paint.
    void runUnwrapped(const std::function<void()> &command);
    // After the next paints, scrolls until the caret (or the line) shows, should the wrapping of the
    // lines that came into view have pushed it out.
    void keepCaretShown();
    void keepLineShown(int line);
    // Up, Down, Page Up and Page Down by rows of the screen, as the widget's own commands move, found on
    // the wrapped screen instead (those commands would wrap the whole document first). False: the
    // caret is off the screen or there are several selections; the widget's command should run.
    bool moveByRows(int rows, bool extend);

protected:
    // After every event of the editor or its text area: a change made by it is reported now.
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void buildDisplayTable();
    void fitCaretBlink();
    void showWhatWasAskedFor();

    QPointer<QTimer> parkedIdle_;
    int showTries_ = 0;       // paints left to bring the caret or line into view
    int lineToShow_ = -1;     // -1: the caret
    long rowMoveCaret_ = -1;  // where the last move by rows left the caret, and the x it kept
    long rowMoveX_ = 0;

    EditView *owner_;
    long blinkPeriod_ = 0;  // the widget's own caret period, for carets on lines of ordinary length
    QTimer displayTableTimer_;
    QMetaObject::Connection textChangedConnection_;
};

// The widget inside a view, for the edit layer and its own tests.
QsciScintilla *scintillaOf(const EditView &view);
// Where the text starts in the widget's text area: after its margins and the blank left of the text.
long textAreaLeft(QsciScintilla *sci);

// Sends the document's textChanged still owed for a change learnt just before it happened (the change is
// done by now). Edit layer only.
void flushTextChanged(EditDocument *document);
// Tells the editors of every view of the document which changes to report (see EditDocument.cpp).
void applyChangeReporting(const EditDocument &document);
// Chooses, by the document's size, whether its views style the whole text in idle time.
void applyIdleStyling(const EditDocument &document);
// Keeps the editors' accessibility work to what an assistive technology, when one runs, asks of them
// (see EditDocument.cpp). Called before the first editor is made.
void followAccessibility();

}  // namespace platform
