// The main window's side of the inserter toolbars: showing and hiding them from the View menu, editing
// and rebuilding them from the Options menu, and the click, hover and close of their items and bars.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "Options.h"
#include "TagItems.h"
#include "WindowHelpers.h"
#include "inserterclass.h"
#include "tabinfoclass.h"

#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace {

// The bits that ViewInsertersAll sets in the text-inserter flag word and that ViewInsertersNone
// clears from it. Any other bits in that word are left as they are by both commands.
constexpr uint32_t kAllInserters = 0x7003;

// One row per inserter kind. Its kind value doubles as that kind's bit in the text-inserter flag
// word, so it is also used to test, toggle and clear that bit.
struct InserterCommand {
    int32_t kind;
    const char* view;
    const char* name; // Options<name>InserterEdit / ...Reload
};
constexpr InserterCommand kCommands[] = {
    {inserterkind::CSS, "ViewCSSInserter", "CSS"},        {inserterkind::JavaScript, "ViewJavaScriptInserter", "JavaScript"},
    {inserterkind::PHP, "ViewPHPInserter", "PHP"},        {inserterkind::Tag, "ViewTagInserter", "Tag"},
    {inserterkind::User, "ViewUserInserter", "User"},
};

// Null when the program state is gone or has no inserter list, and every caller checks for that
// before using the result.
PointerArrayManagerW* Inserters() {
    return theprogram ? theprogram->volatileinfo->inserters.get() : nullptr;
}

// The inserter whose toolbar shows the item: the item's menus belong to that toolbar.
inserterclass* InserterShowing(QAction* item) {
    // Null entries and hidden toolbars are skipped. The whole parent chain of the item is compared
    // with each toolbar, so an item nested in menus under a toolbar still finds it, and the first
    // visible match wins.
    PointerArrayManagerW* list = Inserters();
    if (!list || !item) return nullptr;
    for (uint32_t i = 0; i < list->count; ++i) {
        auto* ins = list->item<inserterclass>(int32_t(i));
        if (!ins || !ins->toolbar || !ins->toolbar->isVisible()) continue;
        for (QObject* o = item->parent(); o; o = o->parent())
            if (o == ins->toolbar) return ins;
    }
    return nullptr;
}

} // namespace

// The given bits replace the whole flag word. Toolbars are then updated to match it, the menu
// checks are refreshed and focus goes back to the active view.
void TQuorinQEForm::ShowInserters(uint32_t bits) {
    if (ProgramGone()) return;
    theprogram->interfaceinfo->textinserterflags = bits;
    SetInserterFileNames(Inserters(), kInserterUpdateToolbars);
    UpdateMenuChecks();
    SafeSetFocus(activeview.data());
}

// Runs as the View Inserters menu is about to show, so each check mark reflects the flag word at
// that moment.
void TQuorinQEForm::ViewInsertersPopup() {
    if (!theprogram) return;
    const uint32_t bits = theprogram->interfaceinfo->textinserterflags;
    for (const InserterCommand& c : kCommands) actions->SetChecked(QString::fromLatin1(c.view), bits & uint32_t(c.kind));
}

// The flags are bits. 1 opens the inserter's configuration file in a new tab, 2 rebuilds its
// toolbar and returns, and 0x10 clears its kind bit and hides it. Bits combine, so 3 opens the
// file and also rebuilds. Every path returns 0.
int TQuorinQEForm::EditOrReloadInserter(int32_t kind, int flags) {
    if (ProgramGone()) return 0;
    inserterclass* ins = FindInserterByKind(Inserters(), kind, 1);
    if (!ins) return 0;
    if (flags & 1) {
        AddNewFileTabParmClass parms;
        // The UTF-16 copy is held in a local so that the pointer stored in parms.filename stays
        // valid until AddNewFileTab returns.
        const std::u16string name = ins->configfile.toQString().toStdU16String();
        parms.filename = name.c_str();
        AddNewFileTab(&parms);
    }
    if (flags & 2) {
        ins->UpdateToolbar(toolbarflag::Destroy);
        ins->UpdateToolbar(toolbarflag::Show);
        return 0;
    }
    if (flags & 0x10) {
        // Clearing the kind bit keeps the flag word, and with it the View menu checks, in step
        // with the hidden toolbar.
        theprogram->interfaceinfo->textinserterflags &= ~uint32_t(kind);
        ins->UpdateToolbar(toolbarflag::Hide);
        UpdateMenuChecks();
        SafeSetFocus(activeview.data());
    }
    return 0;
}

