// Live spelling: the shown lines' words checked after a pause and marked with a Scintilla indicator.
#include "LiveSpelling.h"

#include "EditDocument.h"
#include "EditPositions.h"
#include "EditView.h"
#include "EditWidget.h"
#include "EmbeddedCss.h"
#include "SpellChecker.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace platform {

static_assert(kSpellingIndicator >= kCssIndicatorFirst + kCssIndicatorCount && kSpellingIndicator > kFlashTextIndicatorFirst + kFlashSlots - 1 &&
              kSpellingIndicator <= 31, "the spelling marks need an indicator of their own");

namespace {
using SB = QsciScintillaBase;
constexpr int kDefaultDelay = 350;
// How far back to look for a tag that the first shown line starts inside of.
constexpr intptr_t kTagLookBack = 4096;
// A cache that grows past this is forgotten (a document of many distinct words).
constexpr int kCacheLimit = 100000;
// Lines of this many bytes or more are checked where the screen shows them, not whole.
constexpr intptr_t kWholeLineBytes = 16 * 1024;
// Beyond the screen's edges, the bytes also checked of such a line, and how far past them a word cut
// by the edge is followed to its end.
constexpr intptr_t kShownMargin = 64;
constexpr intptr_t kWordReach = 1024;
}  // namespace

LiveSpelling::LiveSpelling(EditView *view, const SpellChecker *checker, QObject *parent)
    : QObject(parent), view_(view), checker_(checker)
{
    timer_.setSingleShot(true);
    timer_.setInterval(kDefaultDelay);
    connect(&timer_, &QTimer::timeout, this, &LiveSpelling::checkNow);
    if (!view)
        return;
    QsciScintilla *sci = scintillaOf(*view);
    sci->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kSpellingIndicator), static_cast<long>(SB::INDIC_SQUIGGLE));
    sci->SendScintilla(SB::SCI_INDICSETFORE, static_cast<unsigned long>(kSpellingIndicator), QColor(0xE0, 0x00, 0x00));
    connect(view, &EditView::textChanged, this, &LiveSpelling::schedule);
    connect(view, &EditView::documentShown, this, &LiveSpelling::schedule);
    connect(sci->verticalScrollBar(), &QScrollBar::valueChanged, this, &LiveSpelling::schedule);
    // A long line is checked where it shows, so scrolling along it checks again.
    connect(sci, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & SB::SC_UPDATE_H_SCROLL)
            schedule();
    });
    sci->viewport()->installEventFilter(this);
}

LiveSpelling::~LiveSpelling()
{
    if (view_)
        scintillaOf(*view_)->viewport()->removeEventFilter(this);
}

void LiveSpelling::setChecker(const SpellChecker *checker)
{
    checker_ = checker;
    cache_.clear();
    schedule();
}

void LiveSpelling::setEnabled(bool on)
{
    if (enabled_ == on)
        return;
    enabled_ = on;
    if (on) {
        schedule();
        return;
    }
    timer_.stop();
    if (!view_)
        return;
    QsciScintilla *sci = scintillaOf(*view_);
    sci->SendScintilla(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kSpellingIndicator));
    sci->SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0ul, static_cast<long>(sci->SendScintilla(SB::SCI_GETLENGTH)));
}

void LiveSpelling::schedule()
{
    if (enabled_)
        timer_.start();
}

bool LiveSpelling::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        schedule();
    return QObject::eventFilter(watched, event);
}

bool LiveSpelling::known(const QString &word)
{
    if (checker_->generation() != generation_ || cache_.size() > kCacheLimit) {
        cache_.clear();
        generation_ = checker_->generation();
    }
    auto it = cache_.constFind(word);
    if (it == cache_.constEnd())
        it = cache_.insert(word, checker_->check(word));
    return *it;
}

void LiveSpelling::checkNow()
{
    timer_.stop();
    if (!enabled_ || !view_ || !checker_ || !checker_->isReady() || !view_->editDocument())
        return;
    EditDocument &document = *view_->editDocument();
    QsciScintilla *sci = scintillaOf(*view_);
    const long firstDisplay = sci->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = sci->SendScintilla(SB::SCI_LINESONSCREEN);
    const int lines = document.lineCount();
    const int first = int(sci->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstDisplay)));
    const int last = std::min(lines - 1, int(sci->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE,
                                                                static_cast<unsigned long>(firstDisplay + onScreen))));
    if (first < 0 || last < first)
        return;
    firstChecked_ = first;
    lastChecked_ = last;
    // Runs of lines of ordinary length are checked whole; of a long line only the part on the screen
    // (a minified page of megabytes on one line would otherwise be read and checked after every key).
    intptr_t runFrom = -1;
    for (int line = first; line <= last; ++line) {
        const intptr_t lineStart = sci->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const intptr_t lineEnd = sci->SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        if (lineEnd - lineStart < kWholeLineBytes) {
            if (runFrom < 0)
                runFrom = lineStart;
            continue;
        }
        if (runFrom >= 0)
            checkRange(runFrom, lineStart);
        runFrom = -1;
        intptr_t from = 0, to = 0;
        if (shownPart(lineStart, lineEnd, from, to))
            checkRange(from, to);
    }
    if (runFrom >= 0)
        checkRange(runFrom, sci->SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last)));
}

