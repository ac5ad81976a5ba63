// Conversions the main program applies to texts it reads from and writes to web documents, file names,
// URLs and command lines: character references, charset names, file extensions with language suffixes,
// URL query encoding, command-line switches, number and name checks, and English plurals. The ones that
// change a string in place are members of StrStoreW (declared in StrStoreW.h, defined with these).
#pragma once
#include "StrStoreW.h"

#include <cstdint>
#include <string_view>

// Flags of DecodeBasicEntities.
inline constexpr int32_t DecodeAmp = 1;
inline constexpr int32_t DecodeLt = 2;
inline constexpr int32_t DecodeGt = 4;
inline constexpr int32_t DecodeQuot = 8;
StrStoreW DecodeBasicEntities(const char16_t* text, int32_t flags);

// Every character written as "&#" decimal ";" (a character beyond U+FFFF as one reference, not two
// surrogate halves); *count receives the number of references.
StrStoreW EncodeNumericReferences(const StrStoreW& source, int32_t* count = nullptr);
// The same in two steps for a caller that owns its buffer: the length of the result, then the references
// written into room of that length (returns the end of what it wrote; *count as above).
int64_t NumericReferencesLength(std::u16string_view source);
char16_t* WriteNumericReferences(std::u16string_view source, char16_t* out, int32_t* count = nullptr);

// encodeEntities (StrStoreW.h) in two steps: the length of the result, with *count the characters
// replaced, then the result written into room of that length (returns its end). Flags are encodeEntities'.
int64_t EncodedEntitiesLength(std::u16string_view source, int32_t flags, int32_t* count = nullptr);
char16_t* WriteEncodedEntities(std::u16string_view source, int32_t flags, char16_t* out);

// The Windows code page of a charset name (case-insensitive), -1 when unknown: the code-page table's
// mapping (platform::codePageForCharset), the one that document declarations are read with too.
int32_t CharsetToCodePage(const char16_t* charset);

// Flags of GetFileExtension.
inline constexpr int32_t ExtStopAtBackslash = 1;
inline constexpr int32_t ExtStopAtSlash = 2;  // at a slash or a backslash
inline constexpr int32_t ExtFromUrl = 4;      // reduce a URL to its file name first
inline constexpr int32_t ExtSkipLanguage = 8; // index.html.en gives html
StrStoreW GetFileExtension(const char16_t* path, int32_t flags);
// Whether the last extension names the language of a content-negotiated page ("en" of index.html.en).
bool IsLanguageSuffix(const char16_t* extension);

// Flags of AddDefaultExtension.
inline constexpr int32_t ExtOnlyWhenNoSuchFile = 1;
StrStoreW AddDefaultExtension(const char16_t* path, const char16_t* extension, int32_t flags);

// Text for a URL query: space as "+", ASCII letters and digits as they are, everything else percent-encoded
// (units up to 0xFF as one byte, others as their UTF-8 bytes), so no control character reaches a request.
StrStoreW UrlEncodeText(const char16_t* text);

int32_t HasSwitch(const char16_t* line, const char16_t* switchText);
inline constexpr int32_t DelimitedUpperFirst = 1;
int32_t FindDelimitedWord(const char16_t* text, const char16_t* word, char16_t delimiter, int32_t flags);

// A signed decimal number after optional white space, clamped to 32 bits; *end is set after it.
int32_t ParseInteger(const char16_t* text, const char16_t** end = nullptr);

// Flags of CheckNumberText.
inline constexpr int32_t NumSkipLeadingSpace = 0x1;
inline constexpr int32_t NumSkipTrailingSpace = 0x2;
inline constexpr int32_t NumAllowMinus = 0x4;
inline constexpr int32_t NumRequireMinus = 0x8;
inline constexpr int32_t NumAllowPoint = 0x10;
inline constexpr int32_t NumRequirePoint = 0x20;
inline constexpr int32_t NumAllowPercent = 0x40;
inline constexpr int32_t NumRequirePercent = 0x80;
inline constexpr int32_t NumReturnCode = 0x100;
inline constexpr int32_t NumFlagAbove100 = 0x200;
int32_t CheckNumberText(const char16_t* text, int32_t flags);

// kind 1: true when the text is not a name (a letter, then letters, digits and "-"); kind 2: true when
// every character is a digit (also for the empty text); other kinds false.
bool CheckNameOrNumber(const char16_t* text, int32_t kind);

// list ends with an empty text (or null). flags 1: case-sensitive.
bool IsInStringList(const char16_t* text, const char16_t* const* list, int32_t flags);

// The word, followed by "s" unless count is 1; empty for a null word.
StrStoreW MakePlural(const char16_t* word, int32_t count);
// The same as a QString, for notices built with Qt's string formatting.
inline QString MakePluralText(const char16_t* word, int32_t count) { return MakePlural(word, count).toQString(); }
