// The document tab controls of the main window: which tab is current and which document each edit view
// shows, the placeholder that keeps a tab control from being empty, and moving between documents.
#include "QuorinQEForm.h"
#include "StatusBar.h"
#include "FileCommandFlags.h"

#include "EditDocument.h"
#include "EditView.h"
#include "EditViewSetup.h"
#include "FlashLines.h"
#include "FileCommandsInternal.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"

#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

using namespace filecommands;

namespace {
// SelectTab's nesting counter, kept for the whole program.
int selectnesting = 0;

// The first and the last tab that is not hidden (the last and the first one when all are).
int FirstVisibleTab(QTabBar* tabcontrol) {
    // The loop stops one short of the end, so the last tab is the answer whenever no earlier tab
    // is visible, even if it is hidden too. With three tabs and 0 and 1 hidden, the result is 2.
    // With no tabs at all it is -1.
    const int count = tabcontrol->count();
    for (int i = 0; i < count - 1; ++i)
        if (tabcontrol->isTabVisible(i)) return i;
    return count - 1;
}

int LastVisibleTab(QTabBar* tabcontrol) {
    // The mirror of FirstVisibleTab. Tab 0 is the fallback whether or not it is visible, and also
    // when there are no tabs.
    for (int i = tabcontrol->count() - 1; i >= 1; --i)
        if (tabcontrol->isTabVisible(i)) return i;
    return 0;
}
} // namespace

namespace filecommands {

// The tag stored on the control is tried first. After that comes a linear search of the program's
// tab infos for the one whose tabcontrol is this control. A null control, or a control nobody
// knows, gives null.
tabinfoclass* TabInfoOf(QTabBar* tabcontrol) {
    if (!tabcontrol) return nullptr;
    if (tabinfoclass* tagged = TabControlTag(tabcontrol)) return tagged;
    if (!theprogram || !theprogram->volatileinfo || !theprogram->volatileinfo->tabinfos) return nullptr;
    PointerArrayManagerW& list = *theprogram->volatileinfo->tabinfos;
    for (uint32_t i = 0; i < list.slotsInUse(); ++i)
        if (auto* info = list.item<tabinfoclass>(int32_t(i)); info && info->tabcontrol == tabcontrol)
            return info;
    return nullptr;
}

// Null while there is no program object or no run-time state, so callers must check for it.
PointerArrayManagerW* DocumentList() {
    return theprogram && theprogram->volatileinfo ? theprogram->volatileinfo->documents.get() : nullptr;
}

} // namespace filecommands

// Maps the view that has the keyboard to its tab control. Unlike GetCurrentTabControlQuiet, it
// reports an error when there is none.
QTabBar* TQuorinQEForm::GetCurrentTabControl() {
    QTabBar* tabcontrol = nullptr;
    if (activeview == LMDEdit1)
        tabcontrol = LMDTabControl1;
    else if (LMDEdit2 && activeview == LMDEdit2)
        tabcontrol = LMDTabControl2;
    if (!tabcontrol) ReportFunctionError(0, u"GetCurrentTabControl", u"retval is NULL");
    return tabcontrol;
}

fileinfoclass* TQuorinQEForm::GetCurrentDocument() {
    QTabBar* tabcontrol = GetCurrentTabControl();
    if (!tabcontrol) return nullptr;
    // When the control has tabs but none is current, the first one is selected first, so the
    // lookup below finds a document instead of nothing.
    if (tabcontrol->currentIndex() < 0 && tabcontrol->count() > 0) SelectTabWithIndex(tabcontrol, 0, 0);
    return GetTabDocument(tabcontrol, -1);
}

platform::EditDocument* TQuorinQEForm::CurrentEditDocument() {
    // Once the program is gone, the tab controls are not touched.
    fileinfoclass* document = ProgramGone() ? nullptr : GetCurrentDocument();
    return document ? document->editdocument.get() : nullptr;
}

bool TQuorinQEForm::AnyDocumentUnsaved() {
    return !AreAllDocumentsSaved(DocumentList());
}

