// Opening, saving, closing and reloading documents in the main window's tabs.
// For now a minimal path only: a document opened from the command line, a later start or the last session
// is loaded into a new document record (code page given or detected) and gets its tabs through the tab
// records; New and Open from the File menu; closing everything at shutdown without questions (the names
// and code pages kept for reopening). The full commands replace all of this.
#include "QuorinQEForm.h"

#include "Options.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"

#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QFileDialog>
#include <QTabBar>

namespace {

// Looks up the tab record tagged to the given tab bar and returns its edit view, or null when the
// bar has no record, in which case callers leave the view alone.
platform::EditView* ViewOf(QTabBar* tabs)
{
    tabinfoclass* info = TabControlTag(tabs);
    return info ? info->editview : nullptr;
}

} // namespace

void TQuorinQEForm::ConnectFileCommands()
{
    // Both tab bars share one handler: when a bar's current tab changes, that bar's view is
    // pointed at the tab's document, or at MasterEditDocument when the index gives no document
    // record, and then the caption is refreshed.
    for (QTabBar* tabs : {LMDTabControl1, LMDTabControl2}) {
        connect(tabs, &QTabBar::currentChanged, this, [this, tabs](int index) {
            fileinfoclass* doc = ::GetTabDocument(tabs, index);
            if (platform::EditView* view = ViewOf(tabs))
                view->setEditDocument(doc ? doc->editdocument.get() : MasterEditDocument);
            RefreshCaption(0);
        });
    }
    // Without theprogram there is no document list to add to, so New does nothing.
    actions->Connect(QStringLiteral("FileNew"), [this] {
        if (!theprogram)
            return;
        volatileclass& v = *theprogram->volatileinfo;
        // The record is built for the documents list, added to it, and then given a tab; the tab
        // is expected to land at the end of LMDTabControl1, because that last index is what gets
        // selected.
        auto* doc = new fileinfoclass(v.documents.get());
        v.documents->addItem(doc);
        tabinfoclass::AddNewTabNew(v.tabinfos.get(), v.documents.get(), doc);
        SelectTabWithIndex(LMDTabControl1, LMDTabControl1->count() - 1, 0);
    });
    // Each selected file is opened on its own with code page 0, so it is detected; a file that
    // fails only leaves a status notice, and the loop goes on to the next one.
    actions->Connect(QStringLiteral("FileOpen"), [this] {
        if (opendialog->exec() != QDialog::Accepted)
            return;
        for (const QString& f : opendialog->selectedFiles())
            OpenDocumentInNewTab(StrStoreW(f), 0, 0);
    });
}

// Returns 0 when the document is open in a new tab and -1 when there is no program state or the
// file cannot be loaded; flags is not used.
int TQuorinQEForm::OpenDocumentInNewTab(const StrStoreW& name, int32_t codepage, int32_t flags)
{
    (void)flags;
    if (!theprogram)
        return -1;
    volatileclass& v = *theprogram->volatileinfo;
    // The record stays in a unique_ptr until loading succeeds, so a failed load frees it before
    // anything else refers to it; after release() the documents list holds it.
    auto doc = std::make_unique<fileinfoclass>(v.documents.get());
    // Any code page of 0 or less is stored as -1; for example, FileOpen's 0 becomes -1.
    doc->loadcodepage = codepage > 0 ? codepage : -1;
    // A negative result from LoadFromFile is a failure; the record's lasterror text goes into a
    // red status notice.
    if (doc->LoadFromFile(name, 1) < 0) {
        ShowStatusMessage(QStringLiteral("Cannot open %1: %2").arg(name.toQString(), doc->lasterror.toQString()),
                          noticeflag::Red);
        return -1;
    }
    // The file name and the has-name mark are set only after a successful load, and the file type
    // is applied after the name is in place.
    doc->AdoptLoadCodePage();
    doc->filename = name;
    doc->hasfilename = 1;
    doc->ApplyFileType();
    fileinfoclass* opened = doc.release();
    v.documents->addItem(opened);
    tabinfoclass::AddNewTabNew(v.tabinfos.get(), v.documents.get(), opened);
    // The tab is found by looking up the record's index rather than by assuming it is the last
    // one.
    SelectTabWithIndex(LMDTabControl1, GetTabIndexOfDocument(LMDTabControl1, opened), 0);
    RefreshCaption(0);
    UpdateStatusBar(statusflag::CurrentDocument | statusflag::InsertMode | statusflag::Position, false, false);
    return 0;
}

fileinfoclass* TQuorinQEForm::GetCurrentDocument() { return ::GetTabDocument(GetCurrentTabControl(), -1); }

