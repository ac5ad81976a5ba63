// Edit views: showing shared documents, applying schemes, markers, folding and key bindings.
#include "EditView.h"

#include "EditDocument.h"
#include "EmbeddedCss.h"
#include "SchemeLexer.h"

#include <Qsci/qscicommandset.h>

#include <QCoreApplication>

namespace platform {

namespace {
using SB = QsciScintillaBase;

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
}  // namespace

EditView::EditView(QWidget *parent) : QsciScintilla(parent)
{
    baseFont_ = font();
    setUtf8(true);
    setEolMode(EolWindows);
    setAutoCompletionSource(AcsNone);
    SendScintilla(SCI_SETIDLESTYLING, SC_IDLESTYLING_AFTERVISIBLE);

    // Bookmarks show their digit in the symbol margin.
    for (int n = 0; n < kBookmarkCount; ++n)
        markerDefine(static_cast<char>('0' + n), kBookmarkMarkerFirst + n);
    setMarginType(kSymbolMargin, SymbolMargin);
    setMarginMarkerMask(kSymbolMargin, (1 << kBookmarkCount) - 1);
    setMarginMarkerMask(0, 0);
    setMarginMarkerMask(kFoldMargin, SC_MASK_FOLDERS);

    // Message lines and the flashed line: a line background and a text colour.
    for (int k = 0; k < kLineMarkKinds; ++k) {
        SendScintilla(SCI_MARKERDEFINE, static_cast<unsigned long>(kLineMarkerFirst + k), static_cast<long>(SC_MARK_BACKGROUND));
        SendScintilla(SCI_INDICSETSTYLE, static_cast<unsigned long>(kLineTextIndicatorFirst + k), static_cast<long>(INDIC_TEXTFORE));
    }
    flashSlot_ = g_nextFlashSlot++ % kFlashSlots;
    for (int slot = 0; slot < kFlashSlots; ++slot) {
        const bool own = slot == flashSlot_;
        SendScintilla(SCI_MARKERDEFINE, static_cast<unsigned long>(kFlashMarkerFirst + slot),
                      static_cast<long>(own ? SC_MARK_BACKGROUND : SC_MARK_EMPTY));
        SendScintilla(SCI_INDICSETSTYLE, static_cast<unsigned long>(kFlashTextIndicatorFirst + slot),
                      static_cast<long>(own ? INDIC_TEXTFORE : INDIC_HIDDEN));
    }
    setLineMarkColors(kLineMarkError, QColor(0xFF, 0xD0, 0xD0), Qt::black);
    setLineMarkColors(kLineMarkWarning, QColor(0xFF, 0xF0, 0xB0), Qt::black);
    setLineMarkColors(kLineMarkComment, QColor(0xD8, 0xF0, 0xD8), Qt::black);
    setFlashColors(QColor(0xC0, 0xD8, 0xFF), Qt::black);
    setFolding(BoxedTreeFoldStyle, kFoldMargin);
}

EditView::~EditView()
{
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
    if (document_) {
        QObject::disconnect(appearanceConnection_);
        EditDocument *old = document_;
        document_ = nullptr;
        old->viewDetached(this);
    }
    document_ = document;
    if (document) {
        setDocument(document->qsciDocument());
        document->viewAttached(this);
        if (!worker_)
            appearanceConnection_ =
                connect(document, &EditDocument::appearanceChanged, this, &EditView::applyAppearance);
    } else {
        setDocument(QsciDocument());
        setUtf8(true);
        SendScintilla(SCI_SETEOLMODE, SC_EOL_CRLF);
    }
    // The worker never paints: the document's lexer stays as the showing views set it.
    if (!worker_) {
        applyAppearance();
        emit documentShown(document);
    }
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
    std::shared_ptr<const SyntaxScheme> syntax = document_ ? document_->activeSyntaxScheme() : nullptr;
    if (syntax) {
        SchemeLexer *lexer = lexerFor(syntax, document_->activeColorScheme());
        lexer->applyBaseStyle(baseText_, baseBackground_, baseFont_);
        setLexer(lexer);
    } else {
        setLexer(nullptr);
        setColor(baseText_);
        setPaper(baseBackground_);
        setFont(baseFont_);
    }
    // CSS inside <style> blocks: text colours of the colour scheme's classes.
    const std::shared_ptr<const ColorScheme> color = document_ ? document_->activeColorScheme() : nullptr;
    for (int k = 0; k < kCssIndicatorCount; ++k) {
        const SchemeClass *c = color ? color->find(QString::fromLatin1(kCssIndicatorClasses[k])) : nullptr;
        SendScintilla(SCI_INDICSETSTYLE, static_cast<unsigned long>(kCssIndicatorFirst + k),
                      static_cast<long>(INDIC_TEXTFORE));
        SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(kCssIndicatorFirst + k),
                      c && c->foreground ? *c->foreground : baseText_);
    }
    // Setting a lexer resets the word characters; the document's separators win.
    if (document_)
        SendScintilla(SCI_SETWORDCHARS, 0ul, document_->wordCharacters().constData());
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
    SendScintilla(SCI_MARKERSETBACK, kLineMarkerFirst + kind - 1, background);
    SendScintilla(SCI_INDICSETFORE, kLineTextIndicatorFirst + kind - 1, text);
}

