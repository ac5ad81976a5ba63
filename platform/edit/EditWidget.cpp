// The widget inside an edit view: drops, keys and the caret's blink, lazy wrapping of big documents, and
// the idle work (wrapping and styling in slices) that gives way to the user's input.
#include "EditWidget.h"

#include "EditDocument.h"
#include "EditView.h"
#include "EditViewPrivate.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {
// The editors' background work gives way to the user's input. The widget wraps the lines beyond the
// screen (and, on small documents, styles them) in idle time, from a zero-interval timer of its own, in
// slices of about 10 ms; between two keys of a burst the event loop runs one such slice, so right after
// a big page opens with word wrap on, every key cost a slice (about 20 ms a key instead of one). While
// an editor had a key, a click or a wheel turn in the last moment, the slices wait; they go on once the
// input pauses, so the wrapping of the rest of the page takes longer but never stands in front of a key.
// The timer is found by what it is (a zero-interval timer owned by the widget's private Scintilla
// object); should a later widget run its idle work otherwise, nothing is held and nothing breaks.
constexpr int kInputQuietMs = 200;

class IdleGate : public QObject {
public:
    static IdleGate &instance()
    {
        // One for the application, gone with it.
        static QPointer<IdleGate> gate;
        if (!gate) {
            gate = new IdleGate;
            gate->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(gate);
        }
        return *gate;
    }

    void noteInput() { lastInput_.start(); }
    // Milliseconds until the input counts as paused (0: paused now).
    int quietIn() const
    {
        if (!lastInput_.isValid())
            return 0;
        const qint64 since = lastInput_.elapsed();
        return since >= kInputQuietMs ? 0 : int(kInputQuietMs - since);
    }

public:
    // The widget's Scintilla object has no parent; its idle timer, made on its first idle work, is its
    // child. The widget has it made once while it is built, so that the timer's owner is known.
    void learnIdleTimerOf(EditWidget *widget)
    {
        constructing_ = widget;
        widget->SendScintilla(QsciScintillaBase::SCI_SETWRAPMODE, static_cast<unsigned long>(QsciScintillaBase::SC_WRAP_WORD));
        widget->SendScintilla(QsciScintillaBase::SCI_SETWRAPMODE, static_cast<unsigned long>(QsciScintillaBase::SC_WRAP_NONE));
        constructing_ = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::ChildAdded && constructing_) {
            if (qstrcmp(watched->metaObject()->className(), "QsciScintillaQt") == 0)
                owners_.insert(watched, constructing_);
            return false;
        }
        if (e->type() != QEvent::Timer)
            return false;
        auto *timer = qobject_cast<QTimer *>(watched);
        if (!timer || timer->interval() != 0 || !timer->parent() ||
            qstrcmp(timer->parent()->metaObject()->className(), "QsciScintillaQt") != 0)
            return false;
        // A view that wraps lazily has no idle work to do: its widget would wrap the whole document.
        if (EditWidget *widget = owners_.value(timer->parent()); widget && widget->wrapsLazily()) {
            timer->stop();
            widget->parkIdle(timer);
            return true;
        }
        const int wait = quietIn();
        if (wait == 0)
            return false;
        // The widget still counts its idle work as running; the timer starts again below.
        timer->stop();
        held_.push_back(timer);
        if (!resume_.isActive())
            resume_.start(wait);
        return true;
    }

private:
    IdleGate()
    {
        resume_.setSingleShot(true);
        connect(&resume_, &QTimer::timeout, this, [this] {
            if (const int wait = quietIn()) {
                resume_.start(wait);
                return;
            }
            const std::vector<QPointer<QTimer>> held = std::exchange(held_, {});
            for (const QPointer<QTimer> &timer : held)
                if (timer && !timer->isActive())
                    timer->start();
        });
    }

    QElapsedTimer lastInput_;
    QTimer resume_;
    QHash<const QObject *, QPointer<EditWidget>> owners_;
    EditWidget *constructing_ = nullptr;
    std::vector<QPointer<QTimer>> held_;
};
}  // namespace

// --- the widget inside -------------------------------------------------------------------------------

namespace {
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (data && data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}
}  // namespace

EditWidget::EditWidget(EditView *owner, QWidget *parent) : QsciScintilla((followAccessibility(), parent)), owner_(owner)
{
    viewport()->installEventFilter(this);
    IdleGate::instance().learnIdleTimerOf(this);
    displayTableTimer_.setSingleShot(true);
    connect(&displayTableTimer_, &QTimer::timeout, this, &EditWidget::buildDisplayTable);
    blinkPeriod_ = SendScintilla(SCI_GETCARETPERIOD);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { fitCaretBlink(); });
}

