// Path and URL resolving on plain UTF-16 texts; see PathResolve.h.
#include "PathResolve.h"

#include "StrStoreW.h"
#include "WideText.h"

#include <QChar>
#include <QStringDecoder>

namespace pathresolve {

namespace {

constexpr std::u16string_view::size_type npos = std::u16string_view::npos;

// White space is whatever the platform's wide-character test counts, so Trimmed and everything
// built on it follow that test.
bool IsSpace(char16_t c)
{
    return platform::isWideSpace(c);
}

// With both bits set the slash wins; callers check first that at least one separator bit is set.
char16_t Separator(int flags)
{
    return (flags & kSlash) ? u'/' : u'\\';
}

// Compares without case by folding only A to Z to lower case, so "FILE:/" matches "file:/"; every
// other character must match exactly.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t a = text[i], b = prefix[i];
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = char16_t(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The part after "//": a "/" is appended when the link names only a host.
std::u16string NetworkLinkWithPath(std::u16string_view link)
{
    std::u16string result(link);
    // The search skips the leading "//", so "//host" becomes "//host/" while "//host/dir" is kept
    // as it is.
    if (link.substr(2).find(u'/') == npos)
        result += u'/';
    return result;
}

void ReplaceAll(std::u16string &text, char16_t from, char16_t to)
{
    for (char16_t &c : text)
        if (c == from)
            c = to;
}

}  // namespace

std::u16string Trimmed(std::u16string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    return std::u16string(text.substr(b, e - b));
}

int HasSchemeOrDrive(std::u16string_view text)
{
    const std::u16string t = Trimmed(text);
    const std::size_t k = t.find_first_of(u":/\\");
    return (k != npos && t[k] == u':') ? 1 : 0;
}

// Flag 1 asks for a drive root such as "C:\" and is tested first, while flag 2 is satisfied by
// "C:" alone; without either bit the answer is false.
bool IsDrivePath(std::u16string_view text, int flags)
{
    if (flags & 1)
        return text.size() >= 3 && IsAsciiLetter(text[0]) && text[1] == u':' && text[2] == u'\\';
    if (flags & 2)
        return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == u':';
    return false;
}

bool IsAbsoluteNativePath(std::u16string_view text)
{
    return !text.empty() && text[0] == u'/';
}

// Example with the slash flag: "a/b/c/" loses its trailing slash and then "/c", giving "a/b" and
// 1, while "abc" has no separator and gives 0.
int RemoveLastPathPart(std::u16string &text, int flags)
{
    if (!(flags & (kBackslash | kSlash)))
        return -1;
    const char16_t sep = Separator(flags);
    text = Trimmed(text);
    if (!text.empty() && text.back() == sep)
        text.pop_back();
    const std::size_t last = text.rfind(sep);
    if (last == npos)
        return 0;
    // Keep the "//" after a scheme and the two backslashes of a network path: below them there is no part.
    if (last > 0 && text[last - 1] == sep && text.find(sep) == last - 1)
        return 0;
    text.resize(last);
    return 1;
}

// Only "./" and "../" segments that follow a separator are touched, and each ".." removes the part
// already copied to the result; a trailing "/.." with no separator after it is copied as it
// stands.
std::u16string CollapseDotSegments(std::u16string_view text, int flags, int &status)
{
    if (!(flags & (kBackslash | kSlash))) {
        status = -1;
        return {};
    }
    const char16_t sep = Separator(flags);
    std::u16string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == sep) {
            const std::u16string_view rest = text.substr(i + 1);
            if (rest.size() >= 3 && rest[0] == u'.' && rest[1] == u'.' && rest[2] == sep) {
                // Example with the slash flag: "a/b/../c" reaches "/../" with "a/b" copied, which
                // becomes "a"; the next pass copies "/c", giving "a/c".
                if (RemoveLastPathPart(result, flags) != 1) {
                    status = -2;
                    return {};
                }
                i += 3;  // resume at the separator after ".."
                continue;
            }
            // A "/./" is skipped up to its second separator, so "a/./b" continues there and gives
            // "a/b".
            if (rest.size() >= 2 && rest[0] == u'.' && rest[1] == sep) {
                i += 2;
                continue;
            }
        }
        result += text[i];
        ++i;
    }
    status = 0;
    return result;
}

