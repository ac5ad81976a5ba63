// The window caption: the product, the shown document's full name, its modified and read-only marks.
#include "QuorinQEForm.h"
#include "StatusBar.h"
#include "StatusBarState.h"
#include "ProgramState.h"

#include "Options.h"
#include "fileinfoclass.h"

#include <edit/EditDocument.h>

#include <QCoreApplication>
#include <QTabBar>

const char16_t* TQuorinQEForm::BuildCaption(QTabBar* tabcontrol, fileinfoclass* document) {
    static const char16_t kShuttingDown[] = u"[shutting down]";
    if (ProgramGone())
        return kShuttingDown;
    QTabBar* tabs = tabcontrol ? tabcontrol : GetCurrentTabControl();
    const int index = tabs ? tabs->currentIndex() : -1;
    fileinfoclass* shown = index >= 0 ? GetTabDocument(tabs, index) : nullptr;
    if (document && document != shown) return nullptr;
    StrStoreW& caption = StatusBarRecord().captiontext;
    if (index < 0) {
        caption = StrStoreW(ComposeCaption(nullptr, false, false));
    } else if (shown) {
        // The document's full name: its path, "[Untitled]", or the web address it came from.
        const QString name = shown->DocumentName(docname::NameOrAddress | docname::NoModifiedMark);
        platform::EditDocument* edit = shown->editdocument.get();
        caption = StrStoreW(ComposeCaption(&name, edit && edit->isModified(), !shown->IsWritable()));
    } else {
        const QString name = TabDocumentName(tabs, index);
        platform::EditDocument* edit = TabEditDocument(tabs, index);
        caption =
            StrStoreW(ComposeCaption(&name, edit && edit->isModified(), edit && edit->isReadOnly()));
    }
    return caption.getString();
}
