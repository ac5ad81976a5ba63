// The Edit commands on the focused edit view: the clipboard (with retries while another program holds
// it), Select All, block indent and unindent, the hidden line commands, undo and redo with the offer of
// the document's last major change, the read-only guard every text-changing command runs first, the
// enabling of the Edit menu and the editor pop-up menus, and the word-wrap toggles.
#include "QuorinQEForm.h"
#include "ClipboardState.h"
#include "ProgramState.h"

#include "EditDocument.h"
#include "EditView.h"
#include "EditLock.h"
#include "EditViewSetup.h"
#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QThread>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {
constexpr uint32_t kSmartIndent = 0x04000000;   // flags4: indent to the previous line's indentation
constexpr uint32_t kWordWrap = 0x2;             // interfaceflags40
constexpr uint32_t kWrapAtMargin = 0x200000;    // interfaceflags40
// Eleven attempts give ten waits between them, so with the default 100 ms wait the retries sleep
// at most about one second before the error box appears.
constexpr int kClipboardAttempts = 11;
// These values match the 0/1/2 codes that ClipboardState's operation receives, so a test operation
// sees the same numbers as DefaultClipboardOperation.
enum ClipboardOperation { ClipCut = 0, ClipCopy = 1, ClipPaste = 2 };

// Without a program object smart indent counts as off, so indent and unindent still work before
// the program is set up.
bool SmartIndent() { return theprogram && (theprogram->interfaceinfo->flags4 & kSmartIndent); }

// The window's own operation on a control: an edit view's, an editable combo box's or (paste only) a line
// edit's. Nothing for other controls.
void DefaultClipboardOperation(int operation, QWidget* control)
{
    // An edit view handles all three operations itself, and the combo and line-edit lookup below
    // is skipped.
    if (auto* view = platform::EditView::of(control)) {
        if (operation == ClipCut) view->cut();
        else if (operation == ClipCopy) view->copy();
        else view->paste();
        return;
    }
    // A focused combo box, or a widget whose parent is a combo box, both resolve to that combo's
    // line edit. A bare line edit is taken only for paste, so cut and copy on it do nothing here.
    QLineEdit* line = nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(control))
        line = combo->lineEdit();
    else if (auto* parentCombo = control ? qobject_cast<QComboBox*>(control->parentWidget()) : nullptr)
        line = parentCombo->lineEdit();
    else if (operation == ClipPaste)
        line = qobject_cast<QLineEdit*>(control);
    // A non-editable combo box has no line edit, so the operation is dropped without an error.
    if (!line)
        return;
    if (operation == ClipCut) line->cut();
    else if (operation == ClipCopy) line->copy();
    else line->paste();
}

// Wraps a change description in double quotes for the undo and redo questions, for example Tidy
// becomes "Tidy".
QString Quoted(const StrStoreW& name) { return QLatin1Char('"') + name.toQString() + QLatin1Char('"'); }
} // namespace

// Returns the edit view that owns the focus widget, or null when focus is elsewhere. With
// kFocusedDocumentView only LMDEdit1 or LMDEdit2 qualify, so a focused message view also gives
// null.
platform::EditView* TQuorinQEForm::GetFocusedEditView(int flags) const
{
    platform::EditView* view = platform::EditView::of(focusWidget());
    if ((flags & kFocusedDocumentView) && view != LMDEdit1 && view != LMDEdit2)
        return nullptr;
    return view;
}

// Returns 1 when both the view and its document may be changed, and 0 otherwise: silently for a
// null view, and with a red, beeping status message for a lock or a read-only state. A read-only
// view that is not the active view is replaced through the reference by the active view, so the
// caller goes on with that view. Bit 1 of flags keeps the focus where it was. The recursion goes
// one level at most, because the replacement is the active view and fails the first test.
int TQuorinQEForm::CheckViewWritable(platform::EditView*& view, int flags)
{
    if (!view)
        return 0;
    if (view->isReadOnly() && view != activeview.data() && activeview) {
        view = activeview.data();
        if (!(flags & 1))
            SafeSetFocus(view);
        return CheckViewWritable(view, flags);
    }
    platform::EditDocument* document = view->editDocument();
    // The validation lock is tested before read-only, so a locked document reports the lock rather
    // than the read-only message.
    if (platform::isEditLocked(document)) {
        ShowStatusMessage(QStringLiteral("The document cannot be changed while it is being validated."),
                          noticeflag::Red | noticeflag::Beep);
        return 0;
    }
    // A view with no document counts as writable as long as the view itself is not read-only.
    if (!view->isReadOnly() && (!document || !document->isReadOnly()))
        return 1;
    ShowStatusMessage(QStringLiteral("Cannot do this with a read-only document or view."),
                      noticeflag::Red | noticeflag::Beep);
    return 0;
}

