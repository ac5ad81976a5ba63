// StrStoreW: the main program's own growable UTF-16 string, held by value everywhere (file names, messages,
// registry values, document lines). It keeps its length, grows in steps that depend on its size, gives a
// large buffer back when reused for a short text, converts from the ANSI and any Windows code page, and keeps
// an ANSI copy on request. It converts to and from QString without loss (both are UTF-16).
// The free functions below work on plain 0-terminated UTF-16 texts with the same rules.
#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>

class StrStoreW {
public:
    // Flags of find / FindInText.
    static constexpr int32_t FindAtEnd = 2;  // only a match that ends the text
    static constexpr int32_t FindNoCase = 4; // case-insensitive
    // Flags of FindLastSubString.
    static constexpr int32_t FindLastCase = 2; // case-sensitive (default: case-insensitive)
    // Flags of endsWith / TextEndsWith.
    static constexpr int32_t EndsNoCase = 1;
    // Modes of trim.
    static constexpr int32_t TrimBoth = 0;
    static constexpr int32_t TrimStart = 1;
    static constexpr int32_t TrimEnd = 2;
    // Flags of collapseWhitespace.
    static constexpr int32_t CollapseKeepQuoted = 1;
    // Flags of takeFirstToken.
    static constexpr int32_t TokenCutSource = 1;    // the source keeps only what follows the token
    static constexpr int32_t TokenQuotedSpaces = 2; // a double-quoted run may hold plain spaces
    static constexpr int32_t TokenRemoveQuotes = 4; // removeQuotes on the token
    // Flags of removeCharacters / removeEnding.
    static constexpr int32_t RemoveFromEnd = 1;
    static constexpr int32_t RemoveLeadingBars = 2; // leading spaces and '|'
    static constexpr int32_t RemoveFromStart = 4;
    // Flags of findInCommaList.
    static constexpr int32_t CommaListSearch = 1;
    // Flags of decodeCharacterReferences.
    static constexpr int32_t DecodeCountUnknown = 2;
    // Flags of encodeEntities.
    static constexpr int32_t EncodeOnlyAmpersand = 2; // leave < and > alone
    static constexpr int32_t EncodeQuotes = 4;

    // Asked by decodeCharacterReferences about a "&name;" it cannot decode: name points after the "&",
    // length counts the units up to (not including) the ";". True means the reference is known.
    using ReferenceNameFunc = bool (*)(const char16_t* name, int32_t length, void* data);

    StrStoreW();
    StrStoreW(const char16_t* text); // null counts as empty
    explicit StrStoreW(const char* ansiText);
    explicit StrStoreW(const QString& text);
    explicit StrStoreW(std::u16string_view text);
    StrStoreW(const StrStoreW& other);
    StrStoreW(StrStoreW&& other) noexcept;
    StrStoreW& operator=(const StrStoreW& other);
    StrStoreW& operator=(StrStoreW&& other) noexcept;
    ~StrStoreW();

    // The read interface.
    const char16_t* getString() const { return buffer.get(); }
    int32_t getStringLength() const { return length; }
    uint32_t getAllocSize() const { return allocsize; }
    bool isEmpty() const { return length == 0; }
    std::u16string_view view() const { return {buffer.get(), size_t(length)}; }
    QString toQString() const;
    static StrStoreW fromQString(const QString& text) { return StrStoreW(text); }
    void setQString(const QString& text);
    bool operator==(const StrStoreW& other) const { return view() == other.view(); }
    bool operator!=(const StrStoreW& other) const { return !(*this == other); }

    // Assigning; each replaces the whole text.
    void setString(const char16_t* text, int32_t count = -1);
    void setStringA(const char* text, int32_t count = -1);
    StrStoreW& assignNarrow(const char* text);
    StrStoreW& assignCharacter(char16_t c);
    void setRange(const char16_t* first, const char16_t* last);
    void setRangeA(const char* first, const char* last);
    void setSubString(const StrStoreW& source, int32_t first, int32_t last = -1);
    // Room for size characters; the length becomes size - 1, every position filled with fill (0 without one).
    // Returns false, unchanged, when the buffer cannot be allocated.
    bool setBufferSize(uint32_t size);
    bool setBufferSize(uint32_t size, char16_t fill);
    int64_t setStringFromCodePage(const char* bytes, uint64_t count, int32_t codePage);
    void unAllocate(int32_t needed);

    // Appending.
    void appendString(const char16_t* text, int32_t count = -1);
    void appendStringA(const char* text, int32_t count = -1);
    StrStoreW& appendNarrow(const char* text);
    StrStoreW& appendCharacter(char16_t c);
    StrStoreW& appendInteger(int32_t value);
    StrStoreW& appendUnsigned(uint32_t value);
    StrStoreW& appendStore(const StrStoreW& other);
    StrStoreW& operator+=(const StrStoreW& other) { return appendStore(other); }
    // Makes room for a text of capacity - 1 characters without changing it (joiners of many lines use it so
    // a large text is built with one allocation).
    void reserve(uint32_t capacity);

    // Converting out: an ANSI copy in the system code page, valid until the next getStringA that finds a
    // different text, or the destructor.
    const char* getStringA();

