// One open document of quorin (fileinfoclass): its names and web origin, its encoding, its edit document
// with the message bookmarks and line marks, its file type, its saved and changed state, the copies kept
// for undoing major changes, and its link to the validator engine's results handle. The validator messages
// operations are declared here too but live in fileinfomessages.cpp; validation jobs and tabs are elsewhere.
//
// The sources are split by theme: fileinfoclass.cpp (life cycle, names, queries, state),
// fileinfoclass_files.cpp (load, save, reload, file times, tool output), fileinfoclass_copies.cpp
// (major-change copies) and fileinfoclass_filetype.cpp (file-type detection and schemes).
#pragma once

#include "PointerArrayManagerW.h"
#include "StrStoreW.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class FileStoreW;
class fileinfoextraclass;
class msginfoclass;
class parserclass;
class ResultsListModel;
class QTabWidget;

namespace platform {
class EditDocument;
class EditView;
struct EditViewState;
enum class LineBreak;
}  // namespace platform

class fileinfoclass;

// Bits of fileinfoclass::stateflags.
namespace docstate {
inline constexpr uint32_t Placeholder = 0x1;          // opened as a placeholder document
inline constexpr uint32_t RetypeOnSave = 0x2;         // determine the file type again at the next save
inline constexpr uint32_t KeepTypeWithoutFile = 0x4;  // a document without file keeps its type
inline constexpr uint32_t NothingToReload = 0x8;      // cleared by a save
}  // namespace docstate

// Bits of fileinfoclass::docflags.
namespace docflag {
inline constexpr uint32_t XhtmlDoctype = 0x1;  // one of the first two lines is an XHTML DOCTYPE
}  // namespace docflag

// Flags of fileinfoclass::BuildDocumentName.
namespace docname {
inline constexpr int32_t FileNamePart = 0x1;     // the file-name part of the flag-2 name
inline constexpr int32_t FullName = 0x2;         // filename, or "[Untitled]"
inline constexpr int32_t WebAddress = 0x8;       // a web document's address (url, or final with 0x20)
inline constexpr int32_t TabCaption = 0x10;      // the tab caption, with "**" when modified
inline constexpr int32_t FinalAddress = 0x20;    // with 0x8: the address after redirects
inline constexpr int32_t WorkingName = 0x40;     // filename, or the temporary name of an untitled document
inline constexpr int32_t Extension = 0x80;       // the extension without the dot
inline constexpr int32_t NoModifiedMark = 0x100; // no "**"
inline constexpr int32_t NameOrAddress = 0x200;  // the same as 0x8 | 0x2
inline constexpr int32_t NoUntitled = 0x400;     // no "[Untitled]" for an empty name
inline constexpr int32_t Folder = 0x800;         // the folder of filename
}  // namespace docname

// Flags of fileinfoclass::UpdateModifiedState.
namespace modstate {
inline constexpr int32_t Unmodified = 0x1;
inline constexpr int32_t Modified = 0x2;
inline constexpr int32_t FromEditDocument = 0x4;  // read the state from the edit document
inline constexpr int32_t AtSave = 0x8;            // also set modifiedatsave
}  // namespace modstate

// Flags of fileinfoclass::UpdateTabCaption.
namespace captionflag {
inline constexpr int32_t Update = 0x1;  // set the caption in every tab control that shows the document
inline constexpr int32_t PassOn = 0x2;  // passed on to the tab controls' caption update
}  // namespace captionflag

// Flags of fileinfoclass::GetEncodingName.
namespace encname {
inline constexpr int32_t Bracketed = 0x1;    // " [name]"
inline constexpr int32_t Append = 0x2;       // append to the output instead of replacing it
inline constexpr int32_t SavePage = 0x4;     // the code page the document saves with, not the load code page
inline constexpr int32_t FullStop = 0x8;     // a closing "."
}  // namespace encname

// Flags of fileinfoclass::ClearResults.
namespace clearflag {
inline constexpr int32_t Results = 0x1;        // list, messages, line marks and the results handle
inline constexpr int32_t RefreshView = 0x2;    // then refresh the results view (implies PassOn)
inline constexpr int32_t PassOn = 0x4;         // passed on to the results view's update
inline constexpr int32_t KeepHandle = 0x8;     // the handle has passed to another version
inline constexpr int32_t OnlyIfShown = 0x10;   // no refresh when the list shows another document
}  // namespace clearflag

