// The Search menu and its kin on the active edit view: find, replace, find/replace next, replace in all
// open documents, go to line, the matching tag, the ten bookmarks and end-tag completion (folding is in
// FoldCommands.cpp). The
// searching itself is SearchEngine.h on the document's text; replacements go back into the document as
// one undoable edit per document, so bookmarks and message lines stay with their text.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "BackgroundFind.h"
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "FindReplaceDialog.h"
#include "FlashLines.h"
#include "GoToLineForm.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "Parsers.h"
#include "SearchDocument.h"
#include "SearchEngine.h"
#include "StandardDialogs.h"
#include "TagMatching.h"
#include "TextConversions.h"
#include "WindowControl.h"
#include "WindowFlags.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMenu>
#include <QTabBar>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Interface flag bits read here.
constexpr uint32_t kEndTagCompletion = 0x400;   // flags3
constexpr uint32_t kContinueMessage = 0x8000;   // flags3: ask before each next document in replace all open

interfaceclass& Ui() { return *theprogram->interfaceinfo; }

// Tabs are selected as part of a batch, leaving the editor page and the focus alone.
constexpr int kReplaceAllSelect = selectflag::AnswerIfCurrent | selectflag::Batch;

} // namespace

// One view's last search, repeated by Find/Replace Next.
struct LastSearch {
    QString text;
    QString replacement;
    std::array<uint8_t, 4> options{};
    bool replace = false;  // the last action was a replace
    bool made = false;     // the view has searched at all
    bool operator==(const LastSearch& o) const
    {
        return text == o.text && replacement == o.replacement && options == o.options && replace == o.replace &&
               made == o.made;
    }
};

struct SearchState {
    std::array<LastSearch, 2> views;  // LMDEdit1, LMDEdit2
    // The text of the document searched last, kept while the document is unchanged: Find/Replace Next on
    // a big page would otherwise read and check all of it again at every step.
    QPointer<platform::EditDocument> searched;
    uint64_t searchedVersion = 0;
    searchengine::Subject subject;
    // End tags that completion put in and the user has not typed over yet (most recent last), with the
    // document they were put into.
    QStringList completedendtags;
    QPointer<platform::EditDocument> completedendtagsdocument;
};

SearchState& TQuorinQEForm::Search()
{
    if (!searchstate)
        searchstate = std::make_shared<SearchState>();
    return *searchstate;
}

// The document's text as the search sees it; read again only after the text has changed.
namespace {
const searchengine::Subject& SearchedText(SearchState& s, platform::EditDocument* document)
{
    if (s.searched != document || s.searchedVersion != document->textVersion()) {
        // The old copy goes first, so two copies of a big text never live at once.
        s.subject = searchengine::Subject();
        s.subject = searchengine::Subject(document->text());
        s.searched = document;
        s.searchedVersion = document->textVersion();
    }
    return s.subject;
}

enum class Outcome { Done, NotFound, Stopped };

// The view's document; the search works on its text in UTF-16 offsets.
struct Target {
    platform::EditView* view = nullptr;
    platform::EditDocument* document = nullptr;
    explicit operator bool() const { return view && document; }
};

Target TargetOf(platform::EditView* view)
{
    Target t;
    if (view && view->editDocument()) {
        t.view = view;
        t.document = view->editDocument();
    }
    return t;
}

// The range a search covers and where it starts. Repeats (Find/Replace Next) always go on from the caret
// over the whole text.
struct Span {
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;
    int64_t from = 0;
    bool whole = false;  // the search starts at the range's edge: wrapping would find nothing new
};

Span SpanOf(const Target& t, const std::array<uint8_t, 4>& options, int64_t length, bool repeat, bool replacing)
{
    int64_t anchor = 0, caret = 0;
    t.view->selectionOffsets(anchor, caret);
    const int64_t selStart = std::min(anchor, caret), selEnd = std::max(anchor, caret);
    const bool forward = options[searchbyte::Direction] == 0;
    Span s;
    s.rangeEnd = length;
    if (!repeat && options[searchbyte::Scope] == 1 && selEnd > selStart) {
        s.rangeStart = selStart;
        s.rangeEnd = selEnd;
        s.from = forward ? selStart : selEnd;
        s.whole = true;
    } else if (!repeat && options[searchbyte::Origin] == 1) {
        s.from = forward ? 0 : length;
        s.whole = true;
    } else {
        // A replace starts at the selection, so a match found and selected before is the one replaced.
        s.from = forward ? (replacing ? selStart : selEnd) : (replacing ? selEnd : selStart);
    }
    return s;
}

} // namespace