// --- clipboard --------------------------------------------------------------------------------------

namespace {

// The clipboard operation with its retries (the box after the last failure).
void RunClipboardOperation(TQuorinQEForm& form, int operation)
{
    if (!StartupComplete())
        return;
    QWidget* control = form.focusWidget();
    if (!control)
        return;
    // Paste runs only while this form is the active window. Cut and copy carry no such condition.
    if (operation == ClipPaste && QApplication::activeWindow() != &form)
        return;
    const ClipboardState& clipboard = form.Clipboard();
    // Each std::exception from either operation counts as one failed attempt, and success returns
    // at once. No wait follows the last attempt, and a negative wait is treated as zero.
    for (int attempt = 1; attempt <= kClipboardAttempts; ++attempt) {
        try {
            // A set operation replaces DefaultClipboardOperation entirely; the default runs only
            // when the function is empty.
            if (clipboard.clipboardoperation)
                clipboard.clipboardoperation(operation, control);
            else
                DefaultClipboardOperation(operation, control);
            return;
        } catch (const std::exception&) {
            // Another program holds the clipboard: it is usually free again within a second.
            if (attempt < kClipboardAttempts)
                QThread::msleep(static_cast<unsigned long>(std::max(0, clipboard.clipboardretrywait)));
        }
    }
    // Reached only when all eleven attempts threw.
    form.ShowMessageBox(
        QStringLiteral("Failed. The clipboard may be locked or temporarily unavailable. Please try again later."),
        QStringLiteral("Error"), boxflag::Error, QStringLiteral("There's a problem with the clipboard."), QString());
}

} // namespace

// Created on first call, so every caller (the commands, the popup enabling and tests) shares one
// ClipboardState for the form's lifetime.
ClipboardState& TQuorinQEForm::Clipboard() const
{
    if (!clipboardstate)
        clipboardstate = std::make_shared<ClipboardState>();
    return *clipboardstate;
}

// Cut, copy and paste all share the startup, focus and retry handling of RunClipboardOperation.
void TQuorinQEForm::EditCutClick() { RunClipboardOperation(*this, ClipCut); }
void TQuorinQEForm::EditCopyClick() { RunClipboardOperation(*this, ClipCopy); }
void TQuorinQEForm::EditPasteClick() { RunClipboardOperation(*this, ClipPaste); }

// Unlike cut and copy, Select All also acts on a plain focused line edit, including the one inside
// an editable combo box.
void TQuorinQEForm::EditSelectAllClick()
{
    if (!StartupComplete())
        return;
    QWidget* control = focusWidget();
    if (auto* view = platform::EditView::of(control))
        view->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        line->selectAll();
}

// --- indent, line commands --------------------------------------------------------------------------

void TQuorinQEForm::IndentBtnClick()
{
    platform::EditView* view = GetFocusedEditView();
    if (!view && activeview) view = activeview.data();  // a toolbar click leaves the focus where it was
    // Flag 1 keeps the focus where the user left it while the guard checks the view.
    if (view && CheckViewWritable(view, 1)) view->indentLines(SmartIndent());
}

void TQuorinQEForm::UnindentBtnClick()
{
    // Same focus fallback and guard as IndentBtnClick, unindenting instead.
    platform::EditView* view = GetFocusedEditView();
    if (!view && activeview) view = activeview.data();
    if (view && CheckViewWritable(view, 1)) view->unindentLines(SmartIndent());
}

// Key hook for LMDEdit1: returns false when nothing is selected there. Otherwise it returns true,
// also when the writable check refuses. Tab indents the selected lines and any other command
// unindents them.
bool TQuorinQEForm::LMDEdit1BeforeCommand(platform::EditKeyCommand command)
{
    if (!LMDEdit1 || !LMDEdit1->hasSelectedText())
        return false;
    platform::EditView* view = LMDEdit1;
    if (!CheckViewWritable(view, 1))
        return true;
    if (command == platform::EditKeyCommand::Tab)
        LMDEdit1->indentLines(SmartIndent());
    else
        LMDEdit1->unindentLines(SmartIndent());
    return true;
}

void TQuorinQEForm::EditDeleteLineClick()
{
    // Unlike indent, there is no fallback to the active view: without a focused edit view this
    // command and the two below do nothing.
    platform::EditView* view = GetFocusedEditView();
    if (view && CheckViewWritable(view, 1)) view->deleteLine();
}

