// A document and its file: loading with a code page (the caret of the view that shows it survives), saving
// with the file's own line break or, for a new document, the configured one (always through a temporary
// file beside the target, so a failed save leaves the old file whole), saving a copy, file times for noticing outside changes, reloading from the
// file or the web, and the text a tool run gives back.
#include "fileinfoclass.h"

#include "CodePages.h"
#include "DateTimeHelpers.h"
#include "EditDocument.h"
#include "EditView.h"
#include "Exception.h"
#include "FileStoreW.h"
#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "RegularFile.h"
#include "WindowServices.h"
#include "Options.h"
#include "WindowHelpers.h"
#include "fileinfoextraclass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

constexpr uint32_t kWarningBox = 0x10030;

platform::LineBreak configuredLineBreak()
{
    const int32_t format = theprogram && theprogram->prgconfig ? theprogram->prgconfig->savefileformat : 2;
    return platform::lineBreakFromSaveFileFormat(format);
}

void showSaveCopyError(const StrStoreW& name, const QString& reason)
{
    StrStoreW quoted(u"\"");
    quoted.appendStore(name);
    quoted.appendString(u"\"");
    KvexTDInfo info;
    const Exception error(reason.toStdString());
    StrStoreW text;
    BuildSaveErrorText(text, quoted.getString(), &info, &error);
    windowServices().ShowMessageBox(text.toQString(), QStringLiteral("Tagsmith: Save Failed"), boxflag::Error,
                                    QStringLiteral("Can't save."), info.footer.toQString());
}

// Tells the user that the code page the file was loaded with could not read all of its bytes, and where.
// The file itself is not touched: the document is unmodified, and a save asks before it writes the
// replacement characters (the edit document refuses it until then).
void showUnreadableBytes(const StrStoreW& name, const platform::EditDocument& document)
{
    const platform::CodePageInfo* page = platform::findCodePage(document.codePage());
    const QString encoding = page ? QString::fromUtf8(page->displayName)
                                  : QStringLiteral("code page %1").arg(document.codePage());
    const StrStoreW text(
        QStringLiteral("Line %1 of \"%2\" holds bytes that the encoding \"%3\" cannot read (%4 in all). They "
                       "are shown as replacement characters.\n\nThe file on disk is unchanged. Saving asks "
                       "first, since it would write the replacement characters in their place; to read the "
                       "bytes, reload the file with another encoding.")
            .arg(document.unreadableLine())
            .arg(name.toQString(), encoding)
            .arg(document.unreadableCount()));
    KvexTDInfo info;
    info.ownerwindow = windowServices().MainWindow();
    info.useownerwindow = 1;
    TaskMessageBox(nullptr, text, u"Tagsmith: Unreadable Bytes", kWarningBox, u"Some bytes do not fit the encoding.",
                   &info);
}

// Tells the user that a file which looks like UTF-8 is not valid UTF-8, so it was read in another encoding:
// its characters outside ASCII may not be what the author meant, and a save writes them in that encoding.
void showInvalidUtf8(const StrStoreW& name, const platform::EditDocument& document, int line)
{
    const platform::CodePageInfo* page = platform::findCodePage(document.codePage());
    const QString encoding = page ? QString::fromUtf8(page->displayName)
                                  : QStringLiteral("code page %1").arg(document.codePage());
    windowServices().ShowMessageBox(
        QStringLiteral("\"%1\" is not valid UTF-8 (the first byte that is not is on line %2), so it was opened "
                       "as %3.\n\nCheck its characters outside ASCII before you save it: a save writes them as "
                       "%3. To read the file as another encoding, reload it with that encoding.")
            .arg(name.toQString())
            .arg(line)
            .arg(encoding),
        QStringLiteral("Tagsmith: Invalid UTF-8"), boxflag::Information | boxflag::NoStatusEcho,
        QStringLiteral("The file is not valid UTF-8."), QString());
}

// After a load that detected its code page and took one other than UTF-8: the line of the first byte that is
// not valid UTF-8 when the file looks like UTF-8 all the same (it says so, or UTF-8 sequences come before
// that byte); 0 otherwise. Only such loads read the bytes a second time.
int invalidUtf8Line(const StrStoreW& name, const platform::EditDocument& document)
{
    if (document.codePage() == platform::codepage::Utf8 || document.hasSignature() ||
        !platform::isSingleByteCodePage(document.codePage()))
        return 0;
    const platform::WholeFile file = platform::readWholeFile(name.toQString(), platform::kMaxTextFileBytes);
    if (!file.ok())
        return 0;
    const QByteArray& bytes = file.bytes;
    const platform::DetectedCodePage found = platform::detectFileCodePage(bytes);
    if (found.invalidUtf8At < 0 || found.codePage != document.codePage())
        return 0;
    return platform::lineOfByte(found.codePage, bytes, found.invalidUtf8At);
}

