// One validator message of a document (msginfoclass), the loading of a document's messages from the
// engine's results handle with the counters kept beside the list, the order of the results list and the
// text of the clipboard export. The results list widget, bookmarks and line marks live elsewhere.
#pragma once

#include "PointerArrayManagerW.h"
#include "StrStoreW.h"

#include <QString>

#include <cstdint>
#include <vector>

class fileinfoclass;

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
// Puts the rows into the order of the key (a stable sort; no key bit or no Sorted bit keeps the order).
void SortMessageRows(std::vector<msginfoclass*>& rows, uint32_t key);