// Returns 6 before the tabs are ready and 4 for a control with no tabs. An index past the end is
// clamped to the last tab: 7 with five tabs becomes 4. A negative index means the current tab, or
// tab 0 when none is current.
int TQuorinQEForm::SelectTabWithIndex(QTabBar* tabcontrol, int index, int flags) {
    if (!tabsready) return 6;
    if (!tabcontrol) tabcontrol = GetCurrentTabControl();
    if (!tabcontrol) return QuorinError(-5, u"SelectTabWithIndex", 1);
    const int count = tabcontrol->count();
    if (count <= 0) return 4;
    if (index >= count) index = count - 1;
    if (index < 0) index = tabcontrol->currentIndex() < 0 ? 0 : tabcontrol->currentIndex();
    return SelectTab(tabcontrol, GetTabDocument(tabcontrol, index), flags);
}

// Uses one counter for all tab controls. A select that starts while another is still running
// returns 5 unless AllowNesting is given. The counter goes back down on a normal return and when
// an exception passes through, which is then thrown on, so a failed select never blocks later
// ones.
int TQuorinQEForm::SelectTab(QTabBar* tabcontrol, fileinfoclass* document, int flags) {
    if (!tabsready) return 6;
    if (selectnesting > 0 && !(flags & selectflag::AllowNesting)) return 5;
    ++selectnesting;
    int result = 0;
    try {
        result = SelectTabWork(tabcontrol, document, flags);
    } catch (...) {
        --selectnesting;
        throw;
    }
    --selectnesting;
    return result;
}

// Returns 3 when the program is gone, 6 when the tabs are not ready, -2 for a null document, 4 for
// an empty control and 2 when the tab was already current under AnswerIfCurrent. Otherwise it
// returns 1 or 0, depending on the disk check at the end. Hide always implies NoActivate.
int TQuorinQEForm::SelectTabWork(QTabBar* tabcontrol, fileinfoclass* document, int flags) {
    if (ProgramGone()) return 3;
    if (!tabsready) return 6;
    if (!document) return ReportFunctionError(-2, u"SelectTabWork", u"ficptr is NULL");
    if (flags & selectflag::Hide) flags |= selectflag::NoActivate;
    if (!tabcontrol) tabcontrol = GetCurrentTabControl();
    if (!tabcontrol) return QuorinError(-5, u"SelectTabWork", 1);
    const int count = tabcontrol->count();
    if (count <= 0) return 4;
    // A document that this control does not hold falls back to the current tab, and then to tab 0.
    int index = GetTabIndexOfDocument(tabcontrol, document);
    if (index >= count) index = count - 1;
    if (index == -1) index = tabcontrol->currentIndex();
    if (index < 0) index = 0;
    tabinfoclass* info = TabInfoOf(tabcontrol);
    if (!info) return ReportFunctionError(-3, u"SelectTabWork", u"tabinfo is NULL");
    if (!info->filearray) return ReportFunctionError(-4, u"SelectTabWork", u"filearray is NULL");

    // For a tab that is already current, AnswerIfCurrent only brings the editors' page to the
    // front. No view change, status, caption or disk check happens.
    if ((flags & selectflag::AnswerIfCurrent) && index == tabcontrol->currentIndex()) {
        if (MainPageControl && LMDEditorsSheet && MainPageControl->currentWidget() != LMDEditorsSheet)
            MainPageControl->setCurrentWidget(LMDEditorsSheet);
        return 2;
    }

    platform::EditView* view = info->editview;
    bool changed = flags & selectflag::Changed;
    if (!(flags & selectflag::Hide) && view && document->editdocument &&
        view->editDocument() != document->editdocument.get()) {
        AttachDocumentToView(view, document);
        // Another document is shown, even when the tab control had selected its tab by itself.
        changed = true;
    }

    // KeepIndex is used when the tab bar has already moved by itself. The signal blocker keeps the
    // bar's own signals from firing for the index and visibility changes made here.
    if (!(flags & selectflag::KeepIndex)) {
        const QSignalBlocker quiet(tabcontrol);
        if (!(flags & selectflag::Hide)) {
            tabcontrol->setTabVisible(index, true);
            if (index != tabcontrol->currentIndex()) {
                if (flags & selectflag::ThroughZero) tabcontrol->setCurrentIndex(0);
                tabcontrol->setCurrentIndex(index);
                changed = true;
            }
        } else {
            // With Hide the tab is only made invisible. The view does not change, because the
            // document is not attached above in that case.
            tabcontrol->setTabVisible(index, false);
        }
    }
    // Only the control of the active view drives the tab buttons, the caption and the results. A
    // select in the other view leaves them alone.
    const bool current = tabcontrol == GetCurrentTabControlQuiet();
    if (current) UpdateFirstLastTabButtons(tabcontrol);
    if (changed && !(flags & selectflag::Quiet))
        UpdateStatusBar(statusflag::CurrentDocument | statusflag::InsertMode | statusflag::Position, false,
                        false);
    // The tab's modified state is refreshed from the edit document on every select, whether or not
    // anything changed.
    document->UpdateModifiedState(modstate::FromEditDocument);
    if (!(flags & selectflag::NoActivate)) {
        // Bit 1 of busyflags stays set while focus moves, so LMDEditEnter, reached through that
        // focus change, does not start a second select.
        busyflags |= 1;
        if (MainPageControl && LMDEditorsSheet) MainPageControl->setCurrentWidget(LMDEditorsSheet);
        SafeSetActiveControl(this, activeview);
        busyflags &= ~1u;
    }
    if (current && changed) {
        UpdateCaption(nullptr, nullptr);
        ShowDocumentResults(document, 0);
        if (!(flags & selectflag::Quiet)) ShowResultsSummary(0);
    }
    if (flags & selectflag::Hide) return 0;
    // A hidden tab skips the disk check. Otherwise the result is 1 only when the check itself
    // answers 1.
    return CheckFilesChangedOnDisk((flags & selectflag::ReportOnly) ? kDiskCheckReportOnly : 0) == 1 ? 1 : 0;
}