// Only links starting with "//" are handled; for anything else out stays empty with status 0,
// which the caller takes as not a network reference.
void ResolveNetworkPathReference(std::u16string &out, std::u16string_view base, std::u16string_view link,
                                 int flags, int &status)
{
    out.clear();
    status = 0;
    if (link.size() < 2 || link[0] != u'/' || link[1] != u'/')
        return;
    std::u16string joined;
    // A local base: a drive path, or (with the slash flag, for this system's paths) an absolute path.
    if (IsDrivePath(base, 1) || ((flags & kSlash) && IsAbsoluteNativePath(base))) {
        joined = u"file:" + NetworkLinkWithPath(link);
    } else {
        const std::size_t colon = base.find(u':');
        if (colon == npos || base.find(u"//") != colon + 1)
            return;
        joined = std::u16string(base.substr(0, colon + 1)) + NetworkLinkWithPath(link);
    }
    // The joined text is always collapsed with slashes, whatever separator the caller asked for.
    out = CollapseDotSegments(joined, kSlash, status);
}

int ResolveRelativePath(std::u16string &out, std::u16string_view baseText, std::u16string_view linkText,
                        int flags)
{
    out.clear();
    std::u16string link = Trimmed(linkText);
    std::u16string base(baseText);
    // A query in the base is kept only when the link is a bare fragment starting with "#".
    if (base.find(u'?') != npos && !(link.size() > 0 && link[0] == u'#'))
        base = RemoveUrlQuery(base);
    base = Trimmed(base);

    // A network link returns here only when it resolved; an empty result falls through, and the
    // link is then treated as an ordinary relative one.
    if (link.size() >= 2 && link[0] == u'/' && link[1] == u'/') {
        int status = 0;
        std::u16string network;
        ResolveNetworkPathReference(network, base, link, flags, status);
        if (status != 0)
            return kCollapseFailed;
        if (!network.empty()) {
            out = std::move(network);
            return kResolved;
        }
    }
    if (!(flags & (kBackslash | kSlash)))
        return kNoSeparatorFlag;
    const char16_t sep = Separator(flags);
    // A link with its own scheme or drive is only collapsed, and the base is ignored.
    const bool absoluteLink = HasSchemeOrDrive(link) != 0;
    int status = 0;
    if (!absoluteLink) {
        if ((flags & kBaseIsFile) && !(!base.empty() && base.back() == sep))
            RemoveLastPathPart(base, flags);
        if (!base.empty() && base.back() == sep)
            base.pop_back();
        base = CollapseDotSegments(Trimmed(base), flags, status);
        if (status != 0)
            return kCollapseFailed;
        if (!link.empty() && link[0] == sep) {
            while (RemoveLastPathPart(base, flags) == 1) {
            }
            link.erase(0, 1);
        }
        for (;;) {
            if (link.size() >= 2 && link[0] == u'.' && link[1] == sep) {
                link.erase(0, 2);
            } else if (link.size() >= 3 && link[0] == u'.' && link[1] == u'.' && link[2] == sep) {
                link.erase(0, 3);
                if (RemoveLastPathPart(base, flags) != 1)
                    return kAboveBase;
            } else {
                break;
            }
        }
    }
    const std::u16string joined = absoluteLink ? link : base + sep + link;
    std::u16string result = CollapseDotSegments(joined, flags, status);
    if (status != 0)
        return kCollapseFailed;
    out = std::move(result);
    return kResolved;
}

// The colon counts as a separator, so "C:x.txt" yields "x.txt"; with neither character the whole
// text comes back and found is false.
std::u16string ExtractFileNamePart(std::u16string_view text, bool &found)
{
    const std::size_t k = text.find_last_of(u"\\:");
    found = k != npos;
    return std::u16string(found ? text.substr(k + 1) : text);
}

std::u16string ExtractNativeFileNamePart(std::u16string_view text, bool &found)
{
    const std::size_t k = text.rfind(u'/');
    found = k != npos;
    return std::u16string(found ? text.substr(k + 1) : text);
}

