// Saving documents from the main window: Save, Save with Encoding, Save As, Save Copy/Backup and Save All.
// Writing goes through the document's safe writer (a temporary file renamed over the old one), so a failed
// save leaves the old file whole; a failed Save As keeps the document's old name and encoding, and an
// encoding chosen in the dialog becomes the document's only once the file was written with it.
#include "QuorinQEForm.h"
#include "StatusBar.h"

#include <QRegularExpression>

#include "CodePages.h"
#include "EditDocument.h"
#include "EditTextCodec.h"
#include "EditTextWriter.h"
#include "SaveAnswering.h"
#include "EncodingDialog.h"
#include "Exception.h"
#include "FileCommandsInternal.h"
#include "FileDialogs.h"
#include "TextConversions.h"
#include "WindowControl.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QLineEdit>
#include <QTabBar>

#include <memory>
#include <optional>

using namespace filecommands;

namespace {

// Flags of SaveFileTab.
constexpr int kSaveAs = 0x1;
constexpr int kSaveSkipUnmodified = 0x2;
constexpr int kSaveNoDiskCheck = 0x4;
constexpr int kSaveSkipReadOnly = 0x8;
constexpr int kSaveCopy = 0x10;
constexpr int kSaveWriteCopy = 0x20;
constexpr int kSaveWithEncoding = 0x40;

std::unique_ptr<platform::EditDocument> CopyTextWithTrueDeclaration(fileinfoclass* document, int32_t codepage);

// The text of a save-error box for a document.
QString SaveErrorText(fileinfoclass* document, KvexTDInfo* info) {
    StrStoreW text;
    const StrStoreW name = DescribeDocument(document, kDescribeQuoted);
    BuildSaveErrorText(text, name.getString(), info, nullptr);
    QString out = text.toQString();
    if (!document->lasterror.isEmpty())
        out += QStringLiteral("\n\nMore info: ") + document->lasterror.toQString();
    return out;
}

QString EncodingName(int32_t codepage) {
    const platform::CodePageInfo* info =
        platform::findCodePage(codepage < 0 ? platform::codepage::Ansi : codepage);
    return info ? QString::fromUtf8(info->displayName) : QStringLiteral("code page %1").arg(codepage);
}

// Whether the document's text may be saved: bytes the load could not read are replaced only when the user
// agrees. Characters the code page cannot hold are found by the save itself, in the pass that writes the
// file, which then leaves the old file whole (ShowUnwritable tells the user).
bool ConfirmEncodable(QWidget* owner, fileinfoclass* document) {
    if (!document->editdocument) return true;
    if (document->editdocument->lineBreaksJoined()) {
        // The file's lines had breaks of more than one kind, and a tool's text of other lines took their
        // place: this save makes them one kind. Said once, before it happens.
        const platform::LineBreak kind = document->SavedLineBreak();
        const QString name = kind == platform::LineBreak::CrLf ? QStringLiteral("CR LF")
                             : kind == platform::LineBreak::Lf ? QStringLiteral("LF")
                                                               : QStringLiteral("CR");
        const QString text =
            QStringLiteral("%1 had line breaks of more than one kind. A tool replaced its text with one of "
                           "other lines, so this save writes every line break as %2, the file's first kind.")
                .arg(DescribeDocument(document, kDescribeQuoted).toQString(), name);
        TaskMessageBox(owner, StrStoreW(text), u"Tagsmith: Line Breaks",
                       platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION, u"Line breaks become one kind.");
        document->editdocument->clearLineBreaksJoined();
    }
    if (const int line = document->editdocument->unreadableLine(); line > 0) {
        // The load could not read some bytes of the file: saving writes replacement characters where they
        // were, so the file changes only when the user says so.
        const QString text =
            QStringLiteral("Line %1 of %2 held bytes that the encoding \"%3\" could not read when the file was "
                           "loaded; they are shown as replacement characters.\n\nSaving writes the "
                           "replacement characters in their place, and the original bytes are lost. Save anyway?")
                .arg(line)
                .arg(DescribeDocument(document, 1).toQString(), EncodingName(document->editdocument->codePage()));
        if (TaskMessageBox(owner, StrStoreW(text), u"Tagsmith: Replace Unreadable Bytes?",
                           platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                           u"Replace the unreadable bytes?") != platform::IDYES)
            return false;
        document->editdocument->acceptUnreadableBytes();
    }
    return true;
}

// The box of a save refused because the code page cannot hold characters of the text; false when the
// save failed for another reason (its own box says which).
bool ShowUnwritable(QWidget* owner, fileinfoclass* document, int32_t codepage) {
    if (document->unwritable.isEmpty()) return false;
    const int32_t cp = codepage < 0 ? platform::systemAnsiCodePage() : codepage;
    const QString why = document->unwritable;
    const QString text =
        QStringLiteral("%1 holds characters that the encoding \"%2\" cannot hold (%3).\n\nNothing was saved, "
                       "so no character is lost. Save with an encoding that holds them, such as "
                       "Unicode (UTF-8), through \"Save with Encoding...\" (or hold Shift while saving).")
            .arg(DescribeDocument(document, kDescribeQuoted).toQString(), EncodingName(cp), why);
    TaskMessageBox(owner, StrStoreW(text), u"Tagsmith: Can't Save", platform::MB_SETFOREGROUND | platform::MB_ICONERROR,
                   u"Can't save in this encoding.");
    return true;
}

// While a save runs past a second, the status bar shows how far it got; the window answers meanwhile
// (SaveAnswering.h).
class SaveProgressNotice {
public:
    SaveProgressNotice(TQuorinQEForm* form, const QString& name)
        : answering_(form, [form, name](int percent) {
              form->ShowStatusMessage(QStringLiteral("Saving %1... %2%").arg(name).arg(percent), 0);
          }) {}

private:
    platform::SaveAnswering answering_;
};

} // namespace