// Null when no view is active, or when the active view is neither editor. Unlike
// GetCurrentTabControl, it reports nothing.
QTabBar* TQuorinQEForm::GetCurrentTabControlQuiet() const {
    if (!activeview) return nullptr;
    return activeview == LMDEdit1 ? LMDTabControl1 : activeview == LMDEdit2 ? LMDTabControl2 : nullptr;
}

// View states are kept per document under the view's object name, so the same document can have a
// different caret and scroll position in each of the two views.
void TQuorinQEForm::AttachDocumentToView(platform::EditView* view, fileinfoclass* document) {
    // Scintilla forgets a view's caret, scroll position and folds when its document changes: each document
    // keeps them per view, so coming back to a tab finds it as it was left.
    if (platform::EditDocument* old = view->editDocument())
        if (fileinfoclass* shown = FindDocumentByEditDocument(DocumentList(), old, 1))
            shown->viewstates.insert(view->objectName(),
                                     std::make_shared<platform::EditViewState>(view->saveState()));
    // The old document's flash lines are taken off this view before it shows another document.
    RemoveFlashLinesOfView(FlashLineList, view);
    ::AttachDocumentToView(view, document->editdocument.get());
    // A document this view never showed starts at its top, not at the scroll offset of the one before.
    if (const auto state = document->viewstates.value(view->objectName()))
        view->restoreState(*state);
    else
        view->restoreState(platform::EditViewState{});
}