std::u16string ExtractUrlFileName(std::u16string_view url, int flags)
{
    const std::size_t n = url.size();
    std::size_t start = 0, end = n;
    const std::size_t k = url.find_last_of(u"?/");
    if (k != npos && url[k] == u'?') {
        end = k;
        const std::size_t s = k == 0 ? npos : url.rfind(u'/', k - 1);
        start = s == npos ? 0 : s + 1;
    } else if (n >= 2) {
        const std::size_t s = url.rfind(u'/', n - 2);
        start = s == npos ? 0 : s + 1;
    }
    // Flag 2 also drops a fragment inside the name part, so "f.htm#top" gives "f.htm"; a "#"
    // before the last "/" is not looked at.
    if (flags & 2) {
        for (std::size_t i = end; i > start; --i) {
            if (url[i - 1] == u'/')
                break;
            if (url[i - 1] == u'#') {
                end = i - 1;
                break;
            }
        }
    }
    return std::u16string(url.substr(start, end - start));
}

// Cuts at the last "#", while RemoveUrlQuery below cuts at the first "?"; both return the text
// unchanged when the character is absent.
std::u16string RemoveUrlFragment(std::u16string_view text)
{
    const std::size_t k = text.rfind(u'#');
    return std::u16string(k == npos ? text : text.substr(0, k));
}

std::u16string RemoveUrlQuery(std::u16string_view text)
{
    const std::size_t k = text.find(u'?');
    return std::u16string(k == npos ? text : text.substr(0, k));
}

// hex gives -1 for a non-hex digit, so a "%" not followed by two hex digits, or too near the end
// for them, is copied as it is.
std::u16string DecodePercentEscapes(std::u16string_view text)
{
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    if (text.find(u'%') == npos)
        return std::u16string(text);
    auto isEscape = [&](std::size_t i) {
        return i + 2 < text.size() && text[i] == u'%' && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0;
    };
    std::u16string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isEscape(i)) {
            result += text[i++];
            continue;
        }
        // A run of escapes is one UTF-8 byte sequence.
        QByteArray bytes;
        // Adjacent escapes are gathered first, so that a character split over several escapes is
        // decoded whole; "%41%42" gives the bytes of "AB", decoded together.
        while (isEscape(i)) {
            bytes.append(char(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 3;
        }
        // A zero byte would cut the path short wherever it is used as a C string.
        if (bytes.contains('\0'))
            return std::u16string(text);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(bytes);
        // Any decoding error, like a zero byte, abandons all decoding and returns the original
        // text, not only the failed run.
        if (decoder.hasError())
            return std::u16string(text);
        result.append(reinterpret_cast<const char16_t *>(decoded.utf16()), std::size_t(decoded.size()));
    }
    return result;
}

bool FileUrlToPath(std::u16string &text)
{
    if (!StartsWithNoCase(text, u"file:/"))
        return false;
    std::size_t i = 5;
    while (i < text.size() && text[i] == u'/')
        ++i;
    std::u16string path = text.substr(i);
    ReplaceAll(path, u'/', u'\\');
    text = DecodePercentEscapes(path);
    return true;
}

bool FileUrlToNativePath(std::u16string &text)
{
    if (!StartsWithNoCase(text, u"file:/"))
        return false;
    std::size_t i = 5;
    // Moving past "//localhost" leaves the index on the slash before the path; any other host name
    // stays as the path's first part.
    if (StartsWithNoCase(std::u16string_view(text).substr(5), u"//localhost/"))
        i += 11;
    while (i < text.size() && text[i] == u'/')
        ++i;
    text = DecodePercentEscapes(u"/" + text.substr(i));
    return true;
}

}  // namespace pathresolve

// ---------------------------------------------------------------------------------------------------------
// The StrStoreW members and free functions of the family.

