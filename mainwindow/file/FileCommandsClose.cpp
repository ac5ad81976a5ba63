// Closing, reloading and change detection in the main window: Close, Close All and Close Complete with the
// question about unsaved changes (Escape on it always means Cancel, never "don't save"), Reload and Reload
// All (a reload that failed leaves the document as it was and is not counted), the check for files changed
// on disk when the program is activated, and undoing or redoing the last major change.
#include "QuorinQEForm.h"
#include "StatusBar.h"
#include "ValidationFlags.h"
#include "FileCommandFlags.h"

#include "CommandQueue.h"
#include "EditDocument.h"
#include "EditLock.h"
#include "FileCommandsInternal.h"
#include "TextConversions.h"
#include "ValidationJobs.h"
#include "WindowControl.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"

#include <QTabBar>

using namespace filecommands;

namespace {

// ReloadFile's answer after a reload that failed (its box was shown): not 0, so nobody counts it.
constexpr int kReloadFailed = 5;

// Puts the current document's last major-change copy (redo: the undone version) in its place, asking first
// when the document has changes of its own that would be lost.
void ReplaceByMajorChangeCopy(TQuorinQEForm& form, bool redo) {
    fileinfoclass* document = form.GetCurrentDocument();
    if (!document) return;
    // A reference, so release and reset below act on the document's own member.
    std::unique_ptr<fileinfoclass>& copy = redo ? document->redocopy : document->undocopy;
    // Nothing to restore: returns without a notice.
    if (!copy) return;
    const char16_t* function = redo ? u"TQuorinQEForm::EditRedoLastMajorChangeClick()"
                                    : u"TQuorinQEForm::EditUndoLastMajorChangeClick()";
    // Any answer but Yes keeps the document as it is.
    if (form.IsDocumentModified(document)) {
        KvexTDInfo info;
        info.SetFooterWarning(redo ? u"You will lose your changes if you redo." : u"You will lose your changes if you undo.");
        if (TaskMessageBox(&form,
                           redo ? u"You will lose your changes if you redo. Do you still want to redo?"
                                : u"You will lose your changes if you undo. Do you still want to undo?",
                           redo ? u"Tagsmith: Redo?" : u"Tagsmith: Undo?",
                           platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                           redo ? u"Redo and lose changes?" : u"Undo and lose changes?", &info) != platform::IDYES)
            return;
    }
    PointerArrayManagerW* list = document->filearray;
    const int32_t index = list ? list->indexOfItem(document) : -1;
    // The copy is swapped in at the document's own slot, so it needs a valid index in its list.
    if (index < 0) {
        ReportFunctionError(0, function, u"could not get ficindex");
        return;
    }
    // On success the list holds restored. On failure ownership goes back to copy, so it is neither
    // lost nor leaked and can be tried again.
    fileinfoclass* restored = copy.release();
    if (!list->setItem(restored, index, false, false, 0)) {
        copy.reset(restored);
        ReportFunctionError(0, function, u"ficptr->filearray->setPointer() failed");
        return;
    }
    // The list no longer holds the current version; the restored one keeps it as its other copy.
    if (redo)
        restored->SetUndoCopy(document, nullptr);
    else
        restored->SetRedoCopy(document);
    restored->UpdateModifiedState(modstate::Modified | modstate::AtSave);
    // NoSelect, because the tab is reselected in the next step.
    if (tabinfoclass::UpdateForFileInfoChange(theprogram->volatileinfo->tabinfos.get(), restored, document,
                                              list, tabchange::FromUndo | tabchange::NoSelect) < 0)
        ReportFunctionError(0, function, u"tabinfoclass::UpdateForFileInfoChange() failed");
    form.SelectTabWithIndex(form.GetCurrentTabControl(), -1, 0);
    restored->ApplyFileType();
    restored->UpdateResultsView(2);
}

} // namespace

