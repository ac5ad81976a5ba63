// Word wrap of an edit view: its mode, the wrap column and the ruler, the rows a wrapped line is cut
// into, and where the caret may stand.
#include "EditView.h"

#include "EditViewPrivate.h"

#include <QResizeEvent>

#include <algorithm>

namespace platform {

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

}  // namespace platform
