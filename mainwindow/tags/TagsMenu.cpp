// The Tags menu: every item puts its texts around the selection of the focused edit view through
// InsertTagPair, which the inserter toolbars use too; the colour, date and time items, and the bold and
// italic keys that the strong/em option moves.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "DateTimeHelpers.h"
#include "FrameFlags.h"
#include "Htmlquick.h"
#include "Options.h"
#include "TagItems.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"

#include <StandardDialogs.h>
#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QAction>
#include <QKeySequence>

namespace {

constexpr uint32_t kUpperCaseTags = 0x400;        // prgconfigclass configflags40: tags in upper case
constexpr uint32_t kDateFormatTip = 0x8;           // interfaceclass tipflags

// The whole text is upper-cased, attributes and quoted text included, so "<a href=\"" becomes "<A
// HREF=\"".
QString UpperCased(const QString& text) {
    StrStoreW s(text);
    s.toUpper();
    return s.toQString();
}

QString EngineString(int32_t id) {
    // Empty when the program, the engine function or a non-negative engine handle is missing.
    if (!theprogram || !engine::QuorinGetStringW || theprogram->volatileinfo->enginehandle < 0) return {};
    return EngineText(engine::QuorinGetStringW(theprogram->volatileinfo->enginehandle, id)).toQString();
}

} // namespace

QColor& TQuorinQEForm::TagsColour() {
    // Created on first use as white, so the first colour dialog starts at white, and later ones
    // start at the last colour chosen.
    if (!tagscolour) tagscolour = std::make_shared<QColor>(Qt::white);
    return *tagscolour;
}

bool TQuorinQEForm::IsXhtmlDocument(int kind) {
    // Only kind 1 can be XHTML. The doctype is checked again on each call and stored in the
    // document's flags, so the flag follows edits to the doctype.
    if (kind != 1) return false;
    fileinfoclass* document = GetCurrentDocument();
    if (!document || !document->editdocument) return false;
    if (HasXhtmlDoctype(document->editdocument.get()))
        document->docflags |= docflag::XhtmlDoctype;
    else
        document->docflags &= ~docflag::XhtmlDoctype;
    return document->docflags & docflag::XhtmlDoctype;
}

int TQuorinQEForm::InsertTextWithCommands(platform::EditView* view, platform::EditDocument* document,
                                          const QString* text) {
    // Returns 2 for a missing view or document, 1 for a null text and 0 after inserting.
    if (!document || !view) return 2;
    if (!text) return 1;
    // The commands go to the view the text is inserted through, so text and line breaks never part.
    QString run;
    // Inserts the pending plain run at the caret and moves the caret past it, so each command acts
    // after the text that came before it.
    auto flush = [&] {
        if (run.isEmpty()) return;
        const int64_t at = view->caretOffset();
        document->insertText(at, run);
        view->setCaretOffset(at + run.size());
        run.clear();
    };
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        if (c == u'\r') {
            flush();
            view->newLineCommand();
            // CR LF counts as one new line. A lone LF is not matched here and goes into the run as
            // plain text. For example, "<ul>\r\t" inserts "<ul>", runs a new line and then a tab
            // command.
            if (i + 1 < text->size() && text->at(i + 1) == u'\n') ++i;
        } else if (c == u'\t') {
            flush();
            view->tabCommand();
        } else if (c == QChar(8)) {
            flush();
            view->unindentCommand();
        } else {
            run += c;
        }
    }
    flush();
    return 0;
}