// The file's last-write time and whole size, false when they cannot be read. (With only the low 32
// bits, a file that grew by 4 GB in the same second would look unchanged.)
bool readFileStamp(const StrStoreW& name, uint64_t& time, int64_t& size)
{
    uint64_t bytes = 0;
    bool read = false;
    const FILETIME stamp = GetFileWriteTimeAndSize(name.getString(), &bytes, &read);
    if (!read)
        return false;
    time = FileTimeToInt64(stamp);
    size = static_cast<int64_t>(bytes);
    return true;
}

}  // namespace

int LoadEditDocument(const StrStoreW& name, platform::EditDocument* document, int32_t codepage, StrStoreW& error,
                     bool textwhenshown)
{
    if (!document)
        return -2;
    const QString path = name.toQString();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        error = StrStoreW(QStringLiteral("The file \"%1\" does not exist.").arg(path));
        return -3;
    }
    platform::EditView* view = windowServices().ActiveEditView();
    const bool keepview = view && view->editDocument() == document;
    platform::EditViewState state;
    if (keepview) {
        state = view->saveState();
        view->setUpdatesEnabled(false);
    }
    windowServices().RemoveFlashLines(document);
    QString why;
    bool ok = false;
    try {
        ok = document->loadFromFile(path, codepage < 0 ? 0 : codepage, &why,
                                    textwhenshown ? platform::EditDocument::HandOver::WhenShown
                                                  : platform::EditDocument::HandOver::Now);
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    if (keepview) {
        view->restoreState(state);
        view->setUpdatesEnabled(true);
    }
    if (!ok) {
        error = StrStoreW(why);
        return -1;
    }
    return 0;
}

int fileinfoclass::LoadFromFile(const StrStoreW& name, int32_t flags)
{
    lasterror.setString(u"");
    unwritable.clear();
    if (!(flags & 1))
        return 0;
    StrStoreW error;
    const bool detect = loadcodepage <= 0;
    if (LoadEditDocument(name, editdocument.get(), loadcodepage, error, (flags & kLoadTextWhenShown) != 0) != 0) {
        lasterror = error;
        return -1;
    }
    codepage = loadcodepage = editdocument->codePage();
    bom = loadbom = editdocument->hasSignature() ? 1 : 0;
    UpdateModifiedState(modstate::Unmodified | modstate::AtSave);
    SetFileTime(name);
    if (editdocument->unreadableLine() > 0)
        showUnreadableBytes(name, *editdocument);
    if (detect)
        if (const int line = invalidUtf8Line(name, *editdocument))
            showInvalidUtf8(name, *editdocument, line);
    return 0;
}

void fileinfoclass::AdoptLoadCodePage()
{
    if (loadcodepage >= 0 && codepage < 0) {
        codepage = loadcodepage;
        bom = loadbom;
    }
}

int fileinfoclass::Save()
{
    const int result = SaveToFile(filename, loadcodepage, loadbom, 0);
    if (result == 0)
        AdoptLoadCodePage();
    return result;
}

platform::LineBreak fileinfoclass::SavedLineBreak() const
{
    const std::optional<platform::LineBreak> own = editdocument ? editdocument->fileLineBreak() : std::nullopt;
    return own.value_or(configuredLineBreak());
}

int fileinfoclass::SaveToFile(const StrStoreW& name, int32_t cp, uint8_t signature, int32_t flags,
                              const platform::EditDocument* copytext)
{
    if (!editdocument)
        return -2;
    lasterror.setString(u"");
    // A file read from disk goes back with its own line breaks; the setting is for new documents.
    const platform::LineBreak linebreak = SavedLineBreak();
    QString why;
    // The edit layer writes beside the target and renames over it; a failure leaves the old file whole.
    auto write = [&] {
        try {
            const platform::EditDocument& text = (flags & 2) && copytext ? *copytext : *editdocument;
            return text.saveToFile(name.toQString(), cp, signature != 0, linebreak, &why, &unwritable);
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
            return false;
        }
    };
    if (flags & 2) {
        if (name.isEmpty())
            return -3;
        // The document itself is only read: its state stays as it is, whatever happens to the copy.
        if (!write()) {
            if (unwritable.isEmpty())
                showSaveCopyError(name, why);
            return -1;
        }
        return 0;
    }
    if (name.isEmpty()) {
        lasterror = StrStoreW(u"No file name to save to.");
        return -1;
    }
    if (!write()) {
        if (!lasterror.isEmpty())
            lasterror.appendString(u", ");
        lasterror.appendStore(StrStoreW(why));
        return -1;
    }
    UpdateModifiedState(modstate::Unmodified | modstate::AtSave);
    SetStateFlags(docstate::RetypeOnSave | docstate::NothingToReload, false);
    uint64_t time = 0;
    int64_t size = 0;
    if (readFileStamp(name, time, size)) {
        filetime = time;
        filesize = size;
        filetimevalid = 1;
    }
    return 0;
}

