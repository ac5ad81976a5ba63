// Keeping the tab controls in step with the documents. Every programmatic change of a tab bar here is
// made with its signals blocked: a QTabBar moves its current index by itself when the first tab is added
// or the current one removed, and the window's selection logic must run only where it is asked for
// (through SelectTab and SelectTabWithIndex), never as a side effect.
#include "tabinfoclass.h"

#include "Exception.h"
#include "WindowNotifications.h"
#include "WindowServices.h"
#include "Options.h"
#include "PointerArrayManagerW.h"
#include "fileinfoclass.h"

#include "edit/EditDocument.h"
#include "edit/EditView.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QVariant>

#include <vector>

namespace {

constexpr const char* kTagProperty = "tabinfo";

// A tab bar reads "&" as the mark of a shortcut letter: doubled, a file name's "&" is shown as it is.
QString TabCaptionOf(fileinfoclass* document)
{
    return document->DocumentName(docname::TabCaption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

template <class Action>
int ForEachMatching(PointerArrayManagerW* tablist, PointerArrayManagerW* documentlist, Action action)
{
    const int32_t count = static_cast<int32_t>(tablist->slotsInUse());
    for (int32_t i = 0; i < count; ++i) {
        auto* info = tablist->item<tabinfoclass>(i);
        if (!info || info->filearray != documentlist)
            continue;
        const int result = action(*info);
        if (result < 0)
            return result;
    }
    return 0;
}

// Without a selection the window only shows the new version in the current tab control's view. Another
// view still showing the old version would let the user type into what is now an undo copy, and lose it:
// it shows the new version too, with its caret and scroll position kept.
void ShowNewVersionInView(platform::EditView* view, fileinfoclass* olddocument, fileinfoclass* newdocument)
{
    // Without an active view it is not known which view the window switches itself: leave both to it.
    platform::EditView* active = windowServices().ActiveEditView();
    if (!view || !active || view == active || !olddocument->editdocument || !newdocument->editdocument ||
        view->editDocument() != olddocument->editdocument.get())
        return;
    const platform::EditViewState state = view->saveState();
    view->setEditDocument(newdocument->editdocument.get());
    view->restoreState(state);
}

}  // namespace

static int FirstTabOf(const QTabBar* tabcontrol, const fileinfoclass* document)
{
    for (int i = 0; i < tabcontrol->count(); ++i)
        if (TabDataDocument(tabcontrol, i) == document)
            return i;
    return -1;
}

fileinfoclass* TabDataDocument(const QTabBar* tabcontrol, int index)
{
    if (!tabcontrol || index < 0 || index >= tabcontrol->count())
        return nullptr;
    return static_cast<fileinfoclass*>(tabcontrol->tabData(index).value<void*>());
}

void SetTabDataDocument(QTabBar* tabcontrol, int index, fileinfoclass* document)
{
    if (tabcontrol && index >= 0 && index < tabcontrol->count())
        tabcontrol->setTabData(index, QVariant::fromValue(static_cast<void*>(document)));
}

int GetTabIndexOfDocument(const QTabBar* tabcontrol, const fileinfoclass* document)
{
    if (!tabcontrol)
        return -1;
    return document ? FirstTabOf(tabcontrol, document) : tabcontrol->currentIndex();
}

fileinfoclass* GetTabDocument(const QTabBar* tabcontrol, int index)
{
    if (!tabcontrol || tabcontrol->count() == 0)
        return nullptr;
    return TabDataDocument(tabcontrol, index == -1 ? tabcontrol->currentIndex() : index);
}

void ConnectTabCaptions(QObject* context)
{
    QObject::connect(&windowNotifications(), &WindowNotifications::captionChanged, context,
                     [](fileinfoclass* document, int flags) {
                         if (theprogram && theprogram->volatileinfo && theprogram->volatileinfo->tabinfos)
                             tabinfoclass::UpdateTabCaption(theprogram->volatileinfo->tabinfos.get(), document,
                                                            document->filearray, flags);
                     });
}

tabinfoclass* TabControlTag(const QTabBar* tabcontrol)
{
    return tabcontrol ? static_cast<tabinfoclass*>(tabcontrol->property(kTagProperty).value<void*>()) : nullptr;
}

void SetTabControlTag(QTabBar* tabcontrol, tabinfoclass* info)
{
    if (tabcontrol)
        tabcontrol->setProperty(kTagProperty, info ? QVariant::fromValue(static_cast<void*>(info)) : QVariant());
}

bool DeleteTabInfoItem(void* item)
{
    std::unique_ptr<tabinfoclass> owned(static_cast<tabinfoclass*>(item));
    return true;
}

tabinfoclass::~tabinfoclass()
{
    if (tabcontrol && TabControlTag(tabcontrol) == this)
        SetTabControlTag(tabcontrol, nullptr);
}

int tabinfoclass::NewIndexAfterDelete(int selected, int deleted, int count, bool* resetfirst)
{
    int index = deleted >= selected ? selected : selected - 1;
    const bool pastEnd = index >= count;
    if (pastEnd)
        index = count - 1;
    if (resetfirst)
        *resetfirst = pastEnd;
    return index;
}

int tabinfoclass::AddNewTabNew(PointerArrayManagerW* tablist, PointerArrayManagerW* documentlist,
                               fileinfoclass* document)
{
    if (!tablist || !documentlist || !document)
        return -2;
    const QString caption = TabCaptionOf(document);
    // A QTabBar selects the first tab added to it by itself; the bars that had no selection before are
    // remembered, and each shows its last tab (the new document) afterwards.
    std::vector<QTabBar*> unselected;
    const int result = ForEachMatching(tablist, documentlist, [&](tabinfoclass& info) {
        if (!info.tabcontrol)
            return -3;
        QSignalBlocker block(info.tabcontrol);
        if (info.tabcontrol->currentIndex() < 0)
            unselected.push_back(info.tabcontrol);
        const int index = info.tabcontrol->addTab(caption);
        if (index < 0)
            return -5;
        SetTabDataDocument(info.tabcontrol, index, document);
        return 0;
    });
    if (result < 0)
        return result;
    for (QTabBar* bar : unselected) {
        QSignalBlocker block(bar);
        bar->setCurrentIndex(bar->count() - 1);
    }
    return 0;
}

int tabinfoclass::UpdateForFileInfoChange(PointerArrayManagerW* tablist, fileinfoclass* newdocument,
                                          fileinfoclass* olddocument, PointerArrayManagerW* documentlist, int flags)
{
    if (!tablist || !newdocument || !olddocument || !documentlist)
        return -2;
    if (flags & tabchange::ReplaceInList) {
        const int32_t index = documentlist->indexOfItem(olddocument);
        if (index < 0)
            throw Exception("tabinfoclass::UpdateForFileInfoChange(): index is negative, flag 1 set");
        documentlist->setItem(newdocument, index, false, false, PointerArrayManagerW::SetKeepDense);
        emit windowNotifications().documentReplaced(newdocument, olddocument);
    }
    const int result = ForEachMatching(tablist, documentlist, [&](tabinfoclass& info) {
        if (!info.tabcontrol)
            return -3;
        const int index = FirstTabOf(info.tabcontrol, olddocument);
        if (index >= 0) {
            SetTabDataDocument(info.tabcontrol, index, newdocument);
            if (!(flags & tabchange::NoSelect))
                windowServices().SelectTab(info.tabcontrol, newdocument, selectflag::ReportOnly);
            else
                ShowNewVersionInView(info.editview, olddocument, newdocument);
        }
        return 0;
    });
    if (result < 0)
        return result;
    if (flags & tabchange::RefreshCaption)
        newdocument->UpdateTabCaption(captionflag::Update);
    return 0;
}

void tabinfoclass::DeleteTab(PointerArrayManagerW* tablist, fileinfoclass* document, PointerArrayManagerW* documentlist,
                             int flags)
{
    if (!tablist || !document || !documentlist)
        throw Exception("tabinfoclass::DeleteTab(PointerArrayManagerW(): a needed parameter is NULL");

    uint8_t spareBringToFront = 0, spareTabsReady = 0;
    uint8_t* bringtofront = windowServices().BringToFrontByte();
    uint8_t* tabsready = windowServices().TabsReadyByte();
    if (!bringtofront)
        bringtofront = &spareBringToFront;
    if (!tabsready)
        tabsready = &spareTabsReady;
    const uint8_t savedBringToFront = *bringtofront, savedTabsReady = *tabsready;
    *bringtofront = 0;
    if (flags & tabdelete::NoSelection)
        *tabsready = 0;

    struct Remembered {
        QTabBar* tabcontrol;
        int index;
    };
    std::vector<Remembered> remembered;
    const uint8_t beforeLoop = *tabsready;
    *tabsready = 0;
    ForEachMatching(tablist, documentlist, [&](tabinfoclass& info) {
        QTabBar* bar = info.tabcontrol;
        if (!bar)
            return 0;
        const int deleted = FirstTabOf(bar, document);
        if (deleted < 0)
            return 0;
        QSignalBlocker block(bar);
        const int selected = bar->currentIndex();
        bar->removeTab(deleted);
        bool reset = false;
        const int index = NewIndexAfterDelete(selected, deleted, bar->count(), &reset);
        if (reset && bar->count() > 0)
            bar->setCurrentIndex(0);
        remembered.push_back({bar, index});
        return 0;
    });
    *tabsready = beforeLoop;

    if (flags & tabdelete::DeleteDocument)
        documentlist->removeItem(document, nullptr, 0);

    if (!(flags & tabdelete::NoSelection)) {
        // The passed bits are the selection's Batch and Quiet.
        const int selectflags =
            selectflag::NoActivate | (flags & tabdelete::PassFlag4) | (flags & tabdelete::NoSummary);
        for (const Remembered& r : remembered)
            if (r.tabcontrol->count() > 0)
                windowServices().SelectTabWithIndex(r.tabcontrol, r.index, selectflags);
    }

    *bringtofront = savedBringToFront;
    *tabsready = savedTabsReady;
    if (flags & tabdelete::DeleteDocument)
        std::unique_ptr<fileinfoclass> gone(document);
}

int tabinfoclass::UpdateTabCaption(PointerArrayManagerW* tablist, fileinfoclass* document,
                                   PointerArrayManagerW* documentlist, int flags)
{
    if (!tablist || !documentlist)
        return -2;
    if (!document)
        return (flags & 1) ? 1 : -4;
    const QString caption = TabCaptionOf(document);
    return ForEachMatching(tablist, documentlist, [&](tabinfoclass& info) {
        if (!info.tabcontrol)
            return -3;
        const int index = FirstTabOf(info.tabcontrol, document);
        if (index >= 0)
            info.tabcontrol->setTabText(index, caption);
        return 0;
    });
}

AddNewFileTabParmClass::~AddNewFileTabParmClass() = default;
