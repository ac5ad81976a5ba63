// One validator message of a document (msginfoclass), the loading of a document's messages from the
// engine's results handle with the counters kept beside the list, the order of the results list, the
// text of the clipboard export, and the message bookmarks and line marks in an edit document. The
// document's own operations on its messages are in fileinfomessages.cpp; the list model in
// ResultsListModel.h.
#pragma once

#include "PointerArrayManagerW.h"
#include "StrStoreW.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class fileinfoclass;
namespace platform {
class EditDocument;
}

// Image indexes of the results list.
inline constexpr int32_t kMessageImageError = 0;
inline constexpr int32_t kMessageImageWarning = 1;
inline constexpr int32_t kMessageImageComment = 2;
inline constexpr int32_t kMessageImageMessage = 3;

// Extra integers of a document's message list.
namespace messageextra {
inline constexpr int32_t Count = 0;
inline constexpr int32_t Errors = 1;
inline constexpr int32_t Warnings = 2;
inline constexpr int32_t Comments = 3;
inline constexpr int32_t Messages = 4;
inline constexpr int32_t Sum = 17;
}  // namespace messageextra

// Bits of the results-list sort key.
namespace sortkey {
inline constexpr uint32_t Ascending = 0x1;
inline constexpr uint32_t ByType = 0x2;
inline constexpr uint32_t Sorted = 0x4;
inline constexpr uint32_t ByLine = 0x8;
inline constexpr uint32_t ByText = 0x10;
}  // namespace sortkey

class msginfoclass {
public:
    msginfoclass() = default;
    // Deletes the message's bookmark in its owner's edit document.
    ~msginfoclass();
    msginfoclass(const msginfoclass&) = delete;
    msginfoclass& operator=(const msginfoclass&) = delete;

    // Appends `text` to the output (emptied first unless flag 1).
    void AppendText(StrStoreW& output, int flags) const;

    int32_t character = -1;
    int32_t marklength = -1;
    int32_t number = -1;
    int32_t bookmark = -1;
    StrStoreW text;
    int32_t type = -1;
    int32_t line = -1;
    int32_t imageindex = -1;
    int32_t shown = 0;
    StrStoreW typename_;  // the type's name as the engine gives it ("typename" is a keyword)
    StrStoreW linetext;
    fileinfoclass* owner = nullptr;
    uint32_t flags = 0;
};

// The delete callback of a message list.
bool DeleteMessageItem(void* item);
// A message list that owns its messages, with its counters at 0.
void PrepareMessageList(PointerArrayManagerW& list);

// Empties the list and reads every message of the results handle into it (numbers from 1), with the
// counters by type stored in the list's extras. -1 when a message could not be made (the list keeps what
// was read), else 0.
int LoadMessagesFromResults(PointerArrayManagerW& list, int32_t results, fileinfoclass* owner);

// The line number as text, empty when the line is 0 or less.
void SetMessageLineText(msginfoclass& message);

// One message as a line of the export: "3. Warning in line 12 at character 5: text" and two line breaks;
// with a negative index neither the number nor the second line break. A null message gives empty text.
void FormatMessageLine(const msginfoclass* message, StrStoreW& output, int index);
// The whole export: the two header lines and every message of the list.
QString BuildMessageExportText(const QString& documentname, const QString& homeaddress,
                               const PointerArrayManagerW& list);

// Order value of a type caption, ignoring case: "Error" 1, "Warning" 2, "Message" 3, "Comment" 4, else -1.
int MessageTypeOrder(const QString& caption);
// The key after a click on results column 0 (type), 1 (line) or 2 (text): the same column toggles the
// direction, another one sorts ascending by it.
uint32_t SortKeyAfterClick(uint32_t key, int column);
// What the results order looks at in one row, worked out once per row from the row's texts: the type
// caption's order value, the line column as a number (an empty one counts as 999999999) and the text.
struct MessageRowKey {
    int type = -1;
    int64_t line = 999999999;
    QString text;
};
MessageRowKey MessageRowKeyOf(const QString& caption, const QString& linetext, const QString& text);
// The row indexes in the order of the key (a stable sort; no key bit or no Sorted bit keeps the order).
std::vector<size_t> MessageRowOrder(const std::vector<MessageRowKey>& rows, uint32_t key);
// Puts the rows into the order of the key.
void SortMessageRows(std::vector<msginfoclass*>& rows, uint32_t key);

// --- bookmarks and line marks -------------------------------------------------------------------------

// Message bookmarks are numbered from 0; at most kLastMessageBookmark + 1 messages get one. Once more than
// kBookmarkNoticeAfter were placed, the user is told (once per run) that later ones may be missing.
inline constexpr int32_t kLastMessageBookmark = 0x8000;
inline constexpr int32_t kBookmarkNoticeAfter = 10000;

// Bits of prgconfigclass::configflags40 that choose the message line marks.
namespace linemarkflag {
inline constexpr uint32_t MarkLines = 0x20000000;  // mark message lines at all
inline constexpr uint32_t Errors = 0x01000000;
inline constexpr uint32_t Warnings = 0x02000000;
inline constexpr uint32_t Comments = 0x00100000;
}  // namespace linemarkflag

// The notices that are shown once per run.
struct MessageRunFlags {
    bool bookmarknoticeshown = false;
    bool phptipqueued = false;
};
MessageRunFlags& messagerunflags();

// Removes every message bookmark of the document and places one for each message of the list that lies in
// the text: at its line's start plus `character` - 1, not beyond the line's end. Messages on no line, past
// the text or past the last bookmark number get bookmark -1. `notice` runs (once per run) when a message is
// reached after more than kBookmarkNoticeAfter bookmarks were placed. Returns the number placed.
int PlaceMessageBookmarks(platform::EditDocument& document, PointerArrayManagerW& list,
                          const std::function<void()>& notice);
// The 1-based line of message bookmark `number`, -1 when it does not exist; flag 1 also deletes it.
int FindMessageBookmarkLine(platform::EditDocument& document, int32_t number, int flags);
// Removes every line mark, then marks the lines of the list's messages by the bits of `configflags`
// (an error mark wins over a warning mark, which wins over a comment mark; type-3 messages never mark).
// Nothing is marked without linemarkflag::MarkLines. Returns the number of lines marked.
int MarkMessageLines(platform::EditDocument& document, const PointerArrayManagerW& list,
                     uint32_t configflags);
// Brings each bookmarked message's line in step with its bookmark after edits; `moved` is told the message
// whose line changed (after `line` and `linetext` were set). Returns the number of messages moved.
int FollowMessageBookmarks(platform::EditDocument& document, PointerArrayManagerW& list,
                           const std::function<void(msginfoclass&)>& moved);

// --- around the messages --------------------------------------------------------------------------

// 1 when one of the document's first two lines begins with "<!doctype" and contains "xhtml" (both
// ignoring case), else 0 (also for no document).
int HasXhtmlDoctype(const platform::EditDocument* document);
// The placeholder caption of the results list for kind 1; empty for other kinds.
QString GetValidateFirstText(int kind);
// The export line of a message in the form callers of the document use (document and flags change nothing).
void FormatMessageLine(const fileinfoclass* document, const msginfoclass* message, StrStoreW& output,
                       int index, int flags);

// The maker's home address named in the export header: "HomeAddress" of the settings key, else this.
inline constexpr const char16_t* kDefaultHomeAddress = u"https://www.orvane.com/";
QString MakerHomeAddress();
