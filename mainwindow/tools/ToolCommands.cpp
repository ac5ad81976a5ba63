// The Tools menu's outside programs and quick tools, the Options menu's syntax highlighting and shell
// items with the menus' check and enable states, the program information for the clipboard, and the
// Drag and Drop menu with the window it shows.
#include "QuorinQEForm.h"
#include "ValidationFlags.h"
#include "ProgramState.h"

#include <QMenuBar>

#include <QScreen>
#include <QTabBar>

#include "CrashReport.h"
#include "EditDocument.h"
#include "EditView.h"
#include "ExternalPrograms.h"
#include "FileDialogs.h"
#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "ProcessLauncher.h"
#include "ShellRegistration.h"
#include "SpellChecker.h"
#include "ValidationJobs.h"
#include "WindowHelpers.h"
#include "defaultdragdroptoolform.h"
#include "dragdropwindow.h"
#include "fileinfoclass.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace {

// The value TaskMessageBox returns when its save button is pressed; the answers below are compared
// with it.
constexpr int kSaveButton = KvexTDInfo::FirstCustomButton;


// Returned by reference so callers can set, clear or flip bits in the program configuration
// directly; theprogram must be set.
uint32_t& ConfigFlags() { return theprogram->prgconfig->configflags40; }

QString DisplayName(fileinfoclass* document) { return document->DocumentName(1); }

// True only for a document with a file name and no unsaved changes, which is when an outside
// program reading the file sees the same text as the editor.
bool SavedUnchanged(TQuorinQEForm* form, fileinfoclass* document)
{
    return document->hasfilename && !form->IsDocumentModified(document);
}

// Looks only at the stored file name: "page" has an empty suffix and gives false, "page.html"
// gives "html" and true.
bool HasExtension(fileinfoclass* document) { return !QFileInfo(document->filename.toQString()).suffix().isEmpty(); }

} // namespace

// Opens the current document's file through the engine's help call. Before that, the document may
// be saved, automatically or after a question, and a file without an extension stops the command
// with a message.
void TQuorinQEForm::ViewExternalBtnClick()
{
    if (!StartupComplete() || ProgramGone())
        return;
    fileinfoclass* document = GetCurrentDocument();
    if (!document)
        return;
    bool noextension = false;
    // DecideSaveBeforeStart picks one path from the name, modified state and auto-save bit:
    // nothing to save, save without asking, or a case that may ask.
    const SaveBeforeStart step =
        DecideSaveBeforeStart(document->hasfilename, IsDocumentModified(document),
                              ConfigFlags() & toolsconfigflag::AutoSaveBeforeExternal);
    if (step == SaveBeforeStart::None) {
        noextension = !HasExtension(document);
    } else if (step == SaveBeforeStart::AutoSave) {
        FileSaveClick(nullptr);
        // The save can be declined or fail, so the extension is checked only when the document
        // ends up with a file name.
        if (document->hasfilename)
            noextension = !HasExtension(document);
    } else if (document->hasfilename && !HasExtension(document)) {
        noextension = true;
    } else {
        KvexTDInfo info;
        info.dispflags |= KvexTDInfo::DispSaveButtons | KvexTDInfo::DispNoCancel;
        info.SetVerification(u"Enable automatic saving and don't ask again", false);
        const std::u16string text =
            (DisplayName(document) + QStringLiteral(" must be saved before viewing.\n\nDo you want to save this document now?"))
                .toStdU16String();
        const int answer = TaskMessageBox(this, text.c_str(), u"Tagsmith: Save Document Now?",
                                          platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION,
                                          u"Save document now?", &info);
        // A ticked verification box switches automatic saving on for later calls, whichever button
        // was pressed.
        if (info.state & 1)
            ConfigFlags() |= toolsconfigflag::AutoSaveBeforeExternal;
        if (answer == kSaveButton) {
            FileSaveClick(nullptr);
            if (document->hasfilename)
                noextension = !HasExtension(document);
        }
    }
    if (noextension) {
        ShowMessageBox(QStringLiteral("This file must have a file extension before Windows knows how to view it with an "
                                      "external viewer."),
                       QStringLiteral("Tagsmith: File Extension Required"), boxflag::Information,
                       QStringLiteral("A file extension is required."), QString());
        return;
    }
    // A document still unnamed or modified (the user chose not to save) is not opened, and no
    // further message is shown.
    if (SavedUnchanged(this, document) && engine::QuorinDisplayHelpW) {
        const std::u16string path = document->filename.toQString().toStdU16String();
        engine::QuorinDisplayHelpW(EngineOwner(this), quorinid::kHelpOpenAddress, path.c_str(), 16);
    }
}

