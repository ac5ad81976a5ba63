// The text tools of the editor's Selection submenu on the active view: each reads the selection once,
// transforms it with the pure functions of TextTools.h and puts the result back as one undoable edit.
#include "QuorinQEForm.h"

#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "EditViewSetup.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "TextTools.h"
#include "WindowControl.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"

#include <QRegularExpression>

#include <algorithm>

// Shared entry for the Selection tools. It needs an active view with a document and a selection,
// and then the writable check. The view is already the active view, so the check never switches
// views; it only refuses locked or read-only text.
void TQuorinQEForm::RunTextTool(const std::function<texttools::Result(const QString&)>& tool) {
    platform::EditView* view = activeview.data();
    if (!view || !view->editDocument() || !view->hasSelectedText()) return;
    if (!CheckViewWritable(view, 0)) return;
    RunTextToolOnView(view, tool);
}

// The XHTML form is chosen only for the empty-element variant and only when the document has an
// XHTML doctype; in every other case encloseLines receives false.
void TQuorinQEForm::EncloseSelectedLines(const QString& element, int flags) {
    platform::EditView* view = activeview.data();
    const bool xhtml = (flags & texttools::EncloseEndInEmptyElement) && view && view->editDocument() &&
                       HasXhtmlDoctype(view->editDocument());
    // The lambda captures by reference, which holds because RunTextTool calls it before this
    // function returns.
    RunTextTool([&](const QString& text) { return texttools::encloseLines(text, element, flags, xhtml); });
}

void TQuorinQEForm::EditorPopupEncloseInCustomElementClick() {
    platform::EditView* view = activeview.data();
    if (!view || !view->hasSelectedText()) return;
    // The input box starts with the last valid name entered, so repeating an element needs only
    // OK.
    KvexTDInfo info;
    info.inputtype = KvexTDInfo::InputEdit;
    info.inputtext = lastcustomelement;
    const int answer = TaskInputBox(
        this,
        u"Please enter the element name. Each selected line will be enclosed with this element's start and "
        u"end tags.\n\nDo not enter the '<' and '>' characters. For example, for the \"span\" element, enter "
        u"only \"span\" without the quotes.\n",
        u"Tagsmith: Specify Element Name", platform::MB_OKCANCEL | platform::MB_ICONQUESTION | platform::MB_SETFOREGROUND,
        u"What element do you want to enclose each line in?", &info);
    // Any answer other than OK cancels with a green status message and leaves the text as it was.
    if (answer != platform::IDOK) {
        ShowStatusMessage(QStringLiteral("Cancelled."), noticeflag::Green);
        return;
    }
    // A name typed with its angle brackets is still the name; no name (or one with blanks or brackets
    // inside) would write "<>" pairs into every line, so nothing is changed then.
    QString name = info.inputtext.toQString().trimmed();
    // One leading '<' and one trailing '>' are stripped, then blanks trimmed again. For example, "
    // < div > " becomes "div".
    if (name.startsWith(QLatin1Char('<')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('>')))
        name.chop(1);
    name = name.trimmed();
    // A name must start with a letter, underscore or colon, followed by letters, digits, '-', '_',
    // ':' or '.'. For example, "my span" and "1p" are rejected.
    static const QRegularExpression kElementName(QStringLiteral("^[A-Za-z_:][-A-Za-z0-9_:.]*$"));
    if (!kElementName.match(name).hasMatch()) {
        ShowStatusMessage(QStringLiteral("Nothing enclosed: \"%1\" is not an element name.").arg(name),
                          noticeflag::Red | noticeflag::Beep);
        return;
    }
    // Only a name that passed the check is remembered for the next prompt.
    lastcustomelement.setQString(name);
    EncloseSelectedLines(name, 0);
}

