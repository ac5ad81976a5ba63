// Edit views: showing shared documents, applying schemes, markers, folding and key bindings.
#include "EditView.h"

#include "EditLineCommands.h"

#include "EditDocument.h"
#include "EditLock.h"
#include "EmbeddedCss.h"
#include "EditWidget.h"
#include "SchemeLexer.h"

#include <Qsci/qscicommandset.h>
#include <Qsci/qsciglobal.h>
#include <Qsci/qscilexerbatch.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciprinter.h>

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPainter>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <climits>
#include <cmath>
#include <utility>

namespace platform {

namespace {
using SB = QsciScintillaBase;

// A marked or flashed line keeps its own background and text under the caret: there the caret line is
// drawn as a frame, not as a background that would hide the mark's colours behind the caret-line colour.
void followCaretLineOverMarks(QsciScintillaBase *sci, int flashSlot)
{
    const unsigned ownMarks =
        (((1u << kLineMarkKinds) - 1u) << kLineMarkerFirst) | (1u << (kFlashMarkerFirst + flashSlot));
    const long line = sci->SendScintilla(SB::SCI_LINEFROMPOSITION, sci->SendScintilla(SB::SCI_GETCURRENTPOS));
    const bool framed = (static_cast<unsigned>(sci->SendScintilla(SB::SCI_MARKERGET, line)) & ownMarks) != 0;
    if (framed != (sci->SendScintilla(SB::SCI_GETCARETLINEFRAME) != 0))
        sci->SendScintilla(SB::SCI_SETCARETLINEFRAME, framed ? 2ul : 0ul);
}

// Every style in the one font of the text (its face and size; weight and slant stay the lexer's). Styles a
// lexer does not describe, and the brace, control-character, indent-guide and call-tip styles, would
// otherwise keep the engine's own default face, a proportional one; without a lexer the styles of the
// lexer before stay as it left them until the text is restyled. The line numbers keep the margins' font.
void setFontOfEveryStyle(QsciScintillaBase *sci, const QFont &font)
{
    const QByteArray face = font.family().toUtf8();
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    const long size = std::lround(points * SB::SC_FONT_SIZE_MULTIPLIER);
    for (unsigned long style = 0; style <= SB::STYLE_MAX; ++style) {
        if (style == SB::STYLE_LINENUMBER)
            continue;
        sci->SendScintilla(SB::SCI_STYLESETFONT, style, face.constData());
        sci->SendScintilla(SB::SCI_STYLESETSIZEFRACTIONAL, style, size);
    }
}

QPointer<EditView> g_worker;
int g_nextFlashSlot = 0;
bool g_workerGone = false;

void deleteWorker()
{
    g_workerGone = true;
    delete g_worker.data();
}

constexpr int kSymbolMargin = 1;
constexpr int kFoldMargin = 2;

// Word wrapping held off while a view changes its document or its lexer. With wrapping on, the widget
// measures every line of the document on either change to know its wrapped height (seconds on a big
// page); set while wrapping is off and wrapping turned back on afterwards, it wraps the lines shown
// first and the rest in idle time. What the user sees is the same: with `keepTop` the line at the top
// (and the part of it when it is wrapped) stays there.
class WrapPause {
public:
    WrapPause(EditWidget *sci, bool keepTop) : sci_(sci), mode_(sci->SendScintilla(SB::SCI_GETWRAPMODE))
    {
        if (mode_ == SB::SC_WRAP_NONE)
            return;
        if (keepTop) {
            const long first = sci_->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
            topLine_ = sci_->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(first));
            subLine_ = first - sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(topLine_));
        }
        sci_->SendScintilla(SB::SCI_SETWRAPMODE, static_cast<unsigned long>(SB::SC_WRAP_NONE));
    }
    ~WrapPause()
    {
        if (mode_ == SB::SC_WRAP_NONE)
            return;
        sci_->SendScintilla(SB::SCI_SETWRAPMODE, static_cast<unsigned long>(mode_));
        if (topLine_ >= 0) {
            // The lines above are wrapped again in idle time; the widget keeps the top line in place
            // while it does.
            sci_->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE,
                                static_cast<unsigned long>(sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(topLine_)) + subLine_));
        }
        sci_->buildDisplayTableSoon();
    }
    WrapPause(const WrapPause &) = delete;
    WrapPause &operator=(const WrapPause &) = delete;

private:
    EditWidget *sci_;
    long mode_;
    long topLine_ = -1;
    long subLine_ = 0;
};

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

// Up to this many lines a view keeps the layout of every line it has laid out (see fitLayoutCache).
constexpr long kKeepLayoutLines = 10000;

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

// --- the view ------------------------------------------------------------------------------------------

EditView::EditView(QWidget *parent) : QWidget(parent), sci_(new EditWidget(this, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sci_);
    setFocusProxy(sci_);
    connect(sci_, &QsciScintilla::cursorPositionChanged, this, &EditView::cursorPositionChanged);
    connect(sci_, &QsciScintilla::modificationChanged, this, &EditView::modificationChanged);
    sci_->reportChanges(SB::SC_MODEVENTMASKALL, false);
    connect(sci_, &QsciScintillaBase::SCN_CHARADDED, this, &EditView::characterAdded);
    connect(sci_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        followCaretLineOverMarks(sci_, flashSlot_);
        if (braceMatching_ && (updated & (SB::SC_UPDATE_CONTENT | SB::SC_UPDATE_SELECTION)))
            matchBraces((updated & SB::SC_UPDATE_CONTENT) != 0);
    });
    connect(sci_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char *, int, int, int, int, int, int, int) {
                if (type & (SB::SC_MOD_CHANGEMARKER | SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT))
                    followCaretLineOverMarks(sci_, flashSlot_);
            });
    connect(sci_, &QsciScintillaBase::SCN_MODIFYATTEMPTRO, this, [this] { noteEditRefused(document_.data()); });

    baseFont_ = sci_->font();
    sci_->setUtf8(true);
    sci_->setEolMode(QsciScintilla::EolWindows);
    sci_->setAutoCompletionSource(QsciScintilla::AcsNone);
    // Until a document arrives (its size decides: see applyIdleStyling).
    sci_->SendScintilla(SB::SCI_SETIDLESTYLING, SB::SC_IDLESTYLING_AFTERVISIBLE);

    // Bookmarks show their digit in the symbol margin.
    for (int n = 0; n < kBookmarkCount; ++n)
        sci_->markerDefine(static_cast<char>('0' + n), kBookmarkMarkerFirst + n);
    sci_->setMarginType(kSymbolMargin, QsciScintilla::SymbolMargin);
    sci_->setMarginMarkerMask(kSymbolMargin, ((1 << kBookmarkCount) - 1) | (1 << kLineBookmarkMarker));
    sci_->markerDefine(QsciScintilla::Bookmark, kLineBookmarkMarker);
    sci_->setMarkerBackgroundColor(QColor(0x3C, 0x78, 0xD8), kLineBookmarkMarker);
    sci_->setMarkerForegroundColor(QColor(0x1E, 0x3C, 0x6C), kLineBookmarkMarker);
    sci_->setMarginMarkerMask(0, 0);
    sci_->setMarginMarkerMask(kFoldMargin, SB::SC_MASK_FOLDERS);

    // Message lines and the flashed line: a line background and a text colour.
    for (int k = 0; k < kLineMarkKinds; ++k) {
        sci_->SendScintilla(SB::SCI_MARKERDEFINE, static_cast<unsigned long>(kLineMarkerFirst + k), static_cast<long>(SB::SC_MARK_BACKGROUND));
        sci_->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kLineTextIndicatorFirst + k), static_cast<long>(SB::INDIC_TEXTFORE));
    }
    flashSlot_ = g_nextFlashSlot++ % kFlashSlots;
    for (int slot = 0; slot < kFlashSlots; ++slot) {
        const bool own = slot == flashSlot_;
        sci_->SendScintilla(SB::SCI_MARKERDEFINE, static_cast<unsigned long>(kFlashMarkerFirst + slot),
                      static_cast<long>(own ? SB::SC_MARK_BACKGROUND : SB::SC_MARK_EMPTY));
        sci_->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kFlashTextIndicatorFirst + slot),
                      static_cast<long>(own ? SB::INDIC_TEXTFORE : SB::INDIC_HIDDEN));
        // The slot's matched and unmatched braces.
        for (int k = 0; k < 2; ++k)
            sci_->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kBraceIndicatorFirst + 2 * slot + k),
                                static_cast<long>(own ? SB::INDIC_TEXTFORE : SB::INDIC_HIDDEN));
    }
    // A file's own line breaks are kept on markers that no margin shows.
    for (int k = 0; k < kLineBreakMarkerCount; ++k)
        sci_->SendScintilla(SB::SCI_MARKERDEFINE, static_cast<unsigned long>(kLineBreakMarkerFirst + k),
                            static_cast<long>(SB::SC_MARK_EMPTY));
    setLineMarkColors(kLineMarkError, QColor(0xFF, 0xD0, 0xD0), Qt::black);
    setLineMarkColors(kLineMarkWarning, QColor(0xFF, 0xF0, 0xB0), Qt::black);
    setLineMarkColors(kLineMarkComment, QColor(0xD8, 0xF0, 0xD8), Qt::black);
    setFlashColors(QColor(0xC0, 0xD8, 0xFF), Qt::black);
    sci_->setFolding(QsciScintilla::BoxedTreeFoldStyle, kFoldMargin);
    // Typing past the right edge of a line that is not wrapped scrolls the view sideways, and the widget
    // scrolls by repainting all of it. By default it moves just far enough to bring the caret back, so
    // every few keys repaint the whole view; moving three times as far leaves room for many more keys.
    sci_->SendScintilla(SB::SCI_SETXCARETPOLICY, static_cast<unsigned long>(SB::CARET_SLOP | SB::CARET_EVEN | SB::CARET_JUMPS), 50L);
}