// Same decision as ViewExternalBtnClick, but the question has no "don't ask again" box, only a
// footer. The reason is placed right after "must be saved": " before validating" gives "... must
// be saved before validating." The first parameter is not used.
void TQuorinQEForm::AskToSaveBeforeExternal(QObject*, fileinfoclass* document, const QString& reason)
{
    const SaveBeforeStart step = DecideSaveBeforeStart(document->hasfilename, IsDocumentModified(document),
                                                       ConfigFlags() & toolsconfigflag::AutoSaveBeforeExternal);
    if (step == SaveBeforeStart::None)
        return;
    if (step == SaveBeforeStart::AutoSave) {
        FileSaveClick(nullptr);
        return;
    }
    KvexTDInfo info;
    info.dispflags |= KvexTDInfo::DispSaveButtons | KvexTDInfo::DispNoCancel;
    info.SetFooterInfo(u"Automatic saving can be enabled in the Editor Options so that this question is not asked.");
    const std::u16string text =
        (DisplayName(document) + QStringLiteral(" must be saved") + reason +
         QStringLiteral(".\n\nDo you want to save this document now?"))
            .toStdU16String();
    if (TaskMessageBox(this, text.c_str(), u"Tagsmith: Save Document Now?",
                       platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION, u"Save document now?", &info) == kSaveButton)
        FileSaveClick(nullptr);
}

namespace {

// The common steps of the two outside programs once one was found.
void StartExternal(TQuorinQEForm* form, ExternalProgram program, const QString& path, const QString& reason,
                   const QString& failure, const QString& failurecaption, const QString& failureinstruction)
{
    fileinfoclass* document = form->GetCurrentDocument();
    if (!document)
        return;
    form->AskToSaveBeforeExternal(nullptr, document, reason);
    // The save may have been declined or have failed, so the program starts only on a named,
    // unmodified file that holds what the editor shows.
    if (!document->hasfilename || form->IsDocumentModified(document))
        return;
    // The arguments come from the program kind, the document's file type and its file name.
    const QStringList args = ExternalProgramArguments(program, document->GetFileType(0), document->filename.toQString());
    // Started detached: this process does not wait for it, and a false result means the start
    // itself failed.
    if (!platform::ProcessLauncher::StartDetached(path, args))
        form->ShowMessageBox(failure, failurecaption, boxflag::Error, failureinstruction, QString());
}

} // namespace

void TQuorinQEForm::EditWithTextWrightClick()
{
    if (!StartupComplete() || ProgramGone())
        return;
    // An empty path means the program was not found; only then is the information box shown, and
    // nothing is started.
    const QString path = FindExternalProgram(ExternalProgram::TextEditor);
    if (path.isEmpty()) {
        KvexTDInfo info;
        info.SetFooterInfo(u"TextWright and TextWright Studio are available from their maker: "
                           u"<a href=\"https://www.textwright.example/\">www.textwright.example</a>",
                           KvexTDInfo::TextLinks);
        TaskMessageBox(this,
                       u"This feature requires TextWright or TextWright Studio. Neither were found on this system.\n\n"
                       u"TextWright is a text, HEX, HTML, and programmer's editor with integrated support for Tagsmith. "
                       u"TextWright Studio includes all the features of TextWright plus more.",
                       u"Tagsmith: TextWright/TextWright Studio Not Found",
                       platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION, u"A required program was not found.",
                       &info);
        return;
    }
    // The failure text names the path that could not be started.
    StartExternal(this, ExternalProgram::TextEditor, path, QStringLiteral(" before editing in TextWright"),
                  QStringLiteral("An error occurred opening this document with \"%1\".").arg(path),
                  QStringLiteral("Tagsmith: Could Not Open With TextWright/TextWright Studio"),
                  QStringLiteral("Can't open document."));
}