namespace {

// A null pointer becomes an empty view, so every wrapper below treats null input as an empty text.
std::u16string_view View(const char16_t *text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

void Assign(StrStoreW &target, const std::u16string &text)
{
    target.setString(text.c_str(), int32_t(text.size()));
}

// With flag 1 the text ends at the last separator, otherwise just after it, so "C:\a\b.txt"
// becomes "C:\a" or "C:\a\". Null or no separator gives false and leaves the text as it was.
bool CutAtLast(char16_t *text, char16_t separator, int32_t flags)
{
    if (!text)
        return false;
    char16_t *last = nullptr;
    for (char16_t *p = text; *p; ++p)
        if (*p == separator)
            last = p;
    if (!last)
        return false;
    if (flags & 1)
        *last = 0;
    else
        last[1] = 0;
    return true;
}

}  // namespace

// The result is stored even on failure, when out has been left empty.
int32_t StrStoreW::ResolveRelativePath(const char16_t *base, const char16_t *link, int32_t flags)
{
    std::u16string out;
    const int32_t result = pathresolve::ResolveRelativePath(out, View(base), View(link), flags);
    Assign(*this, out);
    return result;
}

// status may be null; the stored text is empty whenever the link is not a network reference.
void StrStoreW::ResolveNetworkPathReference(const char16_t *base, const char16_t *link, int32_t flags,
                                            int32_t *status)
{
    std::u16string out;
    int s = 0;
    pathresolve::ResolveNetworkPathReference(out, View(base), View(link), flags, s);
    Assign(*this, out);
    if (status)
        *status = s;
}

bool StrStoreW::ExtractFileNamePart(const char16_t *text)
{
    bool found = false;
    Assign(*this, pathresolve::ExtractFileNamePart(View(text), found));
    return found;
}

bool StrStoreW::ExtractNativeFileNamePart(const char16_t *text)
{
    bool found = false;
    Assign(*this, pathresolve::ExtractNativeFileNamePart(View(text), found));
    return found;
}

void StrStoreW::ExtractUrlFileName(const char16_t *url, int32_t flags)
{
    Assign(*this, pathresolve::ExtractUrlFileName(View(url), flags));
}

void StrStoreW::RemoveUrlFragment(const char16_t *text)
{
    Assign(*this, pathresolve::RemoveUrlFragment(View(text)));  // copied first: text may be our own
}

void StrStoreW::RemoveUrlQuery(const char16_t *text)
{
    Assign(*this, pathresolve::RemoveUrlQuery(View(text)));
}

int32_t StrStoreW::FileUrlToPath()
{
    // Works on a copy and writes back only on success, so a text that is not a file URL stays
    // unchanged and 0 is returned.
    std::u16string text(view());
    if (!pathresolve::FileUrlToPath(text))
        return 0;
    Assign(*this, text);
    return 1;
}

int32_t StrStoreW::FileUrlToNativePath()
{
    std::u16string text(view());
    if (!pathresolve::FileUrlToNativePath(text))
        return 0;
    Assign(*this, text);
    return 1;
}

void StrStoreW::CollapseDotSegments(const char16_t *text, int32_t flags, int32_t *status)
{
    int s = 0;
    Assign(*this, pathresolve::CollapseDotSegments(View(text), flags, s));
    if (status)
        *status = s;
}

// Returns the count of characters from the last "#" to the end, "#" included, which fragment
// receives when given: "a#b" returns 2 and fragment gets "#b". With no "#" it returns 0 and
// nothing changes.
int32_t StrStoreW::removeFragment(StrStoreW *fragment)
{
    const std::u16string_view text = view();
    const size_t k = text.rfind(u'#');
    if (k == std::u16string_view::npos)
        return 0;
    const int32_t removed = int32_t(text.size() - k);
    if (fragment)
        fragment->setString(text.data() + k, removed);
    if (k == 0)
        setString(u"");
    else
        setSubString(*this, 0, int32_t(k) - 1);
    return removed;
}

int32_t StrStoreW::removeLastPathPart(int32_t flags)
{
    // The stored text is replaced only when a separator flag was given; on -1 it is not even
    // trimmed.
    std::u16string text(view());
    const int32_t result = pathresolve::RemoveLastPathPart(text, flags);
    if (result >= 0)
        Assign(*this, text);
    return result;
}

bool StrStoreW::removeFileName(int32_t flags)
{
    std::u16string text(view());
    // The cut copy is written back only when a backslash was found.
    if (!CutAtLastBackslash(text.data(), flags))
        return false;
    setString(text.c_str());
    return true;
}

bool StrStoreW::removeNativeFileName(int32_t flags)
{
    std::u16string text(view());
    if (!CutAtLastSlash(text.data(), flags))
        return false;
    setString(text.c_str());
    return true;
}

int HasSchemeOrDrive(const char16_t *text)
{
    return pathresolve::HasSchemeOrDrive(View(text));
}

bool IsDrivePath(const char16_t *text, int32_t flags)
{
    return pathresolve::IsDrivePath(View(text), flags);
}

bool IsAbsoluteNativePath(const char16_t *text)
{
    return pathresolve::IsAbsoluteNativePath(View(text));
}

bool CutAtLastBackslash(char16_t *text, int32_t flags)
{
    return CutAtLast(text, u'\\', flags);
}

bool CutAtLastSlash(char16_t *text, int32_t flags)
{
    return CutAtLast(text, u'/', flags);
}
