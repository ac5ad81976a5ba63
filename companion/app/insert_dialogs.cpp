// The insert dialogs and tool windows of the main window; see the header.
#include "insert_dialogs.h"

#include "AddGraph.h"
#include "AddLink.h"
#include "AddTable.h"
#include "doc_outline.h"
#include "entity_form.h"
#include "frmColors.h"
#include "insert_ops.h"
#include "main_form.h"
#include "settings.h"

#include "EditDocument.h"
#include "EditView.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace mirex {

// The object name lets InsertDialogsOf find this object among the form's children, and the form,
// as parent, owns it.
TInsertDialogs::TInsertDialogs(TfrmMain& form) : QObject(&form), form_(form) {
    setObjectName(QStringLiteral("InsertDialogs"));

    // Both tool windows are created once and are parented to the form.
    palette_ = new TfrmPallette(&form);
    entities_ = new TfrmEntities(&form);
    // Returns false when the editor cannot take text, so the palette can tell that nothing was
    // inserted. The text goes in through ComputeInsertEntity with the template "%s".
    palette_->InsertText = [this](const QString& text) {
        if (!EditorTakesText()) return false;
        InsertOps::Apply(*form_.SciEditor, ComputeInsertEntity(text, QStringLiteral("%s")));
        return true;
    };
    // The entity table gets the editor only while it may be edited, and nullptr otherwise.
    entities_->Editor = [this]() -> platform::EditView* {
        return EditorTakesText() ? form_.SciEditor : nullptr;
    };
    // cpUnknown stands for the code page when there is no active document.
    entities_->DocumentCodePage = [this] {
        const TMirexDocument* doc = form_.ActiveDocument();
        return doc ? doc->CodePage : cpUnknown;
    };
    // Both docks may only go to the left or right area. Each starts hidden until
    // ApplyConfiguration or the user shows it.
    for (QDockWidget* dock : {static_cast<QDockWidget*>(palette_), static_cast<QDockWidget*>(entities_)}) {
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        form.addDockWidget(Qt::LeftDockWidgetArea, dock);
        dock->hide();
        // What the configuration keeps: shown (hidden by the user, not by the window closing) and
        // docked.
        connect(dock, &QDockWidget::visibilityChanged, this, [this, dock] {
            // A dock that is waiting for the main window to appear is skipped, so the show flag
            // read from the configuration is not overwritten before the deferred show.
            if (waitingForWindow_.contains(dock)) return;
            const bool shown = !dock->isHidden();
            // PlaceFloatingWindow moves a dock only when it has not been placed yet or has left
            // the screen.
            if (shown && dock->isFloating()) PlaceFloatingWindow(dock);
            (dock == palette_ ? Settings().ShowPalette : Settings().ShowEntities) = shown;
            UpdateToolActions();
        });
        connect(dock, &QDockWidget::topLevelChanged, this, [this, dock](bool floating) {
            (dock == palette_ ? Settings().DockPalette : Settings().DockEntities) = !floating;
        });
    }
    // When docked, the two windows share one tabbed place, which is why ShowToolWindow raises the
    // one it shows.
    form.tabifyDockWidget(palette_, entities_);
    // The list of palette files is read with the window's other lists, once it has painted.
    form.LoaderSteps.push_back([this] { palette_->LoadPaletteList(); });

    // Both actions are checkable; their check marks follow the docks' visibility through
    // UpdateToolActions.
    QAction* pal = form.AddAction(QStringLiteral("usPaleta"), QStringLiteral("Paleta kolorów..."),
                                  QStringLiteral("Usage"));
    QAction* ent = form.AddAction(QStringLiteral("usShowEntity"), QStringLiteral("Tabela encji..."),
                                  QStringLiteral("Usage"));
    for (QAction* a : {pal, ent})
        a->setCheckable(true);
    connect(pal, &QAction::triggered, this, &TInsertDialogs::TogglePalette);
    connect(ent, &QAction::triggered, this, &TInsertDialogs::ToggleEntities);
    // The actions are added to the menu only when that menu exists.
    if (form.mnXHTML) {
        form.mnXHTML->addSeparator();
        form.mnXHTML->addAction(pal);
        form.mnXHTML->addAction(ent);
    }
}

TInsertDialogs::~TInsertDialogs() = default;

