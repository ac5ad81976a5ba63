// A document's validator messages: loading them from the engine's results when first needed, their
// bookmarks and line marks in the edit document, the results list (filling, sorting, refreshing,
// clearing), going to a message, moving message lines after edits and the clipboard export.
// The results list is the window's view; its model (ResultsListModel) holds the rows.
#include "fileinfoclass.h"

#include "EditDocument.h"
#include "EditView.h"
#include "FlashLines.h"
#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "WindowServices.h"
#include "Options.h"
#include "ResultsListModel.h"
#include "WindowControl.h"
#include "msginfoclass.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

// Bits of the interface flag words read here.
constexpr uint32_t kPhpSyntaxTip = 0x4000;      // tipflags: the PHP syntax tip is still to be shown

ResultsListModel* ListModel(const QPointer<ResultsListModel>& list)
{
    return list.data();
}

// Repaints every view that shows the document (its line marks changed).
void RepaintViews(platform::EditDocument* document)
{
    if (!document)
        return;
    for (const auto& view : document->views())
        if (view)
            view->repaintText();
}

void ShowBookmarkNotice()
{
    const QString caption = QStringLiteral("Tagsmith: Maximum Number of Bookmarks Exceeded");
    const QString instruction = QStringLiteral("Too many bookmarks.");
    const QString text = QStringLiteral(
        "The maximum number of bookmarks has been exceeded. This is usually caused by more messages than can "
        "be properly bookmarked. Clicking on some messages may not take you to the correct location in the "
        "document. One possible solution to this problem is to reduce the maximum number of errors and/or "
        "warnings Tagsmith will generate before aborting. This can be set in the Validator Engine Options. "
        "This message is only displayed once per session.");
    windowServices().ShowMessageBox(text, caption, boxflag::NoStatusEcho | boxflag::Information, instruction,
                                    QString());
}

bool InterfaceBit(uint32_t interfaceclass::*word, uint32_t bit)
{
    return theprogram && theprogram->interfaceinfo && ((*theprogram->interfaceinfo).*word & bit);
}

}  // namespace

msginfoclass::~msginfoclass()
{
    if (owner && owner->editdocument && bookmark >= 0)
        owner->editdocument->removeMark(bookmark);
}

int fileinfoclass::LoadMessages(int32_t flags)
{
    if (flags & 0x40) {
        if (HasXhtmlDoctype(editdocument.get()))
            docflags |= docflag::XhtmlDoctype;
        else
            docflags &= ~docflag::XhtmlDoctype;
    }
    if (!(flags & 8))
        return 0;
    if (messagesloaded)
        return 3;
    // Nothing may point into the list emptied now: not the current message, not rows listing it.
    currentmessage = nullptr;
    if (ResultsListModel* list = ListModel(resultslist); list && list->shownDocument() == this)
        list->clearRows();
    messages->clear(true);
    if (resulthandle < 0) {
        messagesloaded = 1;
        return 4;
    }
    const int32_t word =
        engine::QuorinGetFlag ? engine::QuorinGetFlag(resulthandle, quorinid::kResultFlagWord, 0) : -1;
    resultflags = word < 0 ? 0 : uint32_t(word);
    if ((resultflags & quorinid::kResultHasUncheckedPhp) && !messagerunflags().phptipqueued) {
        messagerunflags().phptipqueued = true;
        if (InterfaceBit(&interfaceclass::tipflags, kPhpSyntaxTip) && theprogram->volatileinfo) {
            std::lock_guard<std::recursive_mutex> lock(*theprogram->queuelock);
            theprogram->volatileinfo->commandqueue.addString(
                u"-IFACETIPFLAGPHPSYNTAXCHECK", nullptr,
                StringArrayStoreW::AddAtEnd | StringArrayStoreW::AddRemoveEqual);
        }
    }
    const int result = LoadMessagesFromResults(*messages, resulthandle, this);
    messagesloaded = 1;
    SetMessageBookmarks();
    return result;
}

int fileinfoclass::SetMessageLineText(msginfoclass* message, int32_t flags)
{
    if (!(flags & 1))
        return 0;
    if (!message)
        return -1;
    ::SetMessageLineText(*message);
    return 0;
}