EditView::~EditView()
{
    sci_->shownDocument = nullptr;
    if (document_)
        document_->viewDetached(this);
}

EditView *EditView::worker()
{
    if (!g_worker) {
        auto *w = new EditView;
        w->worker_ = true;
        w->setAttribute(Qt::WA_DontShowOnScreen);
        g_worker = w;
        // Widgets must go before the application object does.
        if (!g_workerGone && QCoreApplication::instance())
            qAddPostRoutine(deleteWorker);
        g_workerGone = false;
    }
    return g_worker;
}

void EditView::setEditDocument(EditDocument *document)
{
    if (document == document_ && document)
        return;
    const WrapPause pause(sci_, false);
    if (document_) {
        markBraces(-1, -1, false, true);
        QObject::disconnect(appearanceConnection_);
        EditDocument *old = document_;
        document_ = nullptr;
        old->viewDetached(this);
    }
    document_ = document;
    sci_->shownDocument = document;
    if (document) {
        sci_->setDocument(document->qsciDocument());
        document->viewAttached(this);
        // The line break Enter types is the document's; the widget takes its own on a new document.
        const LineBreak typed = document->typedLineBreak();
        sci_->SendScintilla(SB::SCI_SETEOLMODE, typed == LineBreak::Lf   ? SB::SC_EOL_LF
                                                : typed == LineBreak::Cr ? SB::SC_EOL_CR
                                                                         : SB::SC_EOL_CRLF);
        if (!worker_)
            appearanceConnection_ =
                connect(document, &EditDocument::appearanceChanged, this, &EditView::applyAppearance);
    } else {
        sci_->setDocument(QsciDocument());
        sci_->setUtf8(true);
        sci_->SendScintilla(SB::SCI_SETEOLMODE, SB::SC_EOL_CRLF);
        // A blank document of the view's own: the editor reports its changes itself.
        sci_->reportChanges(SB::SC_MODEVENTMASKALL, false);
    }
    if (tabWidth_ > 0)
        sci_->setTabWidth(tabWidth_);
    if (indentationWidth_ >= 0)
        sci_->setIndentationWidth(indentationWidth_);
    if (useTabs_ >= 0)
        sci_->setIndentationsUseTabs(useTabs_ == 1);
    if (tabIndents_ >= 0)
        sci_->setTabIndents(tabIndents_ == 1);
    // The worker never paints: the document's lexer stays as the showing views set it.
    if (!worker_) {
        applyAppearance();
        followCaretLineOverMarks(sci_, flashSlot_);
        emit documentShown(document);
    }
}

void EditWidget::reportChanges(long eventMask, bool fromDocument)
{
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));
    QObject::disconnect(textChangedConnection_);
    if (fromDocument && shownDocument)
        textChangedConnection_ = connect(shownDocument, &EditDocument::textChanged, owner_, &EditView::textChanged);
    else
        textChangedConnection_ = connect(this, &QsciScintilla::textChanged, owner_, &EditView::textChanged);
}

SchemeLexer *EditView::lexerFor(const std::shared_ptr<const SyntaxScheme> &syntax,
                                const std::shared_ptr<const ColorScheme> &color)
{
    const QPair<const void *, const void *> key(syntax.get(), color.get());
    SchemeLexer *&lexer = lexers_[key];
    if (!lexer) {
        lexer = new SchemeLexer(syntax, color, this);
        keepAlive_.push_back(syntax);
        if (color)
            keepAlive_.push_back(color);
    }
    return lexer;
}

