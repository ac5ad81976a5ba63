// A document's life cycle, its names and captions, the small queries other parts ask, the engine handle
// and the settings passed to a job, and the state flags and modified state.
#include "fileinfoclass.h"

#include "EditDocument.h"
#include "EditView.h"
#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "WindowNotifications.h"
#include "WindowServices.h"
#include "Options.h"
#include "WindowHelpers.h"
#include "TextConversions.h"
#include "ValidationJobs.h"
#include "CodePages.h"
#include "PathResolve.h"
#include "fileinfoextraclass.h"
#include "msginfoclass.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace {

// Starts at 1 and is taken once per constructed document, so no two documents opened in one run
// share a number; WorkingName builds an untitled document's temporary file name from it.
uint32_t nextDocumentNumber = 1;

// Gives 0 for a null list, a list without extra values, or an index outside them, so callers can
// add the results without checking first.
int32_t extraInt(const PointerArrayManagerW* list, int32_t index)
{
    if (!list || !list->extra || index < 0 || uint32_t(index) >= list->extra->getCount())
        return 0;
    return (*list->extra)[index];
}

// The part after the last "/" of a local path.
QString fileNamePart(const QString& path)
{
    bool found = false;
    // The found flag is not needed: the returned part alone decides the name.
    const std::u16string part = pathresolve::ExtractNativeFileNamePart(path.toStdU16String(), found);
    return QString::fromStdU16String(part);
}

// A web document's tab caption: the last path segment of the address, without query and fragment; an
// empty or long segment gives "..." and the address's last 25 characters.
QString webCaption(const QString& url)
{
    // Example: "a/b/page.html?x=1#top" is cut at the "?" to "a/b/page.html", giving "page.html".
    QString path = url;
    const int cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path.truncate(cut);
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // A path ending in "/" gives an empty segment, and a segment over 25 characters is too wide
    // for a tab. Both fall back to the last 25 characters of the whole address, query and fragment
    // included, because right() is taken from url and not from the cut path.
    if (!segment.isEmpty() && segment.size() <= 25)
        return segment;
    return QStringLiteral("...") + url.right(25);
}

QString tempFolder()
{
    // The program's temp folder setting wins when it is set; otherwise the system's temporary
    // folder is used.
    if (theprogram && theprogram->volatileinfo && !theprogram->volatileinfo->tempfolder.isEmpty())
        return theprogram->volatileinfo->tempfolder.toQString();
    return QDir::tempPath();
}

}  // namespace

// --- Life cycle -----------------------------------------------------------------------------------------

bool DeleteFileInfoItem(void* item)
{
    // Runs the document's destructor, which frees its edit document, messages and copies; it
    // always reports success.
    delete static_cast<fileinfoclass*>(item);
    return true;
}

void PrepareDocumentList(PointerArrayManagerW& list)
{
    list.itemDeleter = DeleteFileInfoItem;
}

std::unique_ptr<platform::EditDocument> CreateEditDocument()
{
    return std::make_unique<platform::EditDocument>();
}

int SetupDocumentSchemes(platform::EditDocument* document, int flags, fileinfoclass* owner)
{
    if (!document)
        return -1;
    // Only flag 0x40 with an owner announces the new document, so the main window can connect its
    // change notices.
    if ((flags & 0x40) && owner)
        emit windowNotifications().documentCreated(owner);
    platform::EditDocument* master = windowServices().MasterDocument();
    // The master is never copied onto itself, so setting up the master document is harmless.
    if (master && master != document)
        document->copySchemesFrom(*master);
    if (theprogram && theprogram->interfaceinfo)
        document->setMaxLineLengthToParse(theprogram->interfaceinfo->editormaxlinelengthtoparse);
    return 0;
}

void FreeEditDocument(std::unique_ptr<platform::EditDocument>& holder)
{
    if (!holder)
        return;
    // The holder is emptied in both branches; only a non-master document is actually destroyed.
    if (holder.get() == windowServices().MasterDocument()) {
        (void)holder.release();  // the main window owns its master document
        return;
    }
    windowServices().DetachViews(holder.get());
    // Views that still show it fall back to a blank document of their own.
    for (const QPointer<platform::EditView>& view : holder->views())
        if (view)
            view->setEditDocument(nullptr);
    holder.reset();
}