void EditView::setFlashColors(const QColor &background, const QColor &text)
{
    SendScintilla(SCI_MARKERSETBACK, kFlashMarkerFirst + flashSlot_, background);
    SendScintilla(SCI_INDICSETFORE, kFlashTextIndicatorFirst + flashSlot_, text);
}

void EditView::setFlashLine(int line)
{
    const int marker = kFlashMarkerFirst + flashSlot_;
    const long length = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_MARKERDELETEALL, marker);
    SendScintilla(SCI_SETINDICATORCURRENT, kFlashTextIndicatorFirst + flashSlot_);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0ul, length);
    if (line < 0 || line >= SendScintilla(SCI_GETLINECOUNT))
        return;
    SendScintilla(SCI_MARKERADD, static_cast<unsigned long>(line), static_cast<long>(marker));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
}

int EditView::flashLine() const
{
    return static_cast<int>(SendScintilla(SCI_MARKERNEXT, 0, 1u << (kFlashMarkerFirst + flashSlot_)));
}

int64_t EditView::caretOffset() const
{
    if (!document_)
        return 0;
    return document_->positions().offsetFromPosition(SendScintilla(SCI_GETCURRENTPOS));
}

void EditView::setCaretOffset(int64_t offset)
{
    if (!document_)
        return;
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(document_->positions().positionFromOffset(offset)));
}

void EditView::selectionOffsets(int64_t &anchor, int64_t &caret) const
{
    if (!document_) {
        anchor = caret = 0;
        return;
    }
    anchor = document_->positions().offsetFromPosition(SendScintilla(SCI_GETANCHOR));
    caret = document_->positions().offsetFromPosition(SendScintilla(SCI_GETCURRENTPOS));
}

void EditView::setSelectionOffsets(int64_t anchor, int64_t caret)
{
    if (!document_)
        return;
    const EditPositions &pos = document_->positions();
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(pos.positionFromOffset(anchor)),
                  static_cast<long>(pos.positionFromOffset(caret)));
}