void TQuorinQEForm::ValidateStyleSheetwithStylewell1Click()
{
    if (!StartupComplete() || ProgramGone())
        return;
    const QString path = FindExternalProgram(ExternalProgram::StyleChecker);
    if (path.isEmpty()) {
        KvexTDInfo info;
        info.SetFooterInfo(u"Stylewell is available from its maker: "
                           u"<a href=\"https://www.fernhill.example/stylewell/\">www.fernhill.example</a>",
                           KvexTDInfo::TextLinks);
        TaskMessageBox(this,
                       u"This feature requires Stylewell Pro 2.0 or greater. A compatible version of Stylewell was not "
                       u"found on this system.",
                       u"Tagsmith: Stylewell Not Found", platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION,
                       u"Can't find a compatible version of Stylewell.", &info);
        return;
    }
    StartExternal(this, ExternalProgram::StyleChecker, path, QStringLiteral(" before validating in Stylewell"),
                  QStringLiteral("An error occurred validating this document with Stylewell."),
                  QStringLiteral("Tagsmith: Could Not Validate Document"), QStringLiteral("Can't check document."));
}

// Borrows the shared open dialog: its multiselect setting is saved and restored at the end, while
// the other fields set here stay changed for its next user.
void TQuorinQEForm::ToolsConvertClick()
{
    if (!StartupComplete() || ProgramGone())
        return;
    interfaceclass& ui = *theprogram->interfaceinfo;
    TFileDialog& dialog = OpenDialog();
    const bool multi = dialog.multiselect;
    dialog.defaultext = theprogram->prgconfig->defaultfileextension.toQString();
    dialog.filter = ui.FileDialogFilter();
    dialog.filterindex = ui.webfilesfilterindex;
    dialog.title = QStringLiteral("Select File to Convert");
    const QString last = theprogram->tools->lasttoolfile.toQString();
    // The last file a tool used gives the starting folder and name; with none, both are left
    // empty.
    dialog.initialdir = last.isEmpty() ? QString() : QFileInfo(last).absolutePath();
    dialog.filename = last.isEmpty() ? QString() : QFileInfo(last).fileName();
    dialog.files.clear();
    dialog.multiselect = false;
    // Only the first chosen file is used; with multiselect off there is only one in any case.
    if (dialog.Execute(this) && !dialog.files.isEmpty()) {
        theprogram->volatileinfo->jobfile.setQString(dialog.files.first());
        // The filter index is remembered only after a confirmed choice, so cancelling keeps the
        // previous one.
        ui.webfilesfilterindex = dialog.filterindex;
        RunDocumentTool(tooltype::ConvertFile, toolflag::JobFile);
    }
    dialog.multiselect = multi;
}

void TQuorinQEForm::OptionsSyntaxHighlightingClick()
{
    if (!StartupComplete() || ProgramGone())
        return;
    // XOR flips the bit, so each click switches highlighting on or off.
    ConfigFlags() ^= toolsconfigflag::SyntaxHighlighting;
    UpdateMenuChecks();
    actions->SetChecked(QStringLiteral("OptionsSyntaxHighlighting"), ConfigFlags() & toolsconfigflag::SyntaxHighlighting);
    // Every open document is refreshed, so the new highlighting state reaches all of them, not
    // only the one shown.
    UpdateAllDocuments(theprogram->volatileinfo->documents.get(), kUpdateAllFileTypes);
}

void TQuorinQEForm::OptionsPopup()
{
    // Run each time the Options menu opens, so the check marks follow state changed elsewhere,
    // such as in the options dialog.
    if (!theprogram)
        return;
    const interfaceclass& ui = *theprogram->interfaceinfo;
    actions->SetChecked(QStringLiteral("OptionsLiveSpell"), ui.flags3 & 0x80);
    actions->SetChecked(QStringLiteral("OptionsSyntaxHighlighting"), ConfigFlags() & toolsconfigflag::SyntaxHighlighting);
    actions->SetChecked(QStringLiteral("OptionsWordWrap"), ui.interfaceflags40 & 0x2);
    actions->SetChecked(QStringLiteral("OptionsWrapAtMargin"), ui.interfaceflags40 & 0x200000);
}