// Every insert entry point checks this: an editor exists, the first page of pcMain is current,
// there is an active document, and neither that document nor the editor is read-only.
bool TInsertDialogs::EditorTakesText() const {
    const TMirexDocument* doc = form_.ActiveDocument();
    return form_.SciEditor && form_.pcMain->currentIndex() == 0 && doc && !doc->ReadOnly &&
           !form_.SciEditor->isReadOnly();
}

// Each dialog is created on first use and reused on later calls.
TAddLinkForm* TInsertDialogs::LinkForm() {
    if (!link_) link_ = new TAddLinkForm(&form_);
    return link_;
}

TAddGraphForm* TInsertDialogs::GraphForm() {
    if (!graph_) graph_ = new TAddGraphForm(&form_);
    return graph_;
}

TImportTableForm* TInsertDialogs::TableForm() {
    if (!table_) table_ = new TImportTableForm(&form_);
    return table_;
}

// Anchor targets from the current tab are offered as hrefs. The file name and browse folder are
// set only for a document that has a file. The selected text becomes the link text and is replaced
// only when the dialog is accepted; focus goes back to the editor either way.
void TInsertDialogs::InsertLink() {
    if (!EditorTakesText()) return;
    platform::EditView& ed = *form_.SciEditor;
    TAddLinkForm* dialog = LinkForm();
    for (const QString& target :
         AnchorTargetsForList(CollectAnchorTargets(form_.DocumentText(form_.ActiveTab()))))
        dialog->AddHref(target);
    const TMirexDocument* doc = form_.ActiveDocument();
    if (doc && doc->hasFile()) {
        dialog->DocumentFileName = doc->FileName;
        dialog->BrowseFolder = QFileInfo(doc->FileName).absolutePath();
    }
    dialog->LinkText = ed.selectedText();
    if (dialog->Execute()) ed.replaceSelection(dialog->LinkText);
    ed.setFocus();
}

// Works like InsertLink: the selection seeds the tag text, and the picture folder is the
// document's own folder when it has a file.
void TInsertDialogs::InsertImage() {
    if (!EditorTakesText()) return;
    platform::EditView& ed = *form_.SciEditor;
    TAddGraphForm* dialog = GraphForm();
    dialog->TagText = ed.selectedText();
    const TMirexDocument* doc = form_.ActiveDocument();
    if (doc && doc->hasFile()) {
        dialog->DocumentFileName = doc->FileName;
        dialog->PictureFolder = QFileInfo(doc->FileName).absolutePath();
    }
    if (dialog->Execute()) ed.replaceSelection(dialog->TagText);
    ed.setFocus();
}

void TInsertDialogs::InsertImportedTable() {
    if (!EditorTakesText()) return;
    platform::EditView& ed = *form_.SciEditor;
    TImportTableForm* dialog = TableForm();
    // The dialog's indent comes from the caret column, with negative values clamped to 0, and the
    // tab width from the editor.
    const TInsertContext ctx = InsertOps::ContextOf(ed);
    dialog->Indent = std::max(0, ctx.caretColumn);
    dialog->TabWidth = ctx.tabWidth;
    if (dialog->Execute()) {
        // The table's lines end as the document's do.
        QString text = dialog->TableText;
        // The dialog's text uses "\r\n". With a "\n" document each "\r\n" becomes "\n"; a "\r\n"
        // document keeps the text as it is.
        if (ctx.eol != QLatin1String("\r\n")) text.replace(QStringLiteral("\r\n"), ctx.eol);
        ed.replaceSelection(text);
    }
    ed.setFocus();
}

// Works as a toggle: a dock that is both shown and visible is closed. Otherwise the palette list
// is reloaded (palette only) and the dock is shown.
void TInsertDialogs::ShowToolWindow(QDockWidget* dock) {
    if (!dock->isHidden() && dock->isVisible()) {
        dock->close();
        return;
    }
    if (dock == palette_) palette_->LoadPaletteList();
    dock->show();
    // A docked window shares its place with the other one: bring it to the front.
    if (!dock->isFloating()) dock->raise();
}