// The order matters here. The edit document must exist before its schemes are set up and before
// marks and linemarks point at it. The tag lets code holding only the edit document find this
// record. The sort order can be read now even though resulthandle is still -1, because GetInteger
// checks code 0x8000 before it tests the handle.
fileinfoclass::fileinfoclass(PointerArrayManagerW* documentlist) : documentnumber(nextDocumentNumber++)
{
    editdocument = CreateEditDocument();
    SetupDocumentSchemes(editdocument.get(), 0x40, this);
    marks = editdocument.get();
    linemarks = editdocument.get();
    editdocument->setTag(this);
    messages = std::make_unique<PointerArrayManagerW>();
    PrepareMessageList(*messages);
    filearray = documentlist;
    sortorder = static_cast<uint32_t>(GetInteger(0x8000));
}

// Teardown runs in reverse dependency order. Others are told first. Copies are freed next. Then
// the results are cleared while the messages and edit document still exist, since clearing removes
// line marks. The results view refreshes only for the current document. currentmessage is nulled
// before the list that owns it is freed, and marks and linemarks before the edit document.
fileinfoclass::~fileinfoclass()
{
    DocumentGone(this);
    FreeMajorChangeCopies();
    const bool current = windowServices().GetCurrentDocument() == this;
    ClearResults(current ? clearflag::Results | clearflag::RefreshView : clearflag::Results);
    webdata.reset();
    currentmessage = nullptr;
    messages.reset();
    marks = nullptr;
    linemarks = nullptr;
    FreeEditDocument(editdocument);
}

// --- Names and captions ---------------------------------------------------------------------------------

QString fileinfoclass::DocumentName(int32_t flags)
{
    // Flags are applied in a fixed order and each later match overwrites out. TabCaption wins over
    // everything, then WebAddress, then FullName, then FileNamePart, WorkingName, Extension and
    // Folder.
    QString out;
    const QString name = filename.toQString();
    if (flags & docname::Folder) {
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        // Example: "/a/b.html" gives "/a" and "/b.html" gives "/". A name without "/" gives an
        // empty folder.
        out = slash > 0 ? name.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
    }
    // This has to run before the FullName and WebAddress tests below, which then both apply. For
    // an untitled web document the address therefore replaces "[Untitled]".
    if (flags & docname::NameOrAddress)
        flags |= docname::WebAddress | docname::FullName;
    if (flags & docname::Extension)
        out = GetFileExtension(filename.getString(), ExtStopAtSlash).toQString();
    // Example: untitled document number 7 works under the temp folder as "7.html".
    if (flags & docname::WorkingName)
        out = hasfilename ? name
                          : tempFolder() + QLatin1Char('/') + QString::number(documentnumber) + QStringLiteral(".html");
    const QString fullname =
        !name.isEmpty() ? name : (flags & docname::NoUntitled) ? QString() : QStringLiteral("[Untitled]");
    if (flags & docname::FileNamePart)
        out = fileNamePart(fullname);
    if (flags & docname::FullName)
        out = fullname;
    // Only a document without a file name reports its address, and an empty address leaves the
    // earlier result in place.
    if ((flags & docname::WebAddress) && name.isEmpty() && webdata) {
        const char16_t* address =
            webdata->GetText((flags & docname::FinalAddress) ? webtext::FinalAddress : webtext::Url);
        if (address && *address)
            out = QString::fromUtf16(address);
    }
    // A local name gives its file part, a web document gives webCaption of its address, and
    // anything else gives the file part of fullname. The "**" mark follows the edit document's own
    // modified flag.
    if (flags & docname::TabCaption) {
        QString caption;
        if (!name.isEmpty())
            caption = fileNamePart(name);
        else if (webdata && !webdata->url.isEmpty())
            caption = webCaption(webdata->url.toQString());
        if (caption.isEmpty())
            caption = fileNamePart(fullname);
        if (!(flags & docname::NoModifiedMark) && editdocument && editdocument->isModified())
            caption += QStringLiteral("**");
        out = caption;
    }
    return out;
}