void EditView::applyAppearance()
{
    const WrapPause pause(sci_, true);
    std::shared_ptr<const SyntaxScheme> syntax = document_ ? document_->activeSyntaxScheme() : nullptr;
    if (syntax) {
        SchemeLexer *lexer = lexerFor(syntax, document_->activeColorScheme());
        lexer->applyBaseStyle(baseText_, baseBackground_, baseFont_);
        sci_->setLexer(lexer);
    } else if (QsciLexer *lexer = builtInLexer(document_ ? document_->builtInLexer() : BuiltInLexer::None)) {
        // Every style of the lexer in the base font: QsciScintilla::setFont does nothing while a lexer
        // is set, so the font goes to the lexer itself.
        lexer->setDefaultFont(baseFont_);
        lexer->setFont(baseFont_, -1);
        // Paper and plain text from the view's own colours, as the scheme lexers have them: a built-in
        // lexer takes its paper from the desktop palette but gives its text fixed colours, which under a
        // dark desktop theme is black on dark grey. Its syntax colours stay; style 0 is every built-in
        // lexer's plain text.
        lexer->setDefaultColor(baseText_);
        lexer->setDefaultPaper(baseBackground_);
        lexer->setPaper(baseBackground_, -1);
        lexer->setColor(baseText_, 0);
        sci_->setLexer(lexer);
        setFontOfEveryStyle(sci_, baseFont_);
    } else {
        sci_->setLexer(nullptr);
        // Without a lexer the editor waits for its owner to style the text, and its idle styling asks
        // again and again for text nobody styles: a timer firing without pause for as long as the text
        // is shown. The null lexer styles it all as plain text at once.
        sci_->SendScintilla(SB::SCI_SETLEXER, SB::SCLEX_NULL);
        sci_->setColor(baseText_);
        sci_->setPaper(baseBackground_);
        sci_->setFont(baseFont_);
        setFontOfEveryStyle(sci_, baseFont_);
    }
    // CSS inside <style> blocks: text colours of the colour scheme's classes.
    const std::shared_ptr<const ColorScheme> color = document_ ? document_->activeColorScheme() : nullptr;
    for (int k = 0; k < kCssIndicatorCount; ++k) {
        const SchemeClass *c = color ? color->find(QString::fromLatin1(kCssIndicatorClasses[k])) : nullptr;
        sci_->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kCssIndicatorFirst + k),
                      static_cast<long>(SB::INDIC_TEXTFORE));
        sci_->SendScintilla(SB::SCI_INDICSETFORE, static_cast<unsigned long>(kCssIndicatorFirst + k),
                      c && c->foreground ? *c->foreground : baseText_);
    }
    // Setting a lexer resets the word characters; the document's separators win.
    if (document_)
        sci_->SendScintilla(SB::SCI_SETWORDCHARS, 0ul, document_->wordCharacters().constData());
    // Another document or another font: the line numbers may need another width.
    lineNumberDigits_ = 0;
    fitLineNumberMargin();
    fitLayoutCache();
}

QsciLexer *EditView::builtInLexer(BuiltInLexer kind)
{
    if (kind == BuiltInLexer::None)
        return nullptr;
    QObject *&made = builtInLexers_[static_cast<int>(kind)];
    if (!made) {
        switch (kind) {
        case BuiltInLexer::None: break;
        case BuiltInLexer::Html: made = new QsciLexerHTML(this); break;
        case BuiltInLexer::Xml: made = new QsciLexerXML(this); break;
        case BuiltInLexer::Css: made = new QsciLexerCSS(this); break;
        case BuiltInLexer::JavaScript: made = new QsciLexerJavaScript(this); break;
        case BuiltInLexer::Sql: made = new QsciLexerSQL(this); break;
        case BuiltInLexer::Perl: made = new QsciLexerPerl(this); break;
        case BuiltInLexer::Python: made = new QsciLexerPython(this); break;
        case BuiltInLexer::Batch: made = new QsciLexerBatch(this); break;
        case BuiltInLexer::Properties: made = new QsciLexerProperties(this); break;
        }
    }
    return static_cast<QsciLexer *>(made);
}

void EditView::setBaseStyle(const QColor &text, const QColor &background, const QFont &font)
{
    baseText_ = text;
    baseBackground_ = background;
    baseFont_ = font;
    if (!worker_)
        applyAppearance();
}

void EditView::setLineMarkColors(int kind, const QColor &background, const QColor &text)
{
    if (kind < 1 || kind > kLineMarkKinds)
        return;
    sci_->SendScintilla(SB::SCI_MARKERSETBACK, kLineMarkerFirst + kind - 1, background);
    sci_->SendScintilla(SB::SCI_INDICSETFORE, kLineTextIndicatorFirst + kind - 1, text);
}

void EditView::setFlashColors(const QColor &background, const QColor &text)
{
    sci_->SendScintilla(SB::SCI_MARKERSETBACK, kFlashMarkerFirst + flashSlot_, background);
    sci_->SendScintilla(SB::SCI_INDICSETFORE, kFlashTextIndicatorFirst + flashSlot_, text);
}

void EditView::setFlashLine(int line)
{
    const int marker = kFlashMarkerFirst + flashSlot_;
    const long length = sci_->SendScintilla(SB::SCI_GETLENGTH);
    sci_->SendScintilla(SB::SCI_MARKERDELETEALL, marker);
    sci_->SendScintilla(SB::SCI_SETINDICATORCURRENT, kFlashTextIndicatorFirst + flashSlot_);
    sci_->SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0ul, length);
    if (line < 0 || line >= sci_->SendScintilla(SB::SCI_GETLINECOUNT))
        return;
    sci_->SendScintilla(SB::SCI_MARKERADD, static_cast<unsigned long>(line), static_cast<long>(marker));
    const long start = sci_->SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    const long end = sci_->SendScintilla(SB::SCI_GETLINEENDPOSITION, line);
    sci_->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
    followCaretLineOverMarks(sci_, flashSlot_);
}

int EditView::flashLine() const
{
    return static_cast<int>(sci_->SendScintilla(SB::SCI_MARKERNEXT, 0, 1u << (kFlashMarkerFirst + flashSlot_)));
}

int64_t EditView::caretOffset() const
{
    if (!document_)
        return 0;
    return document_->positions().offsetFromPosition(sci_->SendScintilla(SB::SCI_GETCURRENTPOS));
}

void EditView::setCaretOffset(int64_t offset)
{
    if (!document_)
        return;
    sci_->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(document_->positions().positionFromOffset(offset)));
    if (sci_->wrapsLazily())
        sci_->keepCaretShown();
    // Up and down (also with Shift) go on from this column, not from where the user last put the caret.
    sci_->SendScintilla(SB::SCI_CHOOSECARETX);
}

void EditView::selectionOffsets(int64_t &anchor, int64_t &caret) const
{
    if (!document_) {
        anchor = caret = 0;
        return;
    }
    anchor = document_->positions().offsetFromPosition(sci_->SendScintilla(SB::SCI_GETANCHOR));
    caret = document_->positions().offsetFromPosition(sci_->SendScintilla(SB::SCI_GETCURRENTPOS));
}

void EditView::setSelectionOffsets(int64_t anchor, int64_t caret)
{
    if (!document_)
        return;
    const EditPositions &pos = document_->positions();
    sci_->SendScintilla(SB::SCI_SETSEL, static_cast<unsigned long>(pos.positionFromOffset(anchor)),
                  static_cast<long>(pos.positionFromOffset(caret)));
    if (sci_->wrapsLazily())
        sci_->keepCaretShown();
    sci_->SendScintilla(SB::SCI_CHOOSECARETX);
}

EditViewState EditView::saveState() const
{
    EditViewState state;
    selectionOffsets(state.anchor, state.caret);
    state.firstVisibleLine =
        static_cast<int>(sci_->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, sci_->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE)));
    state.xOffset = static_cast<int>(sci_->SendScintilla(SB::SCI_GETXOFFSET));
    const int lines = static_cast<int>(sci_->SendScintilla(SB::SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line)
        if ((sci_->SendScintilla(SB::SCI_GETFOLDLEVEL, line) & SB::SC_FOLDLEVELHEADERFLAG) && !sci_->SendScintilla(SB::SCI_GETFOLDEXPANDED, line))
            state.foldedLines.push_back(line);
    return state;
}