// Flags of fileinfoclass::GetInfoText.
namespace infotext {
inline constexpr int32_t Counts = 0x1;       // "%02de,%02dw": errors and warnings
inline constexpr int32_t NeverNull = 0x2;    // an empty text rather than null
inline constexpr int32_t UserName = 0x4;     // the web request's user name
inline constexpr int32_t Password = 0x8;     // the web request's password (for requests only: never shown)
inline constexpr int32_t Url = 0x10;         // the web request's address
inline constexpr int32_t BaseAddress = 0x20; // the base address
} // namespace infotext

// Flags of fileinfoclass::GetFileType: when to determine the type first.
namespace filetypeflag {
inline constexpr int32_t IfNone = 0x1;    // the document has no type yet
inline constexpr int32_t IfUnknown = 0x2; // the type is "other"
} // namespace filetypeflag

// Flags of GetFileTypeOfName and GetFileTypeOfFileName.
namespace typeofname {
inline constexpr int32_t NoExtensionType = 0x1; // a name without extension takes the no-extension type
inline constexpr int32_t Address = 0x2;         // the name is an address
} // namespace typeofname

// Flags of fileinfoclass::TakeStateFrom.
namespace takestate {
inline constexpr int32_t OwnResultsCleared = 0x2; // the new version's results are cleared, not taken over
inline constexpr int32_t KeepList = 0x4;          // the new version keeps its own document list
} // namespace takestate

// Flags of fileinfoclass::LoadToolOutput.
namespace tooloutput {
inline constexpr int32_t ReportModified = 0x1;
inline constexpr int32_t Append = 0x4;
} // namespace tooloutput

// Flag of fileinfoclass::SaveToFile: save a copy (the document's state does not change).
inline constexpr int32_t kSaveToFileCopy = 0x2;
// Flag of fileinfoclass::SetEngineHandle: a new handle clears the old results and determines the type.
inline constexpr int32_t kTakeNewHandle = 0x1;
// Flag of fileinfoclass::CopyLinesToFileStore: at most the first 25 lines.
inline constexpr int32_t kFirst25Lines = 0x1;
// Flag of fileinfoclass::ClearLineMarks: repaint the views showing the document.
inline constexpr int32_t kClearMarksRepaint = 0x1;
// Flag of fileinfoclass::SortResults: sort by the clicked column, toggling.
inline constexpr int32_t kSortByColumn = 0x1;
// Flags of fileinfoclass::FillMessageList.
namespace fillflag {
inline constexpr int32_t UpdateLines = 0x1;  // bring the message lines up to date first
inline constexpr int32_t EvenIfShown = 0x2;  // fill even when the list shows this document already
}  // namespace fillflag
// Modes of UpdateAllDocuments.
inline constexpr int32_t kUpdateAllFileTypes = 0;
inline constexpr int32_t kUpdateAllLineMarks = 2; // every document's line marks, then the window's interface

// Flags of fileinfoclass::ExportMessagesToClipboard.
namespace exportflag {
inline constexpr int32_t Messages = 0x1;    // copy messages as text
inline constexpr int32_t CurrentOnly = 0x8; // with Messages: only the current one
} // namespace exportflag

// Flags of fileinfoclass::LoadMessages.
namespace msgload {
inline constexpr int32_t Load = 0x8;          // read the messages from the results handle when first needed
inline constexpr int32_t XhtmlFromText = 0x40; // also set docflags' XHTML bit from the text
}  // namespace msgload

// Flags of fileinfoclass::LoadFromFile.
inline constexpr int32_t kLoadWithCodePage = 0x1;  // load, with loadcodepage
// With kLoadWithCodePage, for a document no view shows yet: the file is read and checked now, and its text
// goes into the editor when the document is first shown or its text is first asked for.
inline constexpr int32_t kLoadTextWhenShown = 0x2;
// Flags of fileinfoclass::CheckFileChanged.
inline constexpr int32_t kGoneCountsModified = 0x1;  // a file that is gone counts the document modified
// Flags of DescribeDocument.
inline constexpr int32_t kDescribeQuoted = 0x1;  // "\"name\"", with " [address]" for a web document

// Line-break settings ("SaveFileFormat") as stored.
namespace savefileformat {
inline constexpr int32_t CrLf = 1;
inline constexpr int32_t Lf = 2;
inline constexpr int32_t Cr = 3;
}  // namespace savefileformat


