// Opening, saving, closing and reloading documents in the main window's tabs: the connections of the File
// commands, the tab controls, the edit views and the documents' change notices. The commands themselves
// are in FileCommandsOpen.cpp, FileCommandsSave.cpp, FileCommandsClose.cpp and TabCommands.cpp.
#include "QuorinQEForm.h"

#include "EditDocument.h"
#include "EditView.h"
#include "FileCommandsInternal.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"
#include "WindowNotifications.h"

#include <QAction>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>

using namespace filecommands;

namespace {

// Mouse presses on the first tab control: a middle click closes the tab under the mouse.
class TabMouseFilter : public QObject {
public:
    TabMouseFilter(TQuorinQEForm* form, QTabBar* tabs) : QObject(tabs), form_(form), tabs_(tabs) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == tabs_ && event->type() == QEvent::MouseButtonPress && form_) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::MiddleButton) {
                form_->RzTabControl1MouseDown(tabs_, mouse);
                return true;
            }
        }
        return false;
    }

private:
    QPointer<TQuorinQEForm> form_;
    QTabBar* tabs_;
};

// A tab dragged to a new place: its document moves to the same place in the document list (which the
// tabs are rebuilt from, the next and previous document commands walk and the reopen list is written
// in), and every other tab control that shows the same list moves that document's tab the same way.
void FollowMovedTab(QTabBar* moved, int to) {
    static bool following = false;
    tabinfoclass* info = TabControlTag(moved);
    fileinfoclass* document = TabDataDocument(moved, to);
    if (following || !info || !info->filearray || !document) return;
    PointerArrayManagerW* list = info->filearray;
    const int32_t at = list->indexOfItem(document);
    if (at < 0) return;
    following = true;
    list->removeAt(at, false);
    fileinfoclass* next = to + 1 < moved->count() ? TabDataDocument(moved, to + 1) : nullptr;
    const int32_t before = next ? list->indexOfItem(next) : -1;
    if (before >= 0)
        list->insertItem(document, before);
    else
        list->addItem(document);
    if (PointerArrayManagerW* records = theprogram ? theprogram->volatileinfo->tabinfos.get() : nullptr)
        for (uint32_t i = 0; i < records->slotsInUse(); ++i) {
            auto* other = records->item<tabinfoclass>(int32_t(i));
            if (!other || other == info || other->filearray != list || !other->tabcontrol) continue;
            QTabBar* bar = other->tabcontrol;
            const int from = GetTabIndexOfDocument(bar, document);
            if (from < 0) continue;
            const int nextAt = next ? GetTabIndexOfDocument(bar, next) : -1;
            const int target = nextAt < 0 ? bar->count() - 1 : (nextAt > from ? nextAt - 1 : nextAt);
            if (target != from) bar->moveTab(from, target);
        }
    following = false;
}

} // namespace

void TQuorinQEForm::ConnectFileCommands() {
    for (QTabBar* tabs : {LMDTabControl1, LMDTabControl2})
        if (tabs) {
            connect(tabs, &QTabBar::currentChanged, this, [this, tabs](int) { TabControlChange(tabs); });
            connect(tabs, &QTabBar::tabMoved, this, [tabs](int, int to) { FollowMovedTab(tabs, to); });
        }
    if (LMDTabControl1) LMDTabControl1->installEventFilter(new TabMouseFilter(this, LMDTabControl1));

    // Every new document's modified state reaches the status bar, the caption and the placeholder rule.
    connect(&windowNotifications(), &WindowNotifications::documentCreated, this, [this](fileinfoclass* document) {
        if (!document || !document->editdocument) return;
        platform::EditDocument* edit = document->editdocument.get();
        connect(edit, &platform::EditDocument::modifiedChanged, this,
                [this, edit](bool modified) { DocumentModifiedNotification(edit, modified); });
    });

    auto on = [this](const char* name, std::function<void()> handler) {
        actions->Connect(QString::fromLatin1(name), std::move(handler));
    };
    on("FileNew", [this] { FileNewClick(); });
    on("FileOpen", [this] { FileOpenClick(actions->action(QStringLiteral("FileOpen"))); });
    on("FileOpenWithEncoding",
       [this] { FileOpenClick(actions->action(QStringLiteral("FileOpenWithEncoding"))); });
    on("FileSave", [this] { FileSaveClick(actions->action(QStringLiteral("FileSave"))); });
    on("FileSaveWithEncoding",
       [this] { FileSaveClick(actions->action(QStringLiteral("FileSaveWithEncoding"))); });
    on("FileSaveAs", [this] { FileSaveAsClick(); });
    on("FileSaveCopy", [this] { FileSaveCopyClick(); });
    on("FileSaveAll", [this] { FileSaveAllClick(); });
    on("FileClose", [this] { FileCloseClick(); });
    on("FileCloseAll", [this] { FileCloseAllClick(); });
    on("FileCloseComplete", [this] { FileCloseCompleteClick(); });
    on("FileReload", [this] { FileReloadClick(); });
    on("FileReloadAll", [this] { FileReloadAllClick(); });
    on("EditUndoLastMajorChange", [this] { EditUndoLastMajorChangeClick(); });
    on("EditRedoLastMajorChange", [this] { EditRedoLastMajorChangeClick(); });
    on("ViewNextDocument", [this] { ViewNextDocumentClick(); });
    on("ViewPreviousDocument", [this] { ViewPreviousDocumentClick(); });
    on("FirstTabBtn", [this] { FirstTabBtnClick(); });
    on("LastTabBtn", [this] { LastTabBtnClick(); });
    on("EditorPopupOpenFile", [this] { EditorPopupOpenFileClick(); });
}

fileinfoclass* TQuorinQEForm::GetTabDocument(QTabBar* tabcontrol, int index) {
    return ::GetTabDocument(tabcontrol, index);
}

QString TQuorinQEForm::TabDocumentName(QTabBar* tabcontrol, int index) {
    fileinfoclass* doc = ::GetTabDocument(tabcontrol, index);
    return doc ? doc->DocumentName(docname::NameOrAddress | docname::NoModifiedMark) : QString();
}

platform::EditDocument* TQuorinQEForm::TabEditDocument(QTabBar* tabcontrol, int index) {
    fileinfoclass* doc = ::GetTabDocument(tabcontrol, index);
    return doc ? doc->editdocument.get() : nullptr;
}