namespace {

// Shows a compile error; true when the pattern can be used.
bool UsablePattern(TQuorinQEForm* form, const searchengine::Pattern& pattern)
{
    if (pattern.valid)
        return true;
    form->ShowMessageBox(pattern.errorMessage(), QStringLiteral("Tagsmith: Invalid Regular Expression"),
                         boxflag::Error, QStringLiteral("The regular expression is invalid."), QString());
    return false;
}

// The notice of a search that went on from the other end of the document.
void ShowWrapNotice(TQuorinQEForm* form, bool forward)
{
    form->ShowStatusMessage(forward ? QStringLiteral("Search went on from the top of the document.")
                                    : QStringLiteral("Search went on from the bottom of the document."),
                            noticeflag::Navy);
}

// The next match of a search from the span, wrapping around once when the option asks for it.
searchengine::Match FindFrom(TQuorinQEForm* form, const searchengine::Pattern& pattern, const searchengine::Subject& text,
                             const Span& span, bool forward)
{
    searchengine::Match m = searchengine::find(pattern, text, span.from, forward, span.rangeStart, span.rangeEnd);
    if (!m.found() && !span.whole && (pattern.options & searchengine::WrapAround)) {
        m = searchengine::find(pattern, text, forward ? span.rangeStart : span.rangeEnd, forward, span.rangeStart,
                               span.rangeEnd);
        if (m.found())
            ShowWrapNotice(form, forward);
    }
    return m;
}

void SelectMatch(platform::EditView* view, int64_t start, int64_t end)
{
    view->setSelectionOffsets(start, end);
    view->ensureCaretVisible();
}

// Asks whether to replace the selected occurrence: 1 yes, 0 no, -1 stop.
int AskReplace(TQuorinQEForm* form, const QString& found)
{
    const int answer = TaskMessageBox(
        form, StrStoreW(QStringLiteral("Replace this occurrence of '") + found + QStringLiteral("'?")),
        u"Tagsmith: Replace", platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION | platform::MB_SETFOREGROUND,
        u"Replace this occurrence?");
    return answer == platform::IDYES ? 1 : answer == platform::IDNO ? 0 : -1;
}

// A plain search steps to its next match in the editor's own bytes: no UTF-16 copy of a big page is made
// for one step. Offsets in and out are UTF-16 units, as the text's search gives them.
searchengine::Match FindInBytes(TQuorinQEForm* form, const searchengine::Pattern& pattern, const Target& t,
                                const Span& span, bool forward)
{
    const platform::EditPositions& at = t.document->positions();
    const QByteArrayView bytes = t.document->utf8Text();
    const intptr_t rangeStart = at.positionFromOffset(span.rangeStart), rangeEnd = at.positionFromOffset(span.rangeEnd);
    const auto found = [&](const searchengine::ByteRange& r) {
        searchengine::Match m;
        m.start = at.offsetFromPosition(r.start);
        m.length = at.offsetFromPosition(r.start + r.length) - m.start;
        return m;
    };
    searchengine::ByteRange r = searchengine::findBytes(pattern, bytes, at.positionFromOffset(span.from), forward, rangeStart, rangeEnd);
    if (r.start < 0 && !span.whole && (pattern.options & searchengine::WrapAround)) {
        r = searchengine::findBytes(pattern, bytes, forward ? rangeStart : rangeEnd, forward, rangeStart, rangeEnd);
        if (r.start >= 0)
            ShowWrapNotice(form, forward);
    }
    return r.start < 0 ? searchengine::Match() : found(r);
}

// A find over the text (an expression, or letters whose other case lies beyond ASCII) runs on a thread
// of its own, on its own shared copy of the text, and the window goes on answering while it runs; past
// a moment a notice shows with Cancel (Escape from the window does the same), and a cancelled or
// outdated search (the text changed meanwhile) selects nothing. A cancelled search stops within one of
// the engine's bounded steps and frees its copy; the window does not wait for it. Quick ones never let
// the window's events run.
const searchengine::FindNoticeTexts kSearchNotice{QStringLiteral("Searching..."), QStringLiteral("Cancel"),
                                                  QStringLiteral("Tagsmith: Searching")};

struct AnsweringFind {
    searchengine::Match match;
    bool wrapped = false;
};

std::optional<AnsweringFind> FindAnswering(TQuorinQEForm* form, const searchengine::Pattern& pattern,
                                           const searchengine::Subject& text, const Span& span, bool forward)
{
    auto job = std::make_shared<searchengine::FindJob>();
    job->pattern = pattern;
    job->text = text;
    job->from = span.from;
    job->rangeStart = span.rangeStart;
    job->rangeEnd = span.rangeEnd;
    job->forward = forward;
    job->wrap = !span.whole && (pattern.options & searchengine::WrapAround);
    if (!searchengine::runFindAnswering(form, job, kSearchNotice)) {
        form->ShowStatusMessage(QStringLiteral("Search cancelled."), noticeflag::Green);
        return std::nullopt;
    }
    return AnsweringFind{job->match, job->wrapped};
}

// A match far into a page not yet styled that far is styled through before it shows, the window answering
// under the search's own notice; then, as after a search that ran beside the window, the match must still
// be where it was found.
bool ReadyToShow(TQuorinQEForm* form, const Target& t, int64_t offset, int shownForMs)
{
    const QPointer<platform::EditView> view(t.view);
    const QPointer<platform::EditDocument> document(t.document);
    const uint64_t version = t.document->textVersion();
    if (!t.view->styleThroughAnswering(offset, form, kSearchNotice, shownForMs)) {
        form->ShowStatusMessage(QStringLiteral("Search cancelled."), noticeflag::Green);
        return false;
    }
    if (!view || !document || view->editDocument() != document || document->textVersion() != version) {
        form->ShowStatusMessage(QStringLiteral("The search was stopped: the text changed while it ran."),
                                noticeflag::Red);
        return false;
    }
    return true;
}

Outcome DoFind(TQuorinQEForm* form, SearchState& state, const Target& t, const LastSearch& s, bool repeat)
{
    const searchengine::Pattern pattern = searchengine::compile(s.text, s.options[searchbyte::Options]);
    if (!UsablePattern(form, pattern))
        return Outcome::Stopped;
    WindowControl busy(WindowControl::GuardScreenCursor, form);
    const bool forward = s.options[searchbyte::Direction] == 0;
    if (!pattern.bytes.isEmpty()) {
        const Span span = SpanOf(t, s.options, t.document->positions().length(), repeat, false);
        const searchengine::Match m = FindInBytes(form, pattern, t, span, forward);
        if (!m.found())
            return Outcome::NotFound;
        if (!ReadyToShow(form, t, m.end(), 0))
            return Outcome::Stopped;
        if (forward)
            SelectMatch(t.view, m.start, m.end());
        else
            SelectMatch(t.view, m.end(), m.start);
        return Outcome::Done;
    }
    // A copy: the window's events may run during the find, and an edit then changes the kept text.
    const searchengine::Subject searched = SearchedText(state, t.document);
    const QString& text = searched.text;
    const Span span = SpanOf(t, s.options, text.size(), repeat, false);
    const QPointer<platform::EditView> view(t.view);
    const QPointer<platform::EditDocument> document(t.document);
    const uint64_t version = t.document->textVersion();
    QElapsedTimer searching;
    searching.start();
    const std::optional<AnsweringFind> found = FindAnswering(form, pattern, searched, span, forward);
    if (!found)
        return Outcome::Stopped;
    // The text changed, or its view went, while the search ran: its place would be wrong.
    if (!view || !document || view->editDocument() != document || document->textVersion() != version) {
        form->ShowStatusMessage(QStringLiteral("The search was stopped: the text changed while it ran."),
                                noticeflag::Red);
        return Outcome::Stopped;
    }
    const searchengine::Match& m = found->match;
    if (found->wrapped)
        ShowWrapNotice(form, forward);
    if (!m.found())
        return Outcome::NotFound;
    if (!ReadyToShow(form, t, m.end(), int(searching.elapsed())))
        return Outcome::Stopped;
    if (forward)
        SelectMatch(t.view, m.start, m.end());
    else
        SelectMatch(t.view, m.end(), m.start);
    return Outcome::Done;
}

// Replaces the next occurrence; `count` gets 1 when it was replaced.
Outcome DoReplaceOne(TQuorinQEForm* form, SearchState& state, const Target& t, const LastSearch& s, bool repeat,
                     int& count)
{
    count = 0;
    const searchengine::Pattern pattern = searchengine::compile(s.text, s.options[searchbyte::Options]);
    if (!UsablePattern(form, pattern))
        return Outcome::Stopped;
    // A copy: the replacement below changes the document, and with it the kept text.
    const searchengine::Subject searched = SearchedText(state, t.document);
    const QString& text = searched.text;
    const bool forward = s.options[searchbyte::Direction] == 0;
    const Span span = SpanOf(t, s.options, text.size(), repeat, true);
    const searchengine::Match m = FindFrom(form, pattern, searched, span, forward);
    if (!m.found())
        return Outcome::NotFound;
    SelectMatch(t.view, m.start, m.end());
    if (pattern.options & searchengine::PromptOnReplace) {
        const int answer = AskReplace(form, text.mid(qsizetype(m.start), qsizetype(m.length)));
        if (answer <= 0)
            return Outcome::Done;
    }
    const QString with = searchengine::expand(pattern, s.replacement, m);
    count = t.document->replaceRanges({{m.start, m.length, with}});
    // The caret goes behind the new text, so the next replace goes on from there (before it backwards).
    const int64_t end = m.start + platform::normaliseLineBreaks(with, platform::LineBreak::CrLf).size();
    t.view->setSelectionOffsets(forward ? end : m.start, forward ? end : m.start);
    return Outcome::Done;
}

Outcome DoReplaceAll(TQuorinQEForm* form, SearchState& state, const Target& t, const LastSearch& s, int& count)
{
    count = 0;
    const searchengine::Pattern pattern = searchengine::compile(s.text, s.options[searchbyte::Options]);
    if (!UsablePattern(form, pattern))
        return Outcome::Stopped;
    WindowControl busy(WindowControl::GuardScreenCursor, form);
    // A plain search finds its matches in the editor's own bytes; the text is read only for the others.
    // A copy: the replacement below changes the document, and with it the kept text.
    const bool readsText = pattern.bytes.isEmpty() || !searchengine::replacementIsLiteral(pattern, s.replacement);
    const searchengine::Subject searched = readsText ? SearchedText(state, t.document) : searchengine::Subject();
    const int64_t length = readsText ? searched.text.size() : t.document->positions().length();
    const auto foundText = [&](const searchengine::Replacement& r) {
        if (readsText)
            return searched.text.mid(qsizetype(r.start), qsizetype(r.length));
        const platform::EditPositions& at = t.document->positions();
        return t.document->textRange(at.positionFromOffset(r.start), at.positionFromOffset(r.start + r.length));
    };
    const bool forward = s.options[searchbyte::Direction] == 0;
    Span span = SpanOf(t, s.options, length, false, true);
    // From the caret a replace all covers the text ahead of it (behind it, backwards).
    if (!span.whole) {
        if (forward)
            span.rangeStart = span.from;
        else
            span.rangeEnd = span.from;
    }
    std::vector<searchengine::Replacement> found = searchengine::replaceAll(
        pattern, *t.document, s.replacement, span.rangeStart, span.rangeEnd, readsText ? &searched : nullptr);
    if (found.empty())
        return Outcome::NotFound;
    if (pattern.options & searchengine::PromptOnReplace) {
        std::vector<searchengine::Replacement> chosen;
        for (auto& r : found) {
            SelectMatch(t.view, r.start, r.start + r.length);
            const int answer = AskReplace(form, foundText(r));
            if (answer < 0)
                break;
            if (answer > 0)
                chosen.push_back(std::move(r));
        }
        found = std::move(chosen);
    }
    std::vector<platform::EditDocument::Replacement> edits;
    edits.reserve(found.size());
    for (auto& r : found)
        edits.push_back({r.start, r.length, std::move(r.text)});
    // The caret goes back behind the last text replaced before it.
    int64_t anchor = 0, caret = 0;
    t.view->selectionOffsets(anchor, caret);
    int64_t shift = 0;
    QString lastText;
    int64_t lastLength = 0;  // of lastText as the document holds it
    for (size_t i = 0; i < edits.size(); ++i) {
        const auto& e = edits[i];
        if (e.offset + e.length > caret)
            break;
        if (i == 0 || e.text != lastText) {
            lastText = e.text;
            lastLength = platform::normaliseLineBreaks(e.text, platform::LineBreak::CrLf).size();
        }
        shift += lastLength - e.length;
    }
    count = t.document->replaceRanges(edits);
    t.view->setSelectionOffsets(caret + shift, caret + shift);
    // The kept text is out of date now; a big one is not held until the next search.
    state.subject = searchengine::Subject();
    state.searched = nullptr;
    return Outcome::Done;
}

LastSearch FromOptions(const SearchOptionsRecord& o, bool replace)
{
    LastSearch s;
    s.text = o.searchtext;
    s.replacement = o.replacetext;
    s.options = o.options;
    s.replace = replace;
    s.made = true;
    return s;
}

void AddToHistory(StringArrayStoreW& list, const QString& text)
{
    if (text.isEmpty())
        return;
    const StrStoreW entry(text);
    list.addString(entry.getString(), nullptr,
                   StringArrayStoreW::AddRemoveEqual | StringArrayStoreW::AddCaseSensitive | StringArrayStoreW::AddNoTrim);
}

QStringList HistoryOf(const StringArrayStoreW& list)
{
    QStringList out;
    list.copyToStrings(out, StringArrayStoreW::CopyClearFirst);
    return out;
}

// Runs the find or replace dialog on a view with the kept settings and keeps what the user chose.
TFindReplaceDialog::Action RunSearchDialog(TQuorinQEForm* form, const Target& t, const QString& title, bool replace)
{
    SearchOptionsRecord& o = form->searchoptions;
    TFindReplaceDialog dialog(form, title, replace);
    dialog.SetHistory(HistoryOf(o.findtexts), HistoryOf(o.replacetexts));
    QString start = t.view->selectedText();
    if (start.isEmpty() || start.contains(u'\n') || start.contains(u'\r')) {
        // A word never crosses a line break: the caret's line is enough.
        const platform::LineCharacter caret = t.view->caretLineCharacter();
        start = searchengine::wordAt(t.document->lineText(caret.line), caret.character);
    }
    dialog.SetSearchText(start.isEmpty() ? o.searchtext : start);
    dialog.SetReplaceText(o.replacetext);
    dialog.SetHasSelection(t.view->hasSelectedText());
    dialog.SetOptions(o.options);
    if (!platform::runModalDialog(&dialog, QStringLiteral("TFindReplaceDialog")) ||
        dialog.ChosenAction() == TFindReplaceDialog::Action::None)
        return TFindReplaceDialog::Action::None;
    o.searchtext = dialog.SearchText();
    if (replace)
        o.replacetext = dialog.ReplaceText();
    o.options = dialog.Options();
    AddToHistory(o.findtexts, o.searchtext);
    if (replace)
        AddToHistory(o.replacetexts, o.replacetext);
    return dialog.ChosenAction();
}

} // namespace