// A caret on a line of this many bytes or more does not blink. Every paint of a line, however small the
// part of it that shows, costs the widget a walk over the whole line (about 25 ns a byte here), and each
// blink is such a paint: on a line of 30 MB one paint took longer than the blink period, so a window
// left alone with the caret on that line kept a core busy for good. At this length a blink costs a few
// milliseconds.
constexpr long kSteadyCaretLineBytes = 256 * 1024;

void EditWidget::fitCaretBlink()
{
    bool longLine = false;
    const long carets = SendScintilla(SCI_GETSELECTIONS);
    for (long i = 0; i < carets && !longLine; ++i) {
        const long caret = SendScintilla(SCI_GETSELECTIONNCARET, static_cast<unsigned long>(i));
        const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
        longLine = SendScintilla(SCI_LINELENGTH, static_cast<unsigned long>(line)) >= kSteadyCaretLineBytes;
    }
    const long period = longLine ? 0 : blinkPeriod_;
    if (SendScintilla(SCI_GETCARETPERIOD) != period)
        SendScintilla(SCI_SETCARETPERIOD, static_cast<unsigned long>(period));
}

// Lazy wrapping. With word wrap on, the widget lays out every line of the document to know its height
// in rows: in idle time, line after line from the top, and in one go whenever a caret command (an arrow
// key, Page Down, Ctrl+End) or a request to show a line reaches a line it has not wrapped yet, seconds
// on a big page (about 20 us a line) with the window answering nothing meanwhile. A view of a document
// of many lines instead wraps only what it shows: the lines on the screen are wrapped as they are
// painted (the widget does that on its own), every other line counts as one row until it is first
// shown, and the idle work is held for good. Caret commands run with every line one row high for the
// moment they take, so the widget finds nothing to wrap; the screen is wrapped again at the next paint,
// and should that push the caret out of view the view scrolls to it again. Line numbers, bookmarks,
// message marks and going to a line are by document line and stay exact; the vertical scroll bar
// counts the rows known so far.
constexpr long kLazyWrapLines = 30000;

bool EditWidget::wrapsLazily() const
{
    return !owner_->isWorker() && SendScintilla(SCI_GETWRAPMODE) != SC_WRAP_NONE &&
           SendScintilla(SCI_GETLINECOUNT) > kLazyWrapLines;
}

void EditWidget::parkIdle(QTimer *timer) { parkedIdle_ = timer; }

void EditWidget::resumeIdleUnlessLazy()
{
    // The widget still counts its idle work as running: it is started again, not asked for.
    if (parkedIdle_ && !parkedIdle_->isActive() && !wrapsLazily())
        std::exchange(parkedIdle_, nullptr)->start();
}

void EditWidget::runUnwrapped(const std::function<void()> &command)
{
    const long mode = SendScintilla(SCI_GETWRAPMODE);
    const long topLine = SendScintilla(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(SendScintilla(SCI_GETFIRSTVISIBLELINE)));
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
    // Every line one row now (asking the caret's line to show has the widget do it), the line at the
    // top kept there, so the command sees one layout from the top to the caret.
    const long caretLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
    SendScintilla(SCI_ENSUREVISIBLE, static_cast<unsigned long>(caretLine));
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(SendScintilla(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(topLine))));
    command();
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(mode));
    keepCaretShown();
}

void EditWidget::keepCaretShown()
{
    constexpr int kTries = 4;
    // Checked after the paints the move or scroll brings (no paint of its own: callers may ask again
    // and again with nothing moved).
    showTries_ = kTries;
    lineToShow_ = -1;
}

void EditWidget::keepLineShown(int line)
{
    keepCaretShown();
    lineToShow_ = line;
}

void EditWidget::showWhatWasAskedFor()
{
    if (showTries_ <= 0)
        return;
    --showTries_;
    const long pos = lineToShow_ < 0 ? SendScintilla(SCI_GETCURRENTPOS)
                                     : SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(lineToShow_));
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const long y = SendScintilla(SCI_POINTYFROMPOSITION, 0ul, pos);
    const long height = SendScintilla(SCI_TEXTHEIGHT, static_cast<unsigned long>(line));
    if (y >= 0 && y + height <= viewport()->height()) {
        showTries_ = 0;
        return;
    }
    // The rows wrapped at the last paint moved it; the view scrolls by what it knows now.
    if (lineToShow_ < 0) {
        SendScintilla(SCI_SCROLLCARET);
    } else {
        const long row = SendScintilla(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lineToShow_));
        SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0L, row - SendScintilla(SCI_LINESONSCREEN) / 3)));
    }
}