int TQuorinQEForm::CloseTabAtIndex(QTabBar* tabcontrol, int index, int flags) {
    // A null control means the current one. GetTabDocument is given index as passed, and
    // FileCloseClick passes -1.
    if (!tabcontrol) tabcontrol = GetCurrentTabControl();
    if (!tabcontrol) return QuorinError(-1, u"CloseFileTab", 1);
    return CloseFileTab(tabcontrol, GetTabDocument(tabcontrol, index), flags);
}

// Returns 2 when the program is gone, 1 when the user cancelled the question or the save, -3 when
// saving failed, 3 when Save All was chosen, 0 when closed, and other negative values for errors.
int TQuorinQEForm::CloseFileTab(QTabBar* tabcontrol, fileinfoclass* document, int flags) {
    if (ProgramGone()) return 2;
    if (!tabcontrol) tabcontrol = GetCurrentTabControl();
    if (!tabcontrol) return QuorinError(-1, u"CloseFileTab", 1);
    if (!document) return ReportFunctionError(-2, u"CloseFileTab", u"ficptr is NULL");
    // Translates the close flags into the selection flags used for reselection below.
    int reselect = 0;
    if (flags & closeflag::ReselectBehind) reselect |= selectflag::NoActivate;
    if (flags & closeflag::Quiet) reselect |= selectflag::Quiet;
    if (flags & closeflag::Batch) reselect |= selectflag::Batch;

    int index = GetTabIndexOfDocument(tabcontrol, document);
    // A document not shown in this control falls back to the current tab.
    if (index < 0) index = tabcontrol->currentIndex();
    // Only a closed current tab is remembered, so the tab that slides into its index is selected
    // afterwards.
    const int remembered = index == tabcontrol->currentIndex() ? index : -1;
    if (index < 0) return ReportFunctionError(-7, u"CloseFileTab", u"tabindextoclose<0");

    int result = 0;
    if (!(flags & closeflag::NeverAsk) && IsDocumentModified(document)) {
        // Defaults to Save, so with SaveUnasked the document is saved without a box.
        int answer = kButtonSave;
        if (!(flags & closeflag::SaveUnasked)) {
            const bool wascurrent = index == tabcontrol->currentIndex();
            // AllPart drops AnswerIfCurrent from the report-only selection.
            const int selected = SelectTab(tabcontrol, document,
                                           ((flags & closeflag::AllPart)
                                                ? selectflag::ReportOnly
                                                : selectflag::ReportOnly | selectflag::AnswerIfCurrent) |
                                               reselect);
            // An answer of 1 means changed on disk. So does an answer of 2 for a tab that was
            // already current, followed by a report-only disk check that returns 1.
            const bool changedondisk = selected == 1 || (wascurrent && selected == 2 &&
                                                         CheckFilesChangedOnDisk(kDiskCheckReportOnly) == 1);
            const QString instruction = QStringLiteral("Save changes to ") +
                                        DescribeDocument(document, kDescribeQuoted).toQString() +
                                        QStringLiteral("?");
            const char16_t* ondisk =
                u"This file has also changed on disk. If you save, then the changes on disk will be lost.";
            // The question is the instruction alone; the body only carries the on-disk warning.
            KvexTDInfo info;
            info.SetFooterWarning(changedondisk ? ondisk : u"Changes will be lost if not saved.");
            // Without a Cancel button Escape does nothing at all: it must never throw the changes away.
            info.dispflags |=
                KvexTDInfo::DispSaveButtons | ((flags & closeflag::NoCancel) ? KvexTDInfo::DispNoCancel : 0);
            // Chosen, it answers kButtonSaveAll.
            if (flags & closeflag::OfferSaveAll) info.AddButton(u"Save &All");
            answer = TaskMessageBox(this, changedondisk ? ondisk : u"", u"Tagsmith: Save Changes?",
                                    platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION, W(instruction), &info);
        }
        if (answer == kButtonSave || answer == kButtonSaveAll) {
            const int saved = SaveFileTab(tabcontrol, document, 0, nullptr);
            // The save was cancelled: the tab stays and 1 stops a Close All.
            if (saved == 1) return 1;
            if (saved < 0) return -3;
            // 3 tells CloseAllTabFiles to save the remaining documents without asking.
            if (answer == kButtonSaveAll) result = 3;
        } else if (answer != kButtonDontSave) {
            // Cancel, or any other answer, keeps the tab open.
            return 1;
        }
    }

    // An untitled document is named as its tab names it ("[Untitled]", or its address), never as "".
    const QString notice = QStringLiteral("Closed \"%1\".").arg(
        document->filename.isEmpty() ? document->DocumentName(docname::NameOrAddress | docname::NoModifiedMark)
                                     : document->filename.toQString());
    // Only documents with a real file name are remembered. A positive load code page is stored in
    // column 0 of its entry.
    if ((flags & closeflag::Remember) && !document->filename.isEmpty() && document->hasfilename) {
        StringArrayStoreW& open = theprogram->volatileinfo->lastopenfiles;
        int32_t at = -1;
        if (open.addString(document->filename.getString(), &at, StringArrayStoreW::AddAcceptEmpty) >= 0 &&
            at >= 0 && document->loadcodepage > 0)
            open.setIntValue(at, 0, document->loadcodepage);
    }

    int deleteflags = tabdelete::DeleteDocument;
    if (flags & closeflag::AllPart) deleteflags |= tabdelete::NoSelection;
    if (flags & closeflag::Batch) deleteflags |= tabdelete::PassFlag4;
    if (flags & closeflag::Quiet) deleteflags |= tabdelete::NoSummary;
    // DeleteDocument frees the document here, which is why the notice was built above.
    tabinfoclass::DeleteTab(theprogram->volatileinfo->tabinfos.get(), document, document->filearray,
                            deleteflags);

    // Skipped while closing all, since the loop there selects nothing in between.
    if (!(flags & closeflag::AllPart) && remembered >= 0 && tabcontrol->count() > 0)
        SelectTabWithIndex(tabcontrol, remembered, reselect | selectflag::Changed);
    if (!(flags & (closeflag::Quiet | closeflag::NoNotice))) ShowStatusMessage(notice, noticeflag::Green);
    // NoRefill lets CloseAllTabFiles and CloseALLFiles refill the controls once at the end.
    if (!(flags & closeflag::NoRefill)) UpdateTabControls();
    UpdateInterface(uiflag::ToolbarState);
    return result;
}