QTabBar* TQuorinQEForm::GetCurrentTabControl()
{
    // The second tab bar is chosen only when the active view is LMDEdit2; any other value, null
    // included, gives the first bar.
    return activeview == LMDEdit2 ? LMDTabControl2 : LMDTabControl1;
}

int TQuorinQEForm::SelectTabWithIndex(QTabBar* tabcontrol, int index, int flags)
{
    (void)flags;
    // Returns 6 while the tabs are not ready, which is distinct from -1 for a missing bar or an
    // index outside 0..count-1.
    if (!tabsready)
        return 6;
    if (!tabcontrol || index < 0 || index >= tabcontrol->count())
        return -1;
    // QTabBar does not emit currentChanged when the index is already current, so the handler's
    // work (point the view at the document, refresh the caption) is repeated here by hand.
    if (tabcontrol->currentIndex() == index) {
        fileinfoclass* doc = ::GetTabDocument(tabcontrol, index);
        if (platform::EditView* view = ViewOf(tabcontrol))
            view->setEditDocument(doc ? doc->editdocument.get() : MasterEditDocument);
        RefreshCaption(0);
    }
    tabcontrol->setCurrentIndex(index);
    return 0;
}

// Does no work and reports success with 0.
int TQuorinQEForm::UpdateTabControls() { return 0; }

fileinfoclass* TQuorinQEForm::GetTabDocument(QTabBar* tabcontrol, int index)
{
    return ::GetTabDocument(tabcontrol, index);
}

QString TQuorinQEForm::TabDocumentName(QTabBar* tabcontrol, int index)
{
    fileinfoclass* doc = ::GetTabDocument(tabcontrol, index);
    // Yields an empty string when the index has no document record.
    return doc ? doc->DocumentName(docname::NameOrAddress | docname::NoModifiedMark) : QString();
}

platform::EditDocument* TQuorinQEForm::TabEditDocument(QTabBar* tabcontrol, int index)
{
    fileinfoclass* doc = ::GetTabDocument(tabcontrol, index);
    return doc ? doc->editdocument.get() : nullptr;
}

platform::EditDocument* TQuorinQEForm::CurrentEditDocument()
{
    fileinfoclass* doc = GetCurrentDocument();
    return doc ? doc->editdocument.get() : nullptr;
}

// Returns false when there is no program state or no document list; otherwise it scans every slot
// in use, skips empty slots and records without an edit document, and stops at the first modified
// one.
bool TQuorinQEForm::AnyDocumentUnsaved()
{
    if (!theprogram || !theprogram->volatileinfo->documents)
        return false;
    PointerArrayManagerW& list = *theprogram->volatileinfo->documents;
    for (uint32_t i = 0; i < list.slotsInUse(); ++i)
        if (auto* d = list.item<fileinfoclass>(int32_t(i)); d && d->editdocument && d->editdocument->isModified())
            return true;
    return false;
}

// flags is not used, and every path returns 0; nothing is asked before documents are dropped.
int TQuorinQEForm::CloseALLFiles(int flags)
{
    (void)flags;
    if (!theprogram || !theprogram->volatileinfo->documents)
        return 0;
    volatileclass& v = *theprogram->volatileinfo;
    // The session's documents in tab order, with their code page, for reopening them next time.
    for (int i = 0; i < LMDTabControl1->count(); ++i) {
        fileinfoclass* d = ::GetTabDocument(LMDTabControl1, i);
        // Documents without a file name, such as new untitled ones, are not remembered.
        if (!d || d->filename.getStringLength() == 0)
            continue;
        int32_t index = -1;
        v.lastopenfiles.addString(d->filename.getString(), &index, StringArrayStoreW::AddAtEnd);
        // The index is 0 or more only when addString reports an entry; the document's code page
        // goes into integer slot 0 of that entry.
        if (index >= 0)
            v.lastopenfiles.setIntValue(index, 0, d->codepage);
    }
    // Each pass takes the first filled slot, since slots can be empty, and deletes its tab
    // together with the document; the loop ends when the count reaches zero, or when the count is
    // positive but no filled slot is left.
    while (v.documents->getCount() > 0) {
        fileinfoclass* d = nullptr;
        for (uint32_t i = 0; i < v.documents->slotsInUse() && !d; ++i)
            d = v.documents->item<fileinfoclass>(int32_t(i));
        if (!d)
            break;
        tabinfoclass::DeleteTab(v.tabinfos.get(), d, v.documents.get(), tabdelete::DeleteDocument | tabdelete::NoSelection);
    }
    return 0;
}

// Does nothing; flags is ignored.
void TQuorinQEForm::CheckFilesChangedOnDisk(int flags) { (void)flags; }
