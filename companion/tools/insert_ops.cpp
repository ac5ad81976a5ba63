// The text insertion operations; see the header.
#include "insert_ops.h"

#include "EditDocument.h"
#include "EditView.h"

#include <algorithm>

namespace mirex {

// The one record of the last repeatable insert. WrapSelectionInTag, LinesToElements and
// InsertEntity overwrite it before they apply their text. SurroundSelection leaves it alone, so a
// repeat after a surround makes the insert recorded before it. RepeatLastInsert reads it.
TLastPack LastInsert;

namespace {

// Caret offsets of the insert table count characters (code points); they become QString offsets
// counted back from the end of the text, so letters outside the basic plane do not shift the caret.
qsizetype UnitsBackFromEnd(const QString &text, int characters)
{
    // Each step moves back one code point, and a surrogate pair counts as one step. The walk stops
    // at the start when more characters are asked for than exist. Example: "ab😀" (size 4) with 1
    // character moves pos from 4 to 2, because index 3 is a low surrogate after a high one, so 2
    // is returned.
    qsizetype pos = text.size();
    for (int i = 0; i < characters && pos > 0; ++i) {
        --pos;
        if (pos > 0 && text.at(pos).isLowSurrogate() && text.at(pos - 1).isHighSurrogate())
            --pos;
    }
    return text.size() - pos;
}

// The "\n" form is left alone, so text already in the document's form is returned unchanged.
QString WithEol(QString s, const QString &eol)
{
    if (eol != QLatin1String("\n"))
        s.replace(QLatin1Char('\n'), eol);
    return s;
}

// "\r\n" is folded to "\n" before the lone "\r", else one CRLF would split into two lines.
// Example: "a\r\nb\r\n" becomes ["a","b",""] and then ["a","b"]. Empty text gives an empty list,
// which the caller reads as "nothing selected".
QStringList SplitLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        lines.removeLast(); // a closing line break starts no further line
    return lines;
}

// Only spaces are counted; ComputeLinesToElements has already turned tabs into spaces before
// calling this.
int LeadingBlanks(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

} // namespace

// With Lower set, Name and Attrs are lower-cased and trimmed, so the trim in start drops the blank
// that an empty Attrs would leave. Example: Name "b", selection "x" gives "<b>x</b>", and
// CaretBack -1 puts the caret at 8-4=4, right after "x". The "style" element always gets the CDATA
// lines; "script" gets them only when CaretBack is -1.
TInsertion ComputeWrapSelectionInTag(const TInsertContext &ctx, QString Name, QString Attrs, bool HasEnd,
                                     int CaretBack, bool Lower)
{
    if (Lower) {
        Name = Name.toLower().trimmed();
        Attrs = Attrs.toLower().trimmed();
    }
    QString start;
    QString end;
    if (Name == QLatin1String("!--  --")) {
        start = QStringLiteral("<!-- ");
        end = QStringLiteral(" -->");
    } else {
        start = (QLatin1Char('<') + Name + QLatin1Char(' ') + Attrs).trimmed();
        start += HasEnd ? QStringLiteral(">") : QStringLiteral(" />");
        if (HasEnd)
            end = QStringLiteral("</") + Name + QLatin1Char('>');
    }
    const QString &eol = ctx.eol;
    if (Name == QLatin1String("style")) {
        start += eol + QStringLiteral("/*<![CDATA[*/") + eol;
        end = eol + QStringLiteral("/*]]>*/") + eol + end;
    } else if (Name == QLatin1String("script") && CaretBack == -1) {
        start += eol + QStringLiteral("//<![CDATA[") + eol;
        end = eol + QStringLiteral("//]]>") + eol + end;
    }
    TInsertion ins;
    ins.text = start + ctx.selection + end;
    if (CaretBack == -1) {
        ins.selStart = ins.text.size() - end.size();
    } else {
        // The fixed offsets of the callers point into the element's own text (an empty attribute
        // value); counted over the selection as well they would land inside an attribute name.
        const QString element = start + end;
        // Example: Name "a", Attrs "href=\"\"", CaretBack 6. The element "<a href=\"\"></a>" has
        // 15 units, so inElement is 9, between the quotes. Since 9 is not past the 11 units of
        // start, selStart is 9 whatever is selected.
        const qsizetype inElement = element.size() - UnitsBackFromEnd(element, CaretBack);
        ins.selStart = inElement <= start.size() ? inElement : inElement + ctx.selection.size();
    }
    return ins;
}

// A selection is kept, or dropped when ReplaceSelection is set. With no selection, Name is
// inserted and left selected as a placeholder. Example: Before "<?php ", After " ?>", Name "x"
// gives "<?php x ?>" with selStart 10-(1+3)=6 and length 1.
TInsertion ComputeSurroundSelection(const TInsertContext &ctx, const QString &Name, const QString &Before,
                                    const QString &After, bool ReplaceSelection)
{
    QString inner;
    if (!ctx.selection.isEmpty())
        inner = ReplaceSelection ? QString() : ctx.selection;
    else
        inner = Name;
    const QString after = WithEol(After, ctx.eol);
    TInsertion ins;
    ins.text = WithEol(Before, ctx.eol) + inner + after;
    ins.selStart = ins.text.size() - (inner.size() + after.size());
    ins.selLength = inner.size();
    return ins;
}

// Only the first "%s" is filled. A pattern without one is inserted as it is; the caret goes to the
// end either way.
TInsertion ComputeInsertEntity(const QString &Name, const QString &Pattern)
{
    TInsertion ins;
    QString text = Pattern;
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, Name); // one argument, as the pattern has one place for it
    ins.text = text;
    ins.selStart = text.size();
    return ins;
}