int TQuorinQEForm::CloseAllTabFiles(QTabBar* tabcontrol, int flags) {
    if (ProgramGone()) return 2;
    tabinfoclass* info = TabInfoOf(tabcontrol);
    if (!info) return ReportFunctionError(-1, u"CloseAllTabFiles", u"tabinfo is NULL");
    if (!info->filearray) return ReportFunctionError(-2, u"CloseAllTabFiles", u"filearray is NULL");
    // Every tab gets a question without Cancel, and only a cancelled save stops the loop.
    int perdocument = closeflag::OfferSaveAll | closeflag::AllPart | closeflag::NoCancel;
    if (flags & tabcloseflag::Remember) perdocument |= closeflag::Remember;
    if (flags & tabcloseflag::NeverAsk) perdocument |= closeflag::NeverAsk;
    if (flags & tabcloseflag::NoRefill) perdocument |= closeflag::NoRefill;
    // With one document a Save All button would mean nothing.
    if (info->filearray->getCount() == 1) perdocument &= ~closeflag::OfferSaveAll;
    // Runs from the last tab down, so closing tab i does not shift the indexes still to come.
    for (int i = tabcontrol->count() - 1; i >= 0; --i) {
        const int result = CloseTabAtIndex(tabcontrol, i, perdocument);
        if (result == 1) return 1;
        if (result < 0) return -3;
        // After Save All, every later modified document is saved without a question.
        if (result == 3) perdocument |= closeflag::SaveUnasked;
        // If the count fell below i, for example from 5 to 3, i becomes 3 and the next index tried
        // is 2.
        if (i > tabcontrol->count()) i = tabcontrol->count();
    }
    if (!(flags & tabcloseflag::NoRefill)) UpdateTabControls();
    return 0;
}

