// How an edit view looks and behaves: tabs and indentation, whitespace and line breaks shown, margins,
// the line numbers' width, the layouts it keeps, file drops and the context menu.
#include "EditView.h"

#include "EditViewPrivate.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace platform {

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

bool EditView::autoIndent() const { return sci_->autoIndent(); }

}  // namespace platform