void TQuorinQEForm::Tools1Popup()
{
    if (ProgramGone())
        return;
    // The focused editor wins; when focus is elsewhere, for example in the menu, the active view
    // is used.
    platform::EditView* view = qobject_cast<platform::EditView*>(QApplication::focusWidget());
    if (!view)
        view = activeview.data();
    if (!view || !view->editDocument())
        return;
    // Both questions stop at the first character that answers them: cheap on a long document.
    const bool empty = IsEditDocumentEmpty(view->editDocument());
    const bool writable = !view->editDocument()->isReadOnly();
    actions->SetEnabled(QStringLiteral("ToolsSpellCheck"), CanSpellCheck(nullptr, 2));
    actions->SetEnabled(QStringLiteral("EditWithTextWright"), !empty);
    actions->SetEnabled(QStringLiteral("ValidateStyleSheetwithStylewell1"), !empty);
    // The text-changing tools need text and a writable document; the two outside programs only
    // need text.
    for (const char* name : {"ToolsLowercase", "ToolsUppercase", "ToolsStrip", "ToolsTemplate", "ToolsQuote"})
        actions->SetEnabled(QString::fromLatin1(name), !empty && writable);
}

// Builds the troubleshooting text one line at a time, each ending in a newline. Engine values stay
// empty when the engine's entry points are not loaded, and the folders come from the volatile
// program state.
QString TQuorinQEForm::ProgramInfoText()
{
    QString text;
    auto line = [&text](const QString& s) { text += s + QLatin1Char('\n'); };
    line(QStringLiteral("PROGRAM NAME: Tagsmith Lite"));
    line(QStringLiteral("VERSIONSTRING: 9.03"));
    line(QStringLiteral("VERSIONINTERNALSTRING: 9.0301"));
    const QString dll = engine::QuorinGetString3W ? EngineText(engine::QuorinGetString3W(quorinid::kEngineInfoText)).toQString()
                                                  : QString();
    line(QStringLiteral("DLLVERSIONSTRING: ") + dll);
    const QString cfg = engine::QuorinGetStringW
                            ? EngineText(engine::QuorinGetStringW(theprogram->volatileinfo->enginehandle, quorinid::kConfigVersion)).toQString()
                            : QString();
    line(QStringLiteral("QUORINCFGVERSION: ") + cfg);
    const QDateTime now = QDateTime::currentDateTime();
    line(QStringLiteral("DATE: ") + QLocale().toString(now.date(), QLocale::LongFormat));
    line(QStringLiteral("TIME: ") + QLocale().toString(now.time(), QLocale::ShortFormat));
    // The pieces this build is made of, under their own names; nothing is claimed that is not here.
    line(QStringLiteral("CRASH REPORTER: ") + (platform::crashReporterActive() ? QStringLiteral("Active")
                                                                               : QStringLiteral("None (not installed)")));
    line(QStringLiteral("Qt: v") + QString::fromLatin1(qVersion()));
    line(QStringLiteral("QScintilla: v") + platform::EditComponentVersion());
    // The spell checker line appears only when one is present and reports a library version.
    if (AddictSpell && !platform::SpellChecker::libraryVersion().isEmpty())
        line(QStringLiteral("hunspell: v") + platform::SpellChecker::libraryVersion());
    text += QStringLiteral("\n--- ADVANCED ---\n");
    const volatileclass& v = *theprogram->volatileinfo;
    line(QStringLiteral("APP DATA FOLDER: ") + v.appdatafolder.toQString());
    line(QStringLiteral("DOC FOLDER: ") + v.documentationfolder.toQString());
    line(QStringLiteral("INSTALL FOLDER: ") + v.programfolder.toQString());
    line(QStringLiteral("TEMP FOLDER: ") + v.tempfolder.toQString());
    return text;
}

void TQuorinQEForm::CopyProgramInfoToClipboardClick()
{
    if (!theprogram)
        return;
    QGuiApplication::clipboard()->setText(ProgramInfoText());
    ShowMessageBox(QStringLiteral("Program information that may be helpful with troubleshooting has been copied to the "
                                  "clipboard.\n\nYou can now paste this information into emails or messages that you "
                                  "send to Orvane."),
                   QStringLiteral("Tagsmith: Information Copied"), boxflag::Information,
                   QStringLiteral("Program information has been copied."), QString());
}

// --- Drag and Drop menu ------------------------------------------------------------------------------

QWidget* TQuorinQEForm::DragDropWindow() { return DragDropForm.data(); }