int TQuorinQEForm::InsertTagPair(const QString& starttext, const QString& endtext, int flags) {
    // 1.
    QString start = starttext, end = endtext;
    // Upper-casing happens only when the option is on and the caller did not pass KeepCase. Colour
    // values, for instance, become "#FF0080".
    if (!(flags & tagflag::KeepCase) && theprogram && (theprogram->prgconfig->configflags40 & kUpperCaseTags)) {
        start = UpperCased(start);
        end = UpperCased(end);
    }
    // 2.
    platform::EditView* view = GetFocusedEditView(kFocusedDocumentView);
    if (!view || !view->editDocument()) return 0;
    platform::EditDocument* document = view->editDocument();
    // 3.
    if (document->isReadOnly()) {
        ShowMessageBox(QStringLiteral("Document is read only. Cannot insert text."), QStringLiteral("Tagsmith: Read Only"),
                       boxflag::Error, QStringLiteral("Can't insert text."), QString());
        // ConnectTagsCommands stops at a non-zero result, so the second part of the WML prologue
        // is not tried after this refusal.
        return 1;
    }
    // 4. One change of the document, with backspace unindenting while it is made.
    const bool unindents = view->backspaceUnindents();
    view->setBackspaceUnindents(true);
    document->beginUndoAction();
    // 5.
    if (end.isEmpty() && view->hasSelectedText()) view->replaceSelection(QString());
    // 6.
    QString selected = view->selectedText();
    bool caretatend = true;
    if (view->hasSelectedText()) {
        int64_t anchor = 0, caret = 0;
        view->selectionOffsets(anchor, caret);
        int64_t from = std::min(anchor, caret), to = std::max(anchor, caret);
        // Records whether the selection was made forwards, that is with the caret past the anchor.
        // Both reselect and the final selection keep that direction.
        caretatend = from < caret;
        auto reselect = [&] {
            view->setSelectionOffsets(caretatend ? from : to, caretatend ? to : from);
            selected = view->selectedText();
        };
        reselect();
        // When the end text has a line break, a trailing CR LF is left out of the selection. It
        // then stays in the document after the end text instead of being wrapped.
        if (end.contains(u'\r') && selected.endsWith(QStringLiteral("\r\n"), Qt::CaseInsensitive)) {
            to -= 2;
            reselect();
        }
        // When the start text has a line break, leading white space is left out. A selection of "
        // text" shrinks by 2 and wraps only "text".
        if (start.contains(u'\r')) {
            qsizetype blanks = 0;
            while (blanks < selected.size() && selected.at(blanks).isSpace()) ++blanks;
            if (blanks > 0) {
                from += blanks;
                reselect();
            }
        }
    }
    // 7.
    const bool wrapping = !selected.isEmpty() && !end.isEmpty();
    // Only when wrapping is the selection removed. It is put back unchanged after the start text.
    if (wrapping) view->replaceSelection(QString());
    // 8.
    InsertTextWithCommands(view, document, &start);
    // The caret just after the start text. The NewLine and Unindent commands run here later.
    const int64_t inner = view->caretOffset();
    // 9.
    int64_t wrapstart = 0, wrapend = 0, finalcaret = -1;
    if (wrapping) {
        wrapstart = view->caretOffset();
        if (!caretatend) finalcaret = wrapstart;
        // Plain insertText is used, so tabs and line breaks in the selected text go in as they
        // are, with no commands run.
        document->insertText(wrapstart, selected);
        wrapend = wrapstart + selected.size();
        if (caretatend) finalcaret = wrapend;
        view->setCaretOffset(wrapend);
    }
    // 10.
    InsertTextWithCommands(view, document, &end);
    // 11. The commands run at the inner position, in front of the wrapped text: what they add or take
    // there moves the wrapped text, and the remembered offsets move with it.
    view->setCaretOffset(inner);
    if (flags & (tagflag::NewLine | tagflag::Unindent)) {
        const int64_t before = document->text().size();
        if (flags & tagflag::NewLine) view->newLineCommand();
        if (flags & tagflag::Unindent) view->unindentCommand();
        // The shift is measured from the change in document length, because the commands' effect
        // is not known in advance. A new line that adds 6 characters moves wrapstart, wrapend and
        // finalcaret by 6.
        const int64_t shift = document->text().size() - before;
        wrapstart += shift;
        wrapend += shift;
        if (finalcaret >= 0) finalcaret += shift;
    }
    // The anchor goes to the end opposite finalcaret, restoring the selection's original direction
    // around the wrapped text.
    if (wrapping) view->setSelectionOffsets(finalcaret == wrapend ? wrapstart : wrapend, finalcaret);
    // 12.
    document->endUndoAction();
    // Every path after beginUndoAction reaches this restore, so a tag insertion never leaves
    // backspace unindenting switched on.
    view->setBackspaceUnindents(unindents);
    return 0;
}