int TQuorinQEForm::CloseALLFiles(int mode) {
    if (ProgramGone()) return 2;
    PointerArrayManagerW* tabs = theprogram->volatileinfo->tabinfos.get();
    if (!tabs) return ReportFunctionError(-1, u"CloseALLFiles", u"tabinfoarray is NULL");
    // The guard lives for the whole call, so its screen cursor stays up until every control is
    // done.
    WindowControl busy(WindowControl::GuardScreenCursor, this);
    int flags = tabcloseflag::NoRefill;
    if (mode & closeallflag::Remember) flags |= tabcloseflag::Remember;
    if (mode & closeallflag::NeverAsk) flags |= tabcloseflag::NeverAsk;
    for (uint32_t i = 0; i < tabs->slotsInUse(); ++i) {
        auto* info = tabs->item<tabinfoclass>(int32_t(i));
        if (!info || !info->tabcontrol) continue;
        const int result = CloseAllTabFiles(info->tabcontrol, flags);
        // Any negative result is collapsed into 1 for the caller.
        if (result == 1 || result < 0) return 1;
    }
    if (!(mode & closeallflag::NoPlaceholders)) UpdateTabControls();
    return 0;
}

void TQuorinQEForm::FileCloseClick() {
    if (StartupComplete()) CloseTabAtIndex(GetCurrentTabControl(), -1, closeflag::NoCancel);
}

void TQuorinQEForm::FileCloseAllClick() {
    if (StartupComplete()) CloseALLFiles(0);
}

void TQuorinQEForm::FileCloseCompleteClick() {
    if (!StartupComplete() || ProgramGone()) return;
    PointerArrayManagerW* list = DocumentList();
    if (!list || !LMDTabControl1) return;
    int closed = 0, validated = 0;
    bool cancelled = false;
    // Runs backward over the document list. Only documents with a result handle count as
    // validated, and closing stops at the first cancel.
    for (int i = int(list->getCount()) - 1; i >= 0; --i) {
        auto* document = list->item<fileinfoclass>(i);
        if (!document || document->resulthandle < 0) continue;
        ++validated;
        // A document whose GetInteger(4096) is non-zero is counted as validated but kept open.
        if (document->GetInteger(4096) != 0) continue;
        const int result = CloseTabAtIndex(LMDTabControl1, GetTabIndexOfDocument(LMDTabControl1, document),
                                           closeflag::NoCancel);
        if (result == 1) {
            cancelled = true;
            break;
        }
        // A Save All answer (3) also closed the document.
        if (result == 0 || result == 3) ++closed;
    }
    QString notice = QStringLiteral("%1 %2 closed.").arg(closed).arg(MakePlural(u"document", closed).toQString());
    if (cancelled)
        notice += QStringLiteral(" Operation cancelled by user.");
    else
        notice += QStringLiteral(" %1 %2 validated.").arg(validated).arg(MakePlural(u"document", validated).toQString());
    ShowStatusMessage(notice, noticeflag::Green);
}