// Shows or hides the floating drag and drop window according to the KeepDragDropPosition bit. The
// window is created on the first show and kept; hiding it stores its position in the interface
// settings.
void TQuorinQEForm::UpdateDragDropWindow()
{
    if (!theprogram)
        return;
    interfaceclass& ui = *theprogram->interfaceinfo;
    if (ui.interfaceflags40 & interfaceflag::KeepDragDropPosition) {
        if (!DragDropForm) {
            // No parent, so it is a separate top-level window; with WA_DeleteOnClose off, closing
            // it only hides it and the pointer stays valid.
            DragDropForm = new TDragDropForm(nullptr);
            DragDropForm->setAttribute(Qt::WA_DeleteOnClose, false);
            // After each drop, files are checked for changes on disk.
            DragDropForm->afterdrop = [this] { CheckFilesChangedOnDisk(0); };
            // Owned by the application: it goes when the program object's window goes.
            connect(this, &QObject::destroyed, DragDropForm.data(), &QObject::deleteLater);
            // A negative stored left is clamped to 0; the top is used as stored.
            DragDropForm->move(std::max(0, ui.dragdropwindowleft), ui.dragdropwindowtop);
            // The first run's place (20, 20, never moved by the user) lies over the main window's menus and
            // tool bars: the window goes beside the main window instead, or inside it below its bars.
            const QRect bars(mapToGlobal(QPoint(0, 0)),
                             QSize(width(), centralWidget() ? centralWidget()->geometry().top() : menuBar()->height()));
            const QRect wanted(DragDropForm->pos(), DragDropForm->size());
            // Stored 20, 20 is read as the place the user never changed; only then, and only over
            // visible bars, is the window moved.
            const bool firstplace = ui.dragdropwindowleft == 20 && ui.dragdropwindowtop == 20;
            if (firstplace && isVisible() && wanted.intersects(bars)) {
                const QRect frame = frameGeometry();
                const QScreen* screen = this->screen();
                const QRect room = screen ? screen->availableGeometry() : frame;
                // Beside the main window when it fits: frame right 1199, screen right 1919, window
                // 300 wide gives x 1200, and 1500 fits. With frame right 1799, 2100 does not fit,
                // so x becomes max(screen left, 1799 - 300 - 8) = 1491, inside the frame.
                int x = frame.right() + 1;
                if (x + wanted.width() > room.right() + 1)
                    x = std::max(room.left(), frame.right() - wanted.width() - 8);
                // Inside, it goes below the document tabs too: their scroll arrows end their row on the right.
                int below = bars.bottom() + 1;
                if (LMDTabControl1 && LMDTabControl1->isVisible())
                    below = std::max(below, LMDTabControl1->mapToGlobal(QPoint(0, LMDTabControl1->height())).y() + 1);
                // A window placed beside the frame lines up with its top; one placed inside goes
                // below the bars and tabs.
                const int y = x > frame.right() ? frame.top() : below;
                DragDropForm->move(x, y);
            }
        }
        // Shown each time the bit is set, whether the window is new or was hidden.
        DragDropForm->show();
    } else if (DragDropForm && DragDropForm->isVisible()) {
        // The position is stored only when a visible window is hidden, so the settings keep where
        // the user left it.
        ui.dragdropwindowleft = DragDropForm->x();
        ui.dragdropwindowtop = DragDropForm->y();
        DragDropForm->hide();
    }
}

// Toggles the bit; HideDragDropWindowClick below always clears it. Both refresh the window and the
// menu checks.
void TQuorinQEForm::DragDropViewDragDropWindowClick()
{
    if (!theprogram)
        return;
    theprogram->interfaceinfo->interfaceflags40 ^= interfaceflag::KeepDragDropPosition;
    UpdateDragDropWindow();
    DragAndDropMenuPopup();
}

void TQuorinQEForm::HideDragDropWindowClick()
{
    if (!theprogram)
        return;
    theprogram->interfaceinfo->interfaceflags40 &= ~interfaceflag::KeepDragDropPosition;
    UpdateDragDropWindow();
    DragAndDropMenuPopup();
}

void TQuorinQEForm::DragDropUseToolClick()
{
    if (!theprogram)
        return;
    // Each click flips whether the drop tool is used; only the menu checks are refreshed.
    ConfigFlags() ^= toolsconfigflag::UseToolOnDrop;
    DragAndDropMenuPopup();
}

void TQuorinQEForm::DragDropUseValidatorClick()
{
    if (!theprogram)
        return;
    ConfigFlags() ^= toolsconfigflag::UseValidatorOnDrop;
    DragAndDropMenuPopup();
}

void TQuorinQEForm::DragDropOptionsClick()
{
    if (!StartupComplete() || ProgramGone())
        return;
    ShowDefaultToolDialog(this, 0, 0);
}