// --- find and replace ------------------------------------------------------------------------------

void TQuorinQEForm::SearchFindClick()
{
    if (!StartupComplete())
        return;
    const Target t = TargetOf(activeview.data());
    if (!t)
        return;
    if (RunSearchDialog(this, t, QStringLiteral("Find Text"), false) == TFindReplaceDialog::Action::None)
        return;
    LastSearch& last = Search().views[t.view == LMDEdit2 ? 1 : 0];
    last = FromOptions(searchoptions, false);
    if (DoFind(this, Search(), t, last, false) == Outcome::NotFound)
        SearchNotFound(last.text, 1);
    SyncSearchToOtherView(t.view);
}

void TQuorinQEForm::SearchReplaceClick()
{
    if (!StartupComplete())
        return;
    Target t = TargetOf(activeview.data());
    if (!t || !CheckViewWritable(t.view, 1))
        return;
    searchoptions.replacecount = 0;
    const TFindReplaceDialog::Action action = RunSearchDialog(this, t, QStringLiteral("Replace Text"), true);
    const QString caption = QStringLiteral("Tagsmith: Replace Results");
    const QString instruction = QStringLiteral("Replace results.");
    if (action == TFindReplaceDialog::Action::None) {
        ShowMessageBox(QStringLiteral("Replace cancelled."), caption, boxflag::Information | boxflag::NoDialog,
                       instruction, QString());
        return;
    }
    LastSearch& last = Search().views[t.view == LMDEdit2 ? 1 : 0];
    last = FromOptions(searchoptions, true);
    int count = 0;
    const bool all = action == TFindReplaceDialog::Action::ReplaceAll;
    const Outcome outcome = all ? DoReplaceAll(this, Search(), t, last, count) : DoReplaceOne(this, Search(), t, last, false, count);
    if (outcome == Outcome::Stopped)
        return;
    if (outcome == Outcome::NotFound) {
        SearchNotFound(last.text, 1);
        return;
    }
    if (all)
        searchoptions.replacecount = count;
    SyncSearchToOtherView(t.view);
    // A box for what a Replace All made; a single replace only tells the status bar.
    const int flags = boxflag::Information | (all && count > 0 ? 0 : boxflag::NoDialog);
    ShowMessageBox(QString::number(count) + MakePluralText(u" replacement", count) + QStringLiteral(" made."), caption,
                   flags, instruction, QString());
}