// The delete callback of document lists.
bool DeleteFileInfoItem(void* item);
// Installs the delete callback on a list of documents.
void PrepareDocumentList(PointerArrayManagerW& list);

// A new edit document as every document gets it (owned by the caller).
std::unique_ptr<platform::EditDocument> CreateEditDocument();
// Flag 0x40 lets the main window connect the document's change notices; then copies both scheme
// collections from the master edit document and sets the longest parsed line. -1 for a null document.
int SetupDocumentSchemes(platform::EditDocument* document, int flags, fileinfoclass* owner = nullptr);
// Loads a file into an edit document (a negative code page detects); the caret and scroll position of the
// active view survive when it shows the document. -2 without document, -3 no such file, -1 failed (the
// reason in `error`; the text stays as it was), else 0.
int LoadEditDocument(const StrStoreW& name, platform::EditDocument* document, int32_t codepage, StrStoreW& error,
                     bool textwhenshown = false);
// Unless it is the master edit document: detaches it from the edit views and frees it; the holder is null.
void FreeEditDocument(std::unique_ptr<platform::EditDocument>& holder);

class fileinfoclass {
public:
    // `documentlist` is the list the document will belong to (not owned; may be null).
    explicit fileinfoclass(PointerArrayManagerW* documentlist);
    ~fileinfoclass();
    fileinfoclass(const fileinfoclass&) = delete;
    fileinfoclass& operator=(const fileinfoclass&) = delete;

    // --- Names and captions -------------------------------------------------------------------------
    // The name the flags ask for (docname), into `output` (or `displayname` when null); returns its text.
    const char16_t* BuildDocumentName(StrStoreW* output, int32_t flags);
    QString DocumentName(int32_t flags);  // the same as a QString, leaving displayname alone
    // The name of a code page (flag 4: codepage, else loadcodepage); flag 1 " [name]", flag 2 appends,
    // flag 8 appends a closing ".". Returns the output's text.
    const char16_t* GetEncodingName(StrStoreW& output, int32_t flags) const;
    // 1 "%02de,%02dw"; 4, 8, 0x10 the request's username, password, url; 0x20 the base address; with 2
    // never null. The password is for requests only: never show it.
    const char16_t* GetInfoText(int32_t flags);

    // --- Queries --------------------------------------------------------------------------------------
    int32_t GetInteger(int32_t code);
    int32_t GetStatus(int32_t what);
    // Flag 1 and no type yet, or flag 2 and type 7: determine it first.
    int32_t GetFileType(int32_t flags);
    bool IsWritable() const;
    bool IsHtmlOrPhp() const;
    bool HasFileOrUrl() const;

    // --- Loading and saving ---------------------------------------------------------------------------
    // Flag 1 loads (with loadcodepage); 0 or -1 with the reason in lasterror.
    int LoadFromFile(const StrStoreW& name, int32_t flags);
    int Save();
    // Flag 2 saves a copy (the document's state does not change; a failure shows its own box, but for
    // characters the code page cannot hold, which leave their reason in `unwritable` for the caller's
    // box, as a refused save of the document itself does). A copy
    // may be written from another text (the document's own with its charset declaration brought in line
    // with the copy's encoding); the document's line break still holds.
    int SaveToFile(const StrStoreW& name, int32_t codepage, uint8_t bom, int32_t flags,
                   const platform::EditDocument* copytext = nullptr);
    // The line break a save writes: the file's own for a file read from disk, else the setting's.
    platform::LineBreak SavedLineBreak() const;
    // The load code page becomes the document's code page when it has none.
    void AdoptLoadCodePage();
    int SetFileTime(const StrStoreW& name);
    // 0 unchanged or no file, 1 changed, 2 gone (flag 1: then counted modified), -1 unreadable.
    int CheckFileChanged(int32_t flags);
    // 1 reloaded from the file, 2 from the web, 0 nothing to reload, -1 / -2 failures, -3 the user cancelled
    // the web transfer.
    int8_t Reload();
    // The engine's output lines as the text (flag 4: appended); flag 1 reports the document modified.
    int LoadToolOutput(int32_t results, int32_t flags);
    // Appends the lines to a text store (flag 1: at most the first 25); -1 without edit document.
    int CopyLinesToFileStore(FileStoreW& store, int32_t flags) const;

