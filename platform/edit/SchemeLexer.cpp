// Built-in lexers driven by our schemes, and the rule lexer for file types Scintilla has no lexer for.
#include "SchemeLexer.h"

#include "EditDocument.h"
#include "EditView.h"

#include <Qsci/qsciscintilla.h>

namespace platform {

namespace {
using SB = QsciScintillaBase;

// Line state of the rule lexer: the open span (its rule index + 1, 0 for none) and the fold depth.
constexpr int kSpanBits = 0xFF;
// Line state packs the open span (rule index + 1) into the low 8 bits and the fold depth from bit
// 8 upward; depth is capped at 0xFFFF when stored.
constexpr int kDepthShift = 8;

inline bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// UTF-8 length of text[from, to).
int utf8Length(const QString &text, qsizetype from, qsizetype to)
{
    int n = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < to && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}
}  // namespace

SchemeLexer::SchemeLexer(std::shared_ptr<const SyntaxScheme> syntax, std::shared_ptr<const ColorScheme> color,
                         QObject *parent)
    : QsciLexerCustom(parent), syntax_(std::move(syntax)), color_(std::move(color)),
      language_(syntax_->name.toUtf8())
{
}

const char *SchemeLexer::language() const { return language_.constData(); }

const char *SchemeLexer::lexer() const
{
    // A null name makes QScintilla call styleText(); otherwise the Scintilla lexer named by the
    // scheme does the styling.
    return syntax_->usesRules() ? nullptr : syntax_->lexer.constData();
}

QString SchemeLexer::className(int style) const
{
    if (syntax_->usesRules()) {
        // Rule styles are numbered from 1 in the order of ruleClasses; style 0 and numbers past
        // the list fall back to the default class.
        if (style >= 1 && style <= syntax_->ruleClasses.size())
            return syntax_->ruleClasses.at(style - 1);
        return QStringLiteral("default");
    }
    return syntax_->styleClasses.value(style, QStringLiteral("default"));
}

QString SchemeLexer::description(int style) const
{
    // Only the styles a scheme names are set up; the others take the default style.
    if (style == 0)
        return QStringLiteral("default");
    if (syntax_->usesRules())
        return style <= syntax_->ruleClasses.size() ? syntax_->ruleClasses.at(style - 1) : QString();
    return syntax_->styleClasses.value(style);
}

const char *SchemeLexer::keywords(int set) const
{
    // QScintilla counts keyword sets from 1, Scintilla and our files from 0.
    auto it = syntax_->keywords.constFind(set - 1);
    return it == syntax_->keywords.constEnd() ? nullptr : it.value().constData();
}

bool SchemeLexer::caseSensitive() const { return syntax_->caseSensitive; }

const SchemeClass *SchemeLexer::classFor(int style) const
{
    // Without a colour scheme, every style takes the base colours and font from applyBaseStyle().
    return color_ ? color_->find(className(style)) : nullptr;
}

QColor SchemeLexer::color(int style) const
{
    const SchemeClass *c = classFor(style);
    return c && c->foreground ? *c->foreground : baseText_;
}

QColor SchemeLexer::paper(int style) const
{
    const SchemeClass *c = classFor(style);
    return c && c->background ? *c->background : baseBackground_;
}

QFont SchemeLexer::font(int style) const
{
    // A colour class only changes weight, slant and underline; family and size always come from
    // the base font.
    QFont f = baseFont_;
    if (const SchemeClass *c = classFor(style)) {
        f.setBold(c->bold);
        f.setItalic(c->italic);
        f.setUnderline(c->underline);
    }
    return f;
}

void SchemeLexer::applyBaseStyle(const QColor &text, const QColor &background, const QFont &font)
{
    baseText_ = text;
    baseBackground_ = background;
    baseFont_ = font;
    setDefaultColor(text);
    setDefaultPaper(background);
    setDefaultFont(font);
}

void SchemeLexer::refreshProperties()
{
    // Each scheme property goes out as a property change, which QScintilla passes on to the
    // built-in lexer.
    for (const auto &p : syntax_->properties)
        emit propertyChanged(p.first.constData(), p.second.constData());
}

void SchemeLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    // Only rule schemes are styled here.
    if (!ed || !syntax_->usesRules())
        return;
    const SyntaxScheme &s = *syntax_;
    const int firstLine = static_cast<int>(ed->SendScintilla(SB::SCI_LINEFROMPOSITION, start));
    const int lastLine = static_cast<int>(ed->SendScintilla(SB::SCI_LINEFROMPOSITION, end));
    const EditView *view = EditView::of(ed);
    const int maxLine = view && view->editDocument() ? view->editDocument()->maxLineLengthToParse() : 0;
    // Lexing resumes from the state stored on the line above, so a span or fold opened earlier
    // carries into the restyled range.
    int state = firstLine > 0 ? static_cast<int>(ed->SendScintilla(SB::SCI_GETLINESTATE, firstLine - 1)) : 0;
    const int lineStartPos = static_cast<int>(ed->SendScintilla(SB::SCI_POSITIONFROMLINE, firstLine));
    // Styling starts at the first line's start even when start falls mid-line, because rules are
    // matched against whole lines.
    startStyling(lineStartPos);