void TQuorinQEForm::EditDeleteToEndOfLineClick()
{
    platform::EditView* view = GetFocusedEditView();
    if (view && CheckViewWritable(view, 1)) view->deleteToLineEnd();
}

void TQuorinQEForm::EditHiddenShiftPlusEnterClick()
{
    platform::EditView* view = GetFocusedEditView();
    if (view && CheckViewWritable(view, 1)) view->newLine();
}

// --- undo and redo ----------------------------------------------------------------------------------

void TQuorinQEForm::EditUndoClick()
{
    if (!StartupComplete())
        return;
    QWidget* control = focusWidget();
    if (!control)
        return;
    platform::EditView* view = platform::EditView::of(control);
    // For other controls, only the line edit of an editable combo box (focused directly or through
    // its child) is undone.
    if (!view) {
        if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
            combo->lineEdit()->undo();
        else if (auto* parentCombo = qobject_cast<QComboBox*>(control->parentWidget()); parentCombo && parentCombo->lineEdit())
            parentCombo->lineEdit()->undo();
        return;
    }
    // Flag 0 lets the guard move focus to the active view when the focused view is read-only.
    if (!CheckViewWritable(view, 0))
        return;
    if (view->isUndoAvailable()) {
        // A std::exception from the view's undo becomes a red status message. An empty what()
        // gives just "Undo failed."
        try {
            view->undo();
        } catch (const std::exception& e) {
            const QString why = QString::fromUtf8(e.what());
            ShowStatusMessage(why.isEmpty() ? QStringLiteral("Undo failed.") : QStringLiteral("Undo failed: ") + why,
                              noticeflag::Red | noticeflag::Beep);
        }
        return;
    }
    // The document's major-change undo is offered only once the view has nothing left to undo, and
    // only after the user confirms.
    fileinfoclass* document = GetCurrentDocument();
    if (!document || !document->undocopy)
        return;
    const StrStoreW& name = document->undocopy->changedescription;
    // For example, a description Tidy asks "Are you sure you want to undo "Tidy"?". An empty
    // description asks about the last major change or tool.
    const QString text = QStringLiteral("Are you sure you want to undo ") +
                         (name.isEmpty() ? QStringLiteral("the last major change or tool?") : Quoted(name) + QLatin1Char('?'));
    const int answer = TaskMessageBox(this, StrStoreW(text), u"Tagsmith: Undo?",
                                      platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                                      u"Undo the last major change or tool?");
    // Any answer other than Yes leaves the document unchanged.
    if (answer == platform::IDYES)
        EditUndoLastMajorChangeClick();
}

void TQuorinQEForm::EditRedoClick()
{
    if (!StartupComplete())
        return;
    // Redo acts only on edit views; combo boxes and line edits are not redone here.
    platform::EditView* view = GetFocusedEditView();
    if (!view || !CheckViewWritable(view, 0))
        return;
    if (view->isRedoAvailable()) {
        view->redo();
        return;
    }
    // Mirrors undo: the major-change redo is offered only when the view's own redo stack is empty.
    fileinfoclass* document = GetCurrentDocument();
    if (!document || !document->redocopy)
        return;
    const StrStoreW& name = document->redocopy->changedescription;
    const QString text = QStringLiteral("Are you sure you want to redo ") +
                         (name.isEmpty() ? QStringLiteral("the major change or tool?") : Quoted(name) + QLatin1Char('?'));
    const int answer = TaskMessageBox(this, StrStoreW(text), u"Tagsmith: Redo?",
                                      platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                                      u"Redo the major change or tool?");
    if (answer == platform::IDYES)
        EditRedoLastMajorChangeClick();
}

// --- help, word wrap --------------------------------------------------------------------------------

void TQuorinQEForm::EditorPopupHelpClick()
{
    // Help is shown only when the engine provides its help function.
    if (engine::QuorinDisplayHelpW)
        engine::QuorinDisplayHelpW(EngineOwner(this), quorinid::kHelpTopic, u"selected_text_processing.htm", 0);
}

void TQuorinQEForm::OptionsWordWrapClick()
{
    if (!StartupComplete())
        return;
    // The XOR toggles word wrap; the menu check marks are updated before the views take the new
    // setting.
    theprogram->interfaceinfo->interfaceflags40 ^= kWordWrap;
    UpdateMenuChecks();
    ApplyViewOptions(0);
}