void EditView::restoreState(const EditViewState &state)
{
    if (!state.foldedLines.empty()) {
        sci_->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
        const int lines = static_cast<int>(sci_->SendScintilla(SB::SCI_GETLINECOUNT));
        for (int line : state.foldedLines)
            if (line < lines && (sci_->SendScintilla(SB::SCI_GETFOLDLEVEL, line) & SB::SC_FOLDLEVELHEADERFLAG))
                sci_->SendScintilla(SB::SCI_FOLDLINE, static_cast<unsigned long>(line), static_cast<long>(SB::SC_FOLDACTION_CONTRACT));
    }
    setSelectionOffsets(state.anchor, state.caret);
    sci_->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, state.firstVisibleLine));
    sci_->SendScintilla(SB::SCI_SETXOFFSET, state.xOffset);
    // The editor tells of a caret move only when it paints, and a view restored with its updates off (a
    // tool's new version of the text) may never have told: the position shown beside it must follow now.
    emit cursorPositionChanged();
}

// --- folding ---------------------------------------------------------------------------------------

void EditView::foldEverything()
{
    sci_->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    const int lines = static_cast<int>(sci_->SendScintilla(SB::SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line)
        if (sci_->SendScintilla(SB::SCI_GETFOLDLEVEL, line) & SB::SC_FOLDLEVELHEADERFLAG)
            sci_->SendScintilla(SB::SCI_SETFOLDEXPANDED, static_cast<unsigned long>(line), 0L);
    // Contracting the top level hides everything below it; inner folds are already marked folded.
    sci_->SendScintilla(SB::SCI_FOLDALL, SB::SC_FOLDACTION_CONTRACT);
}

void EditView::unfoldEverything()
{
    sci_->SendScintilla(SB::SCI_FOLDALL, SB::SC_FOLDACTION_EXPAND);
}

void EditView::foldTopLevel()
{
    sci_->SendScintilla(SB::SCI_FOLDALL, SB::SC_FOLDACTION_CONTRACT);
}

void EditView::unfoldTopLevel()
{
    sci_->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    const int lines = static_cast<int>(sci_->SendScintilla(SB::SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line) {
        const long level = sci_->SendScintilla(SB::SCI_GETFOLDLEVEL, line);
        if ((level & SB::SC_FOLDLEVELHEADERFLAG) && (level & SB::SC_FOLDLEVELNUMBERMASK) == SB::SC_FOLDLEVELBASE)
            sci_->SendScintilla(SB::SCI_FOLDLINE, static_cast<unsigned long>(line), static_cast<long>(SB::SC_FOLDACTION_EXPAND));
    }
}

int EditView::topFoldLine(int line)
{
    const int lines = static_cast<int>(sci_->SendScintilla(SB::SCI_GETLINECOUNT));
    if (line < 0 || line >= lines)
        return -1;
    // A line's header flag is known once the line after it has been styled.
    const int upTo = std::min(line + 1, lines - 1);
    sci_->SendScintilla(SB::SCI_COLOURISE, 0ul, sci_->SendScintilla(SB::SCI_GETLINEENDPOSITION, upTo));
    int top = -1;
    int current = line;
    const long own = sci_->SendScintilla(SB::SCI_GETFOLDLEVEL, current);
    if (own & SB::SC_FOLDLEVELHEADERFLAG)
        top = current;
    for (int parent = static_cast<int>(sci_->SendScintilla(SB::SCI_GETFOLDPARENT, current)); parent >= 0;
         parent = static_cast<int>(sci_->SendScintilla(SB::SCI_GETFOLDPARENT, current))) {
        top = parent;
        current = parent;
    }
    if (top < 0)
        return -1;
    const long level = sci_->SendScintilla(SB::SCI_GETFOLDLEVEL, top);
    return (level & SB::SC_FOLDLEVELNUMBERMASK) == SB::SC_FOLDLEVELBASE ? top : -1;
}

bool EditView::foldTopAround(int line)
{
    const int top = topFoldLine(line);
    if (top < 0)
        return false;
    sci_->SendScintilla(SB::SCI_FOLDLINE, static_cast<unsigned long>(top), static_cast<long>(SB::SC_FOLDACTION_CONTRACT));
    return true;
}

void EditView::foldTopLevelFrom(int line)
{
    sci_->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    const int lines = static_cast<int>(sci_->SendScintilla(SB::SCI_GETLINECOUNT));
    const int top = topFoldLine(line);
    for (int l = top >= 0 ? top : std::max(line, 0); l < lines; ++l) {
        const long level = sci_->SendScintilla(SB::SCI_GETFOLDLEVEL, l);
        if ((level & SB::SC_FOLDLEVELHEADERFLAG) && (level & SB::SC_FOLDLEVELNUMBERMASK) == SB::SC_FOLDLEVELBASE)
            sci_->SendScintilla(SB::SCI_FOLDLINE, static_cast<unsigned long>(l), static_cast<long>(SB::SC_FOLDACTION_CONTRACT));
    }
}

bool EditView::isLineVisible(int line) const
{
    return sci_->SendScintilla(SB::SCI_GETLINEVISIBLE, line) != 0;
}

// --- keys ------------------------------------------------------------------------------------------

bool EditView::bindsKey(int key) const
{
    return sci_->standardCommands()->boundTo(key) != nullptr;
}

bool EditView::removeKeyBinding(int key)
{
    QsciCommand *command = sci_->standardCommands()->boundTo(key);
    if (!command)
        return false;
    if (command->key() == key)
        command->setKey(0);
    if (command->alternateKey() == key)
        command->setAlternateKey(0);
    return true;
}

// --- finding the view of a widget ---------------------------------------------------------------------

EditView *EditView::of(const QObject *object)
{
    if (auto *view = qobject_cast<EditView *>(const_cast<QObject *>(object)))
        return view;
    if (auto *widget = qobject_cast<EditWidget *>(const_cast<QObject *>(object)))
        return widget->owner();
    return nullptr;
}

void EditView::installEditorEventFilter(QObject *filter)
{
    sci_->installEventFilter(filter);
}

void EditView::removeEditorEventFilter(QObject *filter)
{
    sci_->removeEventFilter(filter);
}

QFont EditView::textFont() const
{
    QFont font;
    // Style 0 (plain text with or without a lexer): its face and size as Scintilla draws them.
    QByteArray face(256, '\0');
    sci_->SendScintilla(SB::SCI_STYLEGETFONT, 0ul, face.data());
    font.setFamily(QString::fromUtf8(face.constData()));
    font.setPointSize(static_cast<int>(sci_->SendScintilla(SB::SCI_STYLEGETSIZE, 0ul)));
    return font;
}

std::vector<QFont> EditView::textStyleFonts() const
{
    std::vector<QFont> fonts;
    for (unsigned long style = 0; style <= SB::STYLE_MAX; ++style) {
        if (style == SB::STYLE_LINENUMBER)
            continue;
        QByteArray face(256, '\0');
        sci_->SendScintilla(SB::SCI_STYLEGETFONT, style, face.data());
        QFont font;
        font.setFamily(QString::fromUtf8(face.constData()));
        font.setPointSizeF(double(sci_->SendScintilla(SB::SCI_STYLEGETSIZEFRACTIONAL, style)) / SB::SC_FONT_SIZE_MULTIPLIER);
        fonts.push_back(font);
    }
    return fonts;
}

// --- caret, selection and text --------------------------------------------------------------------------

LineCharacter EditView::caretLineCharacter() const
{
    if (!document_)
        return {0, 0};
    return document_->positions().lineCharacterFromPosition(sci_->SendScintilla(SB::SCI_GETCURRENTPOS));
}

bool EditView::hasSelectedText() const
{
    return sci_->hasSelectedText();
}

QString EditView::selectedText() const
{
    return sci_->selectedText();
}

void EditView::replaceSelection(const QString &text)
{
    sci_->beginUndoAction();
    sci_->replaceSelectedText(text);
    sci_->endUndoAction();
}

int EditView::selectionStartColumn() const
{
    const long start = sci_->SendScintilla(SB::SCI_GETSELECTIONSTART);
    return static_cast<int>(sci_->SendScintilla(SB::SCI_GETCOLUMN, static_cast<unsigned long>(start)));
}

void EditView::insertAtCaret(const QString &text)
{
    sci_->insert(text);
}

void EditView::newLineCommand()
{
    sci_->SendScintilla(SB::SCI_NEWLINE);
}

void EditView::tabCommand()
{
    sci_->SendScintilla(SB::SCI_TAB);
}

void EditView::unindentCommand()
{
    const long pos = sci_->SendScintilla(SB::SCI_GETCURRENTPOS);
    const long line = sci_->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const long indentEnd = sci_->SendScintilla(SB::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line));
    const long lineStart = sci_->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    if (pos == lineStart || pos > indentEnd)
        return;
    // Backspace in the indentation with backspace-unindents on removes one indentation level.
    const bool was = sci_->backspaceUnindents();
    sci_->setBackspaceUnindents(true);
    sci_->SendScintilla(SB::SCI_DELETEBACK);
    sci_->setBackspaceUnindents(was);
}

int EditView::firstVisibleLine() const
{
    return static_cast<int>(sci_->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, sci_->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE)));
}