// The form's screen is used, or the primary screen when there is none. A dock already placed that
// still intersects the available area is left where it is.
void TInsertDialogs::PlaceFloatingWindow(QDockWidget* dock) {
    QScreen* screen = form_.screen() ? form_.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const bool placed = dock->property("mi_placed").toBool();
    if (placed && area.intersects(dock->frameGeometry())) return;
    // The editing area on the screen: the page control's, once the window has laid itself out.
    const QWidget* editor = form_.pcMain;
    const QRect anchor = form_.isVisible() && editor && editor->isVisible()
                             ? QRect(editor->mapToGlobal(QPoint(0, 0)), editor->size())
                             : form_.geometry();
    const QSize size = dock->size().expandedTo(dock->minimumSizeHint());
    const int margin = 8;
    // Top right of the editing area, inset by the margin: with anchor right 1000 and width 300, x
    // = 692 and y = top + 8.
    QPoint at(anchor.right() - size.width() - margin, anchor.top() + margin);
    // The other tool window, floating and shown, keeps its place: this one goes to its left.
    QDockWidget* other =
        dock == palette_ ? static_cast<QDockWidget*>(entities_) : static_cast<QDockWidget*>(palette_);
    // This move applies only when the other window has been placed, is shown and floating, and
    // would overlap.
    if (other && other->isFloating() && !other->isHidden() && other->property("mi_placed").toBool() &&
        other->frameGeometry().intersects(QRect(at, size)))
        at.setX(other->frameGeometry().left() - size.width() - margin);
    // The whole window on the main window's screen, its title bar (the window manager's, above the
    // client area) too.
    const int titleRoom = std::max(0, dock->geometry().top() - dock->frameGeometry().top());
    // std::max keeps the upper bound no lower than the lower one. A window wider or taller than
    // the screen therefore sits at the left or top edge, below room for its title bar.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top() + titleRoom,
                       std::max(area.top() + titleRoom, area.bottom() + 1 - size.height())));
    dock->setGeometry(QRect(at, size));
    // The mi_placed property is what later calls test to keep the user's position.
    dock->setProperty("mi_placed", true);
}

// After a toggle the menu check marks are brought back in line with the docks.
void TInsertDialogs::TogglePalette() {
    ShowToolWindow(palette_);
    UpdateToolActions();
}
void TInsertDialogs::ToggleEntities() {
    ShowToolWindow(entities_);
    UpdateToolActions();
}

void TInsertDialogs::UpdateToolActions() {
    if (QAction* a = form_.Action(QStringLiteral("usPaleta")))
        a->setChecked(palette_ && !palette_->isHidden());
    if (QAction* a = form_.Action(QStringLiteral("usShowEntity")))
        a->setChecked(entities_ && !entities_->isHidden());
}

// The floating state is set before visibility. A floating dock that should be shown while the form
// is still hidden is queued in waitingForWindow_, and an event filter waits for the form's Show
// event.
void TInsertDialogs::ApplyConfiguration() {
    const TSettings& s = Settings();
    const bool showPalette = s.ShowPalette, showEntities = s.ShowEntities;
    palette_->setFloating(!s.DockPalette);
    entities_->setFloating(!s.DockEntities);
    if (showPalette) palette_->LoadPaletteList();
    waitingForWindow_.clear();
    for (QDockWidget* dock : {static_cast<QDockWidget*>(palette_), static_cast<QDockWidget*>(entities_)}) {
        const bool shown = dock == palette_ ? showPalette : showEntities;
        if (shown && dock->isFloating() && !form_.isVisible()) {
            waitingForWindow_ << dock;
            continue;
        }
        dock->setVisible(shown);
    }
    if (!waitingForWindow_.isEmpty()) form_.installEventFilter(this);
    UpdateToolActions();
}

// The filter removes itself at the first Show. The queued call runs only after the current event
// has been processed.
bool TInsertDialogs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_ && event->type() == QEvent::Show && !waitingForWindow_.isEmpty()) {
        form_.removeEventFilter(this);
        // Once the window is on the screen (the show event comes before the window manager maps it).
        QMetaObject::invokeMethod(
            this,
            [this] {
                // std::exchange empties the queue before showing, so the visibilityChanged handler
                // records these shows. QPointer skips any dock deleted in the meantime.
                const QList<QPointer<QDockWidget>> docks = std::exchange(waitingForWindow_, {});
                for (const QPointer<QDockWidget>& dock : docks)
                    if (dock) dock->show();
                UpdateToolActions();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// Installs at most one instance per form, found again by its object name.
void InstallInsertDialogs(TfrmMain& form) {
    if (!InsertDialogsOf(form)) new TInsertDialogs(form);
}

// Searches direct children only, matching the parent and name set in the constructor.
TInsertDialogs* InsertDialogsOf(const TfrmMain& form) {
    return form.findChild<TInsertDialogs*>(QStringLiteral("InsertDialogs"), Qt::FindDirectChildrenOnly);
}

} // namespace mirex