EditViewState EditView::saveState() const
{
    EditViewState state;
    selectionOffsets(state.anchor, state.caret);
    state.firstVisibleLine =
        static_cast<int>(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
    state.xOffset = static_cast<int>(SendScintilla(SCI_GETXOFFSET));
    const int lines = static_cast<int>(SendScintilla(SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line)
        if ((SendScintilla(SCI_GETFOLDLEVEL, line) & SC_FOLDLEVELHEADERFLAG) && !SendScintilla(SCI_GETFOLDEXPANDED, line))
            state.foldedLines.push_back(line);
    return state;
}

void EditView::restoreState(const EditViewState &state)
{
    if (!state.foldedLines.empty()) {
        SendScintilla(SCI_COLOURISE, 0ul, -1L);
        const int lines = static_cast<int>(SendScintilla(SCI_GETLINECOUNT));
        for (int line : state.foldedLines)
            if (line < lines && (SendScintilla(SCI_GETFOLDLEVEL, line) & SC_FOLDLEVELHEADERFLAG))
                SendScintilla(SCI_FOLDLINE, static_cast<unsigned long>(line), static_cast<long>(SC_FOLDACTION_CONTRACT));
    }
    setSelectionOffsets(state.anchor, state.caret);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, SendScintilla(SCI_VISIBLEFROMDOCLINE, state.firstVisibleLine));
    SendScintilla(SCI_SETXOFFSET, state.xOffset);
}

// --- folding ---------------------------------------------------------------------------------------

void EditView::foldEverything()
{
    SendScintilla(SCI_COLOURISE, 0ul, -1L);
    const int lines = static_cast<int>(SendScintilla(SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line)
        if (SendScintilla(SCI_GETFOLDLEVEL, line) & SC_FOLDLEVELHEADERFLAG)
            SendScintilla(SCI_SETFOLDEXPANDED, static_cast<unsigned long>(line), 0L);
    // Contracting the top level hides everything below it; inner folds are already marked folded.
    SendScintilla(SCI_FOLDALL, SC_FOLDACTION_CONTRACT);
}

void EditView::unfoldEverything()
{
    SendScintilla(SCI_FOLDALL, SC_FOLDACTION_EXPAND);
}

void EditView::foldTopLevel()
{
    SendScintilla(SCI_FOLDALL, SC_FOLDACTION_CONTRACT);
}

void EditView::unfoldTopLevel()
{
    SendScintilla(SCI_COLOURISE, 0ul, -1L);
    const int lines = static_cast<int>(SendScintilla(SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line) {
        const long level = SendScintilla(SCI_GETFOLDLEVEL, line);
        if ((level & SC_FOLDLEVELHEADERFLAG) && (level & SC_FOLDLEVELNUMBERMASK) == SC_FOLDLEVELBASE)
            SendScintilla(SCI_FOLDLINE, static_cast<unsigned long>(line), static_cast<long>(SC_FOLDACTION_EXPAND));
    }
}

int EditView::topFoldLine(int line)
{
    const int lines = static_cast<int>(SendScintilla(SCI_GETLINECOUNT));
    if (line < 0 || line >= lines)
        return -1;
    // A line's header flag is known once the line after it has been styled.
    const int upTo = std::min(line + 1, lines - 1);
    SendScintilla(SCI_COLOURISE, 0ul, SendScintilla(SCI_GETLINEENDPOSITION, upTo));
    int top = -1;
    int current = line;
    const long own = SendScintilla(SCI_GETFOLDLEVEL, current);
    if (own & SC_FOLDLEVELHEADERFLAG)
        top = current;
    for (int parent = static_cast<int>(SendScintilla(SCI_GETFOLDPARENT, current)); parent >= 0;
         parent = static_cast<int>(SendScintilla(SCI_GETFOLDPARENT, current))) {
        top = parent;
        current = parent;
    }
    if (top < 0)
        return -1;
    const long level = SendScintilla(SCI_GETFOLDLEVEL, top);
    return (level & SC_FOLDLEVELNUMBERMASK) == SC_FOLDLEVELBASE ? top : -1;
}

bool EditView::foldTopAround(int line)
{
    const int top = topFoldLine(line);
    if (top < 0)
        return false;
    SendScintilla(SCI_FOLDLINE, static_cast<unsigned long>(top), static_cast<long>(SC_FOLDACTION_CONTRACT));
    return true;
}

bool EditView::isLineVisible(int line) const
{
    return SendScintilla(SCI_GETLINEVISIBLE, line) != 0;
}

// --- keys ------------------------------------------------------------------------------------------

QsciCommand *EditView::commandForKey(int key) const
{
    return const_cast<EditView *>(this)->standardCommands()->boundTo(key);
}

bool EditView::removeKeyBinding(int key)
{
    QsciCommand *command = commandForKey(key);
    if (!command)
        return false;
    if (command->key() == key)
        command->setKey(0);
    if (command->alternateKey() == key)
        command->setAlternateKey(0);
    return true;
}

}  // namespace platform