void TQuorinQEForm::ApplyTagsShortcuts() {
    const bool strongem = theprogram && (theprogram->interfaceinfo->flags3 & view3::StrongAndEm);
    const auto give = [this](const char* name, const char* keys) {
        actions->SetShortcut(QString::fromLatin1(name), keys ? QKeySequence(QString::fromLatin1(keys)) : QKeySequence());
    };
    give("TagsBold", strongem ? nullptr : "Ctrl+B");
    give("TagsItalic", strongem ? nullptr : "Ctrl+I");
    give("TagsTextSTRONG", strongem ? "Ctrl+B" : nullptr);
    give("TagsTextEM", strongem ? "Ctrl+I" : nullptr);
    // The hints name the keys; before the first idle time gives the hints, there are none to mend.
    if (StartupComplete()) SetMenuHints();
}

void TQuorinQEForm::TagsColorClick() {
    if (ProgramGone()) return;
    const std::optional<QColor> colour =
        platform::chooseColor(this, TagsColour(), QStringLiteral("Tagsmith: Insert Color"));
    // On cancel, neither the remembered colour nor the document changes.
    if (!colour) return;
    TagsColour() = *colour;
    // Flags 0 let the upper-case option apply to the hexadecimal value.
    InsertTagPair(FormatColourValue(*colour), QString(), 0);
}

void TQuorinQEForm::TagsDateTimeSetFormatClick() {
    // Before startup completes, nothing happens: no tip and no options page.
    if (!StartupComplete()) return;
    windowServices().ShowTipOnce(
        QStringLiteral("The time and date format can be changed by changing the default time and date format "
                       "strings for the template tool. The appropriate options tab will open after this tip is "
                       "closed. See the help for more information about how to change these format picture "
                       "strings."),
        kDateFormatTip);
    OpenValidatorOptions(this, 8);
}

void TQuorinQEForm::ConnectTagsCommands() {
    for (const QString& name : TagsInsertionItems()) {
        // The name is captured by value, and XHTML is checked again on each click.
        actions->Connect(name, [this, name] {
            if (ProgramGone()) return;
            for (const TagInsertion& t : TagsItemInsertions(name, IsXhtmlDocument(1)))
                if (InsertTagPair(t.start, t.end, t.flags) != 0) break;
        });
    }
    actions->Connect(QStringLiteral("TagsColor"), [this] { TagsColorClick(); });
    const auto dated = [this](std::function<QString()> text) {
        return [this, text] {
            // KeepCase keeps date and time texts as formatted, whatever the upper-case option
            // says.
            if (!ProgramGone()) InsertTagPair(text(), QString(), tagflag::KeepCase);
        };
    };
    // The engine's pictures; without one the helpers take the locale's own.
    const auto picture = [](const std::u16string& f) { return f.empty() ? nullptr : f.c_str(); };
    const auto timeformat = [] { return EngineString(quorinid::kTimeFormat).toStdU16String(); };
    const auto dateformat = [] { return EngineString(quorinid::kDateFormat).toStdU16String(); };
    actions->Connect(QStringLiteral("TagsDateTimeDate"), dated([=] {
                         // The picture string is held in a local, so the pointer that picture
                         // returns stays valid during the call that reads it.
                         const std::u16string d = dateformat();
                         return QString::fromUtf16(GetDateText(picture(d)));
                     }));
    actions->Connect(QStringLiteral("TagsDateTimeTime"), dated([=] {
                         const std::u16string t = timeformat();
                         return QString::fromUtf16(GetTimeText(picture(t)));
                     }));
    actions->Connect(QStringLiteral("TagsDateTimeDateTime"), dated([=] {
                         const std::u16string d = dateformat(), t = timeformat();
                         return GetDateTimeText(picture(d), picture(t)).toQString();
                     }));
    actions->Connect(QStringLiteral("TagsDateTimeTimeDate"), dated([=] {
                         const std::u16string d = dateformat(), t = timeformat();
                         return GetTimeDateText(picture(t), picture(d)).toQString();
                     }));
    actions->Connect(QStringLiteral("TagsDateTimeSetFormat"), [this] { TagsDateTimeSetFormatClick(); });
    // The shortcuts are set after the actions are connected, so the initial keys follow the
    // strong/em option.
    ApplyTagsShortcuts();
}
