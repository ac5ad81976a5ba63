// Opening documents in the main window: the one operation every way in goes through (AddNewFileTab), the
// question about an unknown file type, the New and Open commands with the file dialog or the file-encoding
// dialog, and opening the file name selected in the editor.
#include "QuorinQEForm.h"
#include "ValidationFlags.h"
#include "FileCommandFlags.h"

#include "EditDocument.h"
#include "EditView.h"
#include "EncodingDialog.h"
#include "OpenProgressNotice.h"
#include "FileCommandsInternal.h"
#include "FileDialogs.h"
#include "TextConversions.h"
#include "WindowControl.h"
#include "ResultsListModel.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"
#include "fileinfoextraclass.h"
#include "tabinfoclass.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>

using namespace filecommands;

namespace {

// A web address goes to the web transfer, which refuses an https one with the message the Open from the
// Web dialog gives, rather than being looked for as a file.
bool StartsWithHttp(const QString& name) {
    return name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// The file type a document fetched from the web is forced to: the one its address names, else HTML.
int32_t ForcedFileTypeFromAddress(fileinfoclass* document) {
    // A document with no web data has no address to go by, so it gets HTML outright.
    if (!document->webdata) return filetypes::Html;
    StrStoreW url(document->GetInfoText(infotext::Url | infotext::NeverNull));
    // The address is typed by the Address rule, and a result of Other falls back to HTML, so the
    // forced type is never Other.
    const int32_t type = GetFileTypeOfName(url.getString(), nullptr, typeofname::Address);
    return type == filetypes::Other ? filetypes::Html : type;
}

} // namespace

// Returns null for an empty name or once the program is gone, before the out parameter is touched;
// otherwise *tabcontrol is set to the current tab control whether or not a match is found.
fileinfoclass* TQuorinQEForm::FindOpenDocument(const QString& name, QTabBar** tabcontrol) {
    if (name.isEmpty() || ProgramGone()) return nullptr;
    QTabBar* current = GetCurrentTabControlQuiet();
    if (tabcontrol) *tabcontrol = current;
    PointerArrayManagerW* list = DocumentList();
    if (!list) return nullptr;
    // Two existing files are the same only when they are one file on the disk: a document whose file is
    // another one is passed over with one stat, without resolving both names (which, with many documents
    // open, made each open slower than the one before).
    struct stat wanted {};
    // When the wanted name cannot be stat'ed (not on disk yet), no document is skipped by the
    // inode test and each named one goes to SameFileName.
    const bool known = ::stat(QFile::encodeName(name).constData(), &wanted) == 0;
    // Slots in use can hold null items, and documents without a file name never match.
    for (uint32_t i = 0; i < list->slotsInUse(); ++i) {
        auto* document = list->item<fileinfoclass>(int32_t(i));
        if (!document || !document->hasfilename) continue;
        const QString open = document->filename.toQString();
        struct stat other {};
        // Only a stat that succeeds with a different device or inode skips a document; an equal
        // inode, or a failed stat, still has to pass SameFileName.
        if (known && ::stat(QFile::encodeName(open).constData(), &other) == 0 &&
            (other.st_dev != wanted.st_dev || other.st_ino != wanted.st_ino))
            continue;
        if (SameFileName(open, name)) return document;
    }
    return nullptr;
}

// Returns 0 when a document was opened or selected, 1 when the user declined or stopped the open,
// and a negative code on failure (3 only for a missing parms or a gone program).
int TQuorinQEForm::AddNewFileTab(AddNewFileTabParmClass* parms) {
    if (ProgramGone() || !parms) return 3;
    int32_t flags = int32_t(parms->flags);
    // bringtofront is a member, read again below to decide whether the view gets focus and the
    // window is shown.
    bringtofront = (flags & openflag::StayBehind) ? 0 : 1;
    // The open flags are translated into the select flags SelectTab takes, for both the
    // already-open case and the new tab.
    int selectflags = 0;
    if (flags & openflag::MoreFollow) selectflags |= selectflag::Batch;
    if (flags & openflag::Quiet) selectflags |= selectflag::Quiet;
    if (flags & openflag::RetypeOnSave) selectflags |= selectflag::NoActivate;

    // A web request, or a null filename, leaves the name empty, which later sends the document
    // down the no-name branch.
    const QString name =
        (flags & openflag::WebRequest) || !parms->filename ? QString() : QString::fromUtf16(parms->filename);

    // A web address: downloaded first, opened when the transfer ends.
    if (((flags & openflag::WebRequest) && parms->webdata) ||
        ((flags & openflag::DownloadHttp) && StartsWithHttp(name))) {
        // startwebdownload may be unset, in which case the error box replaces the transfer and -9
        // is returned.
        if (!startwebdownload) {
            // The transfer is not part of this build yet: say so rather than open nothing silently.
            ShowMessageBox(
                QStringLiteral("Opening documents from the web is not available in this version of "
                               "the editor, so \"%1\" was not opened.")
                    .arg(name.isEmpty() ? QStringLiteral("the web page") : name),
                QStringLiteral("Tagsmith: Can't Open Web Page"), boxflag::Error,
                QStringLiteral("Can't open web page."), QString());
            return -9;
        }
        // The transfer's own result is reduced to 0 for success or -9 for anything else.
        return startwebdownload(*parms) == 0 ? 0 : -9;
    }

    // Already open: select it.
    QTabBar* foundin = nullptr;
    // Untitled opens always make a new tab, even when the same file is already open.
    if (!(flags & openflag::Untitled))
        if (fileinfoclass* open = FindOpenDocument(name, &foundin)) {
            if (!(flags & openflag::NotSelected) &&
                SelectTab(foundin, open, selectflags | selectflag::AnswerIfCurrent) < 0)
                return -3;
            // Selecting an existing tab honours StayBehind too: focus moves only when bringtofront
            // is set.
            if (bringtofront) SafeSetFocus(activeview);
            if (parms->result) *parms->result = open;
            return 0;
        }

    // A file type nobody knows: ask first.
    if (!(flags & openflag::NoTypeQuestion) && !name.isEmpty()) {
        const int32_t type = GetFileTypeOfFileName(StrStoreW(name), nullptr, 0);
        // NoExtension only counts as unknown when no file type is configured for files without an
        // extension.
        if (type == filetypes::Other ||
            (type == filetypes::NoExtension && theprogram->prgconfig->noextensionfiletype.isEmpty())) {
            // A name inside "temporary internet files" that ends in ']' skips the question and has
            // its type taken from the document's address instead.
            if (name.contains(QLatin1String("temporary internet files"), Qt::CaseInsensitive) &&
                name.endsWith(u']')) {
                flags |= openflag::TypeFromAddress;
            } else {
                KvexTDInfo info;
                info.SetFooterInfo(u"You can add your own recognizable file types using the 'File Types' tab at "
                                   u"'Options->Editor Options' to avoid this message in the future.");
                const QString text = QStringLiteral(
                                         "The file \"%1\" does not have a recognizable file type.\n\nWould you "
                                         "like to open this file in the editor anyway?")
                                         .arg(name);
                // Anything but Yes returns 1 before any document is made.
                if (TaskMessageBox(this, StrStoreW(text), u"Tagsmith: Open in Editor?",
                                   platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                                   u"Open in editor?", &info) != platform::IDYES)
                    return 1;
            }
        }
    }

    QTabBar* tabcontrol = parms->tabcontrol ? parms->tabcontrol : GetCurrentTabControl();
    if (!tabcontrol) return ReportFunctionError(-8, u"AddNewFileTab", u"cannot get TabControl");
    // The tab control actually used is written back into parms so the caller sees where the
    // document went.
    parms->tabcontrol = tabcontrol;
    tabinfoclass* info = TabInfoOf(tabcontrol);
    if (!info) return ReportFunctionError(-7, u"AddNewFileTab", u"tabinfo is NULL");
    PointerArrayManagerW* list = info->filearray;

    // The unique_ptr owns the new record until the list takes it; every return before the release
    // below destroys it, so no half-made document is left.
    auto document = std::make_unique<fileinfoclass>(list);
    if (!document->editdocument) return ReportFunctionError(-1, u"AddNewFileTab", u"file is NULL");
    document->loadcodepage = parms->codepage;
    if (flags & openflag::TakePendingWebData && theprogram->volatileinfo->pendingwebdata) {
        // The pending web data is moved out of the program's volatile info, so it belongs to this
        // one document and is not handed to the next open.
        std::unique_ptr<fileinfoextraclass> pending(theprogram->volatileinfo->pendingwebdata.release());
        document->SetWebData(pending, 1);
    }
    if (flags & openflag::RetypeOnSave) document->SetStateFlags(docstate::RetypeOnSave, true);
    if (flags & openflag::Placeholder) document->stateflags |= docstate::Placeholder;
    // The editor document is tagged with its record so code holding only the editor document can
    // find the record.
    document->editdocument->setTag(document.get());
    document->resultslist = resultsmodel;
    document->resultspages = ResultsPageControl;
    if (flags & openflag::TypeFromAddress)
        document->forcedfiletype = ForcedFileTypeFromAddress(document.get());

    fileinfoclass* added = document.get();
    if (!name.isEmpty()) {
        if (!(flags & openflag::Untitled)) {
            // The absolute path is stored before loading; with Untitled the file's text is loaded
            // but the record is left without a name.
            document->filename.setQString(QFileInfo(name).absoluteFilePath());
            document->hasfilename = 1;
        }
        QString notice;
        // A document opened behind the others (the last session's, all but the last of several chosen)
        // gets its text into the editor when it is first shown or asked for, or in idle time before.
        const bool behind = flags & openflag::NotSelected;
        int loaded = 0;
        bool stopped = false;
        {
            // A big file is read and handed to the editor a slice at a time, the window answering, with
            // a notice (and its Cancel) once that takes a while. The document is new: a stop leaves no tab.
            platform::OpenProgressNotice progress(this, QStringLiteral("\"%1\"").arg(QFileInfo(name).fileName()),
                                                  OpenNoticeWords());
            loaded = document->LoadFromFile(StrStoreW(name), kLoadWithCodePage | (behind ? kLoadTextWhenShown : 0));
            // A stop counts only when the load also failed; a Cancel pressed after a successful
            // load leaves the document open.
            stopped = loaded != 0 && progress.stopped();
        }
        if (stopped) {
            // Destroying the record here leaves no tab and nothing in the list.
            document.reset();
            if (parms->result) *parms->result = nullptr;
            if (!(flags & openflag::Quiet))
                ShowStatusMessage(QStringLiteral("Stopped opening \"%1\".").arg(name), noticeflag::Navy);
            SafeSetFocus(activeview);
            return 1;
        }
        if (loaded == 0) {
            // Only a document opened behind that still has text pending starts the hand-over
            // timer; a selected one gets its text as it is shown.
            if (behind && document->editdocument && document->editdocument->isTextPending())
                ScheduleTextHandOver();
            // On failure the record is still owned by the unique_ptr and is destroyed by this
            // return.
            if (list->addItem(document.get()) < 0)
                return ReportFunctionError(-2, u"AddNewFileTab", u"addPointerEx() failed");
            // From here the list owns the record; added stays valid and is what the rest of the
            // method works on.
            document.release();
            if (flags & openflag::Untitled) {
                // An Untitled open drops the name again so the loaded text becomes an unnamed
                // document, counted as changed unless UntitledSaved is given.
                added->hasfilename = 0;
                added->filename.setString(u"");
                added->ApplyFileType();
                if (flags & openflag::UntitledSaved)
                    SetFileSaved(added);
                else
                    SetFileChanged(added);
                notice = QStringLiteral("Opened.");
            } else {
                added->hasfilename = 1;
                // The file's time is recorded from the stored absolute name before the document is
                // marked saved.
                added->SetFileTime(added->filename);
                SetFileSaved(added);
                added->ApplyFileType();
                // addtorecentlists may be unset; NoRecent also keeps the file out of the recent
                // lists.
                if (!(flags & openflag::NoRecent) && addtorecentlists)
                    addtorecentlists(added->filename, added->loadcodepage, added->loadbom);
                StrStoreW encoding;
                added->GetEncodingName(encoding, encname::Bracketed | encname::Append | encname::FullStop);
                notice =
                    QStringLiteral("Opened ") + DescribeDocument(added, kDescribeQuoted).toQString() +
                    encoding.toQString();
            }
            if (!(flags & openflag::Quiet) && !notice.isEmpty()) ShowStatusMessage(notice, noticeflag::Green);
        } else {
            QString text =
                QStringLiteral("An error occurred trying to open \"%1\".\n\nThe document may not exist or "
                               "it may have been renamed, deleted, or moved.")
                    .arg(name);
            // The record's lasterror, when set, is appended so the box shows the load's own
            // reason.
            if (!document->lasterror.isEmpty())
                text += QStringLiteral("\n\nMore info: ") + document->lasterror.toQString();
            ShowMessageBox(text, QStringLiteral("Tagsmith: Error Opening File"), boxflag::Error,
                           QStringLiteral("Can't open document."), QString());
            document.reset();
            if (parms->result) *parms->result = nullptr;
            SafeSetFocus(activeview);
            return -6;
        }
    } else {
        // With no name an empty document is added and counted as saved, so closing it untouched
        // asks nothing.
        document->ApplyFileType();
        if (list->addItem(document.get()) < 0)
            return ReportFunctionError(-2, u"AddNewFileTab", u"addPointerEx() failed");
        document.release();
        SetFileSaved(added);
    }
    if (parms->result) *parms->result = added;

    // The tab is made only after the record is in the list, and parms->result is already set if
    // this fails.
    if (tabinfoclass::AddNewTabNew(theprogram->volatileinfo->tabinfos.get(), list, added) < 0)
        return ReportFunctionError(-11, u"AddNewFileTab", u"tabinfoclass::AddNewTabNew() failed");
    if (!(flags & openflag::NotSelected) && SelectTab(tabcontrol, added, selectflags) < 0) return -3;

    // The placeholder goes once a real document arrives, unless something was typed into it.
    if (tabcontrol->count() == 2) {
        auto* first = list->item<fileinfoclass>(0);
        if (first && first != added && (first->stateflags & docstate::Placeholder)) {
            // A placeholder that was typed into is kept and loses its flag, becoming an ordinary
            // document that is never removed this way again.
            if (!first->editdocument || !first->editdocument->isModified())
                CloseFileTab(tabcontrol, first,
                             closeflag::NoNotice | ((flags & openflag::MoreFollow) ? closeflag::Batch : 0) |
                                 ((flags & openflag::Quiet) ? closeflag::Quiet : 0));
            else
                first->stateflags &= ~docstate::Placeholder;
        }
    }
    UpdateInterface(uiflag::ToolbarState);

    // Validation runs only for HTML or PHP documents, only when a bit of the interface's flags2v45
    // is set, and never with NoValidation or RetypeOnSave.
    if (!(flags & (openflag::NoValidation | openflag::RetypeOnSave)) &&
        (theprogram->interfaceinfo->flags2v45 & 0x2) && added->IsHtmlOrPhp()) {
        // The window is repainted first so the new tab is drawn before validation runs.
        repaint();
        ValidateIt(nullptr, added, validateitflag::Given, -1);
    }
    // Before startup completes the window is neither shown nor focused, whatever StayBehind says.
    if (StartupComplete() && bringtofront) {
        show();
        SafeSetFocus(activeview);
    }
    return 0;
}

// The timer is made once and kept in the file commands' State; an interval of 0 makes it fire on
// each pass of the event loop, and each firing hands one document's text to the editor and
// returns.
void TQuorinQEForm::ScheduleTextHandOver() {
    QPointer<QTimer>& handovertimer = FileState().handovertimer;
    if (!handovertimer) {
        handovertimer = new QTimer(this);
        handovertimer->setObjectName(QStringLiteral("TextHandOverTimer"));
        handovertimer->setInterval(0);
        connect(handovertimer, &QTimer::timeout, this, [this, timer = handovertimer.data()] {
            // While a long open is running the turn is skipped without stopping the timer, so the
            // hand-over resumes after it.
            if (platform::openProgressRunning()) return;  // a long open first: it has the editor meanwhile
            PointerArrayManagerW* list = ProgramGone() ? nullptr : DocumentList();
            for (uint32_t i = 0; list && i < list->slotsInUse(); ++i)
                if (auto* d = list->item<fileinfoclass>(int32_t(i)); d && d->editdocument && d->editdocument->isTextPending()) {
                    d->editdocument->handOverText();
                    return;
                }
            // The timer stops only when a pass finds no document with pending text left; a later
            // open behind restarts it.
            timer->stop();
        });
    }
    // Calling this while the timer runs changes nothing, so several documents opened behind share
    // the one timer.
    if (!handovertimer->isActive()) handovertimer->start();
}

int TQuorinQEForm::OpenDocumentInNewTab(const StrStoreW& name, int32_t codepage, int32_t flags) {
    AddNewFileTabParmClass parms;
    parms.filename = name.getString();
    parms.codepage = codepage;
    parms.flags = flags;
    const int result = AddNewFileTab(&parms);
    // A declined or stopped open is reported as 2 here; every other result of AddNewFileTab passes
    // through unchanged.
    return result == 1 ? 2 : result;
}

void TQuorinQEForm::FileNewClick() {
    if (!StartupComplete()) return;
    AddNewFileTabParmClass parms;
    // The parameters go exactly as constructed, without setting any open flags.
    AddNewFileTab(&parms);
}

void TQuorinQEForm::FileOpenClick(QObject* sender) {
    int codepage = 0;
    // The code page the encoding dialog may choose is taken into a local and not used afterwards.
    OpenFiles(sender, nullptr, 0, &codepage, nullptr);
}

// Returns 1 when nothing was chosen or the program cannot open files yet, and 0 once the chosen
// names were tried, whatever each open's result was.
int TQuorinQEForm::OpenFiles(QObject* sender, const QString* folder, int flags, int* codepage,
                             const QString* file) {
    if (!StartupComplete() || ProgramGone()) return 1;
    interfaceclass& ui = *theprogram->interfaceinfo;
    // The encoding dialog is used for flag bit 1, for the FileOpenWithEncoding sender, or when
    // Shift is held.
    const bool useencoding = (flags & 1) ||
                             (sender && sender->objectName() == QLatin1String("FileOpenWithEncoding")) ||
                             ShiftKeyHeld();
    // A given file decides the starting folder ahead of a given folder.
    if (file && !file->isEmpty())
        ui.lastopenfilefolder.setQString(QFileInfo(*file).absolutePath());
    else if (folder && !folder->isEmpty())
        ui.lastopenfilefolder.setQString(*folder);

    TFileDialog& dialog = OpenDialog();
    // The open dialog is shared and keeps its last use, so its default extension, name and file
    // list are cleared before each run.
    dialog.defaultext.clear();
    dialog.filter = ui.FileDialogFilter();
    dialog.filterindex = ui.webfilesfilterindex;
    dialog.title = QStringLiteral("Select File or Files to Open");
    dialog.initialdir = ui.lastopenfilefolder.toQString();
    dialog.files.clear();
    dialog.filename.clear();
    if (file && !file->isEmpty()) {
        dialog.filename = *file;
        dialog.files = {*file};
    }
    dialog.multiselect = true;
    // A name typed that does not exist comes back, to be offered for creating below.
    dialog.allownewnames = true;

    int chosencodepage = codepage ? *codepage : 0;
    bool ok = false;
    QString typed;
    if (useencoding) {
        TFileEncodingDlg& encoding = EncodingDialog();
        encoding.setWindowTitle(QStringLiteral("Open File with Encoding"));
        bool autodetect = false;
        ok = encoding.ShowOpenMode(&dialog, typed, chosencodepage, autodetect);
    } else {
        ok = dialog.Execute(this);
    }
    // Multiple selection and new names are switched off again at once, so other users of the
    // shared dialog do not get them.
    dialog.multiselect = false;
    dialog.allownewnames = false;
    if (!ok) return 1;

    // The guard keeps the busy cursor for the rest of the method, through every open.
    WindowControl busy(WindowControl::GuardScreenCursor, this);
    repaint();
    ui.webfilesfilterindex = dialog.filterindex;
    QStringList files = dialog.files;
    // With the encoding dialog and at most one file, the name typed there replaces the dialog's
    // list, and an empty typed name means nothing to open.
    if (useencoding && files.size() <= 1) files = typed.isEmpty() ? QStringList() : QStringList{typed};
    if (files.isEmpty()) return 1;
    ui.lastopenfilefolder.setQString(QFileInfo(files.first()).absolutePath());
    if (codepage) *codepage = chosencodepage;

    for (int i = 0; i < files.size(); ++i) {
        QString name = files[i];
        // The configured default extension is added under the ExtOnlyWhenNoSuchFile rule before
        // the file's existence is checked.
        name = AddDefaultExtension(W(name), theprogram->prgconfig->defaultfileextension.getString(),
                                   ExtOnlyWhenNoSuchFile)
                   .toQString();
        // A symbolic link counts as present even when its target is missing, so it is not offered
        // for creating.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) {
            const QString text =
                QStringLiteral("Cannot open the file \"%1\". The file may not exist. Do you want to create "
                               "this file?")
                    .arg(name);
            if (TaskMessageBox(this, StrStoreW(text), u"Tagsmith: Can't Open File",
                               platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                               u"Can't open file.") != platform::IDYES)
                continue;
            QString why;
            // A failed creation shows the reason and goes on with the next name instead of opening
            // a tab.
            if (CreateEmptyFileIfMissing(name, &why) < 0) {
                ShowMessageBox(
                    QStringLiteral("The file \"%1\" could not be created.\n\nMore info: %2").arg(name, why),
                    QStringLiteral("Tagsmith: Error"), boxflag::Error, QStringLiteral("Can't create file."),
                    QString());
                continue;
            }
        }
        // The StrStoreW keeps the UTF-16 text alive while parms.filename points into it for the
        // call below.
        const StrStoreW text(name);
        AddNewFileTabParmClass parms;
        parms.filename = text.getString();
        parms.codepage = chosencodepage;
        // All but the last name open behind with MoreFollow, so only the last file chosen is
        // selected; with three files, the first two get NotSelected and the third is shown.
        parms.flags = i + 1 < files.size() ? openflag::MoreFollow | openflag::NotSelected : 0;
        AddNewFileTab(&parms);
    }
    return 0;
}