    // --- Web data and the engine --------------------------------------------------------------------
    // Takes the record from the holder (which becomes null); unless flag 2 its charset sets loadcodepage.
    int SetWebData(std::unique_ptr<fileinfoextraclass>& holder, int32_t flags);
    // Flag 1 and a new handle: the old results are cleared, the handle kept, the file type determined.
    int SetEngineHandle(int32_t handle, int32_t flags);
    // The load code page, the Unicode flag and the web headers for a job. 0.
    int PassSettingsToEngine(int32_t job);
    // The text, line by line; -1 when the lines are unavailable.
    int PassTextLines(int32_t job);

    // --- State flags and modified state -------------------------------------------------------------
    void SetStateFlags(uint32_t bits, bool on);
    // 1 unmodified, 2 modified, 4 read from the edit document, 8 also sets modifiedatsave.
    void UpdateModifiedState(int32_t flags);
    void UpdateTabCaption(int32_t flags);

    // --- Major-change copies ------------------------------------------------------------------------
    // This new version takes the older one's state (flag 2: its own results cleared; flag 4: keeps its list).
    int TakeStateFrom(fileinfoclass* older, int32_t flags);
    // The older version becomes the undo copy (owned from now on); at most three undo copies are kept.
    void SetUndoCopy(fileinfoclass* older, const char16_t* description);
    // After undoing a major change: this restored version keeps `current` as its redo copy (owned).
    void SetRedoCopy(fileinfoclass* current);
    void FreeMajorChangeCopies();

    // --- File type ------------------------------------------------------------------------------------
    // Determines the file type and applies its schemes and word separators; 1 without edit document, 0.
    int ApplyFileType();

    // --- Validator messages (defined in fileinfomessages.cpp) ---
    // The messages are read from the results handle when first needed (flag 8; flag 0x40 also sets
    // docflags' XHTML bit from the text). 3 already loaded, 4 no results, -1 a message could not be made.
    int LoadMessages(int32_t flags);
    // Flag 1: the message's line column text from its line; -1 for a null message.
    int SetMessageLineText(msginfoclass* message, int32_t flags);
    // A bookmark at every located message, then the line marks; -8 without bookmark collection.
    int SetMessageBookmarks();
    // The 1-based line of message bookmark `bookmark`, -1 when it does not exist; flag 1 deletes it.
    int FindMark(platform::EditDocument* document, int32_t bookmark, int32_t flags);
    // Removes every line mark (flag 1: and repaints the views showing the document).
    int ClearLineMarks(int32_t flags);
    // The line mark kind of a 0-based line (1 error, 2 warning, 3 comment), 0 when none.
    int GetLineMarkKind(int line) const;
    // Replaces the line's mark with one of the kind; 1, or 0 when that failed.
    int SetLineMarkKind(int line, int kind);
    // Marks the message lines by the editor options; 3 when the messages are not loaded.
    int UpdateLineMarks();
    // Fills the results list with this document's messages (flag 1: lines brought up to date first;
    // flag 2: even when it shows them already), or shows its placeholder without results. -1 without list
    // or edit document, 1 placeholder, 2 already shown, 0 filled.
    int FillMessageList(int32_t flags);
    // Sorts the results list; flag 1: by the clicked column (0 type, 1 line, 2 text), toggling.
    int SortResults(int column, int32_t flags);
    // Message lines follow their bookmarks after edits, and the engine is told of each moved line.
    int UpdateMessageLines();
    // Refills the results list when the message page is shown (flag 0x10: then the summary and the
    // selected message). 3 while shutting down, else the fill's result or 0.
    int UpdateResultsView(int32_t flags);
    // Flag 1 clears the results (list, messages, line marks, the handle unless flag 8); flag 2 (implies 4)
    // refreshes the results view, unless flag 0x10 and the list shows another document.
    int ClearResults(int32_t flags);
    // Shows a message: its text, the editor page, and unless flag 1 the caret at its bookmark with its span
    // selected. -1 null message, -2 no view of this document or no bookmarks, else 0.
    int GoToMessage(msginfoclass* message, int32_t flags);
    // Flag 1 (not with 2): all messages as text to the clipboard, or with flag 8 only the current one.
    // 0 copied, 1 nothing copied.
    int ExportMessagesToClipboard(int32_t flags);
    // The loaded message with this 1-based number, null when there is none (the results list finds its
    // rows' messages through it).
    msginfoclass* FindLoadedMessage(int32_t number) const;
    // The list reflects the current results handle.
    uint8_t messagesloaded = 0;
    // --- end of validator messages ---