void TQuorinQEForm::OptionsWrapAtMarginClick()
{
    if (!StartupComplete())
        return;
    // Toggling wrap-at-margin on with word wrap off also turns word wrap on. For example, with
    // only kWordWrap off, both bits end up set. Turning wrap-at-margin off leaves word wrap as it
    // was.
    uint32_t& flags = theprogram->interfaceinfo->interfaceflags40;
    flags ^= kWrapAtMargin;
    if ((flags & kWrapAtMargin) && !(flags & kWordWrap)) {
        flags |= kWordWrap;
        ShowStatusMessage(QStringLiteral("Turning on word wrap too."), 0);
    }
    UpdateMenuChecks();
    ApplyViewOptions(0);
}

// --- menu enabling ----------------------------------------------------------------------------------

void TQuorinQEForm::Edit1Popup()
{
    if (fileinfoclass* document = GetCurrentDocument()) {
        // Builds a caption from the copy's description. For example, description Tidy with verb
        // "Undo " gives "Undo Tidy", and an empty description gives the fallback text.
        const auto caption = [](const char* verb, const fileinfoclass* copy, const char* fallback) {
            const QString name = copy ? copy->changedescription.toQString() : QString();
            return name.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLatin1(verb) + name;
        };
        // Enabling follows whether a copy exists, but captions change only when one does, so an
        // action without a copy keeps its previous text.
        actions->SetEnabled(QStringLiteral("EditUndoLastMajorChange"), bool(document->undocopy));
        actions->SetEnabled(QStringLiteral("EditRedoLastMajorChange"), bool(document->redocopy));
        if (QAction* a = actions->action(QStringLiteral("EditUndoLastMajorChange")); a && document->undocopy)
            a->setText(caption("Undo ", document->undocopy.get(), "Undo Major Change Or Tool"));
        if (QAction* a = actions->action(QStringLiteral("EditRedoLastMajorChange")); a && document->redocopy)
            a->setText(caption("Redo ", document->redocopy.get(), "Redo Major Change Or Tool"));
    }
    // Without a focused edit view, the menu judges the active view.
    platform::EditView* view = GetFocusedEditView();
    if (!view) view = activeview.data();
    const bool isactive = view && view == activeview.data();
    // The fold submenu is enabled only when the judged view is the active one and its document has
    // text.
    const bool filled = isactive && view->editDocument() && !view->editDocument()->isEmpty();
    if (QMenu* m = actions->menu(QStringLiteral("EditFold"))) m->menuAction()->setEnabled(filled);
    if (QMenu* m = actions->menu(QStringLiteral("EditorPopupSelection")))
        m->menuAction()->setEnabled(view && view->hasSelectedText());
}

void TQuorinQEForm::EditorPopupMenuPopup()
{
    // The editor popup always judges the active view, not the focus.
    platform::EditView* view = activeview.data();
    if (!view)
        return;
    platform::EditDocument* document = view->editDocument();
    fileinfoclass* current = GetCurrentDocument();
    // A view with no document counts as read-only, so Paste and Cut stay disabled there.
    const bool readonly = !document || document->isReadOnly() || view->isReadOnly();
    const bool filled = document && !document->isEmpty();
    const bool selected = view->hasSelectedText();
    actions->SetEnabled(QStringLiteral("EditorPopupSave"), current && current->IsWritable());
    // Paste is offered when the clipboard holds text or has not been asked yet (see MayHoldText).
    actions->SetEnabled(QStringLiteral("EditorPopupPaste"), Clipboard().MayHoldText() && !readonly);
    actions->SetEnabled(QStringLiteral("EditorPopupCut"), selected && !readonly);
    actions->SetEnabled(QStringLiteral("EditorPopupCopy"), selected);
    actions->SetEnabled(QStringLiteral("EditorPopupSelectAll"), filled);
    actions->SetEnabled(QStringLiteral("EditorPopupValidate"), filled);
    actions->SetEnabled(QStringLiteral("EditorPopupValidateWithWizard"), filled);
    // Bookmark and fold submenus follow only whether the document has text, not whether it is
    // read-only.
    for (const char* name : {"EditorPopupToggleBookmark", "EditorPopupGotoBookmark", "EditorPopupFold"})
        if (QMenu* m = actions->menu(QString::fromLatin1(name))) m->menuAction()->setEnabled(filled);
    if (QMenu* m = actions->menu(QStringLiteral("EditorPopupSelection"))) m->menuAction()->setEnabled(selected && !readonly);
}