// Without a tab control, the active view's control is used. Returns -3 when that control has no
// tab info and -2 when the caption update fails.
int TQuorinQEForm::UpdateTabName(QTabBar* tabcontrol, fileinfoclass* document) {
    tabinfoclass* info = TabInfoOf(tabcontrol ? tabcontrol : GetCurrentTabControlQuiet());
    if (!info) return ReportFunctionError(-3, u"UpdateTab", u"tabinfo is NULL");
    if (tabinfoclass::UpdateTabCaption(theprogram->volatileinfo->tabinfos.get(), document, info->filearray,
                                       0) < 0)
        return ReportFunctionError(-2, u"UpdateTab", u"UpdateTabName() failed");
    return 0;
}

// Every tab control that has been left with no tabs gets a placeholder tab, so no control stays
// empty. Returns -1 when there are no tab infos at all. The first failed open is returned at once,
// and the caption is updated once after all controls are done.
int TQuorinQEForm::UpdateTabControls() {
    if (ProgramGone()) return 1;
    PointerArrayManagerW* tabs = theprogram->volatileinfo->tabinfos.get();
    if (!tabs || tabs->getCount() == 0)
        return ReportFunctionError(-1, u"UpdateTabControls", u"no tabs in tabinfoarray");
    bool opened = false;
    for (uint32_t i = 0; i < tabs->slotsInUse(); ++i) {
        auto* info = tabs->item<tabinfoclass>(int32_t(i));
        if (!info || !info->tabcontrol || info->tabcontrol->count() > 0) continue;
        if (ProgramGone()) break;
        AddNewFileTabParmClass parms;
        parms.tabcontrol = info->tabcontrol;
        parms.flags = openflag::Placeholder | openflag::MoreFollow;
        const int result = AddNewFileTab(&parms);
        if (result < 0) return result;
        opened = true;
        if (StartupComplete()) SafeSetFocus(activeview);
    }
    if (opened) UpdateCaption(nullptr, nullptr);
    return 0;
}

// The menu command and the toolbar button share each state. With tab 0 hidden and tab 1 current,
// the first visible tab is 1, so First is disabled. Last needs at least two tabs and a current tab
// before the last visible one.
void TQuorinQEForm::UpdateFirstLastTabButtons(QTabBar* tabcontrol) {
    if (!tabcontrol) tabcontrol = GetCurrentTabControlQuiet();
    if (!tabcontrol || !actions) return;
    const int count = tabcontrol->count();
    const int current = tabcontrol->currentIndex();
    const int first = FirstVisibleTab(tabcontrol), last = LastVisibleTab(tabcontrol);
    for (const char* name : {"FirstTabBtn", "FirstTab"})
        actions->SetEnabled(QString::fromLatin1(name), current > 0 && current > first);
    for (const char* name : {"LastTabBtn", "LastTab"})
        actions->SetEnabled(QString::fromLatin1(name), count > 1 && current < last);
}

// Returns 1, and refreshes nothing, while the editor/results splitter is missing or hidden. Only
// the bits 0x27 of flags are passed on to the document.
int TQuorinQEForm::ShowDocumentResults(fileinfoclass* document, int flags) {
    if (ProgramGone()) return 3;
    if (!EditorResultsSplitter || !EditorResultsSplitter->isVisible()) return 1;
    if (!document) document = GetCurrentDocument();
    if (document) document->UpdateResultsView(flags & 0x27);
    return 0;
}

// Bit 1 of busyflags keeps LMDEditEnter from selecting again while focus moves to the view. The
// view gets focus only when bringtofront is set.
void TQuorinQEForm::TabControlChange(QTabBar* tabcontrol) {
    busyflags |= 1;
    // The tab did change (by the user or by a tab added to an empty control): the views follow it.
    SelectTabWithIndex(tabcontrol, tabcontrol->currentIndex(), selectflag::KeepIndex | selectflag::Changed);
    if (tabinfoclass* info = TabInfoOf(tabcontrol); info && bringtofront && info->editview)
        SafeSetFocus(info->editview);
    busyflags &= ~1u;
}