    // Editing in place.
    int32_t replaceCharacter(char16_t from, char16_t to);
    int32_t replaceAll(const char16_t* pattern, const char16_t* replacement, bool caseSensitive);
    int32_t replaceLast(const char16_t* pattern, const char16_t* replacement);
    void trim(int32_t mode = TrimBoth);
    bool removeQuotes();
    int32_t collapseWhitespace(int32_t flags = 0);
    // Takes the first token of source into this string; returns its length.
    int32_t takeFirstToken(StrStoreW& source, int32_t flags = 0);
    int32_t truncateAt(char16_t c);
    int32_t removeCharacters(int32_t count, int32_t flags);
    int32_t removeEnding(const char16_t* ending, int32_t flags);
    void toLower();
    void toUpper();
    int32_t toLowerCount();
    int32_t toUpperCount();

    // Searching and comparing; positions are indexes, -1 when there is none.
    int32_t find(const char16_t* pattern, int32_t flags = 0) const;
    int32_t findInCommaList(const char16_t* list, int32_t flags) const;
    int32_t findInCommaList(const StrStoreW& list, int32_t flags) const {
        return findInCommaList(list.getString(), flags);
    }
    bool hasCharacter(char16_t c) const;
    char16_t lastNonSpaceCharacter() const;
    bool endsWith(const char16_t* ending, int32_t flags = 0) const;
    bool endsWithCase(const char16_t* ending) const { return endsWith(ending, 0); }
    bool endsWithNoCase(const char16_t* ending) const { return endsWith(ending, EndsNoCase); }
    bool endsWithSpace() const;

    // Character references and markup (the text conversions).
    int32_t decodeCharacterReferences(int32_t flags = 0, ReferenceNameFunc callback = nullptr,
                                      void* data = nullptr);
    // The code point of the reference at the start of text (which follows an "&"), 0 when there is none;
    // *spanLength receives the units it spans including the ";".
    static char32_t decodeReference(const char16_t* text, int32_t* spanLength);
    const char16_t* encodeEntities(const StrStoreW& source, int32_t* count = nullptr, int32_t flags = 0);
    int32_t removeTags();
    // Removes the switch and the value after it; with SwitchWithoutValue only the switch. 2 removed,
    // 1 not found.
    static constexpr int32_t SwitchWithoutValue = 1;
    int32_t removeSwitch(const char16_t* switchText, int32_t flags = 0);

    // Path and URL resolving (PathResolve.cpp). The Windows-style forms keep the behaviour stored files and
    // URLs made there need; the Native forms are for this system's "/" paths.
    int32_t ResolveRelativePath(const char16_t* base, const char16_t* link, int32_t flags);
    void ResolveNetworkPathReference(const char16_t* base, const char16_t* link, int32_t flags,
                                     int32_t* status = nullptr);
    bool ExtractFileNamePart(const char16_t* text);
    bool ExtractNativeFileNamePart(const char16_t* text);
    void ExtractUrlFileName(const char16_t* url, int32_t flags = 0);
    void RemoveUrlFragment(const char16_t* text);
    void RemoveUrlQuery(const char16_t* text);
    int32_t FileUrlToPath();
    int32_t FileUrlToNativePath();
    void CollapseDotSegments(const char16_t* text, int32_t flags, int32_t* status = nullptr);
    int32_t removeFragment(StrStoreW* fragment = nullptr);
    int32_t removeLastPathPart(int32_t flags);
    bool removeFileName(int32_t flags = 0);
    bool removeNativeFileName(int32_t flags = 0);

private:
    // Replaces the buffer by one of exactly newSize characters holding the first keep characters.
    bool reallocate(uint32_t newSize, int32_t keep);
    bool ownsPointer(const char16_t* p) const { return p >= buffer.get() && p < buffer.get() + allocsize; }
    void setLength(int32_t n) {
        length = n;
        buffer[size_t(n)] = 0;
    }

    std::unique_ptr<char16_t[]> buffer;
    uint32_t allocsize = 0;
    std::unique_ptr<char[]> narrowcopy;
    int32_t length = 0;
};

// toLowerCount and toUpperCount on a text the caller owns (changed in place; the count is returned).
int32_t LowerCaseCounting(char16_t* text, int32_t length);
int32_t UpperCaseCounting(char16_t* text, int32_t length);

// Swaps the two bytes of each 16-bit unit in place (big-endian UTF-16 to little-endian); returns 0.
int SwapByteOrder(void* data, size_t units);

int32_t FindInText(const char16_t* text, const char16_t* pattern, int32_t flags = 0);
int32_t FindSubString(const char16_t* text, const char16_t* pattern);
int32_t FindSubStringNoCase(const char16_t* text, const char16_t* pattern);
int32_t FindSubStringUpperFirst(const char16_t* text, const char16_t* pattern);
int32_t FindLastSubString(const char16_t* text, const char16_t* pattern, int32_t flags = 0);
int32_t FindCharacterFrom(const char16_t* text, char16_t c, int32_t start);
const char16_t* FindLastCharacter(const char16_t* text, char16_t c);
bool TextEndsWith(const char16_t* text, const char16_t* ending, int32_t flags = 0);
inline bool TextEndsWithNoCase(const char16_t* text, const char16_t* ending) {
    return TextEndsWith(text, ending, StrStoreW::EndsNoCase);
}