void TQuorinQEForm::SearchFindAgainClick()
{
    if (!StartupComplete())
        return;
    const Target t = TargetOf(activeview.data());
    if (!t)
        return;
    LastSearch& last = Search().views[t.view == LMDEdit2 ? 1 : 0];
    if (!last.made) {
        if (searchoptions.searchtext.isEmpty())
            return;
        last = FromOptions(searchoptions, false);
    }
    Outcome outcome;
    if (last.replace) {
        platform::EditView* view = t.view;
        if (!CheckViewWritable(view, 1))
            return;
        int count = 0;
        outcome = DoReplaceOne(this, Search(), t, last, true, count);
    } else {
        outcome = DoFind(this, Search(), t, last, true);
    }
    if (outcome == Outcome::NotFound)
        SearchNotFound(last.text, 1);
}

void TQuorinQEForm::SyncSearchToOtherView(platform::EditView* view)
{
    SearchState& s = Search();
    const size_t from = LMDEdit2 && view == LMDEdit2 ? 1 : 0;
    const size_t to = 1 - from;
    if (!(s.views[to] == s.views[from]))
        s.views[to] = s.views[from];
}

// --- replace in all open documents -------------------------------------------------------------------

void TQuorinQEForm::SearchReplaceAllOpenClick()
{
    if (!StartupComplete() || !activeview)
        return;
    QTabBar* tabcontrol = GetCurrentTabControl();
    if (!tabcontrol)
        return;
    ShowStatusMessage(QStringLiteral("NOTE: Replacing in all open documents."), noticeflag::Green);
    fileinfoclass* current = GetCurrentDocument();
    KvexTDInfo info;
    info.SetVerification(u"Show these continue/result messages", true);

    const int open = tabcontrol->count();
    int total = 0, visited = 0, withreplacements = 0;
    bool cancelled = false;
    LastSearch first;
    QString notice;
    for (int i = 0; i < open; ++i) {
        if (!GetTabDocument(tabcontrol, i))
            continue;
        if (visited > 0 && (Ui().flags3 & kContinueMessage)) {
            // Asked before every further document.
            const int answer = TaskMessageBox(
                this, StrStoreW(notice + QStringLiteral("\n\nContinue to next document?")),
                u"Tagsmith: Continue to Next Document?",
                platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_SETFOREGROUND,
                u"Continue to next document?", &info);
            if (!(info.state & 1))
                Ui().flags3 &= ~kContinueMessage;
            if (answer != platform::IDYES)
                break;
        }
        SelectTabWithIndex(tabcontrol, i, kReplaceAllSelect);
        Target t = TargetOf(activeview.data());
        if (!t)
            continue;
        searchoptions.options[searchbyte::Direction] = 0;
        searchoptions.options[searchbyte::Scope] = 0;
        searchoptions.options[searchbyte::Origin] = 1;
        int count = 0;
        if (visited == 0) {
            if (!CheckViewWritable(t.view, 1)) {
                cancelled = true;
                break;
            }
            const TFindReplaceDialog::Action action = RunSearchDialog(this, t, QStringLiteral("Replace Text"), true);
            if (action == TFindReplaceDialog::Action::None) {
                cancelled = true;
                break;
            }
            first = FromOptions(searchoptions, true);
            Search().views[t.view == LMDEdit2 ? 1 : 0] = first;
            const Outcome outcome = action == TFindReplaceDialog::Action::ReplaceAll
                                        ? DoReplaceAll(this, Search(), t, first, count)
                                        : DoReplaceOne(this, Search(), t, first, false, count);
            if (outcome == Outcome::Stopped) {
                cancelled = true;
                break;
            }
        } else if (!t.document->isReadOnly()) {
            LastSearch later = first;
            later.options[searchbyte::Direction] = 0;
            later.options[searchbyte::Scope] = 0;
            later.options[searchbyte::Origin] = 1;
            DoReplaceAll(this, Search(), t, later, count);
        }
        total += count;
        ++visited;
        if (count > 0)
            ++withreplacements;
        fileinfoclass* document = GetTabDocument(tabcontrol, i);
        // Named as everywhere else: a page from the web by its tab's name and its address, not "[Untitled]".
        notice = QString::number(count) + MakePluralText(u" replacement", count) + QStringLiteral(" made in ") +
                 (document ? DescribeDocument(document, 1).toQString() : QStringLiteral("\"\"")) + u'.';
        ShowStatusMessage(notice, noticeflag::Green);
        if (i == open - 1 && (Ui().flags3 & kContinueMessage)) {
            TaskMessageBox(this, StrStoreW(notice), u"Tagsmith: Last Document Replace Results",
                           platform::MB_ICONINFORMATION | platform::MB_SETFOREGROUND,
                           u"Last document replace results...", &info);
            if (!(info.state & 1))
                Ui().flags3 &= ~kContinueMessage;
        }
    }
    if (cancelled) {
        // Green, so that it replaces the green note of the start at once.
        ShowStatusMessage(QStringLiteral("Replace in all open documents cancelled."), noticeflag::Green);
    } else {
        const int without = open - withreplacements;
        const QString summary =
            QString::number(open) + MakePluralText(u" open document", open) + u'\n' + QString::number(visited) +
            MakePluralText(u" visited document", visited) + u'\n' + QString::number(withreplacements) +
            MakePluralText(u" document", withreplacements) + QStringLiteral(" with replacements\n") + QString::number(without) +
            MakePluralText(u" document", without) + QStringLiteral(" with no replacements\n") + QString::number(total) +
            MakePluralText(u" total replacement", total);
        lastreplaceresults = StrStoreW(summary);
        ShowMessageBox(summary, QStringLiteral("Tagsmith: Replace Results"),
                       boxflag::Information | boxflag::NoStatusEcho, QStringLiteral("The replace results are..."),
                       QString());
    }
    if (current)
        SelectTab(tabcontrol, current, kReplaceAllSelect);
}