bool EditWidget::moveByRows(int rows, bool extend)
{
    if (SendScintilla(SCI_GETSELECTIONS) > 1 || SendScintilla(SCI_GETSELECTIONMODE) != SC_SEL_STREAM)
        return false;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long height = SendScintilla(SCI_TEXTHEIGHT, 0ul);
    const long screen = viewport()->height();
    long y = SendScintilla(SCI_POINTYFROMPOSITION, 0ul, caret);
    if (height <= 0 || y < 0 || y + height > screen)
        return false;
    // The column the caret keeps through a run of vertical moves.
    const long x = caret == rowMoveCaret_ ? rowMoveX_ : SendScintilla(SCI_POINTXFROMPOSITION, 0ul, caret);
    const bool page = rows < -1 || rows > 1;
    long targetY = y + rows * height;
    if (page || targetY < 0 || targetY + height > screen) {
        // The rows the caret goes to come onto the screen first, wrapped by a paint; a page moves the
        // text and the caret keeps its place on the screen.
        const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
        SendScintilla(SCI_LINESCROLL, 0ul, long(page ? rows : rows < 0 ? -1 : 1));
        viewport()->repaint();
        if (page) {
            if (SendScintilla(SCI_GETFIRSTVISIBLELINE) == first)
                targetY = rows < 0 ? 0 : screen - height;  // at the top or the end already
            else
                targetY = y;
        } else {
            y = SendScintilla(SCI_POINTYFROMPOSITION, 0ul, caret);
            targetY = y + rows * height;
        }
        if (targetY < 0)
            return true;  // the first row: nowhere to go
        targetY = std::min(targetY, screen - height);
    }
    const long target = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(std::max(0L, x)), targetY + height / 2);
    if (extend)
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(SendScintilla(SCI_GETANCHOR)), target);
    else
        SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(target));
    rowMoveCaret_ = target;
    rowMoveX_ = x;
    return true;
}

void EditWidget::buildDisplayTableSoon()
{
    // Once the window has settled after showing the document (its own deferred work runs first).
    constexpr int kSettleMs = 1000;
    if (!owner_->isWorker())
        displayTableTimer_.start(kSettleMs);
}

void EditWidget::buildDisplayTable()
{
    // While every line of a view is one line on the screen, unfolded and shown, the widget keeps no table
    // of display lines; the first line that wraps onto a second row (or the first fold) makes it build one
    // for the whole document in one go, 0.15 to 0.2 s on a page of 400,000 lines, and with wrapping on that
    // came with the key that made a line too long. Built here instead, in a pause of the input a moment
    // after a document is shown wrapped: a fold state set and set back makes the widget build it.
    if (const int wait = IdleGate::instance().quietIn()) {
        displayTableTimer_.start(wait);
        return;
    }
    if (SendScintilla(SCI_GETWRAPMODE) == SC_WRAP_NONE || !SendScintilla(SCI_GETFOLDEXPANDED, 0ul))
        return;
    SendScintilla(SCI_SETFOLDEXPANDED, 0ul, 0L);
    SendScintilla(SCI_SETFOLDEXPANDED, 0ul, 1L);
}

void EditWidget::recolor(int start, int end)
{
    if (styleVisibleOnly) {
        const long firstVisible = SendScintilla(SCI_GETFIRSTVISIBLELINE);
        const long lastVisible = firstVisible + SendScintilla(SCI_LINESONSCREEN) + 1;
        const long lastLine = SendScintilla(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(lastVisible));
        const long visibleEnd = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lastLine));
        if (end < 0 || end > visibleEnd)
            end = int(visibleEnd);
        if (start > end)
            return;
    }
    QsciScintilla::recolor(start, end);
}