void EditView::setFirstVisibleLine(int line)
{
    sci_->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, line));
}

void EditView::ensureLineVisible(int line)
{
    if (sci_->wrapsLazily()) {
        // Unfolded and scrolled to with every line one row, then kept in view as the screen wraps.
        sci_->runUnwrapped([&] { sci_->ensureLineVisible(line); });
        sci_->keepLineShown(line);
        return;
    }
    sci_->ensureLineVisible(line);
}

bool EditView::isLineShown(int line) const
{
    if (line < 0 || line >= sci_->SendScintilla(SB::SCI_GETLINECOUNT) || !isLineVisible(line))
        return false;
    const long row = sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    const long top = sci_->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
    return row >= top && row < top + sci_->SendScintilla(SB::SCI_LINESONSCREEN);
}

void EditView::ensureCaretVisible()
{
    sci_->ensureCursorVisible();
    if (sci_->wrapsLazily())
        sci_->keepCaretShown();
}

void EditView::repaintText()
{
    sci_->viewport()->update();
}

QWidget *EditView::textArea() const
{
    return sci_->viewport();
}

int EditView::lineMiddleY(int line) const
{
    const long pos = sci_->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return static_cast<int>(sci_->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, pos)) +
           static_cast<int>(sci_->SendScintilla(SB::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))) / 2;
}

int EditView::styleAt(int64_t offset) const
{
    if (!document_)
        return 0;
    const intptr_t pos = document_->positions().positionFromOffset(offset);
    return static_cast<int>(sci_->SendScintilla(SB::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
}

// --- editing commands -----------------------------------------------------------------------------------

void EditView::undo() { sci_->undo(); }
void EditView::redo() { sci_->redo(); }
void EditView::cut() { sci_->cut(); }
void EditView::copy() { sci_->copy(); }
void EditView::paste() { sci_->paste(); }
void EditView::selectAll() { sci_->selectAll(true); }
bool EditView::isReadOnly() const { return readOnly_ || sci_->isReadOnly(); }

void EditView::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // The view's own blank document takes the state too, so typing is refused by the editor itself.
    if (!document_)
        sci_->setReadOnly(readOnly);
}

void EditView::deleteLine()
{
    if (!isReadOnly())
        sci_->SendScintilla(SB::SCI_LINEDELETE);
}

void EditView::deleteToLineEnd()
{
    if (!isReadOnly())
        sci_->SendScintilla(SB::SCI_DELLINERIGHT);
}

void EditView::newLine()
{
    if (!isReadOnly())
        sci_->SendScintilla(SB::SCI_NEWLINE);
}

namespace {
// The lines the selection touches; a selection that ends at a line's start leaves that line out.
void selectedLines(QsciScintilla *sci, int &first, int &last)
{
    const long start = sci->SendScintilla(SB::SCI_GETSELECTIONSTART);
    const long end = sci->SendScintilla(SB::SCI_GETSELECTIONEND);
    first = static_cast<int>(sci->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
    last = static_cast<int>(sci->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    if (last > first && sci->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last)) == end)
        --last;
}

// The indentation of the nearest non-blank line above `line`, -1 when there is none.
int previousIndentation(QsciScintilla *sci, int line)
{
    for (int l = line - 1; l >= 0; --l) {
        const long indentEnd = sci->SendScintilla(SB::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(l));
        const long lineEnd = sci->SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(l));
        if (indentEnd < lineEnd)
            return sci->indentation(l);
    }
    return -1;
}

void shiftLines(QsciScintilla *sci, bool in, bool toPrevious)
{
    int first = 0, last = 0;
    selectedLines(sci, first, last);
    const int width = sci->indentationWidth() > 0 ? sci->indentationWidth() : sci->tabWidth();
    const int current = sci->indentation(first);
    int delta = in ? width : -width;
    if (toPrevious) {
        // The step the text above shows: its indentation when that lies beyond (in) or before (out) ours.
        const int previous = previousIndentation(sci, first);
        if (previous >= 0 && (in ? previous > current : previous < current))
            delta = previous - current;
    }
    sci->beginUndoAction();
    for (int line = first; line <= last; ++line)
        sci->setIndentation(line, std::max(0, sci->indentation(line) + delta));
    sci->endUndoAction();
}
}  // namespace

void EditView::indentLines(bool toPrevious)
{
    if (!isReadOnly())
        shiftLines(sci_, true, toPrevious);
}

void EditView::unindentLines(bool toPrevious)
{
    if (!isReadOnly())
        shiftLines(sci_, false, toPrevious);
}
bool EditView::overwriteMode() const { return sci_->overwriteMode(); }
void EditView::setOverwriteMode(bool on) { sci_->setOverwriteMode(on); }

namespace {
// Set while a view hands an event to the editor inside: an event the editor does not take comes back
// up to the view, which must not hand it down again.
bool g_forwarding = false;

void forwardTo(QWidget *editor, QEvent *e)
{
    if (g_forwarding) {
        e->ignore();
        return;
    }
    g_forwarding = true;
    QCoreApplication::sendEvent(editor, e);
    g_forwarding = false;
    // The editor's own delivery already went on to the parents when it left the event.
    e->accept();
}
}  // namespace

void EditView::keyPressEvent(QKeyEvent *e)
{
    forwardTo(sci_, e);
}

void EditView::keyReleaseEvent(QKeyEvent *e)
{
    forwardTo(sci_, e);
}

void EditView::inputMethodEvent(QInputMethodEvent *e)
{
    forwardTo(sci_, e);
}

bool EditView::isUndoAvailable() const { return sci_->isUndoAvailable(); }
bool EditView::isRedoAvailable() const { return sci_->isRedoAvailable(); }