void TQuorinQEForm::InserterItemClick(QAction* action) {
    // 1.
    if (ProgramGone()) return;
    const ticlass* item = InserterItemOf(action);
    if (!item) return;
    inserterclass* ins = InserterShowing(action);
    // Any click on an item puts the inserter's caption back as the toolbar title, replacing a hint
    // that InserterItemSelect may have shown there.
    if (ins) ins->toolbar->setWindowTitle(ins->caption.toQString());
    // 2.
    if (!ins || (item->flags & tiflag::Separator)) return;
    const int32_t kind = ins->kind;
    if (item->flags & tiflag::HidesInserter) {
        EditOrReloadInserter(kind, 0x10);
        return;
    }
    if (item->command == ticommand::Edit) {
        EditOrReloadInserter(kind, 1);
        return;
    }
    if (item->command == ticommand::Reload) {
        // The toolbar is rebuilt once its menu has closed and this click is over: it owns the item.
        QTimer::singleShot(0, this, [this, kind] { EditOrReloadInserter(kind, 2); });
        return;
    }
    // Any other positive command is ignored here. Only items whose command is zero or below go on
    // to insert text.
    if (item->command > 0) return;
    // 3. - 6.
    const bool xhtml = IsXhtmlDocument(1);
    if (!GetFocusedEditView(kFocusedDocumentView)) return;
    // For example, an item text of "<b>|</b>" gives start "<b>" and end "</b>", which
    // InsertTagPair puts around the selection.
    const TagInsertion t = BuildInserterInsertion(item->inserttext.toQString(), item->flags, xhtml);
    InsertTagPair(t.start, t.end, t.flags);
    SafeSetFocus(activeview.data());
}

// On hover the item's hint becomes the toolbar title. When selecting is false, the caption is
// restored even if the action is not an item.
void TQuorinQEForm::InserterItemSelect(QAction* action, bool selecting) {
    if (ProgramGone() || !Inserters()) return;
    const ticlass* item = InserterItemOf(action);
    if (!item && selecting) return;
    inserterclass* ins = InserterShowing(action);
    if (!ins) return;
    ins->toolbar->setWindowTitle(selecting && item ? item->hint.toQString() : ins->caption.toQString());
}

// The kind bit is set or cleared to match the toolbar's visibility at this moment, so the flag
// word and the View menu checks follow a bar closed on its own.
void TQuorinQEForm::InserterToolbarClose(QToolBar* toolbar) {
    inserterclass* ins = InserterOfToolbar(toolbar);
    if (!ins || !theprogram) return;
    uint32_t& bits = theprogram->interfaceinfo->textinserterflags;
    if (toolbar->isVisible())
        bits |= uint32_t(ins->kind);
    else
        bits &= ~uint32_t(ins->kind);
    UpdateMenuChecks();
}

// An empty icon is returned when no action has that name.
QIcon TQuorinQEForm::MenuItemIcon(const QString& name) {
    if (QAction* a = actions->action(name)) return a->icon();
    return {};
}

void TQuorinQEForm::ConnectInserterCommands() {
    for (const InserterCommand& c : kCommands) {
        const int32_t kind = c.kind;
        // Each View action toggles its kind bit with XOR. For example, a word of 0b11 and a kind
        // bit of 0b01 give 0b10. Each row also gets Options...Edit and Options...Reload actions
        // built from its name.
        actions->Connect(QString::fromLatin1(c.view), [this, kind] {
            if (!ProgramGone()) ShowInserters(theprogram->interfaceinfo->textinserterflags ^ uint32_t(kind));
        });
        const QString options = QStringLiteral("Options") + QString::fromLatin1(c.name) + QStringLiteral("Inserter");
        actions->Connect(options + QStringLiteral("Edit"), [this, kind] { EditOrReloadInserter(kind, 1); });
        actions->Connect(options + QStringLiteral("Reload"), [this, kind] { EditOrReloadInserter(kind, 2); });
    }
    actions->Connect(QStringLiteral("ViewInsertersAll"), [this] {
        if (!ProgramGone()) ShowInserters(theprogram->interfaceinfo->textinserterflags | kAllInserters);
    });
    actions->Connect(QStringLiteral("ViewInsertersNone"), [this] {
        if (!ProgramGone()) ShowInserters(theprogram->interfaceinfo->textinserterflags & ~kAllInserters);
    });
    // When there is no such menu, nothing is connected and the checks are refreshed only by the
    // other paths.
    if (QMenu* menu = actions->menu(QStringLiteral("ViewInserters")))
        connect(menu, &QMenu::aboutToShow, this, [this] { ViewInsertersPopup(); });
}