const char16_t* fileinfoclass::BuildDocumentName(StrStoreW* output, int32_t flags)
{
    // The returned pointer is into the target store, so it stays meaningful only until that store
    // changes again.
    StrStoreW& target = output ? *output : displayname;
    target.setString(u"");
    target = StrStoreW(DocumentName(flags));
    return target.getString();
}

StrStoreW DescribeDocument(fileinfoclass* document, int32_t flags)
{
    if (!document || !(flags & 1))
        return StrStoreW();
    QString text;
    // Example: an untitled web document gives "\"page.html\" [address]", while a file gives just
    // its quoted file-name part.
    if (HasWebOrigin(document) && document->filename.isEmpty()) {
        text = QLatin1Char('"') + document->DocumentName(docname::TabCaption | docname::NoModifiedMark) +
               QStringLiteral("\" [") + document->DocumentName(docname::WebAddress | docname::FullName) +
               QLatin1Char(']');
    } else {
        text = QLatin1Char('"') + document->DocumentName(docname::FileNamePart) + QLatin1Char('"');
    }
    return StrStoreW(text);
}

const char16_t* fileinfoclass::GetEncodingName(StrStoreW& output, int32_t flags) const
{
    // Flag 4 names the code page the document saves with; otherwise the one it was loaded with.
    int32_t cp = (flags & 4) ? codepage : loadcodepage;
    // A document without a code page is read by detection and written in the ANSI code page.
    if (cp < 0)
        cp = platform::codepage::Ansi;
    const platform::CodePageInfo* info = platform::findCodePage(cp);
    // A code page missing from the table still gets a name, such as "Code page 1234".
    QString name = info ? QString::fromUtf8(info->displayName) : QStringLiteral("Code page %1").arg(cp);
    // Example: flags 1 and 8 give " [name]."; flag 2 appends this to what output already holds
    // instead of replacing it.
    if (flags & 1)
        name = QStringLiteral(" [") + name + QLatin1Char(']');
    if (flags & 8)
        name += QLatin1Char('.');
    if (flags & 2)
        output.appendStore(StrStoreW(name));
    else
        output = StrStoreW(name);
    return output.getString();
}

const char16_t* fileinfoclass::GetInfoText(int32_t flags)
{
    const char16_t* result = nullptr;
    // Only one group of flags is served: Counts first, then the web texts, then the base address.
    // Example: 3 errors and 12 warnings give "03e,12w"; without a results handle the result is
    // null.
    if (flags & 1) {
        if (resulthandle >= 0) {
            infotext = StrStoreW(QString::asprintf("%02de,%02dw", GetInteger(1), GetInteger(2)));
            result = infotext.getString();
        }
    } else if (flags & (webtext::UserName | webtext::Password | webtext::Url)) {
        if (webdata)
            result = webdata->GetText(flags & (webtext::UserName | webtext::Password | webtext::Url));
    } else if (flags & 0x20) {
        StrStoreW base;
        // The base address is sought in order: the page's own "basehref" part (with character
        // references decoded), then the address after redirects, then the local file name.
        if (resulthandle >= 0 && engine::QuorinGetInteger4EZW && engine::QuorinGetString4W) {
            const int32_t part = engine::QuorinGetInteger4EZW(resulthandle, quorinid::kNamedPartIndex, u"basehref");
            if (part >= 0) {
                base = EngineText(engine::QuorinGetString4W(resulthandle, quorinid::kNamedPartText, part, 0));
                base.decodeCharacterReferences();
            }
        }
        if (base.isEmpty() && webdata) {
            const char16_t* final = webdata->GetText(webtext::FinalAddress);
            if (final && *final)
                base.setString(final);
        }
        if (base.isEmpty() && hasfilename)
            base = filename;
        if (!base.isEmpty()) {
            infotext = base;
            result = infotext.getString();
        }
    }
    // NeverNull turns any null result into the empty infotext, so callers can use the text
    // directly.
    if (!result && (flags & 2)) {
        infotext.setString(u"");
        result = infotext.getString();
    }
    return result;
}