// Returns 1 for a null document, 2 when it has nothing to reload from, 3 for the don't-reload
// answer, 4 when cancelled or stopped, kReloadFailed on a lock or an error, and 0 on success.
int TQuorinQEForm::ReloadFile(fileinfoclass* document, int flags) {
    if (!document) return 1;
    if (!document->HasFileOrUrl()) {
        TaskMessageBox(this, u"This document cannot be reloaded.", u"Tagsmith: Can't Reload",
                       platform::MB_ICONWARNING | platform::MB_SETFOREGROUND, u"Can't reload document.");
        return 2;
    }
    // A document being validated keeps its text until its results are in (they name its lines): the editor
    // would refuse the reloaded text, and the reload would only look done, with the file's change taken
    // as seen.
    if (platform::isEditLocked(document->editdocument.get())) {
        RefuseWhileValidating(false);
        return kReloadFailed;
    }
    const QString quoted = DescribeDocument(document, kDescribeQuoted).toQString();
    if (IsDocumentModified(document)) {
        KvexTDInfo info;
        info.SetFooterWarning(u"You will lose your changes if you reload.");
        info.dispflags |= KvexTDInfo::DispReloadButtons | ((flags & kReloadNoCancel) ? KvexTDInfo::DispNoCancel : 0);
        const QString text =
            QStringLiteral("You will lose your changes if you reload this document.\n\nDo you still want to "
                           "reload %1?")
                .arg(quoted);
        const int answer = TaskMessageBox(this, StrStoreW(text), u"Tagsmith: Reload Document?",
                                          platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION,
                                          u"Reload document?", &info);
        if (answer == kButtonDontSave) return 3;
        // Any answer but the reload button (kButtonSave) is a cancel.
        if (answer != kButtonSave) return 4;
    }
    // Read before the reload, which may change the status.
    const bool hadresults = document->GetStatus(3) == 1;
    int8_t reloaded = 0;
    bool stopped = false;
    {
        // A big file is read again a slice at a time with the open's notice. The document keeps its text
        // until the new one goes in, so the reload can be stopped only before that.
        platform::OpenProgressNotice progress(this, quoted, OpenNoticeWords(), false);
        reloaded = document->Reload();
        // A stop counts only when Reload also failed. The notice closes at the end of the block,
        // before any box below.
        stopped = reloaded < 0 && progress.stopped();
    }
    // The user stopped it: in the progress notice of a big file, or in the web transfer's window (whose
    // own box said so).
    if (stopped || reloaded == -3) {
        ShowStatusMessage(QStringLiteral("Stopped reloading %1.").arg(quoted), noticeflag::Navy);
        RefreshCaption(0);
        return 4;
    }
    if (reloaded < 0) {
        // -2 is the web failure; every other negative value gets the renamed or moved wording.
        ShowMessageBox(QStringLiteral("Error reloading %1.").arg(quoted) +
                           (reloaded == -2
                                ? QStringLiteral(" Could not reload from the web.")
                                : QStringLiteral(" The document may have been renamed, deleted, or moved.")),
                       QStringLiteral("Tagsmith: Error"), boxflag::Error,
                       QStringLiteral("Can't reload document."), QString());
        RefreshCaption(0);
        return kReloadFailed;
    }
    UpdateStatusBar(statusflag::CurrentDocument, false, false);
    StrStoreW encoding;
    document->GetEncodingName(encoding, encname::Bracketed | encname::Append | encname::FullStop);
    // Revalidates only a document that had results, and only when that configuration bit is set.
    if (hadresults && (theprogram->interfaceinfo->flags2v45 & 0x20000000))
        ValidateIt(nullptr, document, validateitflag::Given, -1);
    ShowStatusMessage(QStringLiteral("Reloaded ") + quoted + encoding.toQString(), noticeflag::Green);
    RefreshCaption(0);
    return 0;
}

void TQuorinQEForm::FileReloadClick() {
    if (StartupComplete()) ReloadFile(GetCurrentDocument(), kReloadNoCancel);
}

void TQuorinQEForm::FileReloadAllClick() {
    if (!StartupComplete() || ProgramGone()) return;
    PointerArrayManagerW* list = DocumentList();
    QTabBar* tabcontrol = GetCurrentTabControl();
    if (!list || !tabcontrol) return;
    fileinfoclass* current = GetTabDocument(tabcontrol, -1);
    int count = 0;
    bool stopped = false;
    for (uint32_t i = 0; i < list->getCount(); ++i) {
        auto* document = list->item<fileinfoclass>(int32_t(i));
        if (!document || !document->HasFileOrUrl()) continue;
        // Each document's tab is selected before its reload, so any question is about the visible
        // document.
        SelectTabWithIndex(tabcontrol, GetTabIndexOfDocument(tabcontrol, document),
                           selectflag::AnswerIfCurrent | selectflag::Batch);
        const int result = ReloadFile(document, kReloadNoCancel);
        // 4, a cancel or stop, ends the loop. Only 0 is counted, so declined and failed reloads
        // are not.
        if (result == 4) {
            stopped = true;
            break;
        }
        if (result == 0) ++count;
    }
    // The tab current before the loop is reselected if it still exists.
    if (current && GetTabIndexOfDocument(tabcontrol, current) >= 0)
        SelectTab(tabcontrol, current, selectflag::AnswerIfCurrent | selectflag::Batch);
    ShowStatusMessage(QStringLiteral("%1 %2 reloaded.%3")
                          .arg(count)
                          .arg(MakePlural(u"document", count).toQString())
                          .arg(stopped ? QStringLiteral(" Operation cancelled by user.") : QString()),
                      noticeflag::Green);
}