void TQuorinQEForm::ViewLastReplaceAllOpenResultsClick()
{
    if (!lastreplaceresults.isEmpty())
        ShowMessageBox(lastreplaceresults.toQString(), QStringLiteral("Tagsmith: Replace Results"),
                       boxflag::Information | boxflag::NoStatusEcho, QStringLiteral("Replace results."), QString());
    else
        ShowMessageBox(QStringLiteral("No results available."), QStringLiteral("Tagsmith: Not Available"),
                       boxflag::Information, QStringLiteral("No results available."), QString());
}

void TQuorinQEForm::SearchDisplayContinueMessageClick()
{
    if (theprogram)
        Ui().flags3 ^= kContinueMessage;
    SearchReplaceIInAllOptionsPopup();
}

void TQuorinQEForm::SearchReplaceIInAllOptionsPopup()
{
    if (!theprogram)
        return;
    actions->SetChecked(QStringLiteral("SearchDisplayContinueMessage"), Ui().flags3 & kContinueMessage);
    if (QAction* hidden = actions->action(QStringLiteral("SearchExcludeWBSource")))
        hidden->setVisible(false);
}

// --- go to line ------------------------------------------------------------------------------------

void TQuorinQEForm::EditGoToLineClick()
{
    if (!StartupComplete())
        return;
    const Target t = TargetOf(activeview.data());
    if (!t)
        return;
    const platform::EditPositions& positions = t.document->positions();
    // Scintilla always has a line; a document without any text is the empty one.
    if (positions.length() == 0) {
        ShowMessageBox(QStringLiteral("This document is empty. Can't go to a line."),
                       QStringLiteral("Tagsmith: Document Empty"), boxflag::Information,
                       QStringLiteral("This document is empty."), QString());
        return;
    }
    const int lines = t.document->lineCount();
    TGoToLineForm form(this);
    form.GoToLineLabel->setText(QStringLiteral("Go to &line (1-") + QString::number(lines) + QStringLiteral("):"));
    form.adjustSize();
    ClampFormToDesktop(&form);
    if (!platform::runModalDialog(&form, QStringLiteral("TGoToLineForm")))
        return;
    const QString lineText = form.GoToLineEdit->text().trimmed();
    const QString charText = form.GoToCharEdit->text().trimmed();
    int64_t target = -1;
    bool lineValid = false;
    int line = -1;
    bool lineInvalid = false, charInvalid = false;
    if (!lineText.isEmpty()) {
        bool ok = false;
        const qlonglong n = lineText.toLongLong(&ok);
        if (ok && n >= 1 && n <= lines) {
            line = int(n - 1);
            lineValid = true;
            target = positions.lineStartOffset(line);
        } else {
            lineInvalid = true;
        }
    }
    if (!charText.isEmpty()) {
        bool ok = false;
        const qlonglong n = charText.toLongLong(&ok);
        if (!ok || n < 1) {
            charInvalid = true;
        } else {
            if (!lineValid)
                line = t.view->caretLineCharacter().line;
            const int64_t length = positions.lineLength(line);
            const int64_t character = std::min<int64_t>(n - 1, std::max<int64_t>(length, 0));
            target = positions.lineStartOffset(line) + character;
        }
    }
    if (target >= 0) {
        GoToOffsetWithFlash(t.view, target, gotoflag::Flash);
        t.view->ensureLineVisible(positions.lineCharacterFromOffset(target).line);
        t.view->ensureCaretVisible();
        SafeSetFocus(t.view);
    }
    if (lineInvalid)
        ShowMessageBox(QStringLiteral("Valid line numbers are 1 to ") + QString::number(lines) + u'.',
                       QStringLiteral("Tagsmith: Invalid Line Number"), boxflag::Error,
                       QStringLiteral("The line number entered is invalid."), QString());
    else if (charInvalid)
        ShowMessageBox(QStringLiteral("You've entered an invalid character position."),
                       QStringLiteral("Tagsmith: Invalid Character Position"), boxflag::Error,
                       QStringLiteral("The character position is invalid."), QString());
}