// Tabs become indentWidth spaces, or tabWidth when indentWidth is not positive. Every line is
// trimmed and re-indented by base. Items get an extra tabWidth only inside a container. The
// opening container line gets its own indent only at column 0, since otherwise the text before the
// caret already stands there.
TInsertion ComputeLinesToElements(const TInsertContext &ctx, QString Item, QString Container)
{
    QString sel = ctx.selection;
    sel.replace(QLatin1Char('\t'), QString(ctx.indentWidth > 0 ? ctx.indentWidth : ctx.tabWidth, QLatin1Char(' ')));
    QStringList lines = SplitLines(sel);
    const bool hadSelection = !lines.isEmpty();
    if (lines.isEmpty())
        lines << QString();
    Item = Item.toLower();
    Container = Container.toLower();
    int base = ctx.caretColumn;
    if (base == 0 && hadSelection)
        base = LeadingBlanks(lines.first());
    const int extra = Container.isEmpty() ? 0 : ctx.tabWidth;
    QStringList out;
    for (const QString &line : std::as_const(lines))
        out << QString(extra + base, QLatin1Char(' ')) + QLatin1Char('<') + Item + QLatin1Char('>') +
                   line.trimmed() + QStringLiteral("</") + Item + QLatin1Char('>');
    QString closing;
    if (!Container.isEmpty()) {
        closing = QString(base, QLatin1Char(' ')) + QStringLiteral("</") + Container + QLatin1Char('>');
        out << closing;
        out.prepend((ctx.caretColumn == 0 ? QString(base, QLatin1Char(' ')) : QString()) + QLatin1Char('<') +
                    Container + QLatin1Char('>'));
    }
    TInsertion ins;
    for (const QString &line : std::as_const(out))
        ins.text += line + ctx.eol;
    ins.selStart = ins.text.size();
    if (!hadSelection) {
        // This is the item's closing tag ("</" + Item + ">") plus its line break, and then the
        // closing container line and its break. Example: "li" in "ul", eol "\r\n", column 0 gives
        // 28 units, back 7+7=14, so the caret lands between "<li>" and "</li>".
        qsizetype back = Item.size() + 3 + ctx.eol.size();
        if (!Container.isEmpty())
            back += closing.size() + ctx.eol.size();
        ins.selStart = ins.text.size() - back;
    }
    return ins;
}