void TQuorinQEForm::EditorPopupOpenFileClick() {
    if (!activeview || ProgramGone()) return;
    // Only the text before the first carriage return is used, then trimmed; an empty result opens
    // nothing.
    QString name = activeview->selectedText();
    const qsizetype cr = name.indexOf(u'\r');
    if (cr >= 0) name.truncate(cr);
    name = name.trimmed();
    if (name.isEmpty()) return;
    fileinfoclass* current = GetCurrentDocument();
    // A relative name is resolved against the current document's folder: with /a/b/page.html
    // current, "../img/x.png" becomes /a/img/x.png after cleanPath.
    if (current && current->hasfilename && QFileInfo(name).isRelative()) {
        const QString resolved = QFileInfo(current->filename.toQString()).dir().absoluteFilePath(name);
        name = QDir::cleanPath(resolved);
    }
    const StrStoreW text(name);
    AddNewFileTabParmClass parms;
    parms.filename = text.getString();
    AddNewFileTab(&parms);
}

TFileDialog& TQuorinQEForm::OpenDialog() {
    return *opendialog;
}

TFileDialog& TQuorinQEForm::SaveDialog() {
    State& state = FileState();
    // The save dialog is made on first use and kept in the file commands' State for later saves.
    if (!state.savedialog) state.savedialog = std::make_unique<TFileDialog>(TFileDialog::Mode::Save);
    return *state.savedialog;
}

TFileEncodingDlg& TQuorinQEForm::EncodingDialog() {
    auto* dialog = qobject_cast<TFileEncodingDlg*>(encodingdialog.data());
    // The encoding dialog is made on first use as a child of the window; later uses centre it on
    // the window's geometry.
    if (!dialog) {
        dialog = new TFileEncodingDlg(this);
        encodingdialog = dialog;
    } else {
        dialog->move(geometry().center() - dialog->rect().center());
    }
    return *dialog;
}