    for (int line = firstLine; line <= lastLine; ++line) {
        const intptr_t from = ed->SendScintilla(SB::SCI_POSITIONFROMLINE, line);
        const intptr_t to = ed->SendScintilla(SB::SCI_POSITIONFROMLINE, line + 1);
        // When the next line's start is not past this one, as on the last line, the line runs to
        // the end of the document.
        const intptr_t len = (to > from ? to : ed->SendScintilla(SB::SCI_GETLENGTH)) - from;
        // Lines longer than the document's limit (0 means no limit) are not matched; their state
        // passes on unchanged, so an open span continues past them.
        if (maxLine > 0 && len > maxLine) {
            // Too long to parse: one default run, and the fold level the line started with.
            setStyling(static_cast<int>(len), 0);
            ed->SendScintilla(SB::SCI_SETFOLDLEVEL, line, SB::SC_FOLDLEVELBASE + (state >> kDepthShift));
            ed->SendScintilla(SB::SCI_SETLINESTATE, line, state);
            continue;
        }
        const char *bytes = len > 0 ? reinterpret_cast<const char *>(ed->SendScintilla(
                                          SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), static_cast<long>(len)))
                                    : "";
        const QString text = QString::fromUtf8(bytes, len);
        int span = state & kSpanBits;
        const int depthBefore = state >> kDepthShift;
        int depth = depthBefore;
        qsizetype i = 0;
        auto emitRun = [&](qsizetype runEnd, int style) {
            if (runEnd > i)
                setStyling(utf8Length(text, i, runEnd), style);
            i = runEnd;
        };
        while (i < text.size()) {
            if (span > 0) {
                const SchemeRule &rule = s.rules[static_cast<size_t>(span - 1)];
                // An open span searches for its end anywhere from i; with no match, the rest of
                // the line takes the span's style and the span stays open into the next line.
                const QRegularExpressionMatch m = rule.end.match(text, i);
                const int style = s.ruleStyle(rule.className);
                if (m.hasMatch()) {
                    emitRun(m.capturedEnd(), style);
                    span = 0;
                } else {
                    emitRun(text.size(), style);
                }
                continue;
            }
            bool matched = false;
            // Rules are tried in order, anchored at i; the first match that consumes at least one
            // character wins, so empty matches are skipped and earlier rules take precedence.
            for (size_t r = 0; r < s.rules.size() && !matched; ++r) {
                const SchemeRule &rule = s.rules[r];
                const QRegularExpression &re = rule.isSpan() ? rule.begin : rule.pattern;
                const QRegularExpressionMatch m =
                    re.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
                if (!m.hasMatch() || m.capturedEnd() <= i)
                    continue;
                matched = true;
                emitRun(m.capturedEnd(), s.ruleStyle(rule.className));
                if (rule.isSpan())
                    span = static_cast<int>(r) + 1;
            }
            if (matched)
                continue;
            const QChar c = text.at(i);
            // Outside rules, a run of letters, digits and underscores is a word: it may open or
            // close a fold, and it takes its keyword's style or else style 0.
            if (isWordChar(c)) {
                qsizetype j = i;
                while (j < text.size() && isWordChar(text.at(j)))
                    ++j;
                // In case-insensitive schemes the word is lowercased before the fold and keyword
                // lookups.
                const QString word = s.caseSensitive ? text.mid(i, j - i) : text.mid(i, j - i).toLower();
                if (s.foldOpen.contains(word))
                    ++depth;
                else if (s.foldClose.contains(word) && depth > 0)
                    --depth;
                const auto kw = s.ruleKeywords.constFind(word);
                emitRun(j, kw == s.ruleKeywords.constEnd() ? 0 : s.ruleStyle(kw.value()));
            } else {
                // Any other character is a one-character default run, with a surrogate pair kept
                // together.
                emitRun(i + (c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1), 0);
            }
        }
        // A line belongs to the folds open where it starts, so a closing word stays inside its fold.
        int level = SB::SC_FOLDLEVELBASE + depthBefore;
        // A line that leaves the depth higher than it found it heads a fold: depth 1 before and 2
        // after gives BASE + 1 with the header flag.
        if (depth > depthBefore)
            level |= SB::SC_FOLDLEVELHEADERFLAG;
        if (text.trimmed().isEmpty())
            level |= SB::SC_FOLDLEVELWHITEFLAG;
        ed->SendScintilla(SB::SCI_SETFOLDLEVEL, line, level);
        // The state stored here is what the next line, or a later styleText() call, starts from.
        state = (span & kSpanBits) | (std::min(depth, 0xFFFF) << kDepthShift);
        ed->SendScintilla(SB::SCI_SETLINESTATE, line, state);
    }
}

}  // namespace platform