// --- matching tag and end-tag completion -------------------------------------------------------------

void TQuorinQEForm::SearchFindMatchingTagClick()
{
    const Target t = TargetOf(activeview.data());
    if (!t)
        return;
    platform::EditDocument* document = t.document;
    tagmatching::Lines lines{document->lineCount(), [document](int line) { return document->lineText(line); }};
    const platform::LineCharacter caret = t.view->caretLineCharacter();
    const tagmatching::MatchResult r = tagmatching::findMatchingTag(lines, caret.line, caret.character);
    if (!r.found) {
        ShowStatusMessage(r.notice, noticeflag::Red | noticeflag::Beep);
        return;
    }
    ShowStatusMessage(r.notice, noticeflag::Green);
    const int64_t offset = document->positions().offsetFromLineCharacter(r.line, r.character);
    GoToOffsetWithFlash(t.view, offset, gotoflag::Flash);
    t.view->ensureLineVisible(r.line);
    t.view->ensureCaretVisible();
}

void TQuorinQEForm::LMDEdit1AfterCommand(platform::EditView* sender, int character)
{
    if (character != '>' || !theprogram || !(Ui().flags3 & kEndTagCompletion) || !sender || sender != LMDEdit1)
        return;
    platform::EditDocument* document = sender->editDocument();
    if (!document || document->isReadOnly())
        return;
    const platform::LineCharacter caret = sender->caretLineCharacter();
    if (caret.character < 1)
        return;
    SearchState& completed = Search();
    if (completed.completedendtagsdocument != document) {
        completed.completedendtags.clear();
        completed.completedendtagsdocument = document;
    }
    // The user typed by hand an end tag that completion already put right after the caret: the typing
    // goes over it instead of doubling it.
    const QString line = document->lineText(caret.line);
    for (qsizetype i = completed.completedendtags.size() - 1; i >= 0; --i) {
        const QString& tag = completed.completedendtags.at(i);
        const qsizetype at = qsizetype(caret.character);
        if (at >= tag.size() && QStringView(line).mid(at - tag.size(), tag.size()) == tag &&
            QStringView(line).mid(at).startsWith(tag)) {
            document->removeText(sender->caretOffset(), tag.size());
            completed.completedendtags.removeAt(i);
            sender->ensureCaretVisible();
            return;
        }
    }
    const QString before = line.left(qsizetype(caret.character - 1));
    PointerArrayManagerW* names = &theprogram->volatileinfo->tagnames;
    const QString name = tagmatching::endTagToComplete(before, [names](const QString& candidate) {
        return FindTagName(names, StrStoreW(candidate).getString()) != nullptr;
    });
    if (name.isEmpty())
        return;
    // Put in as one edit, with the caret left between the two tags.
    const QString endtag = QStringLiteral("</") + name + u'>';
    sender->insertAtCaret(endtag);
    sender->ensureCaretVisible();
    completed.completedendtags.append(endtag);
    if (completed.completedendtags.size() > 32)
        completed.completedendtags.removeFirst();
}