int TQuorinQEForm::CheckFilesChangedOnDisk(int flags) {
    // Returns 3 when the program is gone, 1 for a change with kDiskCheckReportOnly, 2 when the
    // chosen reload did not succeed, and 0 otherwise.
    if (ProgramGone()) return 3;
    fileinfoclass* document = GetCurrentDocumentQuiet();
    if (!document || !document->hasfilename || document->filename.isEmpty()) return 0;
    const int changed = document->CheckFileChanged(kGoneCountsModified);
    const QString quoted = DescribeDocument(document, kDescribeQuoted).toQString();
    if (changed == 1) {
        if (flags & kDiskCheckReportOnly) return 1;
        // Not while the document is being validated (it could not be reloaded now): the change stays
        // unseen, and the next check after the results asks about it.
        if (platform::isEditLocked(document->editdocument.get())) return 0;
        // Each change is reported once: the file's present time and size are the document's from now on.
        document->SetFileTime(document->filename);
        bool reload = true;
        // 1 asks first and 3 never reloads; any other value reloads without asking.
        const int action = theprogram->prgconfig->docchangeaction;
        if (action == 1) {
            KvexTDInfo info;
            info.dispflags |= KvexTDInfo::DispReloadButtons;
            reload = TaskMessageBox(this, StrStoreW(QStringLiteral("Document %1 has changed on disk. Reload?").arg(quoted)),
                                    u"Tagsmith: Reload Document?", platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION,
                                    u"Reload document?", &info) == kButtonSave;
        } else if (action == 3) {
            reload = false;
        }
        // Flags 0, so this reload question keeps its Cancel button.
        if (reload && ReloadFile(document, 0) != 0) return 2;
        return 0;
    }
    if (changed == 2) {
        const QString text =
            QStringLiteral("Warning! Document %1 appears to no longer exist.\n\nIt may have been deleted, "
                           "renamed, moved, or, if this is a document on a networked drive, the network "
                           "connection may have failed.")
                .arg(quoted);
        TaskMessageBox(this, StrStoreW(text), u"Tagsmith: Warning", platform::MB_ICONWARNING | platform::MB_SETFOREGROUND,
                       u"Warning! Document gone.");
    }
    return 0;
}

void TQuorinQEForm::DocumentModifiedNotification(platform::EditDocument* editdocument, bool) {
    // Only the active view's document reacts, and only while it is also the current document.
    if (ProgramGone() || !editdocument || !activeview || activeview->editDocument() != editdocument) return;
    fileinfoclass* document = GetCurrentDocumentQuiet();
    if (!document || document->editdocument.get() != editdocument) return;
    UpdateStatusBar(statusflag::CurrentDocument, false, false);
    document->UpdateModifiedState(modstate::FromEditDocument);
    RefreshCaption(0);
    // Once the document is modified it no longer counts as a placeholder.
    if ((document->stateflags & docstate::Placeholder) && editdocument->isModified())
        document->stateflags &= ~docstate::Placeholder;
}

void TQuorinQEForm::EditUndoLastMajorChangeClick() {
    if (StartupComplete()) ReplaceByMajorChangeCopy(*this, false);
}

void TQuorinQEForm::EditRedoLastMajorChangeClick() {
    if (StartupComplete()) ReplaceByMajorChangeCopy(*this, true);
}