int fileinfoclass::SetFileTime(const StrStoreW& name)
{
    if (!readFileStamp(name, filetime, filesize)) {
        windowServices().ShowStatusMessage(QStringLiteral("fileinfoclass::SetFileTime() failed"),
                                           noticeflag::Red);
        filetime = 0;
        filesize = 0;
        filetimevalid = 0;
        return -1;
    }
    filetimevalid = 1;
    return 0;
}

int fileinfoclass::CheckFileChanged(int32_t flags)
{
    if (!hasfilename || filename.isEmpty())
        return 0;
    if (QFileInfo::exists(filename.toQString())) {
        uint64_t time = 0;
        int64_t size = 0;
        if (!readFileStamp(filename, time, size))
            return -1;
        return (time != filetime || size != filesize) ? 1 : 0;
    }
    if (!(flags & 1))
        return 2;
    if (!filetimevalid)
        return 0;
    filetime = 0;
    filesize = 0;
    filetimevalid = 0;
    UpdateModifiedState(modstate::Modified | modstate::AtSave);
    return 2;
}

int8_t fileinfoclass::Reload()
{
    int8_t result = 0;
    if (!filename.isEmpty()) {
        try {
            result = LoadFromFile(filename, kLoadWithCodePage) == 0 ? 1 : -1;
        } catch (const std::exception&) {
            result = -1;
        }
    } else if (webdata && !webdata->url.isEmpty()) {
        result = 2;
        // A private, unique file for the body, removed in every case when this scope ends.
        QString folder;
        if (theprogram && theprogram->volatileinfo)
            folder = theprogram->volatileinfo->EnsureTempFolder();
        if (folder.isEmpty())
            folder = QDir::tempPath();
        QTemporaryFile body(folder + QStringLiteral("/QuorinReloadFromWeb-XXXXXX.txt"));
        if (!body.open()) {
            result = -2;
        } else {
            body.close();
            const StrStoreW oldlocal = webdata->localfile;
            const int32_t oldrequest = webdata->requestflags;
            webdata->localfile = StrStoreW(body.fileName());
            webdata->requestflags |= webrequest::Synchronous;
            int fetched = -1;
            try {
                fetched = windowServices().FetchFromWeb(*webdata);
            } catch (const std::exception&) {
                fetched = -1;
            }
            const bool cancelled = webdata->Cancelled();
            webdata->localfile = oldlocal;
            webdata->requestflags = oldrequest;
            if (fetched != 0) {
                result = cancelled ? -3 : -2;
            } else {
                loadcodepage = webdata->GetCharsetCodePage(loadcodepage);
                AdoptLoadCodePage();
                try {
                    if (LoadFromFile(StrStoreW(body.fileName()), kLoadWithCodePage) != 0)
                        result = -2;
                } catch (const std::exception&) {
                    result = -2;
                }
                // The body's file is gone in a moment; its time says nothing about the document.
                filetime = 0;
                filesize = 0;
                filetimevalid = 0;
            }
        }
    }
    if (result >= 0)
        ClearResults(clearflag::Results | clearflag::RefreshView);
    return result;
}

int fileinfoclass::LoadToolOutput(int32_t results, int32_t flags)
{
    if (!editdocument)
        return -1;
    const int32_t n = engine::QuorinGetIntegerEZ ? engine::QuorinGetIntegerEZ(results, quorinid::kToolOutputLineCount) : -1;
    if (n < 0)
        return -2;
    // Every line is read before the text is touched, so output that cannot be read whole leaves the
    // document as it was.
    QString text;
    for (int32_t i = 0; i < n; ++i) {
        const char16_t* line =
            engine::QuorinGetString2W ? engine::QuorinGetString2W(results, quorinid::kToolOutputLine, i) : nullptr;
        if (!line)
            return -1;
        if (i > 0)
            text += QStringLiteral("\r\n");
        text += QString::fromUtf16(line);
    }
    windowServices().RemoveFlashLines(editdocument.get());
    if (!(flags & 4) || editdocument->isEmpty())
        editdocument->setText(text);
    else if (n > 0)
        editdocument->appendLine(text);
    if (loadcodepage >= 0)
        editdocument->setCodePage(loadcodepage, loadbom != 0);
    if (flags & 1)
        UpdateModifiedState(modstate::Modified | modstate::AtSave);
    return 0;
}

int fileinfoclass::CopyLinesToFileStore(FileStoreW& store, int32_t flags) const
{
    if (!editdocument)
        return -1;
    int lines = editdocument->lineCount();
    if (flags & 1)
        lines = std::min(lines, 25);
    for (int i = 0; i < lines; ++i) {
        auto line = std::make_unique<StrStoreW>(editdocument->lineText(i));
        store.addLine(line, 0);
    }
    return 0;
}