// --- bookmarks ---------------------------------------------------------------------------------------

void TQuorinQEForm::GoToBookmarkClick(int number)
{
    const Target t = TargetOf(activeview.data());
    if (!t)
        return;
    const int line = t.document->bookmarkLine(number);
    if (line < 0)
        return;
    t.view->setCaretOffset(t.document->positions().lineStartOffset(line));
    t.view->ensureLineVisible(line);
    t.view->ensureCaretVisible();
}

void TQuorinQEForm::ToggleBookmarkClick(int number)
{
    const Target t = TargetOf(activeview.data());
    if (!t)
        return;
    if (t.document->bookmarkLine(number) >= 0) {
        t.document->removeBookmark(number);
        ShowStatusMessage(QStringLiteral("Deleted old bookmark."), 0);
    }
    t.document->setBookmark(number, t.view->caretLineCharacter().line);
    t.view->repaintText();
}

void TQuorinQEForm::EditorPopupToggleBookmarkPopup()
{
    platform::EditDocument* document = activeview ? activeview->editDocument() : nullptr;
    QMenu* menu = actions->menu(QStringLiteral("EditorPopupToggleBookmark"));
    if (!document || !menu)
        return;
    for (QAction* a : menu->actions())
        if (a->data().isValid())
            a->setChecked(document->bookmarkLine(a->data().toInt()) >= 0);
}