// --- look and behaviour ---------------------------------------------------------------------------------

// The editor keeps tab width, indent width and tab use with each document it shows: the view remembers
// what it was given and gives it again to every document it is switched to.
void EditView::setTabWidth(int width)
{
    tabWidth_ = width;
    sci_->setTabWidth(width);
}
int EditView::tabWidth() const { return sci_->tabWidth(); }
void EditView::setIndentationWidth(int width)
{
    indentationWidth_ = width;
    sci_->setIndentationWidth(width);
}
int EditView::indentationWidth() const { return sci_->indentationWidth(); }
void EditView::setAutoIndent(bool on) { sci_->setAutoIndent(on); }
void EditView::setTabIndents(bool on)
{
    tabIndents_ = on ? 1 : 0;  // the editor keeps it with the document: a document shown later gets it too
    sci_->setTabIndents(on);
}
void EditView::setBackspaceUnindents(bool on) { sci_->setBackspaceUnindents(on); }
bool EditView::backspaceUnindents() const { return sci_->backspaceUnindents(); }
void EditView::setIndentationGuides(bool on) { sci_->setIndentationGuides(on); }
void EditView::setIndentationsUseTabs(bool on)
{
    useTabs_ = on ? 1 : 0;
    sci_->setIndentationsUseTabs(on);
}
bool EditView::indentationsUseTabs() const { return sci_->indentationsUseTabs(); }

void EditView::setWhitespaceVisible(bool visible)
{
    sci_->setWhitespaceVisibility(visible ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
}

long textAreaLeft(QsciScintilla *sci)
{
    long left = sci->SendScintilla(SB::SCI_GETMARGINLEFT);
    for (int m = 0; m < 5; ++m)
        left += sci->SendScintilla(SB::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(m));
    return left;
}

void EditView::setLineBreaksVisible(bool visible)
{
    lineBreaksVisible_ = visible;
    syncLineBreakMarks();
    sci_->viewport()->update();
}

void EditView::setLineBreakOfNewDocuments(LineBreak newDocuments)
{
    newDocumentsBreak_ = newDocuments;
    syncLineBreakMarks();
    sci_->viewport()->update();
}

bool EditView::drawsLineBreaks(LineBreak *shown) const
{
    // A document that holds its breaks as the file has them shows them through the editor's own marks.
    if (!lineBreaksVisible_ || !document_ || document_->lineBreakPolicy() != LineBreakPolicy::HoldCrLf)
        return false;
    const LineBreak own = document_->fileLineBreak().value_or(newDocumentsBreak_);
    if (shown)
        *shown = own;
    return own != LineBreak::CrLf;
}

void EditView::syncLineBreakMarks()
{
    // The editor would mark the CR LF it holds; for a file of other breaks the view marks them instead.
    const bool editorMarks = lineBreaksVisible_ && !drawsLineBreaks(nullptr);
    if (sci_->eolVisibility() != editorMarks)
        sci_->setEolVisibility(editorMarks);
}

void EditView::paintLineBreakMarks()
{
    // Runs after the editor has painted its text area: the document or its file's break may have changed
    // since the last paint (a load, another tab's document).
    syncLineBreakMarks();
    LineBreak shown = LineBreak::CrLf;
    if (!drawsLineBreaks(&shown))
        return;
    QWidget *area = sci_->viewport();
    const QString mark = shown == LineBreak::Lf ? QStringLiteral("LF") : QStringLiteral("CR");
    const long lines = sci_->SendScintilla(SB::SCI_GETLINECOUNT);
    long line = sci_->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(sci_->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE)));
    const auto colour = [this](int message) {
        const long bgr = sci_->SendScintilla(message, static_cast<unsigned long>(SB::STYLE_DEFAULT));
        return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
    };
    const QColor fore = colour(SB::SCI_STYLEGETFORE), back = colour(SB::SCI_STYLEGETBACK);
    QPainter painter(area);
    QFont font = sci_->font();
    font.setPointSizeF(std::max(4.0, font.pointSizeF() * 0.8));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(mark);
    const long textLeft = textAreaLeft(sci_);
    painter.setClipRect(QRect(int(textLeft), 0, area->width() - int(textLeft), area->height()));
    // The last line has no break after it.
    for (; line < lines - 1; ++line) {
        if (!sci_->SendScintilla(SB::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)))
            continue;
        const long end = sci_->SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const int x = int(sci_->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0ul, end));
        const int y = int(sci_->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, end));
        if (y >= area->height())
            break;
        const int height = int(sci_->SendScintilla(SB::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        if (x >= area->width())
            continue;
        // A blob as the editor draws its own marks: the text's colour as the ground, the paper's as the letters.
        const QRect blob(x + 1, y + 1, textWidth + 6, std::max(4, height - 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fore);
        painter.drawRoundedRect(blob, 2, 2);
        painter.setPen(back);
        painter.drawText(blob, Qt::AlignCenter, mark);
    }
}

void EditView::setWrap(EditWrap wrap)
{
    sci_->setWrapMode(wrap == EditWrap::Word         ? QsciScintilla::WrapWord
                      : wrap == EditWrap::Character  ? QsciScintilla::WrapCharacter
                      : wrap == EditWrap::Whitespace ? QsciScintilla::WrapWhitespace
                                                     : QsciScintilla::WrapNone);
    fitLayoutCache();
    if (wrap != EditWrap::None)
        sci_->buildDisplayTableSoon();
    sci_->resumeIdleUnlessLazy();
}

EditWrap EditView::wrap() const
{
    switch (sci_->wrapMode()) {
    case QsciScintilla::WrapWord: return EditWrap::Word;
    case QsciScintilla::WrapCharacter: return EditWrap::Character;
    case QsciScintilla::WrapWhitespace: return EditWrap::Whitespace;
    default: return EditWrap::None;
    }
}

void EditView::setCaretLineVisible(bool visible) { sci_->setCaretLineVisible(visible); }
bool EditView::caretLineVisible() const { return sci_->SendScintilla(SB::SCI_GETCARETLINEVISIBLE) != 0; }
void EditView::setCaretLineBackground(const QColor &color) { sci_->setCaretLineBackgroundColor(color); }
void EditView::setLineNumbersVisible(bool visible)
{
    sci_->setMarginLineNumbers(0, visible);
    lineNumberDigits_ = 0;
    fitLineNumberMargin();
}
bool EditView::lineNumbersVisible() const { return sci_->marginLineNumbers(0); }
void EditView::setLineNumberWidth(const QString &sample)
{
    fitLineNumbers_ = false;
    sci_->setMarginWidth(0, sample);
}
int EditView::lineNumberMarginWidth() const { return sci_->marginWidth(0); }
void EditView::setMarginsFont(const QFont &font)
{
    sci_->setMarginsFont(font);
    lineNumberDigits_ = 0;
    fitLineNumberMargin();
}

void EditView::setBookmarkBarVisible(bool visible) { sci_->setMarginWidth(kSymbolMargin, visible ? 16 : 0); }
bool EditView::bookmarkBarVisible() const { return sci_->marginWidth(kSymbolMargin) > 0; }
void EditView::setFoldBarVisible(bool visible) { sci_->setMarginWidth(kFoldMargin, visible ? 14 : 0); }
bool EditView::foldBarVisible() const { return sci_->marginWidth(kFoldMargin) > 0; }

void EditView::hideMargins()
{
    for (int margin = 0; margin < 3; ++margin)
        sci_->setMarginWidth(margin, 0);
}

void EditView::setBraceMatching(bool on)
{
    // Matched here rather than by the widget: it marks braces with a style of its own and repaints the
    // whole view whenever they move, which in HTML (where "<" and ">" count) was nearly every key.
    // Indicators repaint the characters that change.
    sci_->setBraceMatching(QsciScintilla::NoBraceMatch);
    braceMatching_ = on;
    if (on)
        matchBraces(true);
    else
        markBraces(-1, -1, false, true);
}

void EditView::matchBraces(bool textChanged)
{
    // The brace before the caret, else the one after it; a brace counts in the lexer's brace style
    // (any style when it has none). Python's colon stands for the block it opens, to its last line.
    const QsciLexer *lexer = sci_->lexer();
    const int braceStyle = lexer ? lexer->braceStyle() : -1;
    const bool python = lexer && qstrcmp(lexer->lexer(), "python") == 0;
    bool colon = false;
    const auto braceAt = [&](long pos) {
        const char c = static_cast<char>(sci_->SendScintilla(SB::SCI_GETCHARAT, static_cast<unsigned long>(pos)));
        if (c == ':' && python) {
            colon = true;
            return true;
        }
        if (!c || !std::strchr("[](){}<>", c))
            return false;
        return braceStyle < 0 ||
               (sci_->SendScintilla(SB::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)) & 0x1f) == braceStyle;
    };
    const long caret = sci_->SendScintilla(SB::SCI_GETCURRENTPOS);
    long brace = -1;
    if (caret > 0 && braceAt(caret - 1))
        brace = caret - 1;
    else if (braceAt(caret))
        brace = caret;
    long other = -1;
    if (brace >= 0) {
        if (colon) {
            const long line = sci_->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(brace));
            const long last = sci_->SendScintilla(SB::SCI_GETLASTCHILD, static_cast<unsigned long>(line), -1L);
            other = sci_->SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
        } else {
            other = sci_->SendScintilla(SB::SCI_BRACEMATCH, static_cast<unsigned long>(brace), 0L);
        }
    }
    markBraces(brace, other, brace >= 0 && other < 0, textChanged);
    // The indentation guide between a pair on lines apart is lit too. (Between braces on one line it
    // would light a guide of other lines, and follow the braces with a whole repaint at each key.)
    long guide = 0;
    const auto lineOf = [this](long pos) { return sci_->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)); };
    const auto columnOf = [this](long pos) { return sci_->SendScintilla(SB::SCI_GETCOLUMN, static_cast<unsigned long>(pos)); };
    if (brace >= 0 && other >= 0 && lineOf(brace) != lineOf(other)) {
        long braceColumn = columnOf(brace);
        long otherColumn = columnOf(other);
        if (colon) {
            // The block's guide: the line's indentation, or one step in from the next line's.
            const long line = lineOf(brace);
            braceColumn = columnOf(sci_->SendScintilla(SB::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line)));
            const long next = columnOf(sci_->SendScintilla(SB::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line + 1)));
            const long step = sci_->SendScintilla(SB::SCI_GETINDENT);
            if (next - step > 1)
                braceColumn = next - step;
            if (otherColumn == 0)
                otherColumn = braceColumn;
        }
        guide = std::min(braceColumn, otherColumn);
    }
    if (sci_->SendScintilla(SB::SCI_GETHIGHLIGHTGUIDE) != guide)
        sci_->SendScintilla(SB::SCI_SETHIGHLIGHTGUIDE, static_cast<unsigned long>(guide));
}