namespace {
bool isInput(const QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// A printable key held with Alt (without Ctrl: Ctrl+Alt is how some keyboards give AltGr, which types the
// letters of a national layout) or with Meta. The widget's own Alt commands (column selection with
// Alt+Shift+arrows, Alt+Backspace) carry no printable text and are not chords here.
bool isCommandChord(const QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool alt = mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier);
    if (!alt && !mods.testFlag(Qt::MetaModifier))
        return false;
    const QString text = e->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// The keys of the widget's caret commands, whatever modifiers they come with.
bool movesCaret(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}
}  // namespace

bool EditWidget::event(QEvent *e)
{
    if (isInput(e))
        IdleGate::instance().noteInput();
    const bool done = QsciScintilla::event(e);
    if (shownDocument)
        flushTextChanged(shownDocument);
    return done;
}

bool EditWidget::viewportEvent(QEvent *e)
{
    if (isInput(e)) {
        IdleGate::instance().noteInput();
        // The user's own scrolling or click decides what shows from now on.
        showTries_ = 0;
    }
    const bool done = QsciScintilla::viewportEvent(e);
    if (e->type() == QEvent::Paint) {
        // The text area's width for wrapping at a column follows whatever changed since: the window's
        // size (also one given while the view was hidden), the line numbers' width, the font.
        if (owner_->wrapColumn_ > 0)
            owner_->applyWrapColumn();
        owner_->paintLineBreakMarks();
        showWhatWasAskedFor();
    }
    if (shownDocument)
        flushTextChanged(shownDocument);
    return done;
}

bool EditWidget::canInsertFromMimeData(const QMimeData *source) const
{
    if (takeFileDrops && !localFiles(source).isEmpty())
        return false;
    return QsciScintilla::canInsertFromMimeData(source);
}

void EditWidget::dragEnterEvent(QDragEnterEvent *e)
{
    if (takeFileDrops && !localFiles(e->mimeData()).isEmpty()) {
        e->acceptProposedAction();
        return;
    }
    QsciScintilla::dragEnterEvent(e);
}

void EditWidget::dragMoveEvent(QDragMoveEvent *e)
{
    if (takeFileDrops && !localFiles(e->mimeData()).isEmpty()) {
        e->acceptProposedAction();
        return;
    }
    QsciScintilla::dragMoveEvent(e);
}

void EditWidget::dropEvent(QDropEvent *e)
{
    const QStringList files = takeFileDrops ? localFiles(e->mimeData()) : QStringList();
    if (!files.isEmpty()) {
        e->acceptProposedAction();
        emit owner_->filesDropped(files);
        return;
    }
    QsciScintilla::dropEvent(e);
}

bool EditWidget::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == viewport() && e->type() == QEvent::Paint) {
        // The line count may have crossed a power of ten since the last paint (an edit, a load), and
        // the view may show a document of another size.
        owner_->fitLineNumberMargin();
        owner_->fitLayoutCache();
        resumeIdleUnlessLazy();
        emit owner_->painted();
    }
    return QsciScintilla::eventFilter(watched, e);
}

void EditWidget::keyPressEvent(QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (isCommandChord(e)) {
        // An Alt (or Meta) chord is a command for the window (a menu, a shortcut) or nothing: the editor
        // would type its letter over the selection when no menu took it.
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        const bool back = e->key() == Qt::Key_Backtab || mods == Qt::ShiftModifier;
        if (tabMovesFocus && (mods & ~Qt::ShiftModifier) == 0) {
            // A view that shows text to read passes the focus on, as a dialog's controls do.
            focusNextPrevChild(!back);
            e->accept();
            return;
        }
        if ((mods & ~Qt::ShiftModifier) == 0 && keyCommandHook &&
            keyCommandHook(back ? EditKeyCommand::BackTab : EditKeyCommand::Tab)) {
            e->accept();
            return;
        }
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier && !keepBlanks &&
        !isReadOnly() && !hasSelectedText()) {
        // The white space before the caret would end the line Enter leaves: it goes with the same edit.
        const long caret = SendScintilla(SCI_GETCURRENTPOS);
        const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
        const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        long from = caret;
        while (from > lineStart) {
            const int c = static_cast<int>(SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(from - 1)));
            if (c != ' ' && c != '\t')
                break;
            --from;
        }
        if (from < caret) {
            beginUndoAction();
            SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(from), caret - from);
            QsciScintilla::keyPressEvent(e);
            endUndoAction();
            return;
        }
    }
    if (movesCaret(e) && wrapsLazily()) {
        const int key = e->key();
        const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        if (vertical && (mods & ~Qt::ShiftModifier) == 0) {
            const int page = std::max(1, int(SendScintilla(SCI_LINESONSCREEN)) - 1);
            const int rows = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : key == Qt::Key_PageUp ? -page : page;
            if (moveByRows(rows, mods == Qt::ShiftModifier)) {
                e->accept();
                return;
            }
        }
        runUnwrapped([&] { QsciScintilla::keyPressEvent(e); });
        return;
    }
    QsciScintilla::keyPressEvent(e);
}

void EditWidget::contextMenuEvent(QContextMenuEvent *e)
{
    // The window's menu, or none: the editor's own menu would bypass the window's commands.
    if (QMenu *menu = owner_->contextMenu()) {
        menu->popup(e->globalPos());
        e->accept();
        return;
    }
    e->accept();
}

QsciScintilla *scintillaOf(const EditView &view)
{
    return view.sci_;
}

}  // namespace platform
