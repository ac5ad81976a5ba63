// A text held as a list of lines: whole-file loading with code-page detection, splitting texts into lines
// and joining them again, sorting, content guesses, and a read cursor with the readers the node tree
// reader and the other small parsers take texts apart with. It is not the editor's document model.
#pragma once

#include "TextFileLimit.h"
#include "ErrorStoreW.h"
#include "IntStoreW.h"
#include "PointerArrayManagerW.h"
#include "SpecificLocationW.h"
#include "StrStoreExW.h"
#include "StrStoreW.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class FileStoreW {
public:
    // loadWholeFile / loadFileEx flags.
    static constexpr int kReplaceCrCrLf = 1;     // every CR CR LF becomes one CR after loading
    static constexpr int kNoUnicodeTest = 2;     // do not test signature-less data for UTF-16
    static constexpr int kHonourXmlEncoding = 4; // an XML declaration naming utf-8 selects UTF-8

    // addLine / addText flags.
    static constexpr int kLeaveLastLineOpen = 1;
    static constexpr int kDecodeBasicEntities = 2;
    static constexpr int kOpenUnlessFinalLf = 4;
    static constexpr int kDecodeAllReferences = 8;

    // getWholeText flags.
    static constexpr int kJoinLines = 1;
    static constexpr int kJoinWithCrLf = 2;
    static constexpr int kReturnText = 4;

    // Cursor reader flags.
    static constexpr int kReaderRequired = 1;
    static constexpr int kCollapseWhiteSpace = 2;  // readToText
    static constexpr int kAcrossLines = 4;         // readToText
    static constexpr int kSkipWhiteSpaceFirst = 1; // peekNextChar, matchText
    static constexpr int kMoveAfterMatch = 2;      // matchText

    static constexpr int32_t kFailed = -1000000000;

    // Error identifiers.
    static constexpr int32_t kErrCannotOpen = 2006040600;
    static constexpr int32_t kErrSeekEnd = 2006040601;
    static constexpr int32_t kErrTell = 2006040602;
    static constexpr int32_t kErrSeekStart = 2006040603;
    static constexpr int32_t kErrRead = 2006040604;
    static constexpr int32_t kErrAllocate = 2006040605;
    static constexpr int32_t kErrNullFile = 9805261;
    static constexpr int32_t kErrAddLine = 9805247;

    // Files above this size are refused with kErrAllocate: their text would not fit the strings' signed
    // 32-bit lengths (UTF-16 doubles the bytes of a UTF-16 file's characters, and 8-bit texts take one
    // unit per byte).
    static constexpr int64_t kMaxFileSize = platform::kMaxTextFileBytes;

    FileStoreW();
    ~FileStoreW();
    FileStoreW(const FileStoreW &) = delete;
    FileStoreW &operator=(const FileStoreW &) = delete;

    void clear();

    // Loading. `fileName` is a UTF-16 path; `mode` is the C library's open mode ("rb").
    int32_t loadFileEx(const char16_t *fileName, const char *mode, int32_t codePage, int flags);
    int32_t loadFileEx(FILE *file, bool closeFile, int32_t codePage, int flags);
    int32_t loadWholeFile(FILE *file, int32_t codePage, int flags);
    int32_t parseWholeFile();

    // Lines and text.
    int32_t addText(const char16_t *text, int flags);
    // On success the text is consumed (the pointer is reset) and the result is 0; -2 leaves it with the
    // caller (the text should continue an open last line that does not exist). A null text is empty.
    int32_t addLine(std::unique_ptr<StrStoreW> &text, int flags);
    // With kJoinLines the target becomes the lines joined by LF (CR LF with kJoinWithCrLf), no break after
    // the last. Returns the target's text, or null for a null target.
    const char16_t *getWholeText(StrStoreW *target, int flags);
    const char16_t *getLine(int32_t index) const;
    const char16_t *gotoLine(int32_t index, SpecificLocationW *copy = nullptr);
    int32_t lineCount() const;

    void sortLinesAscending();
    void sortLinesDescending();
    void sortLinesAscendingNoCase();
    void sortLinesDescendingNoCase();

    bool looksLikeHtml() const;
    bool looksLikeCss() const;
    bool looksLikeJavaScript() const;

    // Cursor readers.
    char16_t getCursorChar() const;
    const char16_t *getCursorPointer() const;
    char16_t peekNextChar(int flags) const;
    void setCursor(int32_t line, int32_t column);
    void setCursorToPointer(const char16_t *pointer);
    int32_t skipWhiteSpace();
    bool isAtEnd() const;
    bool matchText(const char16_t *text, int flags);
    bool findCharInLine(char16_t c, int flags) const;
    bool findTextInLine(const char16_t *text, int flags) const;
    int32_t readToChar(StrStoreExW *target, char16_t c, int flags);
    int32_t readToText(StrStoreExW *target, const char16_t *text, int flags);
    void readToken(StrStoreExW *target);
    int32_t readToCharAsLines(FileStoreW *target, char16_t c, int flags);
    int32_t readToTextAsLines(FileStoreW *target, const char16_t *text, int flags);

    // Members in the documented order; the application core reads lines, codePage, hasSignature and
    // fileName directly.
    uint8_t hasSignature = 1;
    const char16_t *currentline = nullptr;
    IntStoreW counters;
    ErrorStoreW error;
    StrStoreW fileName;
    StrStoreExW wholeText;
    StrStoreExW scratch;
    SpecificLocationW cursor;
    PointerArrayManagerW lines;
    int32_t userint = 0;
    int32_t codePage = 0;

private:
    StrStoreW *lineAt(int32_t lineNumber) const;  // 1-based, null past the end or for an empty slot
    int32_t cursorIndex() const;                  // 0-based index of the cursor's character
    void moveCursorTo(int32_t lineNumber, int32_t index);
    int32_t appendNewLine(const char16_t *text, int32_t count, int flags);
    void resetCounters();
    template <typename Less> void sortLines(Less less);
};
