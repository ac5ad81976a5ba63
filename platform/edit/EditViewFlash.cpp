// The flashed line of an edit view: a line background and a text colour in the view's own slot.
#include "EditView.h"

#include "EditViewPrivate.h"

namespace platform {

// The background colours the slot's marker (the whole line) and the text colour goes to the slot's
// indicator, so views with different slots keep separate colours.
void EditView::setFlashColors(const QColor &background, const QColor &text)
{
    sci_->SendScintilla(SB::SCI_MARKERSETBACK, kFlashMarkerFirst + flashSlot_, background);
    sci_->SendScintilla(SB::SCI_INDICSETFORE, kFlashTextIndicatorFirst + flashSlot_, text);
}

void EditView::setFlashLine(int line)
{
    const int marker = kFlashMarkerFirst + flashSlot_;
    const long length = sci_->SendScintilla(SB::SCI_GETLENGTH);
    // Cleared before the range check, so a line of -1 or past the end just removes the flash.
    sci_->SendScintilla(SB::SCI_MARKERDELETEALL, marker);
    sci_->SendScintilla(SB::SCI_SETINDICATORCURRENT, kFlashTextIndicatorFirst + flashSlot_);
    sci_->SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0ul, length);
    if (line < 0 || line >= sci_->SendScintilla(SB::SCI_GETLINECOUNT))
        return;
    sci_->SendScintilla(SB::SCI_MARKERADD, static_cast<unsigned long>(line), static_cast<long>(marker));
    const long start = sci_->SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    const long end = sci_->SendScintilla(SB::SCI_GETLINEENDPOSITION, line);
    // The range runs from the line's start to its end position, leaving the line break unmarked.
    sci_->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
    followCaretLineOverMarks(sci_, flashSlot_);
}

int EditView::flashLine() const
{
    return static_cast<int>(sci_->SendScintilla(SB::SCI_MARKERNEXT, 0, 1u << (kFlashMarkerFirst + flashSlot_)));
}

}  // namespace platform