void TQuorinQEForm::EditorPopupGotoBookmarkPopup()
{
    platform::EditDocument* document = activeview ? activeview->editDocument() : nullptr;
    QMenu* menu = actions->menu(QStringLiteral("EditorPopupGotoBookmark"));
    if (!document || !menu)
        return;
    for (QAction* a : menu->actions())
        if (a->data().isValid())
            a->setEnabled(document->bookmarkLine(a->data().toInt()) >= 0);
}

// --- connections -------------------------------------------------------------------------------------

void TQuorinQEForm::ConnectSearchCommands()
{
    const auto on = [this](const char* name, void (TQuorinQEForm::*handler)()) {
        actions->Connect(QString::fromLatin1(name), [this, handler] { (this->*handler)(); });
    };
    on("SearchFind", &TQuorinQEForm::SearchFindClick);
    on("SearchReplace", &TQuorinQEForm::SearchReplaceClick);
    on("SearchFindAgain", &TQuorinQEForm::SearchFindAgainClick);
    on("SearchReplaceAllOpen", &TQuorinQEForm::SearchReplaceAllOpenClick);
    on("SearchDisplayContinueMessage", &TQuorinQEForm::SearchDisplayContinueMessageClick);
    on("ViewLastReplaceAllOpenResults", &TQuorinQEForm::ViewLastReplaceAllOpenResultsClick);
    on("SearchFindMatchingTag", &TQuorinQEForm::SearchFindMatchingTagClick);
    on("EditGoToLine", &TQuorinQEForm::EditGoToLineClick);
    on("EditFoldFoldAllTopFolds", &TQuorinQEForm::EditFoldFoldAllTopFoldsClick);
    on("EditFoldUnfoldAllTopFolds", &TQuorinQEForm::EditFoldUnfoldAllTopFoldsClick);
    on("EditFoldFoldAll", &TQuorinQEForm::EditFoldFoldAllClick);
    on("EditFoldUnfoldAll", &TQuorinQEForm::EditFoldUnfoldAllClick);
    on("EditFoldFoldCurrentTop", &TQuorinQEForm::EditFoldFoldCurrentTopClick);
    on("EditFoldFoldTopsHere", &TQuorinQEForm::EditFoldFoldTopsHereClick);
    if (QMenu* options = actions->menu(QStringLiteral("SearchReplaceIInAllOptions")))
        connect(options, &QMenu::aboutToShow, this, &TQuorinQEForm::SearchReplaceIInAllOptionsPopup);
    SearchReplaceIInAllOptionsPopup();

    // The bookmark items: their shortcuts work wherever the focus is in the window.
    for (const char* name : {"EditorPopupToggleBookmark", "EditorPopupGotoBookmark"}) {
        QMenu* menu = actions->menu(QString::fromLatin1(name));
        if (!menu)
            continue;
        const bool toggle = QByteArray(name) == "EditorPopupToggleBookmark";
        for (QAction* a : menu->actions()) {
            if (!a->data().isValid())
                continue;
            const int number = a->data().toInt();
            a->setEnabled(true);
            a->setCheckable(toggle);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
            connect(a, &QAction::triggered, this,
                    [this, number, toggle] { toggle ? ToggleBookmarkClick(number) : GoToBookmarkClick(number); });
        }
        connect(menu, &QMenu::aboutToShow, this,
                toggle ? &TQuorinQEForm::EditorPopupToggleBookmarkPopup : &TQuorinQEForm::EditorPopupGotoBookmarkPopup);
    }

    if (LMDEdit1)
        connect(LMDEdit1, &platform::EditView::characterAdded, this,
                [this](int character) { LMDEdit1AfterCommand(LMDEdit1, character); });
    ApplyGutterBars();
}