// --- Queries --------------------------------------------------------------------------------------------

int32_t fileinfoclass::GetInteger(int32_t code)
{
    // This code is answered before the handle test, so it works on a document without results; it
    // gives 7 when the interface flag bit 0x20 is set, else 0.
    if (code == 0x8000)
        return theprogram && theprogram->interfaceinfo && (theprogram->interfaceinfo->flags2v45 & 0x20) ? 7 : 0;
    // Without a results handle every other code gives -1, even an unknown one, so no error box
    // appears then.
    if (resulthandle < 0)
        return -1;
    auto engineInteger = [this](int32_t id) {
        // A missing engine function reads as -1, not 0.
        return engine::QuorinGetIntegerEZ ? engine::QuorinGetIntegerEZ(resulthandle, id) : -1;
    };
    switch (code) {
    case 1:
        return engineInteger(quorinid::kErrorCount);
    case 2:
        return engineInteger(quorinid::kWarningCount);
    case 4:
        return GetLinkCount(resulthandle, 4);
    case 8:
        return engineInteger(quorinid::kListCount);
    case 9:
        // This counts the loaded messages, not the engine's list.
        return messages ? static_cast<int32_t>(messages->getCount()) : 0;
    case 24: {
        const int32_t n = engineInteger(quorinid::kListCount);
        // Fewer than one list entry also tells the user there are no messages.
        if (n < 1)
            windowServices().ShowNotice(noticebox::NoMessages);
        return n;
    }
    case 256:
        return engineInteger(quorinid::kCommentCount);
    case 2048:
        return engineInteger(quorinid::kMessageCount);
    case 4096:
        // If either count is -1 from a missing engine function, the sum is off by one.
        return engineInteger(quorinid::kErrorCount) + engineInteger(quorinid::kWarningCount);
    case 8192:
        // These are the totals kept with the loaded message list rather than the engine's counts.
        return extraInt(messages.get(), messageextra::Errors) + extraInt(messages.get(), messageextra::Warnings);
    default:
        break;
    }
    const QString text =
        QStringLiteral("Error in call to fileinfoclass::GetInteger(); bad getwhat value %1.").arg(code);
    TaskMessageBox(nullptr, StrStoreW(text), u"Tagsmith: Error",
                   platform::MB_SETFOREGROUND | platform::MB_ICONERROR, u"Error!");
    return -1;
}

int32_t fileinfoclass::GetStatus(int32_t what)
{
    switch (what) {
    case 1:
        // The messages are loaded first with XhtmlFromText, so docflags already holds the XHTML
        // DOCTYPE bit when it is returned.
        LoadMessages(msgload::Load | msgload::XhtmlFromText);
        return static_cast<int32_t>(docflags);
    case 2:
        return editdocument ? editdocument->lineCount() : -1;
    case 3:
        return resulthandle >= 0 ? 1 : -1;
    default:
        return -1;
    }
}

int32_t GetLinkCount(int32_t results, int32_t flags)
{
    // Without flag 4 the count is not asked for at all and -1 is returned; with it, missing
    // results, engine functions or "links" part give 0.
    if (!(flags & 4))
        return -1;
    if (results < 0 || !engine::QuorinGetInteger4EZW || !engine::QuorinGetInteger2EZ)
        return 0;
    const int32_t part = engine::QuorinGetInteger4EZW(results, quorinid::kNamedPartIndex, u"links");
    if (part < 0)
        return 0;
    return engine::QuorinGetInteger2EZ(results, quorinid::kPartItemCount, part);
}

int32_t fileinfoclass::GetFileType(int32_t flags)
{
    // Example: flags 1 on a new document (type 0) determines the type before answering, while
    // flags 2 retries only a document typed "other".
    if (((flags & 1) && filetype == 0) || ((flags & 2) && filetype == filetypes::Other))
        ApplyFileType();
    // A forced type replaces only "other" (7); a detected type is never overridden.
    if (filetype == filetypes::Other && forcedfiletype >= 0)
        return forcedfiletype;
    return filetype;
}