namespace InsertOps {

// When the view has no document, the line break falls back to "\r\n". caretColumn is the column of
// the selection's start, whichever way the selection was made.
TInsertContext ContextOf(platform::EditView &editor)
{
    TInsertContext ctx;
    ctx.selection = editor.selectedText();
    ctx.caretColumn = editor.selectionStartColumn();
    ctx.tabWidth = editor.tabWidth();
    ctx.indentWidth = editor.indentationWidth() > 0 ? editor.indentationWidth() : ctx.tabWidth;
    const platform::EditDocument *doc = editor.editDocument();
    switch (doc ? doc->typedLineBreak() : platform::LineBreak::CrLf) {
    case platform::LineBreak::CrLf: ctx.eol = QStringLiteral("\r\n"); break;
    case platform::LineBreak::Lf: ctx.eol = QStringLiteral("\n"); break;
    case platform::LineBreak::Cr: ctx.eol = QStringLiteral("\r"); break;
    }
    return ctx;
}

// The offsets must be read before replaceSelection. The smaller one is used because a selection
// made backwards has its caret before its anchor.
void Apply(platform::EditView &editor, const TInsertion &insertion)
{
    // Offsets in the inserted text are QString offsets, as the view's are: the new selection is the
    // insertion's start plus them.
    int64_t anchor = 0, caret = 0;
    editor.selectionOffsets(anchor, caret);
    const int64_t start = std::min(anchor, caret);
    editor.replaceSelection(insertion.text);
    const int64_t from = start + insertion.selStart;
    editor.setSelectionOffsets(from, from + insertion.selLength);
}

// Name and Attrs are recorded as given, before lower-casing. Lower is not recorded, and a repeat
// always passes true.
void WrapSelectionInTag(platform::EditView &editor, const QString &Name, const QString &Attrs, bool HasEnd,
                        int CaretBack, bool Lower)
{
    LastInsert.Kind = kLastInsertWrap;
    LastInsert.Name = Name;
    LastInsert.Text = Attrs;
    LastInsert.Option = HasEnd ? 1 : 0;
    LastInsert.Mode = CaretBack;
    Apply(editor, ComputeWrapSelectionInTag(ContextOf(editor), Name, Attrs, HasEnd, CaretBack, Lower));
}

void SurroundSelection(platform::EditView &editor, const QString &Name, const QString &Before, const QString &After,
                       bool ReplaceSelection)
{
    Apply(editor, ComputeSurroundSelection(ContextOf(editor), Name, Before, After, ReplaceSelection));
}

void InsertEntity(platform::EditView &editor, const QString &Name, const QString &Pattern)
{
    LastInsert.Kind = kLastInsertEntity;
    LastInsert.Name = Name;
    LastInsert.Text = Pattern;
    Apply(editor, ComputeInsertEntity(Name, Pattern));
}

// Option is not used to build the text; it only goes into LastInsert and comes back on a repeat.
void LinesToElements(platform::EditView &editor, const QString &Item, const QString &Container, uint8_t Option)
{
    LastInsert.Kind = kLastInsertLines;
    LastInsert.Name = Item;
    LastInsert.Text = Container;
    LastInsert.Option = Option;
    Apply(editor, ComputeLinesToElements(ContextOf(editor), Item, Container));
}

// The selected text is offered as the preset. Cancel changes neither the editor nor LastInsert.
// Otherwise the anchor is recorded as an element wrap, so a repeat makes the same anchor.
void InsertAnchor(platform::EditView &editor, const TAskText &ask)
{
    const std::optional<QString> name =
        ask(QStringLiteral("Wstawianie kotwicy"), QStringLiteral("Wpisz nazwę kotwicy:"), editor.selectedText());
    if (!name)
        return;
    WrapSelectionInTag(editor, QStringLiteral("a"), QStringLiteral("id=\"") + *name + QLatin1Char('"'), true, -1,
                       true);
}

bool RepeatLastInsert(platform::EditView &editor)
{
    // A copy is taken because each operation rewrites LastInsert while it runs. Kind 255 or any
    // unknown kind returns false and leaves the editor untouched.
    const TLastPack last = LastInsert; // the operations record themselves again
    switch (last.Kind) {
    case kLastInsertWrap:
        WrapSelectionInTag(editor, last.Name, last.Text, last.Option != 0, last.Mode, true);
        return true;
    case kLastInsertLines:
        LinesToElements(editor, last.Name, last.Text, last.Option);
        return true;
    case kLastInsertEntity:
        InsertEntity(editor, last.Name, last.Text);
        return true;
    default:
        return false;
    }
}

} // namespace InsertOps

} // namespace mirex