void TQuorinQEForm::GenericEditViewPopupPopup()
{
    // Falls back to the results message view when no edit view has focus.
    platform::EditView* view = GetFocusedEditView();
    if (!view)
        view = LMDResultsMessageEdit;
    if (!view)
        return;
    platform::EditDocument* document = view->editDocument();
    const bool readonly = view->isReadOnly() || (document && document->isReadOnly());
    const bool selected = view->hasSelectedText();
    // Without a document, the view counts as filled when it has a non-empty selection or the caret
    // is past the start.
    const bool filled = document ? !document->isEmpty() : !view->selectedText().isEmpty() || view->caretOffset() > 0;
    actions->SetEnabled(QStringLiteral("GenericEditViewPopupPaste"), Clipboard().MayHoldText() && !readonly);
    actions->SetEnabled(QStringLiteral("GenericEditViewPopupCut"), selected && !readonly);
    actions->SetEnabled(QStringLiteral("GenericEditViewPopupCopy"), selected);
    // Select All is always enabled for a view without a document.
    actions->SetEnabled(QStringLiteral("GenericEditViewPopupSelectAll"), filled || !document);
    actions->SetEnabled(QStringLiteral("GenericEditViewPopupPrint"), document && !document->isEmpty());
}

// --- connecting -------------------------------------------------------------------------------------

void TQuorinQEForm::ConnectEditCommands()
{
    // Binds a named action to a handler through the action registry.
    const auto on = [this](const char* name, std::function<void()> handler) {
        actions->Connect(QString::fromLatin1(name), std::move(handler));
    };
    on("EditCut", [this] { EditCutClick(); });
    on("EditCopy", [this] { EditCopyClick(); });
    on("EditPaste", [this] { EditPasteClick(); });
    on("EditSelectAll", [this] { EditSelectAllClick(); });
    on("IndentBtn", [this] { IndentBtnClick(); });
    on("UnindentBtn", [this] { UnindentBtnClick(); });
    on("EditDeleteLine", [this] { EditDeleteLineClick(); });
    on("EditDeleteToEndOfLine", [this] { EditDeleteToEndOfLineClick(); });
    on("EditHiddenShiftPlusEnter", [this] { EditHiddenShiftPlusEnterClick(); });
    on("EditUndo", [this] { EditUndoClick(); });
    on("EditRedo", [this] { EditRedoClick(); });
    on("EditorPopupHelp", [this] { EditorPopupHelpClick(); });
    on("OptionsWordWrap", [this] { OptionsWordWrapClick(); });
    on("OptionsWrapAtMargin", [this] { OptionsWrapAtMarginClick(); });
    // The read-only views' own pop-up acts on the view it was opened on.
    on("GenericEditViewPopupCopy", [this] { if (LMDResultsMessageEdit) LMDResultsMessageEdit->copy(); });
    on("GenericEditViewPopupSelectAll", [this] { if (LMDResultsMessageEdit) LMDResultsMessageEdit->selectAll(); });
    // Cut and paste from this popup go through the focus-based clipboard path, not through the
    // message view.
    on("GenericEditViewPopupCut", [this] { EditCutClick(); });
    on("GenericEditViewPopupPaste", [this] { EditPasteClick(); });

    // Connected to aboutToShow, so the enabling is recomputed each time a menu opens rather than
    // kept up to date continuously.
    if (QMenu* m = actions->menu(QStringLiteral("Edit1")))
        connect(m, &QMenu::aboutToShow, this, &TQuorinQEForm::Edit1Popup);
    if (QMenu* m = actions->menu(QStringLiteral("EditorPopupMenu")))
        connect(m, &QMenu::aboutToShow, this, &TQuorinQEForm::EditorPopupMenuPopup);
    if (QMenu* m = actions->menu(QStringLiteral("GenericEditViewPopup")))
        connect(m, &QMenu::aboutToShow, this, &TQuorinQEForm::GenericEditViewPopupPopup);

    // Every view from the settings; the document views with their pop-up, the message view read-only.
    for (platform::EditView* view : {LMDEdit1, LMDEdit2}) {
        SetupEditView(view, editviewkind::Document);
        ApplyEditViewOptions(view, editviewpart::All);
        ApplyEditViewFontAndColors(view, editviewlook::Document);
    }
    if (LMDResultsMessageEdit) {
        SetupEditView(LMDResultsMessageEdit, editviewkind::ReadOnly);
        ApplyEditViewFontAndColors(LMDResultsMessageEdit, editviewlook::ResultsMessage);
        LMDResultsMessageEdit->hideMargins();
    }
    // Only LMDEdit1 receives the key hook that turns Tab and its counterpart into block indent and
    // unindent on a selection.
    if (LMDEdit1)
        LMDEdit1->setKeyCommandHook([this](platform::EditKeyCommand c) { return LMDEdit1BeforeCommand(c); });
}
