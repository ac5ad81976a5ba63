// Taking file paths and URLs apart and resolving relative links against the document that holds them.
// These work on plain UTF-16 texts; the StrStoreW members of the same names wrap them. The Windows-style
// forms (backslash, drive letters, "file:" to "C:\...") behave exactly as stored files and URLs made on
// Windows need; the native forms beside them are for local Linux paths ("/" only, a ":" is an ordinary
// character, "file:" addresses keep their root and have their percent escapes decoded).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pathresolve {

// Separator flags of CollapseDotSegments, removeLastPathPart and ResolveRelativePath.
constexpr int kBackslash = 1;
constexpr int kSlash = 2;
// ResolveRelativePath: the base names a file, whose last part is dropped first.
constexpr int kBaseIsFile = 4;
// The separator flag for local paths on this system.
constexpr int kNativeSeparator = kSlash;

// Results of ResolveRelativePath.
constexpr int kResolved = 0;
constexpr int kAboveBase = -1;
constexpr int kNoSeparatorFlag = -2;
constexpr int kCollapseFailed = -3;

// Trims with the foundation's notion of white space.
std::u16string Trimmed(std::u16string_view text);

int HasSchemeOrDrive(std::u16string_view text);
bool IsDrivePath(std::u16string_view text, int flags);
// The native question behind IsDrivePath: is this an absolute local path.
bool IsAbsoluteNativePath(std::u16string_view text);

// Returns 1 when a part was removed, 0 when not, -1 without a separator flag. `text` is trimmed and loses a
// trailing separator in any case.
int RemoveLastPathPart(std::u16string &text, int flags);
// `status` receives 0, -1 (no separator flag) or -2 (".." above the first part); on failure the result is
// empty.
std::u16string CollapseDotSegments(std::u16string_view text, int flags, int &status);
// Returns the result code; `out` is empty on failure.
int ResolveRelativePath(std::u16string &out, std::u16string_view base, std::u16string_view link, int flags);
// Empty `out` when the base is neither a local path nor a URL with a scheme; `status` is the collapse status.
void ResolveNetworkPathReference(std::u16string &out, std::u16string_view base, std::u16string_view link,
                                 int flags, int &status);

// After the last backslash or colon; `found` tells whether there was one.
std::u16string ExtractFileNamePart(std::u16string_view text, bool &found);
// After the last "/" only.
std::u16string ExtractNativeFileNamePart(std::u16string_view text, bool &found);
std::u16string ExtractUrlFileName(std::u16string_view url, int flags);
std::u16string RemoveUrlFragment(std::u16string_view text);
std::u16string RemoveUrlQuery(std::u16string_view text);
// "file:/..." to "C:\..." style (all slashes after "file:" dropped, the rest's slashes to backslashes,
// percent escapes decoded); false, text unchanged, for anything else.
bool FileUrlToPath(std::u16string &text);
// "file:/..." to a local path that keeps its root "/" (and drops a "localhost" host); percent escapes
// decoded as UTF-8.
bool FileUrlToNativePath(std::u16string &text);
// Decodes %XX escapes as UTF-8 bytes; a text whose escapes do not form valid UTF-8 is left as it is.
std::u16string DecodePercentEscapes(std::u16string_view text);

}  // namespace pathresolve

// The free functions of the string class's path family, on 0-terminated UTF-16 texts (null = empty).
int HasSchemeOrDrive(const char16_t *text);
bool IsDrivePath(const char16_t *text, int32_t flags);
bool IsAbsoluteNativePath(const char16_t *text);
// Terminates the text after its last backslash, or with flag 1 at it; false when there is none.
bool CutAtLastBackslash(char16_t *text, int32_t flags);
// The same at the last "/", for local paths.
bool CutAtLastSlash(char16_t *text, int32_t flags);
