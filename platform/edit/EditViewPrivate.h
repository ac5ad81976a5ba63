// What the parts of the edit view share: the Scintilla messages, the view's margins, the layouts it
// keeps and the caret line over marked lines.
#pragma once

#include "EditDocument.h"
#include "EditView.h"
#include "EditWidget.h"

namespace platform {

namespace {
using SB = QsciScintillaBase;

// A marked or flashed line keeps its own background and text under the caret: there the caret line is
// drawn as a frame, not as a background that would hide the mark's colours behind the caret-line colour.
inline void followCaretLineOverMarks(QsciScintillaBase *sci, int flashSlot)
{
    const unsigned ownMarks =
        (((1u << kLineMarkKinds) - 1u) << kLineMarkerFirst) | (1u << (kFlashMarkerFirst + flashSlot));
    const long line = sci->SendScintilla(SB::SCI_LINEFROMPOSITION, sci->SendScintilla(SB::SCI_GETCURRENTPOS));
    const bool framed = (static_cast<unsigned>(sci->SendScintilla(SB::SCI_MARKERGET, line)) & ownMarks) != 0;
    if (framed != (sci->SendScintilla(SB::SCI_GETCARETLINEFRAME) != 0))
        sci->SendScintilla(SB::SCI_SETCARETLINEFRAME, framed ? 2ul : 0ul);
}

constexpr int kSymbolMargin = 1;
constexpr int kFoldMargin = 2;

}  // namespace

// Up to this many lines a view keeps the layout of every line it has laid out (see fitLayoutCache).
constexpr long kKeepLayoutLines = 10000;

}  // namespace platform