bool LiveSpelling::shownPart(intptr_t lineStart, intptr_t lineEnd, intptr_t &from, intptr_t &to) const
{
    QsciScintilla *sci = scintillaOf(*view_);
    const QWidget *area = sci->viewport();
    // A view that is not on the screen shows none of it (the document's other view checks what it shows).
    if (!area->isVisible() || area->width() <= 0 || area->height() <= 0)
        return false;
    // The rows of the line that lie on the screen (one row unless it wraps), and the characters at the
    // corners of the text area in them.
    const long line = sci->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(lineStart));
    const long rowHeight = std::max(1L, long(sci->SendScintilla(SB::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))));
    const long top = std::max(0L, long(sci->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, static_cast<long>(lineStart))));
    const long bottom = std::min(long(area->height()) - 1,
                                 long(sci->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, static_cast<long>(lineEnd))) + rowHeight - 1);
    if (bottom < top)
        return false;
    const long left = std::max(0L, textAreaLeft(sci));
    from = sci->SendScintilla(SB::SCI_CHARPOSITIONFROMPOINT, static_cast<unsigned long>(left), top);
    to = sci->SendScintilla(SB::SCI_CHARPOSITIONFROMPOINT, static_cast<unsigned long>(std::max(0, area->width() - 1)), bottom);
    from = std::clamp(from, lineStart, lineEnd);
    to = std::clamp(to, lineStart, lineEnd);
    if (to < from)
        std::swap(from, to);
    // A little more on each side, out to the blanks, so that a word cut by the edge is checked whole.
    const auto blank = [sci](intptr_t at) {
        const int c = int(sci->SendScintilla(SB::SCI_GETCHARAT, static_cast<unsigned long>(at)));
        return c == ' ' || c == '\t';
    };
    from = std::max(lineStart, from - kShownMargin);
    for (const intptr_t stop = std::max(lineStart, from - kWordReach); from > stop && !blank(from - 1);)
        --from;
    to = std::min(lineEnd, to + kShownMargin);
    for (const intptr_t stop = std::min(lineEnd, to + kWordReach); to < stop && !blank(to);)
        ++to;
    return true;
}

void LiveSpelling::checkRange(intptr_t from, intptr_t to)
{
    EditDocument &document = *view_->editDocument();
    QsciScintilla *sci = scintillaOf(*view_);
    // When the range starts inside a tag, the parser starts at the tag, so its attributes are not taken
    // for words.
    intptr_t start = from;
    if (from > 0) {
        const intptr_t back = std::max<intptr_t>(0, from - kTagLookBack);
        const QString before = document.textRange(back, from);
        const qsizetype open = before.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && open > before.lastIndexOf(QLatin1Char('>')))
            start = back + before.left(open).toUtf8().size();
    }
    const QString text = document.textRange(start, to);
    // The words' places in the text become byte positions by a walk over the same bytes, word after
    // word, as the widget counts them.
    const auto *bytes = reinterpret_cast<const unsigned char *>(
        sci->SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(to - start)));
    const unsigned char *const end = bytes + (to - start);
    intptr_t walked = 0;
    int64_t units = 0;
    const auto positionOf = [&](int64_t offset) {
        while (units < offset && bytes + walked < end) {
            int n = 0;
            walked += utf8count::characterBytes(bytes + walked, end, n);
            units += n;
        }
        return start + walked;
    };

    sci->SendScintilla(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kSpellingIndicator));
    sci->SendScintilla(SB::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), static_cast<long>(to - from));
    WordParser parser;
    parser.setText(text);
    QString word;
    int at = 0;
    while (parser.next(word, &at)) {
        if (known(word))
            continue;
        const intptr_t a = positionOf(at);
        const intptr_t b = positionOf(int64_t(at) + word.size());
        if (b <= from)
            continue;
        sci->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(a), static_cast<long>(b - a));
    }
}

bool LiveSpelling::isMarked(const EditView &view, int64_t offset)
{
    const EditDocument *document = view.editDocument();
    if (!document)
        return false;
    const intptr_t position = document->positions().positionFromOffset(offset);
    return scintillaOf(view)->SendScintilla(SB::SCI_INDICATORVALUEAT, static_cast<unsigned long>(kSpellingIndicator),
                                            static_cast<long>(position)) != 0;
}

}  // namespace platform