void EditView::markBraces(long brace, long other, bool bad, bool textChanged)
{
    const long first = brace >= 0 && other >= 0 ? std::min(brace, other) : brace;
    const long second = brace >= 0 && other >= 0 ? std::max(brace, other) : -1;
    // After an edit the marks may have moved with the text: set again (a mark set where it is already
    // repaints nothing). With none shown there is nothing that could have moved.
    const bool same = first == shownBraces_[0] && second == shownBraces_[1] && bad == shownBraceBad_;
    if (same && (!textChanged || first < 0))
        return;
    const int matched = kBraceIndicatorFirst + 2 * flashSlot_;
    const int unmatched = matched + 1;
    // The colours are the widget's own for braces (what its lexer gives them); each change of an
    // indicator's colour repaints everything, so it is set only when it differs.
    const auto follow = [this](int indicator, int style) {
        const long colour = sci_->SendScintilla(SB::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
        if (sci_->SendScintilla(SB::SCI_INDICGETFORE, static_cast<unsigned long>(indicator)) != colour)
            sci_->SendScintilla(SB::SCI_INDICSETFORE, static_cast<unsigned long>(indicator), colour);
    };
    // Cleared over the whole text, as the marks move with edits: only the characters that were marked
    // repaint.
    const long length = sci_->SendScintilla(SB::SCI_GETLENGTH);
    for (const int indicator : {matched, unmatched}) {
        sci_->SendScintilla(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        sci_->SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0ul, length);
    }
    if (first >= 0) {
        const int indicator = bad ? unmatched : matched;
        follow(indicator, bad ? SB::STYLE_BRACEBAD : SB::STYLE_BRACELIGHT);
        sci_->SendScintilla(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        for (const long pos : {first, second})
            if (pos >= 0) {
                const long next = sci_->SendScintilla(SB::SCI_POSITIONAFTER, static_cast<unsigned long>(pos));
                sci_->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(pos), std::max(1L, next - pos));
            }
    }
    shownBraces_[0] = first;
    shownBraces_[1] = second;
    shownBraceBad_ = bad;
}

void EditView::setStyleVisibleOnly(bool on) { sci_->styleVisibleOnly = on; }

void EditView::setTakesFileDrops(bool on)
{
    sci_->takeFileDrops = on;
    sci_->viewport()->setAcceptDrops(true);
}

void EditView::setKeepBlanks(bool on) { sci_->keepBlanks = on; }
bool EditView::keepBlanks() const { return sci_->keepBlanks; }

void EditView::setFoldMarginVisible(bool visible)
{
    sci_->setMarginWidth(kFoldMargin, visible ? 14 : 0);
}

bool EditView::foldMarginVisible() const { return sci_->marginWidth(kFoldMargin) > 0; }

void EditView::setBookmarkMarginVisible(bool visible)
{
    sci_->setMarginWidth(kSymbolMargin, visible ? 16 : 0);
}

bool EditView::bookmarkMarginVisible() const { return sci_->marginWidth(kSymbolMargin) > 0; }

void EditView::setLineNumberPadding(int left, int right)
{
    lineNumberPadding_ = std::max(0, left) + std::max(0, right);
    fitLineNumbers_ = true;
    lineNumberDigits_ = 0;
    fitLineNumberMargin();
}

void EditView::fitLineNumberMargin()
{
    if (!fitLineNumbers_ || !lineNumbersVisible())
        return;
    // As wide as the largest line number plus the padding, one digit to spare; measured again only when
    // the count of digits changes (or the font did), as every change of width re-wraps the view.
    const int digits = std::max(3, static_cast<int>(QString::number(sci_->lines()).size()) + 1);
    if (digits == lineNumberDigits_)
        return;
    lineNumberDigits_ = digits;
    const int textWidth = static_cast<int>(sci_->SendScintilla(SB::SCI_TEXTWIDTH, static_cast<unsigned long>(SB::STYLE_LINENUMBER),
                                                                QByteArray(digits, '9').constData()));
    sci_->setMarginWidth(0, textWidth + lineNumberPadding_);
}

void EditView::fitLayoutCache()
{
    // How many laid-out lines the widget keeps. Laying a line out measures every character of it, and
    // a line the widget keeps no layout of is laid out afresh (its arrays allocated and cleared) for
    // each paint, caret move and position asked of it: on a page with one line of megabytes each of
    // those took seconds. So a document of few lines keeps the layout of each line it has laid out, and
    // a long line is measured once until it changes. On a document of many lines that would keep a
    // copy of the page's layout in memory and walk all of it on each change (a pause per key), so only
    // the lines on the screen are kept there, which is all that wrapping needs.
    const long level = sci_->SendScintilla(SB::SCI_GETLINECOUNT) <= kKeepLayoutLines ? SB::SC_CACHE_DOCUMENT : SB::SC_CACHE_PAGE;
    // Asked of the widget: QsciScintilla's own wrap setting sets the level too.
    if (sci_->SendScintilla(SB::SCI_GETLAYOUTCACHE) != level)
        sci_->SendScintilla(SB::SCI_SETLAYOUTCACHE, static_cast<unsigned long>(level));
}

void EditView::setLineNumberColor(const QColor &color) { sci_->setMarginsForegroundColor(color); }
void EditView::setFoldMarginLineColor(const QColor &color)
{
    // The fold markers' lines and frames (Scintilla draws them in the markers' back colour).
    for (int marker = int(SB::SC_MARKNUM_FOLDEREND); marker <= int(SB::SC_MARKNUM_FOLDEROPEN); ++marker)
        sci_->SendScintilla(SB::SCI_MARKERSETBACK, static_cast<unsigned long>(marker), color);
}

void EditView::setPreciseScrollBars(bool on)
{
    sci_->SendScintilla(SB::SCI_SETSCROLLWIDTHTRACKING, on ? 1 : 0);
    sci_->SendScintilla(SB::SCI_SETSCROLLWIDTH, on ? 1 : 2000);
}

bool EditView::preciseScrollBars() const { return sci_->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING) != 0; }