bool fileinfoclass::IsWritable() const
{
    return editdocument && !editdocument->isReadOnly();
}

bool fileinfoclass::IsHtmlOrPhp() const
{
    return filetype == filetypes::Html || filetype == filetypes::Php;
}

bool fileinfoclass::HasFileOrUrl() const
{
    // This flag overrides both a file and an address.
    if (stateflags & docstate::NothingToReload)
        return false;
    // Only a hasfilename of exactly 1 counts as having a file.
    return hasfilename == 1 || (webdata && !webdata->url.isEmpty());
}

bool IsUnicodeCodePage(const fileinfoclass* document)
{
    if (!document || !document->editdocument)
        return false;
    // The edit document's current code page is tested, not the codepage or loadcodepage fields.
    switch (document->editdocument->codePage()) {
    case 1200:
    case 1201:
    case 12000:
    case 12001:
    case 65000:
    case 65001:
        return true;
    default:
        return false;
    }
}

bool HasWebOrigin(const fileinfoclass* document)
{
    // A document counts as coming from the web only when it has no file and holds a non-empty
    // address.
    return document && document->hasfilename == 0 && document->webdata && !document->webdata->url.isEmpty();
}

bool AreAllDocumentsSaved(const PointerArrayManagerW* list)
{
    // A null list counts as all saved, and so do slots with no document or no edit document.
    if (!list)
        return true;
    for (uint32_t i = 0; i < list->slotsInUse(); ++i) {
        const fileinfoclass* document = list->item<fileinfoclass>(int32_t(i));
        if (document && document->editdocument && document->editdocument->isModified())
            return false;
    }
    return true;
}

bool IsEditDocumentEmpty(const platform::EditDocument* document)
{
    return !document || document->isEmpty();
}

fileinfoclass* FindDocumentByEditDocument(const PointerArrayManagerW* list, const platform::EditDocument* document,
                                          int32_t flags)
{
    // Flag 1 is required, and the first document holding this edit document is returned.
    if (!(flags & 1) || !list || !document)
        return nullptr;
    for (uint32_t i = 0; i < list->slotsInUse(); ++i) {
        fileinfoclass* candidate = list->item<fileinfoclass>(int32_t(i));
        if (candidate && candidate->editdocument.get() == document)
            return candidate;
    }
    return nullptr;
}

// --- Web data and the engine ----------------------------------------------------------------------------

int fileinfoclass::SetWebData(std::unique_ptr<fileinfoextraclass>& holder, int32_t flags)
{
    // The previous record is freed here, and the caller's holder is left empty.
    webdata = std::move(holder);
    holder.reset();
    // Unless flag 2 is given, the record's charset decides the load code page; the current one is
    // passed along.
    if (!(flags & 2) && webdata)
        loadcodepage = webdata->GetCharsetCodePage(loadcodepage);
    return 0;
}

int fileinfoclass::SetEngineHandle(int32_t handle, int32_t flags)
{
    if (handle < 0)
        return -1;
    // ClearResults clears the handle too, so it must run before the new handle is stored. Passing
    // the same handle again, or leaving out flag 1, changes nothing.
    if ((flags & 1) && handle != resulthandle) {
        ClearResults(clearflag::Results);
        resulthandle = handle;
        ApplyFileType();
    }
    return 0;
}

int fileinfoclass::PassSettingsToEngine(int32_t job)
{
    // A negative job is silently accepted, so callers need not check it.
    if (job < 0)
        return 0;
    if (engine::QuorinSetInteger)
        engine::QuorinSetInteger(job, quorinid::kJobCodePage, loadcodepage);
    if (engine::QuorinSetFlag)
        engine::QuorinSetFlag(job, quorinid::kGroupJob, quorinid::kJobUnicode, IsUnicodeCodePage(this) ? 1 : 0);
    if (webdata)
        webdata->PassHeadersToEngine(job);
    return 0;
}