int fileinfoclass::SetMessageBookmarks()
{
    if (!marks)
        return -8;
    PlaceMessageBookmarks(*marks, *messages, ShowBookmarkNotice);
    UpdateLineMarks();
    return 0;
}

int fileinfoclass::FindMark(platform::EditDocument* document, int32_t bookmark, int32_t flags)
{
    return document ? FindMessageBookmarkLine(*document, bookmark, flags) : -1;
}

int fileinfoclass::ClearLineMarks(int32_t flags)
{
    if (!linemarks)
        return -1;
    linemarks->clearLineMarks();
    if (flags & 1)
        RepaintViews(editdocument.get());
    return 0;
}

int fileinfoclass::GetLineMarkKind(int line) const
{
    return linemarks ? linemarks->lineMarkKind(line) : 0;
}

int fileinfoclass::SetLineMarkKind(int line, int kind)
{
    return linemarks && linemarks->setLineMarkKind(line, kind) ? 1 : 0;
}

int fileinfoclass::UpdateLineMarks()
{
    ClearLineMarks(0);
    int result = 0;
    if (!messagesloaded)
        result = 3;
    else if (linemarks && theprogram && theprogram->prgconfig)
        MarkMessageLines(*linemarks, *messages, theprogram->prgconfig->configflags40);
    RepaintViews(editdocument.get());
    return result;
}

msginfoclass* fileinfoclass::FindLoadedMessage(int32_t number) const
{
    if (!messagesloaded || !messages || number < 1)
        return nullptr;
    // Messages are numbered in list order from 1; the number is checked all the same.
    msginfoclass* m = messages->item<msginfoclass>(number - 1);
    return m && m->number == number ? m : nullptr;
}

int fileinfoclass::FillMessageList(int32_t flags)
{
    ResultsListModel* list = ListModel(resultslist);
    if (!list || !editdocument)
        return -1;
    if ((flags & fillflag::EvenIfShown) || editdocument->lineCount() != messagelinecount)
        list->forgetDocument();
    if (list->shownDocument() == this)
        return 2;
    if (flags & fillflag::UpdateLines)
        UpdateMessageLines();
    messagelinecount = editdocument->lineCount();
    list->clearRows();
    if (resulthandle < 0) {
        list->showPlaceholder(GetValidateFirstText(1));
        ShowMessageText(list, QString());
        return 1;
    }
    list->hidePlaceholder();
    // The message panel shows a message of the document listed or nothing: another document's message
    // (one switched away from, or closed) has no row here.
    if (list->messageOwner() != this)
        ShowMessageText(list, QString());
    LoadMessages(msgload::Load);
    std::vector<ResultsListModel::Row> rows;
    {
        WindowControl busy(WindowControl::GuardScreenCursor, nullptr);
        busy.SetBusyCursor();
        rows.reserve(messages->getCount());
        for (uint32_t i = 0; i < messages->slotsInUse(); ++i)
            if (const msginfoclass* m = messages->item<msginfoclass>(int32_t(i)); m && m->shown)
                rows.push_back(ResultsListModel::RowOf(*m));
    }
    list->setRows(this, std::move(rows), [](fileinfoclass* document, int32_t number) {
        return document ? document->FindLoadedMessage(number) : nullptr;
    });
    SortResults(-1, 0);
    return 0;
}

int fileinfoclass::SortResults(int column, int32_t flags)
{
    ResultsListModel* list = ListModel(resultslist);
    if (!list || ((flags & kSortByColumn) && column < 0))
        return -1;
    if (flags & kSortByColumn)
        sortorder = SortKeyAfterClick(sortorder, column);
    if (sortorder & sortkey::Sorted)
        list->sortRows(sortorder);
    return 0;
}

int fileinfoclass::UpdateMessageLines()
{
    if (resulthandle < 0)
        return -1;
    LoadMessages(msgload::Load);
    if (!marks)
        return 0;
    const int32_t results = resulthandle;
    const int moved = FollowMessageBookmarks(*marks, *messages, [results](msginfoclass& m) {
        if (engine::QuorinSetInteger2)
            engine::QuorinSetInteger2(results, quorinid::kMsgLine, m.number, m.line);
    });
    if (moved > 0)
        UpdateLineMarks();
    return 0;
}