void EditView::setTabMovesFocus(bool on) { sci_->tabMovesFocus = on; }

void EditView::setContextMenu(QMenu *menu)
{
    contextMenu_ = menu;
    sci_->setContextMenuPolicy(Qt::DefaultContextMenu);
}

void EditView::setKeyCommandHook(std::function<bool(EditKeyCommand)> hook) { sci_->keyCommandHook = std::move(hook); }

// --- printing -------------------------------------------------------------------------------------------

std::unique_ptr<QPrinter> EditView::makePrinter()
{
    auto printer = std::make_unique<QsciPrinter>();
    printer->setWrapMode(QsciScintilla::WrapWord);
    return printer;
}

bool EditView::print(QPrinter &printer, bool blackOnWhite)
{
    auto *sciPrinter = dynamic_cast<QsciPrinter *>(&printer);
    if (!sciPrinter)
        return false;
    sci_->SendScintilla(SB::SCI_SETPRINTCOLOURMODE,
                        blackOnWhite ? SB::SC_PRINT_BLACKONWHITE : SB::SC_PRINT_NORMAL);
    return sciPrinter->printRange(sci_) >= 0;
}


// --- the window's view options ---------------------------------------------------------------------------

void EditView::setWrapRulerVisible(bool visible) { sci_->setEdgeMode(visible ? QsciScintilla::EdgeLine : QsciScintilla::EdgeNone); }
bool EditView::wrapRulerVisible() const { return sci_->edgeMode() == QsciScintilla::EdgeLine; }
void EditView::setWrapRulerColumn(int column)
{
    sci_->setEdgeColumn(std::max(0, column));
    applyWrapColumn();
}
int EditView::wrapRulerColumn() const { return sci_->edgeColumn(); }

void EditView::setWrapColumn(int column)
{
    wrapColumn_ = std::max(0, column);
    applyWrapColumn();
}

void EditView::applyWrapColumn()
{
    long right = 0;
    if (wrapColumn_ > 0) {
        // The text area keeps `wrapColumn_` characters of the default style (its widest letter, measured
        // as a whole row so that no rounding of one letter's width adds up); the rest becomes margin.
        const QByteArray row(wrapColumn_, 'W');
        const long rowWidth = sci_->SendScintilla(SB::SCI_TEXTWIDTH, static_cast<unsigned long>(SB::STYLE_DEFAULT), row.constData());
        const long margins = textAreaLeft(sci_);
        const long area = sci_->viewport() ? sci_->viewport()->width() : sci_->width();
        right = std::max(0L, area - margins - rowWidth);
    }
    // Setting it lays the lines out again: only when it changes (this runs on every paint).
    if (sci_->SendScintilla(SB::SCI_GETMARGINRIGHT) != right)
        sci_->SendScintilla(SB::SCI_SETMARGINRIGHT, 0ul, right);
}

std::vector<int> EditView::rowLengthsOfLine(int line) const
{
    std::vector<int> rows;
    if (line < 0 || line >= sci_->SendScintilla(SB::SCI_GETLINECOUNT))
        return rows;
    long p = sci_->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = sci_->SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    long lastY = LONG_MIN;
    while (p < end) {
        const long y = sci_->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, p);
        if (y != lastY || rows.empty()) {
            rows.push_back(0);
            lastY = y;
        }
        ++rows.back();
        p = sci_->SendScintilla(SB::SCI_POSITIONAFTER, static_cast<unsigned long>(p));
    }
    return rows;
}

void EditView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (wrapColumn_ > 0)
        applyWrapColumn();
}

void EditView::setCursorBoundToCharacters(bool bound)
{
    sci_->SendScintilla(SB::SCI_SETVIRTUALSPACEOPTIONS,
                        bound ? 0ul : static_cast<unsigned long>(SB::SCVS_RECTANGULARSELECTION | SB::SCVS_USERACCESSIBLE));
}
bool EditView::cursorBoundToCharacters() const
{
    return (sci_->SendScintilla(SB::SCI_GETVIRTUALSPACEOPTIONS) & SB::SCVS_USERACCESSIBLE) == 0;
}

void EditView::setWrapSymbolInMargin(bool on)
{
    // The end-of-line flag belongs to the special-character options; only the start flag is set here.
    const long flags = sci_->SendScintilla(SB::SCI_GETWRAPVISUALFLAGS);
    sci_->SendScintilla(SB::SCI_SETWRAPVISUALFLAGS, on ? (flags | SB::SC_WRAPVISUALFLAG_MARGIN) : (flags & ~long(SB::SC_WRAPVISUALFLAG_MARGIN)));
}
bool EditView::wrapSymbolInMargin() const
{
    return (sci_->SendScintilla(SB::SCI_GETWRAPVISUALFLAGS) & SB::SC_WRAPVISUALFLAG_MARGIN) != 0;
}

bool EditView::autoIndent() const { return sci_->autoIndent(); }
QString EditComponentVersion() { return QStringLiteral(QSCINTILLA_VERSION_STR); }

}  // namespace platform