int fileinfoclass::PassTextLines(int32_t job)
{
    if (!editdocument || !engine::QuorinSetInteger || !engine::QuorinSetStringW)
        return -1;
    const int lines = editdocument->lineCount();
    if (lines < 0)
        return -1;
    // About the text's length (its UTF-8 bytes are at least its UTF-16 units), so that the engine makes
    // room for it once instead of growing a copy of a big page step by step.
    const intptr_t bytes = editdocument->byteLength();
    // The size is clamped because the engine takes a 32-bit value.
    engine::QuorinSetInteger(job, quorinid::kJobLinesBegin, static_cast<int32_t>(std::min<intptr_t>(bytes, INT32_MAX)));
    for (int i = 0; i < lines; ++i) {
        const QString line = editdocument->lineText(i);
        // Each line's QString lives only for this iteration, and the pointer is used only within
        // this call.
        engine::QuorinSetStringW(job, quorinid::kJobLine, reinterpret_cast<const char16_t*>(line.utf16()));
    }
    return 0;
}

// --- State flags and modified state ---------------------------------------------------------------------

void fileinfoclass::SetStateFlags(uint32_t bits, bool on)
{
    // The test reads stateflags before the bits change. Clearing RetypeOnSave while it is set
    // retypes the document and refreshes its caption. Setting it makes the edit document writable
    // again.
    if (bits & docstate::RetypeOnSave) {
        if (!on && (stateflags & docstate::RetypeOnSave)) {
            ApplyFileType();
            UpdateTabCaption(captionflag::Update);
        } else if (on && editdocument) {
            editdocument->setReadOnly(false);
        }
    }
    if (on)
        stateflags |= bits;
    else
        stateflags &= ~bits;
}

void fileinfoclass::UpdateModifiedState(int32_t flags)
{
    int32_t state;
    // State 1 means unmodified and 0 modified. Flag 1 wins over 2. Without flag 1 or flag 4 the
    // document counts as modified. Example: flag 4 alone with an unmodified edit document gives 1
    // and writes nothing back.
    if (flags & 1)
        state = 1;
    else if ((flags & 2) || !(flags & 4))
        state = 0;
    else
        state = (!editdocument || !editdocument->isModified()) ? 1 : 0;
    // The edit document's own flag is what captions, the close question and "all saved" read, so a state
    // given by the caller is put there too: a save sets the save point, tool output or a vanished file
    // leaves the document modified until it is saved.
    if (editdocument && (flags & 3))
        editdocument->setModified(state == 0);
    // modifiedatsave records 1 when the document was modified at that moment.
    if ((flags & 8) && editdocument)
        modifiedatsave = state ? 0 : 1;
    // The caption and the window are told only when the state changes, or on the first call while
    // the last state is still unset at -1.
    if (state != lastmodifiedstate || lastmodifiedstate == -1) {
        lastmodifiedstate = state;
        UpdateTabCaption(captionflag::Update | captionflag::PassOn);
        emit windowNotifications().documentModified(this, state == 0);
    }
}

void fileinfoclass::UpdateTabCaption(int32_t flags)
{
    // A document in no list has no tabs to update.
    if ((flags & 1) && filearray)
        emit windowNotifications().captionChanged(this, flags & 2);
}

bool UpdateAllDocuments(PointerArrayManagerW* list, int32_t flags)
{
    if (!list)
        return false;
    bool failed = false;
    for (uint32_t i = 0; i < list->slotsInUse(); ++i) {
        fileinfoclass* document = list->item<fileinfoclass>(int32_t(i));
        if (!document)
            continue;
        // File types are updated only for flags of exactly 0. Any other value with bit 2 updates
        // line marks; anything else only walks the list.
        if (flags == kUpdateAllFileTypes)
            failed = document->ApplyFileType() != 0 || failed;
        else if (flags & kUpdateAllLineMarks)
            document->UpdateLineMarks();
    }
    // The repaint is requested once after all documents are updated, not once per document.
    if (flags & kUpdateAllLineMarks) emit windowNotifications().interfaceUpdateRequested(uiflag::Repaint);
    return failed;
}