bool TQuorinQEForm::IsDocumentModified(fileinfoclass* document) {
    if (!document || !document->editdocument) return false;
    // A file that vanished since it was loaded or saved leaves this text as the only copy: it counts as
    // changed, for the close question and Save All as for the caption.
    if (document->hasfilename && document->filetimevalid) document->CheckFileChanged(kGoneCountsModified);
    return document->editdocument->isModified();
}

int TQuorinQEForm::SaveTabAtIndex(QTabBar* tabcontrol, int index, int flags, const QString* folder) {
    if (!tabcontrol) tabcontrol = GetCurrentTabControl();
    if (!tabcontrol) return ReportFunctionError(-3, u"SaveFileTab", u"cannot get TabControl");
    return SaveFileTab(tabcontrol, GetTabDocument(tabcontrol, index), flags, folder);
}

int TQuorinQEForm::SaveFileTab(QTabBar* tabcontrol, fileinfoclass* document, int flags,
                               const QString* folder) {
    if (ProgramGone()) return -5;
    if (!tabcontrol) tabcontrol = GetCurrentTabControl();
    if (!tabcontrol) return ReportFunctionError(-3, u"SaveFileTab", u"cannot get TabControl");
    if (!document) document = GetTabDocument(tabcontrol, -1);
    if (!document) return ReportFunctionError(-1, u"SaveFileTab", u"ficptr is NULL, bad index?");

    const bool useencoding = (flags & kSaveWithEncoding) || ShiftKeyHeld();
    TFileEncodingDlg* encoding = nullptr;
    if (useencoding) {
        encoding = &EncodingDialog();
        encoding->edPath->setReadOnly(false);
        encoding->setWindowTitle((flags & kSaveCopy) ? QStringLiteral("Save Copy/Backup with Encoding")
                                                     : QStringLiteral("Save File with Encoding"));
        flags |= kSaveAs;
    }
    if (flags & kSaveCopy) flags |= kSaveAs;
    interfaceclass& ui = *theprogram->interfaceinfo;
    if (folder && !folder->isEmpty()) ui.lastsavefilefolder.setQString(*folder);
    WindowControl busy(WindowControl::GuardScreenCursor, this);

    if (GetTabIndexOfDocument(tabcontrol, document) < 0)
        return ReportFunctionError(-7, u"SaveFileTab", u"tabindex<0");
    if (!TabInfoOf(tabcontrol)) return ReportFunctionError(-4, u"SaveFileTab", u"tabinfo is NULL");

    if ((flags & kSaveSkipUnmodified) && document->hasfilename && !IsDocumentModified(document)) return 0;
    // The placeholder that only keeps a tab control from being empty is nothing to save.
    if ((flags & kSaveSkipUnmodified) && (document->stateflags & docstate::Placeholder) &&
        !IsDocumentModified(document))
        return 0;
    if ((flags & kSaveSkipReadOnly) && !document->IsWritable()) return 0;

    if (!(flags & kSaveNoDiskCheck) && document->CheckFileChanged(0) == 1) {
        const QString text =
            DescribeDocument(document, kDescribeQuoted).toQString() +
            QStringLiteral(" has changed on disk. Are you sure that you want to save this file and overwrite "
                           "the changes on disk?");
        KvexTDInfo info;
        info.dispflags |= KvexTDInfo::DispSaveButtons;
        if (TaskMessageBox(this, StrStoreW(text), u"Tagsmith: Overwrite Changes?",
                           platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION, u"Overwrite changes on disk?",
                           &info) != kButtonSave)
            return 1;
    }

    int result = 0;
    if (flags & kSaveWriteCopy) {
        const auto pair =
            document->copyencoding.value_or(std::pair{document->loadcodepage, document->loadbom != 0});
        if (!ConfirmEncodable(this, document)) return -6;
        const std::unique_ptr<platform::EditDocument> copytext = CopyTextWithTrueDeclaration(document, pair.first);
        const int written = [&] {
            SaveProgressNotice progress(this, QStringLiteral("\"%1\"").arg(document->copyfilename.toQString()));
            return document->SaveToFile(document->copyfilename, pair.first, pair.second ? 1 : 0, kSaveToFileCopy,
                                        copytext.get());
        }();
        if (written == 0) {
            StrStoreW notice(QStringLiteral("Saved copy to \"%1\"").arg(document->copyfilename.toQString()));
            document->GetEncodingName(notice,
                                      encname::Bracketed | encname::Append | encname::SavePage | encname::FullStop);
            ShowStatusMessage(notice.toQString(), noticeflag::Green);
        } else if (ShowUnwritable(this, document, pair.first)) {
            result = -6;
        } else {
            ShowStatusMessage(
                QStringLiteral("Error saving copy to \"%1\".").arg(document->copyfilename.toQString()),
                noticeflag::Red);
            result = -6;
        }
    } else if (!document->hasfilename || (flags & kSaveAs)) {
        result = SaveFileAs(tabcontrol, document, flags, folder, encoding);
    } else {
        // A plain save to the document's own name.
        if (!ConfirmEncodable(this, document)) {
            SetFileChanged(document);
            result = -6;
        } else if ([&] {
                       SaveProgressNotice progress(this, DescribeDocument(document, kDescribeQuoted).toQString());
                       return document->Save();
                   }() == 0) {
            SetFileSaved(document);
            document->stateflags &= ~docstate::Placeholder;
            StrStoreW notice(QStringLiteral("Saved \"%1\"").arg(document->filename.toQString()));
            document->GetEncodingName(notice, encname::Bracketed | encname::Append | encname::FullStop);
            ShowStatusMessage(notice.toQString(), noticeflag::Green);
            UpdateCaption(nullptr, nullptr);
        } else {
            SetFileChanged(document);
            if (!ShowUnwritable(this, document, document->loadcodepage)) {
                KvexTDInfo info;
                const QString text = SaveErrorText(document, &info);
                ShowMessageBox(StrStoreW(text), StrStoreW(u"Tagsmith: Error"), &info, u"Can't save document.",
                               boxflag::Error);
            }
            result = -6;
        }
    }

    if (!(flags & (kSaveCopy | kSaveWriteCopy)) && UpdateTabName(tabcontrol, document) < 0) result = -2;
    if (result == 1) ShowStatusMessage(QStringLiteral("Save cancelled."), noticeflag::Green);
    return result;
}