    // --- Members, in the order of the record --------------------------------------------------------
    StrStoreW displayname;
    StrStoreW infotext;
    StrStoreW copyfilename;
    // The code page and signature the copy/backup was last written with; unset until one was written
    // (then the document's own encoding is offered). A new version takes it over with the copy's name.
    std::optional<std::pair<int32_t, bool>> copyencoding;
    // What each edit view (by its object name) showed of this document when it last showed it: the
    // caret, scroll position and folds come back with the tab.
    QHash<QString, std::shared_ptr<platform::EditViewState>> viewstates;
    int32_t codepage = -1;
    uint8_t bom = 0;
    int32_t hasfilename = 0;
    std::unique_ptr<platform::EditDocument> editdocument;
    // The bookmark and line-mark collections belong to the edit document; these point at it while it
    // exists (null: no collection).
    platform::EditDocument* marks = nullptr;
    platform::EditDocument* linemarks = nullptr;
    StrStoreW linemarkname;
    // The results list's rows: the model of the window's list view (the view itself is the window's).
    QPointer<ResultsListModel> resultslist;
    QPointer<QTabWidget> resultspages;
    int32_t filetype = 0;
    uint32_t docflags = 0;
    uint32_t stateflags = 0;
    std::unique_ptr<PointerArrayManagerW> messages;  // msginfoclass, owned
    PointerArrayManagerW* filearray = nullptr;        // not owned
    int32_t forcedfiletype = -1;
    uint32_t sortorder = 0;
    std::unique_ptr<fileinfoclass> undocopy;
    std::unique_ptr<fileinfoclass> redocopy;
    StrStoreW changedescription;
    int32_t messagelinecount = -1;
    uint32_t resultflags = 0;
    int32_t loadcodepage = -1;
    uint8_t loadbom = 0;
    msginfoclass* currentmessage = nullptr;
    StrStoreW lasterror;
    // Why the last save was refused when the code page could not hold characters of the text (found while
    // it was written); empty otherwise.
    QString unwritable;
    int32_t resulthandle = -1;
    std::unique_ptr<fileinfoextraclass> webdata;
    uint64_t filetime = 0;
    uint8_t filetimevalid = 0;
    int64_t filesize = 0;
    int32_t lastmodifiedstate = -1;
    uint8_t modifiedatsave = 0;
    StrStoreW filename;

    // A number unique to this open document (the temporary name of an untitled document).
    const uint32_t documentnumber;
};

// "\"name\"" (flag 1), with " [address]" for a web document; empty without flag 1.
StrStoreW DescribeDocument(fileinfoclass* document, int32_t flags);
// The file type of a name (flag 2: the name is an address; flag 1: a name without extension takes the
// no-extension type); an empty name gives 7. The matching parser is handed out when asked for.
int32_t GetFileTypeOfName(const char16_t* name, parserclass** parser, int32_t flags);
int32_t GetFileTypeOfFileName(const StrStoreW& name, parserclass** parser, int32_t flags);
// The engine's "links" part: its item count (flag 4 needed, else -1); 0 without results or part.
int32_t GetLinkCount(int32_t results, int32_t flags);
bool IsUnicodeCodePage(const fileinfoclass* document);
bool HasWebOrigin(const fileinfoclass* document);
bool AreAllDocumentsSaved(const PointerArrayManagerW* list);
bool IsEditDocumentEmpty(const platform::EditDocument* document);
fileinfoclass* FindDocumentByEditDocument(const PointerArrayManagerW* list, const platform::EditDocument* document,
                                          int32_t flags);
// 0: the file type of every document (true when any failed); 2: every document's line marks, then the
// main window's interface.
bool UpdateAllDocuments(PointerArrayManagerW* list, int32_t flags);
void FreeAllMajorChangeCopies(PointerArrayManagerW* list);
// The scheme error box of ApplyFileType shows once per run; this lets it show again (tests).
void ResetSchemeErrorNotice();

// File types of the parser table that the document code names.
namespace filetypes {
inline constexpr int32_t Html = 1;
inline constexpr int32_t Other = 7;
inline constexpr int32_t NoSyntax = 8;
inline constexpr int32_t NoExtension = 10;
inline constexpr int32_t Css = 11;
inline constexpr int32_t JavaScript = 13;
inline constexpr int32_t Php = 33;
}  // namespace filetypes