// Syncs the three check marks from the flags; called after each toggle and whenever the menu
// opens.
void TQuorinQEForm::DragAndDropMenuPopup()
{
    if (!theprogram)
        return;
    actions->SetChecked(QStringLiteral("DragDropUseValidator"), ConfigFlags() & toolsconfigflag::UseValidatorOnDrop);
    actions->SetChecked(QStringLiteral("DragDropUseTool"), ConfigFlags() & toolsconfigflag::UseToolOnDrop);
    actions->SetChecked(QStringLiteral("DragDropViewDragDropWindow"),
                        theprogram->interfaceinfo->interfaceflags40 & interfaceflag::KeepDragDropPosition);
}

// Does nothing without a current document; otherwise validates it at its own stored level.
void TQuorinQEForm::ValidateCurrentDocument()
{
    if (GetCurrentDocument())
        ValidateIt(nullptr, nullptr, validateitflag::Current, kValidateNoLevel);
}

void TQuorinQEForm::ConnectToolCommands()
{
    actions->Connect(QStringLiteral("ViewExternal"), [this] { ViewExternalBtnClick(); });
    actions->Connect(QStringLiteral("EditWithTextWright"), [this] { EditWithTextWrightClick(); });
    actions->Connect(QStringLiteral("ValidateStyleSheetwithStylewell1"), [this] { ValidateStyleSheetwithStylewell1Click(); });
    // Each entry pairs an action name with the tool type its click runs.
    const std::pair<const char*, int32_t> quick[] = {{"ToolsLowercase", tooltype::LowerCase},
                                                     {"ToolsUppercase", tooltype::UpperCase},
                                                     {"ToolsStrip", tooltype::Strip},
                                                     {"ToolsTemplate", tooltype::Template},
                                                     {"ToolsQuote", tooltype::QuoteValues}};
    for (const auto& [name, type] : quick)
        actions->Connect(QString::fromLatin1(name), [type = type] { RunDocumentTool(type, toolflag::Apply); });
    actions->Connect(QStringLiteral("ToolsConvert"), [this] { ToolsConvertClick(); });
    actions->Connect(QStringLiteral("ToolsToolsOptions"), [this] {
        if ((StartupComplete() && !ProgramGone()))
            OpenValidatorOptions(this, 8);
    });
    actions->Connect(QStringLiteral("OptionsSyntaxHighlighting"), [this] { OptionsSyntaxHighlightingClick(); });
    actions->Connect(QStringLiteral("CopyProgramInfoToClipboard"), [this] { CopyProgramInfoToClipboardClick(); });
    actions->Connect(QStringLiteral("OptionsAddAssociations"), [this] { AddFileAssociations(this, false, true); });
    actions->Connect(QStringLiteral("OptionsRemoveAssociations"), [this] { RemoveFileAssociations(this, true); });
    // The browser's view-source editor has no meaning on this desktop: the two items are hidden (the
    // hidden items table), their commands kept for the registry's sake.
    actions->Connect(QStringLiteral("SettingsMakeSourceViewer"), [this] { MakeSourceViewer(this, true); });
    actions->Connect(QStringLiteral("RestoreSourceViewerinInternetExplorer1"), [this] { RestoreSourceViewer(this, 0); });
    // Each menu hook is connected only when that menu exists in the action set.
    if (QMenu* m = actions->menu(QStringLiteral("Options")))
        connect(m, &QMenu::aboutToShow, this, [this] { OptionsPopup(); });
    if (QMenu* m = actions->menu(QStringLiteral("Tools1")))
        connect(m, &QMenu::aboutToShow, this, [this] { Tools1Popup(); });

    actions->Connect(QStringLiteral("DragDropViewDragDropWindow"), [this] { DragDropViewDragDropWindowClick(); });
    actions->Connect(QStringLiteral("HideDragDropWindow"), [this] { HideDragDropWindowClick(); });
    actions->Connect(QStringLiteral("DragDropUseTool"), [this] { DragDropUseToolClick(); });
    actions->Connect(QStringLiteral("DragDropUseValidator"), [this] { DragDropUseValidatorClick(); });
    actions->Connect(QStringLiteral("DragDropOptions"), [this] { DragDropOptionsClick(); });
    if (QMenu* m = actions->menu(QStringLiteral("DragAndDropMenu")))
        connect(m, &QMenu::aboutToShow, this, [this] { DragAndDropMenuPopup(); });
}