namespace {

// The charset name a page declares for a code page: the first of the table's names, else ICU's name.
QString CharsetNameOf(int32_t codepage) {
    if (codepage == platform::codepage::Utf8) return QStringLiteral("utf-8");
    const platform::CodePageInfo* info = platform::findCodePage(codepage);
    if (!info) return QString();
    if (info->charsetNames && *info->charsetNames)
        return QString::fromLatin1(info->charsetNames).section(QLatin1Char(' '), 0, 0);
    return QString::fromLatin1(info->icuName).toLower();
}

// When the XML declaration or the <meta> charset near the top names another encoding than the one the
// text is about to be written in, the edit that puts the right name in its place: a page whose
// declaration contradicts its bytes opens garbled everywhere.
std::optional<platform::EditDocument::Replacement> DeclarationFix(const platform::EditDocument& text,
                                                                  int32_t codepage) {
    const int32_t target = platform::resolveCodePage(codepage);
    const QString wanted = CharsetNameOf(target);
    if (wanted.isEmpty()) return std::nullopt;
    // Only the head is read, not a copy of the whole page.
    QString head;
    text.readUtf8Slices(4 * platform::kDeclarationWindow, [&](QByteArrayView slice) {
        head = platform::utf8ToQString(slice).left(platform::kDeclarationWindow);
        return false;
    });
    static const QRegularExpression xml(
        QStringLiteral("^\\s*<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*\\bcharset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = xml.match(head);
    if (!m.hasMatch()) m = meta.match(head);
    if (!m.hasMatch()) return std::nullopt;
    const QByteArray latin = m.captured(1).toLatin1();
    if (platform::codePageForCharset(std::string_view(latin.constData(), size_t(latin.size()))) == target)
        return std::nullopt;
    return platform::EditDocument::Replacement{m.capturedStart(1), m.capturedLength(1), wanted};
}

// Saving the document itself in another encoding: its declaration follows, as one undoable edit.
bool MatchDeclaredEncoding(fileinfoclass* document, int32_t codepage) {
    platform::EditDocument* text = document ? document->editdocument.get() : nullptr;
    if (!text || text->isReadOnly()) return false;
    const auto fix = DeclarationFix(*text, codepage);
    if (!fix) return false;
    text->replaceRanges({*fix});
    return true;
}

// A copy or backup in another encoding says that encoding too, while the document keeps its own
// declaration: the copy is written from a private text with the name replaced. None when nothing is to
// change, or when the document holds bytes its load could not read (its own save refuses those).
std::unique_ptr<platform::EditDocument> CopyTextWithTrueDeclaration(fileinfoclass* document, int32_t codepage) {
    const platform::EditDocument* text = document ? document->editdocument.get() : nullptr;
    if (!text || text->unreadableLine() > 0) return nullptr;
    const auto fix = DeclarationFix(*text, codepage);
    if (!fix) return nullptr;
    auto copy = std::make_unique<platform::EditDocument>();
    copy->setLineBreakPolicy(text->lineBreakPolicy());
    copy->setText(text->text());
    copy->replaceRanges({*fix});
    return copy;
}

} // namespace

int TQuorinQEForm::SaveFileAs(QTabBar* tabcontrol, fileinfoclass* document, int flags, const QString* folder,
                              TFileEncodingDlg* encoding) {
    interfaceclass& ui = *theprogram->interfaceinfo;
    const bool copy = flags & kSaveCopy;
    SelectTab(tabcontrol, document, selectflag::AnswerIfCurrent);

    TFileDialog& dialog = SaveDialog();
    dialog.defaultext.clear();
    dialog.filter = ui.FileDialogFilter();
    dialog.filterindex = ui.webfilesfilterindex;
    dialog.title = copy ? QStringLiteral("Save Copy/Backup As") : QStringLiteral("Save As");
    const auto copypair =
        document->copyencoding.value_or(std::pair{document->loadcodepage, document->loadbom != 0});
    // What the dialog offers; it becomes the document's only when the file was written with it.
    int32_t codepage = copy ? copypair.first : document->loadcodepage;
    bool signature = copy ? copypair.second : document->loadbom != 0;

    const QString own = document->hasfilename ? document->filename.toQString() : QString();
    QString start;
    if (!own.isEmpty()) {
        const QString base = QFileInfo(own).fileName();
        const QString dir = folder && !folder->isEmpty() ? *folder : QFileInfo(own).absolutePath();
        start = QDir(dir).filePath(base);
        dialog.initialdir = dir;
    } else {
        dialog.initialdir = ui.lastsavefilefolder.toQString();
        start = dialog.initialdir;
    }
    dialog.filename = own.isEmpty() ? QString() : QFileInfo(start).fileName();
    if (encoding) encoding->edPath->setText(start);

    for (;;) {
        bool ok;
        if (encoding)
            ok = encoding->ShowSaveMode(&dialog, codepage, signature);
        else
            ok = dialog.Execute(this);
        if (!ok) return 1;
        QString name = encoding ? encoding->edPath->text().trimmed() : dialog.filename;
        ui.webfilesfilterindex = dialog.filterindex;
        if (name.isEmpty()) continue;
        name = AddDefaultExtension(W(name), theprogram->prgconfig->defaultfileextension.getString(),
                                   ExtOnlyWhenNoSuchFile)
                   .toQString();
        name = QFileInfo(name).absoluteFilePath();

        fileinfoclass* other = FindOpenDocument(name, nullptr);
        if (other && other != document) {
            KvexTDInfo info;
            info.SetFooterInfo(u"Please choose another filename or first close the open document with the same "
                               u"filename.");
            const QString text = QStringLiteral("Cannot save%1 as \"%2\" because that document is open in the editor.")
                                     .arg(copy ? QStringLiteral(" copy/backup") : QString(), name);
            if (TaskMessageBox(this, StrStoreW(text), u"Tagsmith: Cannot Save",
                               platform::MB_OKCANCEL | platform::MB_ICONERROR | platform::MB_SETFOREGROUND,
                               u"Can't save document.", &info) == platform::IDCANCEL)
                return 1;
            continue;
        }
        // Another file of that name is only replaced when the user says so: the comparison is exact, so a
        // name that differs from the document's own only in letter case is another file here.
        if (QFileInfo::exists(name) && !SameFileName(name, own)) {
            KvexTDInfo info;
            info.SetFooterWarning(u"If overwritten, then the contents of the overwritten file will be lost.");
            const int answer = TaskMessageBox(
                this, StrStoreW(QStringLiteral("Document \"%1\" already exists. Overwrite?").arg(name)),
                u"Tagsmith: Document Already Exists",
                platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO, u"Overwrite document?",
                &info);
            if (answer == platform::IDCANCEL) return 1;
            if (answer != platform::IDYES) continue;
        }

        if (copy) {
            const StrStoreW oldcopy = document->copyfilename;
            const auto oldpair = document->copyencoding;
            document->copyfilename.setQString(name);
            document->copyencoding = std::pair{codepage, signature};
            const int result = SaveFileTab(tabcontrol, document,
                                           (flags & ~(kSaveWithEncoding | kSaveCopy | kSaveAs | kSaveSkipUnmodified |
                                                      kSaveSkipReadOnly)) |
                                               kSaveNoDiskCheck | kSaveWriteCopy,
                                           nullptr);
            if (result != 0) {
                document->copyfilename = oldcopy;
                document->copyencoding = oldpair;
            }
            return result;
        }

        // The page's own declaration must not contradict the bytes written: it follows the chosen encoding.
        if (encoding) MatchDeclaredEncoding(document, codepage);

        // Save as: the new name and encoding are tried; a failure gives the document back its old ones.
        const StrStoreW oldname = document->filename;
        const int32_t oldhasfilename = document->hasfilename;
        const int32_t oldcodepage = document->loadcodepage;
        const uint8_t oldbom = document->loadbom;
        const uint64_t oldtime = document->filetime;
        const int64_t oldsize = document->filesize;
        const uint8_t oldtimevalid = document->filetimevalid;
        document->filename.setQString(name);
        document->hasfilename = 1;
        document->loadcodepage = codepage;
        document->loadbom = signature ? 1 : 0;
        // The name was asked for to be written: Save All's skips (an unchanged document with a name) no
        // longer hold, else an untouched new document took the name, wrote nothing and still entered
        // the recent list.
        const int result = SaveFileTab(
            tabcontrol, document,
            (flags & ~(kSaveWithEncoding | kSaveAs | kSaveSkipUnmodified | kSaveSkipReadOnly)) | kSaveNoDiskCheck,
            nullptr);
        if (result != 0) {
            document->filename = oldname;
            document->hasfilename = oldhasfilename;
            document->loadcodepage = oldcodepage;
            document->loadbom = oldbom;
            document->filetime = oldtime;
            document->filesize = oldsize;
            document->filetimevalid = oldtimevalid;
            UpdateTabName(tabcontrol, document);
            return result;
        }
        ui.lastsavefilefolder.setQString(QFileInfo(name).absolutePath());
        if (addtorecentlists) addtorecentlists(document->filename, document->loadcodepage, document->loadbom);
        document->ApplyFileType();
        return 0;
    }
}

void TQuorinQEForm::FileSaveClick(QObject* sender) {
    if (!StartupComplete()) return;
    const bool withencoding = sender && sender->objectName() == QLatin1String("FileSaveWithEncoding");
    SaveFileTab(nullptr, nullptr, withencoding ? kSaveWithEncoding : 0, nullptr);
}

void TQuorinQEForm::FileSaveAsClick() {
    if (StartupComplete()) SaveFileTab(nullptr, nullptr, kSaveAs, nullptr);
}

void TQuorinQEForm::FileSaveCopyClick() {
    if (StartupComplete()) SaveFileTab(nullptr, nullptr, kSaveCopy, nullptr);
}

void TQuorinQEForm::FileSaveAllClick() {
    if (StartupComplete()) SaveALLFiles();
}

int TQuorinQEForm::SaveAllTabFiles(QTabBar* tabcontrol) {
    if (ProgramGone()) return -4;
    tabinfoclass* info = TabInfoOf(tabcontrol);
    if (!info) return ReportFunctionError(-1, u"SaveAllTabFiles", u"tabinfo is NULL");
    if (!info->filearray) return ReportFunctionError(-2, u"SaveAllTabFiles", u"filearray is NULL");
    for (int i = 0; i < tabcontrol->count(); ++i) {
        fileinfoclass* document = GetTabDocument(tabcontrol, i);
        if (!document) continue;
        const int result =
            SaveFileTab(tabcontrol, document, kSaveSkipUnmodified | kSaveSkipReadOnly, nullptr);
        if (result == 1) return 1;
        if (result < 0) return -3;
    }
    return 0;
}

int TQuorinQEForm::SaveALLFiles() {
    if (ProgramGone()) return -3;
    PointerArrayManagerW* tabs = theprogram->volatileinfo->tabinfos.get();
    if (!tabs) return ReportFunctionError(-2, u"SaveALLFiles", u"tabinfoarray is NULL");
    WindowControl busy(WindowControl::GuardScreenCursor, this);
    QTabBar* currenttabs = GetCurrentTabControlQuiet();
    fileinfoclass* current = currenttabs ? GetTabDocument(currenttabs, -1) : nullptr;
    int result = 0;
    // Both tab controls show the one document list: saving through the first is saving all of them.
    for (uint32_t i = 0; i < tabs->slotsInUse() && result == 0; ++i) {
        auto* info = tabs->item<tabinfoclass>(int32_t(i));
        if (!info || !info->tabcontrol) continue;
        const int r = SaveAllTabFiles(info->tabcontrol);
        if (r == 1)
            result = 1;
        else if (r < 0)
            result = -1;
    }
    if (current && currenttabs && GetTabIndexOfDocument(currenttabs, current) >= 0)
        SelectTab(currenttabs, current, selectflag::AnswerIfCurrent);
    return result;
}

void TQuorinQEForm::SetFileSaved(fileinfoclass* document) {
    if (!document) document = GetCurrentDocument();
    if (!document) throw Exception("TQuorinQEForm::SetFileSaved(): file is NULL");
    if (document->editdocument && document->editdocument->isModified())
        document->UpdateModifiedState(modstate::Unmodified | modstate::AtSave);
    if (document == GetCurrentDocumentQuiet()) UpdateStatusBar(statusflag::CurrentDocument, false, false);
}

void TQuorinQEForm::SetFileChanged(fileinfoclass* document) {
    if (!document) document = GetCurrentDocument();
    if (!document) throw Exception("TQuorinQEForm::SetFileChanged(): file is NULL");
    if (document->editdocument && !document->editdocument->isModified())
        document->UpdateModifiedState(modstate::Modified | modstate::AtSave);
    if (document == GetCurrentDocumentQuiet()) UpdateStatusBar(statusflag::CurrentDocument, false, false);
}

fileinfoclass* TQuorinQEForm::GetCurrentDocumentQuiet() {
    QTabBar* tabcontrol = GetCurrentTabControlQuiet();
    return tabcontrol ? GetTabDocument(tabcontrol, -1) : nullptr;
}