void TQuorinQEForm::EditorPopupWhitespaceAtLineEndsClick() {
    platform::EditView* view = activeview.data();
    if (!view || !view->editDocument() || !view->hasSelectedText()) return;
    // White space before the selection's end is trailing only when the line ends there too.
    int64_t anchor = 0, caret = 0;
    view->selectionOffsets(anchor, caret);
    const platform::EditPositions& positions = view->editDocument()->positions();
    // The larger offset is the selection's end, whichever way it was dragged, since the anchor
    // lies after the caret in a backward selection.
    const platform::LineCharacter end = positions.lineCharacterFromOffset(std::max(anchor, caret));
    // For example, in a line of length 10, an end at character 10 is at the line end, while an end
    // at character 6 is not.
    const bool atLineEnd = end.character >= positions.lineLength(end.line);
    RunTextTool([atLineEnd](const QString& text) { return texttools::removeTrailingWhitespace(text, atLineEnd); });
}

void TQuorinQEForm::ConnectTextToolCommands() {
    using namespace texttools;
    const auto on = [this](const char* name, std::function<void()> handler) {
        actions->Connect(QString::fromLatin1(name), std::move(handler));
    };
    // Turns a plain transform function into a handler that runs it on the active view's selection.
    const auto tool = [this](Result (*fn)(const QString&)) { return [this, fn] { RunTextTool(fn); }; };
    // Sorting uses the same preconditions and writable check as RunTextTool but hands the view to
    // SortSelectedLines instead of a text transform.
    const auto sort = [this](int32_t flags) {
        return [this, flags] {
            platform::EditView* view = activeview.data();
            if (view && view->editDocument() && view->hasSelectedText() && CheckViewWritable(view, 0))
                SortSelectedLines(view, flags);
        };
    };
    on("EditorPopupLowercase", tool(toLowercase));
    on("EditorPopupUppercase", tool(toUppercase));
    on("EditorPopupConvertToEntities", tool(encodeEntities));
    on("ConvertToReferences", [this] {
        // Line breaks become the references of the breaks the file really has (a LF file gets no CRs).
        platform::EditView* view = activeview.data();
        // The document is found by its edit document, and the lookup gets null when the program or
        // its document list is missing.
        const fileinfoclass* document =
            view ? FindDocumentByEditDocument(theprogram && theprogram->volatileinfo ? theprogram->volatileinfo->documents.get() : nullptr,
                                              view->editDocument(), 1) : nullptr;
        // When no document is found, CR LF line breaks are assumed.
        const platform::LineBreak lineBreak = document ? document->SavedLineBreak() : platform::LineBreak::CrLf;
        RunTextTool([lineBreak](const QString& text) { return encodeAllReferences(text, lineBreak); });
    });
    on("EditorPopupEncloseInLI", [this] { EncloseSelectedLines(QStringLiteral("li"), 0); });
    on("EditorPopupEncloseInP", [this] { EncloseSelectedLines(QStringLiteral("p"), 0); });
    on("EditorPopupEndInBR", [this] { EncloseSelectedLines(QStringLiteral("br"), EncloseEndInEmptyElement); });
    on("EditorPopupEncloseInCustomElement", [this] { EditorPopupEncloseInCustomElementClick(); });
    on("EditorPopupRemoveTags", tool(removeTags));
    on("EditorPopupRemoveLineBreaks", tool(removeLineBreaks));
    on("EditorPopupRemoveEveryOtherLineBreak", tool(removeDoubleLineBreaks));
    on("EditorPopupRemoveExtraBlankLines", tool(removeExtraBlankLines));
    on("EditorPopupRemoveAllBlankLines", tool(removeAllBlankLines));
    on("EditorPopupWhitespaceAtLineEnds", [this] { EditorPopupWhitespaceAtLineEndsClick(); });
    // The four sort commands combine case sensitivity and direction; 0 means ascending and
    // case-insensitive.
    on("EditPopupSortLinesCaseAscending", sort(sortflag::CaseSensitive));
    on("EditPopupSortLinesCaseDescending", sort(sortflag::CaseSensitive | sortflag::Descending));
    on("EditPopupSortLinesNoCaseAscending", sort(0));
    on("EditPopupSortLinesNoCaseDescending", sort(sortflag::Descending));
}
