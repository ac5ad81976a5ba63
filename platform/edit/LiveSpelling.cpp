// Live spelling: the shown lines' words checked after a pause and marked with a Scintilla indicator.
#include "LiveSpelling.h"

#include "EditDocument.h"
#include "EditView.h"
#include "EditWidget.h"
#include "EmbeddedCss.h"
#include "SpellChecker.h"

#include <QEvent>
#include <QScrollBar>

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
    const intptr_t from = sci->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    const intptr_t to = sci->SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));

    // When the first line starts inside a tag, the parser starts at the tag, so its attributes are not
    // taken for words.
    intptr_t start = from;
    if (from > 0) {
        const intptr_t back = std::max<intptr_t>(0, from - kTagLookBack);
        const QString before = document.textRange(back, from);
        const qsizetype open = before.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && open > before.lastIndexOf(QLatin1Char('>')))
            start = back + before.left(open).toUtf8().size();
    }
    const QString text = document.textRange(start, to);
    const EditPositions &positions = document.positions();
    const int64_t base = positions.offsetFromPosition(start);

    sci->SendScintilla(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kSpellingIndicator));
    sci->SendScintilla(SB::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), static_cast<long>(to - from));
    WordParser parser;
    parser.setText(text);
    QString word;
    int at = 0;
    while (parser.next(word, &at)) {
        if (known(word))
            continue;
        const intptr_t a = positions.positionFromOffset(base + at);
        const intptr_t b = positions.positionFromOffset(base + at + word.size());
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
