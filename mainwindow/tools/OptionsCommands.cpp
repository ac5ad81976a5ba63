// The Editor Options command: the options dialog made once and kept, and everything applied again after OK.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "KvexRegistryExW.h"
#include "Options.h"
#include "Settings.h"
#include "StandardDialogs.h"
#include "WindowControl.h"
#include "editoroptionsfrm.h"
#include "fileinfoclass.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

// Runs the options dialog modally; only after OK are the settings written and then every document,
// the layout and the view options refreshed, in that order. A cancel, or a program object gone by
// the time the dialog closes, leaves everything untouched.
void TQuorinQEForm::OptionsEditorOptionsClick()
{
    if (!StartupComplete() || ProgramGone())
        return;
    // The form is built on first use and kept for later calls; only FreeEditorOptionsForm deletes
    // it.
    if (!EditorOptionsForm) {
        EditorOptionsForm = new TEditorOptionsForm(this);
    } else {
        // Centred on this window on later uses.
        EditorOptionsForm->adjustSize();
        QRect r = EditorOptionsForm->frameGeometry();
        r.moveCenter(frameGeometry().center());
        EditorOptionsForm->move(r.topLeft());
    }
    // A form already showing is only brought to the front, so a second trigger never starts a
    // second modal run over the first.
    if (EditorOptionsForm->isVisible()) {
        EditorOptionsForm->raise();
        EditorOptionsForm->activateWindow();
        return;
    }
    ClampFormToDesktop(EditorOptionsForm);
    EditorOptionsForm->FormShow();
    if (!platform::runModalDialog(EditorOptionsForm, QStringLiteral("TEditorOptionsForm")) || !theprogram)
        return;
    // The busy cursor guard lives until the method returns, so it covers the save and the refresh
    // of every document.
    WindowControl busy(WindowControl::GuardScreenCursor, this);
    WriteSettings();
    UpdateAllDocuments(theprogram->volatileinfo->documents.get(), kUpdateAllFileTypes);
    theprogram->volatileinfo->layoutpending = 1;
    ApplyViewOptions(viewflag::UpdateAll | viewflag::KeepFileType);
    if (fileinfoclass* document = GetCurrentDocument())
        document->UpdateResultsView(39);
}

void TQuorinQEForm::EditorOptions() { OptionsEditorOptionsClick(); }

void TQuorinQEForm::FreeEditorOptionsForm()
{
    delete EditorOptionsForm;
    // Reset to null so the next OptionsEditorOptionsClick builds a new form instead of using the
    // deleted one.
    EditorOptionsForm = nullptr;
}

void TQuorinQEForm::ConnectOptionsCommands()
{
    actions->Connect(QStringLiteral("OptionsEditorOptions"), [this] { OptionsEditorOptionsClick(); });
    actions->Connect(QStringLiteral("ToolsSpellCheck"), [this] { ToolsSpellCheckClick(); });
    actions->Connect(QStringLiteral("ToolsSpellCheckAll"), [this] { ToolsSpellCheckAllClick(); });
    actions->Connect(QStringLiteral("EditorPopupSpellCheck"), [this] { EditorPopupSpellCheckClick(); });
    actions->Connect(QStringLiteral("OptionsSpellChecker"), [this] { OptionsSpellCheckerClick(); });
}