// The middle button closes the document without offering Cancel. Any other button selects the tab
// when it is not already current.
void TQuorinQEForm::RzTabControl1MouseDown(QTabBar* tabcontrol, QMouseEvent* event) {
    if (!tabcontrol) return;
    // A click beside the tabs is no click on a tab (it would otherwise close the last document).
    const int index = tabcontrol->tabAt(event->position().toPoint());
    if (index < 0) return;
    fileinfoclass* document = GetTabDocument(tabcontrol, index);
    if (!document) return;
    if (event->button() == Qt::MiddleButton)
        CloseFileTab(tabcontrol, document, closeflag::NoCancel);
    else if (index != tabcontrol->currentIndex())
        SelectTab(tabcontrol, document, selectflag::AnswerIfCurrent);
}

// Wraps from the last tab to the first: with four tabs and tab 3 current, tab 0 comes next. Hidden
// tabs are not skipped.
void TQuorinQEForm::ViewNextDocumentClick() {
    if (!StartupComplete()) return;
    QTabBar* tabcontrol = GetCurrentTabControl();
    if (!tabcontrol || tabcontrol->count() == 0) return;
    const int next =
        tabcontrol->currentIndex() + 1 >= tabcontrol->count() ? 0 : tabcontrol->currentIndex() + 1;
    SelectTabWithIndex(tabcontrol, next, selectflag::AnswerIfCurrent);
}

// From the first tab, or from none, it wraps to the last one.
void TQuorinQEForm::ViewPreviousDocumentClick() {
    if (!StartupComplete()) return;
    QTabBar* tabcontrol = GetCurrentTabControl();
    if (!tabcontrol || tabcontrol->count() == 0) return;
    const int previous =
        tabcontrol->currentIndex() <= 0 ? tabcontrol->count() - 1 : tabcontrol->currentIndex() - 1;
    SelectTabWithIndex(tabcontrol, previous, selectflag::AnswerIfCurrent);
}

// Goes to the first tab that is not hidden, the same one that FirstVisibleTab gives the button
// state.
void TQuorinQEForm::FirstTabBtnClick() {
    if (QTabBar* tabcontrol = GetCurrentTabControl(); tabcontrol && tabcontrol->count() > 0)
        SelectTabWithIndex(tabcontrol, FirstVisibleTab(tabcontrol), 0);
}

// Goes to the last tab that is not hidden, the same one that LastVisibleTab gives the button
// state.
void TQuorinQEForm::LastTabBtnClick() {
    if (QTabBar* tabcontrol = GetCurrentTabControl(); tabcontrol && tabcontrol->count() > 0)
        SelectTabWithIndex(tabcontrol, LastVisibleTab(tabcontrol), 0);
}

void TQuorinQEForm::LMDEditEnter(platform::EditView* view) {
    if (ProgramGone() || !view) return;
    if (view != activeview) {
        platform::EditView* before = activeview;
        // The previous document is read before activeview changes, because afterwards the quiet
        // lookup answers for the new view.
        fileinfoclass* was = before ? GetTabDocument(GetCurrentTabControlQuiet(), -1) : nullptr;
        activeview = view;
        // The view with the keyboard decides the current document: the caption, the results list with
        // its line marks and the status bar follow it, as they follow a tab that is chosen.
        fileinfoclass* now = GetTabDocument(GetCurrentTabControlQuiet(), -1);
        UpdateCaption(nullptr, nullptr);
        if (now != was) {
            ShowDocumentResults(now, 0);
            UpdateStatusBar(statusflag::CurrentDocument | statusflag::InsertMode, false, false);
        }
        ShowResultsSummary(0);
    }
    // Unless a select or tab change is already running (bit 1 of busyflags), the new view's
    // current tab is selected again. The cursor position on the status bar is updated in every
    // case.
    if (!(busyflags & 1)) SelectTabWithIndex(GetCurrentTabControl(), -1, 0);
    UpdateStatusBar(statusflag::Position, false, false);
}

// Created on first use and kept from then on, so every caller gets the same state.
filecommands::State& TQuorinQEForm::FileState() {
    if (!filestate) filestate = std::make_shared<filecommands::State>();
    return *filestate;
}

