// Opening, saving, closing and reloading documents in the main window's tabs.
// For now a minimal path only: a document opened from the command line, a later start or the last session
// goes into a new tab of the first tab control with its own edit document (code page detected); New and
// Open from the File menu; closing everything at shutdown without questions. The full commands replace
// all of this.
#include "QuorinQEForm.h"

#include "Options.h"

#include <edit/EditDocument.h>
#include <edit/EditTextCodec.h>
#include <edit/EditView.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabBar>

namespace {

// The edit document of a tab (kept in the tab's data).
platform::EditDocument* DocumentAt(QTabBar* tabs, int index)
{
    if (!tabs || index < 0 || index >= tabs->count())
        return nullptr;
    return qvariant_cast<platform::EditDocument*>(tabs->tabData(index));
}

} // namespace

void TQuorinQEForm::ConnectFileCommands()
{
    connect(LMDTabControl1, &QTabBar::currentChanged, this, [this](int index) {
        LMDEdit1->setEditDocument(DocumentAt(LMDTabControl1, index));
        RefreshCaption(0);
    });
    actions->Connect(QStringLiteral("FileNew"), [this] {
        auto* doc = new platform::EditDocument(this);
        doc->copySchemesFrom(*MasterEditDocument);
        const int i = LMDTabControl1->addTab(QStringLiteral("Untitled"));
        LMDTabControl1->setTabData(i, QVariant::fromValue(doc));
        LMDTabControl1->setTabToolTip(i, QStringLiteral("[Untitled]"));
        LMDTabControl1->setCurrentIndex(i);
        LMDEdit1->setEditDocument(doc);
    });
    actions->Connect(QStringLiteral("FileOpen"), [this] {
        if (opendialog->exec() != QDialog::Accepted)
            return;
        for (const QString& f : opendialog->selectedFiles())
            OpenDocumentInNewTab(StrStoreW(f), 0, 0);
    });
}

int TQuorinQEForm::OpenDocumentInNewTab(const StrStoreW& name, int32_t codepage, int32_t flags)
{
    (void)flags;
    const QString path = name.toQString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowStatusMessage(QStringLiteral("Cannot open %1: %2").arg(path, f.errorString()), noticeflag::Red);
        return -1;
    }
    platform::DecodedText decoded;
    QString error;
    if (!platform::decodeFileBytes(f.readAll(), codepage, decoded, &error)) {
        ShowStatusMessage(QStringLiteral("Cannot open %1: %2").arg(path, error), noticeflag::Red);
        return -1;
    }
    auto* doc = new platform::EditDocument(this);
    doc->copySchemesFrom(*MasterEditDocument);
    doc->setText(decoded.text);
    const QFileInfo info(path);
    const int i = LMDTabControl1->addTab(info.fileName());
    LMDTabControl1->setTabData(i, QVariant::fromValue(doc));
    LMDTabControl1->setTabToolTip(i, info.absoluteFilePath());
    LMDTabControl1->setCurrentIndex(i);
    LMDEdit1->setEditDocument(doc);
    RefreshCaption(0);
    UpdateStatusBar(statusflag::CurrentDocument | statusflag::InsertMode | statusflag::Position, false, false);
    return 0;
}

fileinfoclass* TQuorinQEForm::GetCurrentDocument() { return nullptr; }

QTabBar* TQuorinQEForm::GetCurrentTabControl()
{
    return activeview == LMDEdit2 ? LMDTabControl2 : LMDTabControl1;
}

int TQuorinQEForm::SelectTabWithIndex(QTabBar* tabcontrol, int index, int flags)
{
    (void)flags;
    if (!tabsready)
        return 6;
    if (!tabcontrol || index < 0 || index >= tabcontrol->count())
        return -1;
    tabcontrol->setCurrentIndex(index);
    return 0;
}

int TQuorinQEForm::UpdateTabControls() { return 0; }

fileinfoclass* TQuorinQEForm::GetTabDocument(QTabBar* tabcontrol, int index)
{
    (void)tabcontrol, (void)index;
    return nullptr;
}

QString TQuorinQEForm::TabDocumentName(QTabBar* tabcontrol, int index)
{
    return tabcontrol && index >= 0 ? tabcontrol->tabToolTip(index) : QString();
}

platform::EditDocument* TQuorinQEForm::TabEditDocument(QTabBar* tabcontrol, int index)
{
    return DocumentAt(tabcontrol, index);
}

platform::EditDocument* TQuorinQEForm::CurrentEditDocument()
{
    QTabBar* tabs = GetCurrentTabControl();
    return DocumentAt(tabs, tabs ? tabs->currentIndex() : -1);
}

bool TQuorinQEForm::AnyDocumentUnsaved()
{
    for (int i = 0; i < LMDTabControl1->count(); ++i)
        if (platform::EditDocument* d = DocumentAt(LMDTabControl1, i); d && d->isModified())
            return true;
    return false;
}

int TQuorinQEForm::CloseALLFiles(int flags)
{
    (void)flags;
    LMDEdit1->setEditDocument(nullptr);
    while (LMDTabControl1->count() > 0) {
        platform::EditDocument* d = DocumentAt(LMDTabControl1, 0);
        // The session's documents, for reopening them next time.
        const QString path = LMDTabControl1->tabToolTip(0);
        if (theprogram && path.startsWith(QLatin1Char('/'))) {
            const std::u16string entry = path.toStdU16String();
            theprogram->volatileinfo->lastopenfiles.addString(entry.c_str(), nullptr, StringArrayStoreW::AddAtEnd);
        }
        LMDTabControl1->removeTab(0);
        delete d;
    }
    return 0;
}

void TQuorinQEForm::CheckFilesChangedOnDisk(int flags) { (void)flags; }
