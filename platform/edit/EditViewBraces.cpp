// Brace matching of an edit view: the brace at the caret and its partner (or its lack) marked with
// indicators of the view's slot.
#include "EditView.h"

#include "EditViewPrivate.h"

#include <Qsci/qscilexer.h>

#include <algorithm>

namespace platform {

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

}  // namespace platform