int fileinfoclass::UpdateResultsView(int32_t flags)
{
    if (!theprogram || !theprogram->volatileinfo || theprogram->volatileinfo->shuttingdown ||
        QCoreApplication::closingDown())
        return 3;
    LoadMessages(msgload::Load);
    const QWidget* page = resultspages ? resultspages->currentWidget() : nullptr;
    if (!page || page->objectName() != QLatin1String("MessagesSheet"))
        return 0;
    const int result = FillMessageList(flags);
    if (flags & 0x10) {
        windowServices().ShowResultsSummary(0);
        windowServices().GoToMessage(nullptr, gotoflag::FromList | gotoflag::MakeCurrent | gotoflag::SelectedRow);
    }
    return result;
}

int fileinfoclass::ClearResults(int32_t flags)
{
    if (flags & 2)
        flags |= 4;
    ResultsListModel* list = ListModel(resultslist);
    if (flags & 1) {
        if (list && list->shownDocument() == this) {
            list->clearRows();
            ShowMessageText(list, QString());
        }
        // Its message may be in the panel while the list shows another document (or none, as while a
        // validation runs): it goes with its results.
        if (list && list->messageOwner() == this)
            ShowMessageText(list, QString());
        // The messages go with their handle, so nothing can point at them any more.
        currentmessage = nullptr;
        if (messages)
            messages->clear(true);
        messagesloaded = 0;
        ClearLineMarks(kClearMarksRepaint);
        if (resulthandle >= 0 && !(flags & 8))
            FreeHandle(resulthandle, 0);
        resulthandle = -1;
        docflags &= ~docflag::XhtmlDoctype;
    }
    if (flags & 2) {
        const bool othershown = list && list->shownDocument() && list->shownDocument() != this;
        if (!((flags & 0x10) && othershown))
            UpdateResultsView(flags & 4);
    }
    return 0;
}

int fileinfoclass::GoToMessage(msginfoclass* message, int32_t flags)
{
    if (!message)
        return -1;
    platform::EditView* view = windowServices().ActiveEditView();
    currentmessage = message;
    ShowMessageText(ListModel(resultslist), message->text.toQString(), this);
    windowServices().ShowEditorPage();
    if ((flags & 1) || message->bookmark < 0)
        return 0;
    // A bookmark's offset means something only in the view of this document.
    if (!view || !marks || view->editDocument() != marks || marks->marks().count() == 0)
        return -2;
    const int64_t offset = marks->markOffset(message->bookmark);
    if (offset < 0)
        return -2;
    const platform::EditPositions& positions = marks->positions();
    const int line = positions.lineCharacterFromOffset(offset).line;
    GoToOffsetWithFlash(view, offset, gotoflag::Flash);
    view->ensureCaretVisible();
    view->repaintText();
    if (message->character > 0 && message->marklength > 0 && line >= 0) {
        // The span is `marklength` characters from its bookmark, at most to the line's end. Counted from
        // the bookmark, not from the engine's column: text typed in front of the span on its line has moved
        // the bookmark, and the selection still covers the span the engine named.
        const int64_t end = std::min<int64_t>(offset + message->marklength,
                                              positions.lineStartOffset(line) + positions.lineLength(line));
        if (end > offset) {
            if (InterfaceBit(&interfaceclass::flags2v45, interfaceflag::GoToSelectsText))
                view->setSelectionOffsets(end, offset);
            else
                view->setSelectionOffsets(offset, end);
        }
    }
    return 0;
}

int fileinfoclass::ExportMessagesToClipboard(int32_t flags)
{
    if (!(flags & 1) || (flags & 2))
        return 1;
    WindowControl busy(WindowControl::GuardScreenCursor, nullptr);
    busy.SetBusyCursor();
    LoadMessages(msgload::Load);
    QString text;
    if (!(flags & 8)) {
        const QString name = DocumentName(docname::WebAddress | docname::FullName);
        text = BuildMessageExportText(name, MakerHomeAddress(), *messages);
    } else {
        if (!currentmessage || !messages->containsItem(currentmessage))
            return 1;
        StrStoreW line;
        FormatMessageLine(currentmessage, line, -1);
        text = line.toQString();
    }
    QGuiApplication::clipboard()->setText(text);
    return 0;
}
