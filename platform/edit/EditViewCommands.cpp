// What an edit view does on command: folding, key bindings, editing and the keys it hands on to the
// editor inside.
#include "EditView.h"

#include "EditViewPrivate.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <Qsci/qscicommandset.h>

#include <algorithm>

namespace platform {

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

}  // namespace platform
