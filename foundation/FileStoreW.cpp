// FileStoreW: loading with detection, lines, sorting, content guesses and the cursor readers.
#include "FileStoreW.h"

#include "CodePages.h"
#include "RegularFile.h"
#include "TextConversions.h"
#include "TextUnicodeTest.h"
#include "WideText.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Slot 0 holds the count recorded by loadWholeFile, or -1 before any load.
constexpr int kCounterLoaded = 0;
// Slot 1 holds the 1-based line last chosen by gotoLine, or -1 when none.
constexpr int kCounterLine = 1;
// Slot 2 is 1 while addLine's next text must continue the last line.
constexpr int kCounterOpenLine = 2;

bool StartsWithBytes(const char *data, int64_t size, const char *prefix)
{
    const int64_t n = int64_t(std::strlen(prefix));
    // The prefix's terminator is not compared; data shorter than the prefix never matches.
    return size >= n && std::memcmp(data, prefix, size_t(n)) == 0;
}

bool IsByteSpace(char c)
{
    // ASCII white space only, tested on raw bytes before any decoding.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The XML declaration test of the loader: "<?xml" after leading white space, closed by "?>" on its line,
// naming an encoding that the code-page table reads as UTF-8.
bool DeclaresUtf8(const char *data, int64_t size)
{
    // Leading white space is skipped; the declaration must then start exactly with "<?xml".
    int64_t i = 0;
    while (i < size && IsByteSpace(data[i]))
        ++i;
    if (!StartsWithBytes(data + i, size - i, "<?xml"))
        return false;
    const int64_t start = i;
    int64_t j = i + 5;
    // Stops at the first '?', '>', zero, CR or LF after "<?xml". The declaration must end with
    // "?>" right there, so one spread over two lines or closed by a bare '>' is not read.
    while (j < size && data[j] != '?' && data[j] != '>' && data[j] != 0 && data[j] != '\r' && data[j] != '\n')
        ++j;
    if (j + 1 >= size || data[j] != '?' || data[j + 1] != '>')
        return false;
    // The whole declaration, from "<?xml" through "?>", goes to the charset parser; only a name
    // that maps to the UTF-8 page counts.
    const QByteArray charset = platform::xmlDeclaredCharset(QByteArray(data + start, qsizetype(j + 2 - start)));
    return platform::codePageForCharset(std::string_view(charset.constData(), size_t(charset.size()))) ==
           platform::codepage::Utf8;
}

// Whether the data starts with the code page's byte-order mark.
bool StartsWithMarkOf(const char *data, int64_t size, int32_t codePage)
{
    const std::string_view mark = platform::byteOrderMark(codePage);
    // A page without a byte-order mark gives an empty mark and never matches.
    return !mark.empty() && size >= int64_t(mark.size()) && std::memcmp(data, mark.data(), mark.size()) == 0;
}

bool StartsWithNoCase(const char16_t *text, const char16_t *prefix)
{
    // An empty prefix matches; running out of text before the prefix ends does not.
    for (; *prefix; ++text, ++prefix)
        if (!*text || !platform::equalNoCase(*text, *prefix))
            return false;
    return true;
}

const char16_t *SkipLeadingSpace(const char16_t *text)
{
    while (*text && platform::isWideSpace(*text))
        ++text;
    return text;
}

bool IsWordChar(char16_t c)
{
    // Letters, digits and hyphens continue a word token in readToken.
    return platform::isWideLetter(c) || platform::isWideDigit(c) || c == u'-';
}

int32_t FindIn(const char16_t *text, int32_t length, int32_t from, const char16_t *pattern, int32_t patternLength)
{
    // An empty pattern matches at from itself while from lies within the text, its end included.
    if (patternLength == 0)
        return from <= length ? from : -1;
    const std::u16string_view hay(text, size_t(length));
    // Searches only the first length units, from from onward, and a from past length finds
    // nothing. Example: "a=b" searched from 1 for "=" returns 1.
    const size_t k = hay.find(std::u16string_view(pattern, size_t(patternLength)), size_t(from));
    return k == std::u16string_view::npos ? -1 : int32_t(k);
}

}  // namespace

FileStoreW::FileStoreW()
{
    // Lets lines.clear(true) delete the StrStoreW items it holds; the counters are sized here
    // before any load uses them.
    lines.itemDeleter = DeleteStrStoreItem;
    resetCounters();
}

FileStoreW::~FileStoreW() = default;

void FileStoreW::resetCounters()
{
    // resize only grows the vector to three slots; the values are then set whatever they held.
    counters.resize(3, 0);
    counters[kCounterLoaded] = -1;
    counters[kCounterLine] = -1;
    counters[kCounterOpenLine] = 0;
}

void FileStoreW::clear()
{
    fileName.setString(nullptr);
    wholeText.clear(true);
    lines.clear(true);
    // A fresh record replaces the error, so options such as KeepFirstError set earlier are reset
    // too.
    error = ErrorStoreW();
    currentline = nullptr;
    userint = 0;
    codePage = 0;
    resetCounters();
    cursor.reset(-1);
    // hasSignature reads 1 again until a load decides otherwise.
    hasSignature = 1;
}

int32_t FileStoreW::lineCount() const
{
    return int32_t(lines.count);
}

// ---------------------------------------------------------------------------------------------------------
// Loading

int32_t FileStoreW::loadFileEx(const char16_t *name, const char *mode, int32_t forcedCodePage, int flags)
{
    // A null name gives an empty path, which cannot be opened.
    const QString path = platform::toQString(name ? name : u"", qsizetype(platform::wideLength(name)));
    // The Windows open refuses a folder; so do we, and a device or pipe too, which would block the open
    // or never end. Every mode of ours reads.
    FILE *file = nullptr;
    platform::RegularFileOpen opened;
    const int fd = platform::openRegularFileDescriptor(path, opened);
    // If fdopen fails the descriptor is closed here, since no FILE owns it yet; the mode defaults
    // to "rb".
    if (fd >= 0 && !(file = ::fdopen(fd, mode ? mode : "rb")))
        ::close(fd);
    if (!file) {
        error.setError(kErrCannotOpen, u"loadFileEx() can't open file");
        // The name is recorded even on failure, so the caller can tell which file failed.
        fileName.setString(name);
        return kFailed;
    }
    const int32_t result = loadFileEx(file, true, forcedCodePage, flags);
    // Set after the FILE overload runs, because its clear() empties fileName.
    fileName.setString(name);
    return result;
}

int32_t FileStoreW::loadFileEx(FILE *file, bool closeFile, int32_t forcedCodePage, int flags)
{
    // A null FILE keeps the previous contents; only the error is recorded.
    if (!file) {
        error.setError(kErrNullFile, u"loadFileEx() passed a NULL FILE *");
        return kFailed;
    }
    // clear() discards the previous lines and error before loading; only the low three flag bits
    // reach loadWholeFile.
    clear();
    int32_t result = loadWholeFile(file, forcedCodePage, flags & 7);
    if (closeFile)
        std::fclose(file);
    // Lines are split only from a fully loaded text.
    if (result == 1)
        result = parseWholeFile();
    if (result != 1) {
        // The error just recorded stays: the caller reports it. Only the partial text goes.
        lines.clear(true);
        wholeText.clear(true);
        currentline = nullptr;
        resetCounters();
        cursor.reset(-1);
        return kFailed;
    }
    return 1;
}

int32_t FileStoreW::loadWholeFile(FILE *file, int32_t forcedCodePage, int flags)
{
    if (!file)
        return kFailed;
    struct stat st {};
    // A directory can be opened as a FILE, so fstat catches it before seeking and it is reported
    // as a read failure.
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        error.setError(kErrRead, u"fread() failed in loadWholeFile()");
        return kFailed;
    }
    // The size comes from seeking to the end and reading the offset; the file is then rewound.
    if (fseeko(file, 0, SEEK_END) != 0) {
        error.setError(kErrSeekEnd, u"fseek() failed in loadWholeFile()");
        return kFailed;
    }
    const int64_t size = int64_t(ftello(file));
    if (size < 0) {
        error.setError(kErrTell, u"ftell() failed in loadWholeFile()");
        return kFailed;
    }
    // An empty file loads as success with no text and no lines; the code page and signature flag
    // keep their values.
    if (size == 0) {
        wholeText.clear(true);
        counters[kCounterLoaded] = 0;
        return 1;
    }
    if (fseeko(file, 0, SEEK_SET) != 0) {
        error.setError(kErrSeekStart, u"fseek() failed in loadWholeFile()");
        return kFailed;
    }
    // The size cap is checked before allocating and is reported like an allocation failure.
    if (size > kMaxFileSize) {
        error.setError(kErrAllocate, u"new char[] failed in loadWholeFile()");
        return kFailed;
    }
    // Held as 16-bit units so a UTF-16 text is read in place; two zero bytes (at least) follow the data.
    std::unique_ptr<char16_t[]> buffer(new (std::nothrow) char16_t[size_t(size) / 2 + 2]);
    if (!buffer) {
        error.setError(kErrAllocate, u"new char[] failed in loadWholeFile()");
        return kFailed;
    }
    char *data = reinterpret_cast<char *>(buffer.get());
    if (int64_t(std::fread(data, 1, size_t(size), file)) != size) {
        error.setError(kErrRead, u"fread() failed in loadWholeFile()");
        return kFailed;
    }
    // Two zero bytes end the data both for strlen on 8-bit text and for the search for a zero unit
    // in UTF-16. size / 2 + 2 units always leaves room: 7 bytes get 5 units, which is 10 bytes.
    data[size] = 0;
    data[size + 1] = 0;
    const auto *bytes = reinterpret_cast<const uint8_t *>(data);

    int32_t cp = 0;
    bool detect = true;
    bool utf16Signature = false;  // the data starts with the signature of the UTF-16 page chosen
    // A negative page means none is forced. A forced page other than UTF-8 and UTF-16 leaves
    // detection on, so the UTF-16 test and the big-endian signature below can still replace it.
    if (forcedCodePage >= 0) {
        cp = forcedCodePage;
        if (cp == platform::codepage::Utf8) {
            detect = false;
            hasSignature = StartsWithMarkOf(data, size, platform::codepage::Utf8) ? 1 : 0;
        } else if (cp == platform::codepage::Utf16LE || cp == platform::codepage::Utf16BE) {
            // A page forced to UTF-16 is not second-guessed by the UTF-16 test; only its own signature
            // is recognised (and skipped).
            detect = false;
            utf16Signature = StartsWithMarkOf(data, size, cp);
            hasSignature = utf16Signature ? 1 : 0;
        }
    } else if ((flags & kHonourXmlEncoding) && DeclaresUtf8(data, size)) {
        // With the XML flag, a declaration naming UTF-8 settles the page without further tests.
        cp = platform::codepage::Utf8;
        detect = false;
        hasSignature = StartsWithMarkOf(data, size, platform::codepage::Utf8) ? 1 : 0;
    }
    if (detect) {
        // The UTF-16 test runs only on an even byte count, and a UTF-16 result chooses
        // little-endian. Its result bits also tell whether a signature was seen.
        if (!(flags & kNoUnicodeTest) && size % 2 == 0) {
            const int found = textunicode::TestTextUnicode(bytes, size_t(size), textunicode::kLoaderMask);
            if (found) {
                cp = platform::codepage::Utf16LE;
                utf16Signature = (found & textunicode::kSignature) != 0;
                hasSignature = utf16Signature ? 1 : 0;
            }
        }
        // The UTF-8 mark is considered only when nothing has chosen a page yet.
        if (cp == 0 && StartsWithMarkOf(data, size, platform::codepage::Utf8)) {
            cp = platform::codepage::Utf8;
            hasSignature = 1;
        } else if ((cp == 0 || cp == platform::codepage::Utf16LE) && size % 2 == 0 &&
                   StartsWithMarkOf(data, size, platform::codepage::Utf16BE)) {
            // Big-endian UTF-16 with its signature, also when no zero byte made the test pick UTF-16.
            cp = platform::codepage::Utf16BE;
            utf16Signature = true;
            hasSignature = 1;
        }
    }

    // One unit is skipped for a signature and an odd final byte is dropped: 11 bytes with a
    // signature give (11 - 2) / 2 = 4 units. Big-endian units are swapped in place first.
    if (cp == platform::codepage::Utf16LE || cp == platform::codepage::Utf16BE) {
        const int64_t skipUnits = utf16Signature ? 1 : 0;
        const int64_t units = (size - 2 * skipUnits) / 2;
        char16_t *start = buffer.get() + skipUnits;
        if (cp == platform::codepage::Utf16BE)
            SwapByteOrder(start, size_t(units));
        const std::u16string_view text(start, size_t(units));
        const size_t end = text.find(u'\0');
        wholeText.clear(true);
        // The text ends at the first zero unit, while the loaded counter still records every unit
        // after the signature.
        wholeText.setString(start, int32_t(end == std::u16string_view::npos ? units : int64_t(end)));
        counters[kCounterLoaded] = int32_t(units);
    } else if (cp == platform::codepage::Latin1) {
        wholeText.clear(true);
        counters[kCounterLoaded] = int32_t(wholeText.setStringFromCodePage(data, uint64_t(size), cp));
    } else if (cp == platform::codepage::Utf8) {
        // A UTF-8 mark is skipped whether the page was forced, declared or detected.
        const int64_t skip = StartsWithMarkOf(data, size, platform::codepage::Utf8) ? 3 : 0;
        wholeText.clear(true);
        counters[kCounterLoaded] =
            int32_t(wholeText.setStringFromCodePage(data + skip, uint64_t(size - skip), cp));
    } else {
        // The ANSI page, or a forced page converted through itself; 8-bit texts end at their first zero byte.
        const bool wide = cp == platform::codepage::Utf32LE || cp == platform::codepage::Utf32BE;
        // UTF-32 pages take every byte, since their units contain zero bytes, and page 0 converts
        // as the ANSI page. The counter records the file's byte size in both cases.
        const int64_t count = wide ? size : int64_t(std::strlen(data));
        wholeText.clear(true);
        wholeText.setStringFromCodePage(data, uint64_t(count), cp == 0 ? platform::codepage::Ansi : cp);
        counters[kCounterLoaded] = int32_t(size);
    }
    // codePage stays 0 when the ANSI page was used by default.
    codePage = cp;
    // The raw bytes are released before the replacement pass, which works on the converted text.
    buffer.reset();
    // Each CR CR LF becomes one CR, so "a\r\r\nb" parses as the two lines "a" and "b" rather than
    // "a", an empty line and "b".
    if (flags & kReplaceCrCrLf)
        wholeText.replaceAll(u"\r\r\n", u"\r", true);
    return 1;
}

int32_t FileStoreW::parseWholeFile()
{
    // Rebuilds every line from wholeText and clears the open-line state, so addLine starts a new
    // line afterwards.
    lines.clear(true);
    counters[kCounterOpenLine] = 0;
    // Lines end at CR LF, CR or LF, as StrStoreExW::readLine reads them; each line is built once at its
    // exact size (a whole file is millions of lines, so no line goes through a scratch copy).
    const char16_t *s = wholeText.getString();
    const int32_t n = wholeText.getStringLength();
    int32_t pos = 0;
    try {
        while (pos < n) {
            int32_t end = pos;
            while (end < n && s[end] != u'\r' && s[end] != u'\n')
                ++end;
            lines.addItem(new StrStoreW(std::u16string_view(s + pos, size_t(end - pos))));
            pos = end;
            // A CR LF pair counts as one break, and a final break adds no empty line, so
            // "a\r\nb\n\nc\n" gives "a", "b", "" and "c".
            if (pos < n)
                pos += (s[pos] == u'\r' && pos + 1 < n && s[pos + 1] == u'\n') ? 2 : 1;
        }
    } catch (const std::bad_alloc &) {
        error.setError(kErrAddLine, u"addLine() failed in parseWholeFile()");
        return kFailed;
    }
    // readpos at the end marks the whole text as consumed.
    wholeText.readpos = n;
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Lines and text

int32_t FileStoreW::addText(const char16_t *text, int flags)
{
    auto copy = std::make_unique<StrStoreW>(text);
    // addLine takes ownership of the copy and returns 0 or -2; -2 is reported here as -1.
    return addLine(copy, flags) == 0 ? 0 : -1;
}

int32_t FileStoreW::appendNewLine(const char16_t *text, int32_t count, int flags)
{
    auto line = std::make_unique<StrStoreW>();
    line->setString(text, count);
    // Decoding replaces the line's text; the mask bits are passed on as they stand.
    if (flags & kDecodeBasicEntities)
        *line = DecodeBasicEntities(line->getString(), 1 | 2 | 4);
    lines.addItem(line.release());
    return 0;
}

int32_t FileStoreW::addLine(std::unique_ptr<StrStoreW> &text, int flags)
{
    // The open state left by the previous call decides whether this text's first piece joins the
    // last line.
    const bool continueLast = counters[kCounterOpenLine] == 1;
    StrStoreW *last = lines.count > 0 ? static_cast<StrStoreW *>(lines.items[lines.count - 1]) : nullptr;
    // The -2 return leaves text with the caller, untouched.
    if (continueLast && !last)
        return -2;
    // A null text adds an empty line.
    if (!text)
        text = std::make_unique<StrStoreW>();
    if (flags & kDecodeAllReferences) {
        text->decodeCharacterReferences();
        // With every reference decoded here, basic-entity decoding is switched off for the pieces
        // below.
        flags &= ~kDecodeBasicEntities;
    }
    const char16_t *s = text->getString();
    const int32_t n = text->getStringLength();
    const bool endsWithLf = n > 0 && s[n - 1] == u'\n';

    // Only a text with no LF, no trailing CR and nothing to decode, arriving with no open line,
    // takes this path.
    if (!continueLast && !(flags & kDecodeBasicEntities) && !text->hasCharacter(u'\n') &&
        !(n > 0 && s[n - 1] == u'\r')) {
        // The common case (one line, nothing to decode): the text itself becomes the line.
        lines.addItem(text.release());
    } else {
        int32_t start = 0;
        bool first = true;
        // Splits at each LF and drops one CR before it, so "a\r\nb\n" gives "a" and "b", and a
        // trailing CR is removed. The first piece joins the open last line when there is one.
        while (start <= n) {
            int32_t lf = start;
            while (lf < n && s[lf] != u'\n')
                ++lf;
            if (lf == n && start == n && !first)
                break;  // nothing after the last LF: no empty last line
            int32_t end = lf;
            if (end > start && s[end - 1] == u'\r')
                --end;
            if (first && continueLast) {
                if (flags & kDecodeBasicEntities) {
                    StrStoreW piece;
                    piece.setString(s + start, end - start);
                    last->appendStore(DecodeBasicEntities(piece.getString(), 1 | 2 | 4));
                } else {
                    last->appendString(s + start, end - start);
                }
            } else {
                appendNewLine(s + start, end - start, flags);
            }
            first = false;
            start = lf + 1;
        }
        // The text is consumed on both paths, so the caller's pointer is empty afterwards.
        text.reset();
    }
    // kLeaveLastLineOpen always leaves the line open. kOpenUnlessFinalLf does so unless the text
    // ends in LF, so an empty text also leaves it open.
    const bool open = (flags & kLeaveLastLineOpen) || ((flags & kOpenUnlessFinalLf) && (n == 0 || !endsWithLf));
    counters[kCounterOpenLine] = open ? 1 : 0;
    return 0;
}

const char16_t *FileStoreW::getWholeText(StrStoreW *target, int flags)
{
    // A null target gives null; without kJoinLines the target is returned as it was.
    if (!target)
        return nullptr;
    if (flags & kJoinLines) {
        const bool crlf = (flags & kJoinWithCrLf) != 0;
        const uint32_t count = lines.count;
        uint64_t total = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const auto *line = static_cast<const StrStoreW *>(lines.items[i]);
            // The reserve counts a separator for every line, one more than is written; null items
            // count as empty.
            total += uint64_t(line ? line->getStringLength() : 0) + (crlf ? 2 : 1);
        }
        std::u16string joined;
        joined.reserve(size_t(total));
        for (uint32_t i = 0; i < count; ++i) {
            // Separators go only between lines, so the joined text has no final line break.
            if (i > 0)
                joined += crlf ? u"\r\n" : u"\n";
            if (const auto *line = static_cast<const StrStoreW *>(lines.items[i]))
                joined.append(line->view());
        }
        target->setString(joined.data(), int32_t(joined.size()));
    }
    return target->getString();
}

const char16_t *FileStoreW::getLine(int32_t index) const
{
    // Indices here start at 0; an index out of range gives null.
    if (index < 0 || uint32_t(index) >= lines.count)
        return nullptr;
    const auto *line = static_cast<const StrStoreW *>(lines.items[index]);
    return line ? line->getString() : nullptr;
}

const char16_t *FileStoreW::gotoLine(int32_t index, SpecificLocationW *copy)
{
    if (index < 0)
        return nullptr;
    const char16_t *text = getLine(index);
    cursor.line = index + 1;
    cursor.column = -1;
    counters[kCounterLine] = index + 1;
    currentline = text;
    if (copy)
        *copy = cursor;
    return text;
}

template <typename Less> void FileStoreW::sortLines(Less less)
{
    if (lines.count < 2)
        return;
    // Sorts the item pointers in place by their texts; null items compare as empty.
    void **first = lines.items.get();
    auto text = [](const void *item) {
        return item ? static_cast<const StrStoreW *>(item)->getString() : u"";
    };
    std::sort(first, first + lines.count, [&](const void *a, const void *b) { return less(text(a), text(b)); });
}

void FileStoreW::sortLinesAscending()
{
    // The four sort orders differ only in the comparison and its sign.
    sortLines([](const char16_t *a, const char16_t *b) { return platform::compareWide(a, b) < 0; });
}

void FileStoreW::sortLinesDescending()
{
    sortLines([](const char16_t *a, const char16_t *b) { return platform::compareWide(a, b) > 0; });
}

void FileStoreW::sortLinesAscendingNoCase()
{
    sortLines([](const char16_t *a, const char16_t *b) { return platform::compareWideNoCase(a, b) < 0; });
}

void FileStoreW::sortLinesDescendingNoCase()
{
    sortLines([](const char16_t *a, const char16_t *b) { return platform::compareWideNoCase(a, b) > 0; });
}

bool FileStoreW::looksLikeHtml() const
{
    for (uint32_t i = 0; i < lines.count; ++i) {
        const char16_t *line = getLine(int32_t(i));
        // Any line containing "<!doctype" or "<html" anywhere, in any letter case, marks the text
        // as HTML.
        if (line && (FindSubStringNoCase(line, u"<!doctype") >= 0 || FindSubStringNoCase(line, u"<html") >= 0))
            return true;
    }
    return false;
}

bool FileStoreW::looksLikeCss() const
{
    for (uint32_t i = 0; i < lines.count; ++i) {
        const char16_t *line = getLine(int32_t(i));
        if (!line)
            continue;
        line = SkipLeadingSpace(line);
        if (StartsWithNoCase(line, u"function"))
            return false;
        for (const char16_t *p = line; *p; ++p) {
            if (*p == u'<')
                return false;
            if (*p == u'{' || (p[0] == u'/' && p[1] == u'*'))
                return true;
        }
    }
    return false;
}

bool FileStoreW::looksLikeJavaScript() const
{
    for (uint32_t i = 0; i < lines.count; ++i) {
        const char16_t *line = getLine(int32_t(i));
        if (!line)
            continue;
        line = SkipLeadingSpace(line);
        // A line starting with "function" decides for JavaScript, and any '<' or '{' found first
        // decides against it, so "body {" on an earlier line gives false.
        if (StartsWithNoCase(line, u"function"))
            return true;
        for (const char16_t *p = line; *p; ++p)
            if (*p == u'<' || *p == u'{')
                return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Cursor readers. The cursor's character is index column - 1 of line `line` (index 0 while the column is
// unset); an index at the line's length is its end.

StrStoreW *FileStoreW::lineAt(int32_t lineNumber) const
{
    // Line numbers here start at 1, as the cursor's do.
    if (lineNumber < 1 || uint32_t(lineNumber) > lines.count)
        return nullptr;
    return static_cast<StrStoreW *>(lines.items[lineNumber - 1]);
}

int32_t FileStoreW::cursorIndex() const
{
    // Column 5 gives index 4; an unset column (0 or less) gives 0.
    return cursor.column > 0 ? cursor.column - 1 : 0;
}

void FileStoreW::moveCursorTo(int32_t lineNumber, int32_t index)
{
    cursor.line = lineNumber;
    // Stores the 0-based index as a 1-based column, so the column is always set afterwards.
    cursor.column = index + 1;
}

char16_t FileStoreW::getCursorChar() const
{
    const StrStoreW *line = lineAt(cursor.line);
    if (!line)
        return 0;
    const int32_t i = cursorIndex();
    // 0 at the line's end or when the cursor is on no line.
    return i < line->getStringLength() ? line->getString()[i] : 0;
}

const char16_t *FileStoreW::getCursorPointer() const
{
    const StrStoreW *line = lineAt(cursor.line);
    if (!line)
        return nullptr;
    // Clamped to the line's end, where it points at the terminator.
    return line->getString() + std::min(cursorIndex(), line->getStringLength());
}

char16_t FileStoreW::peekNextChar(int flags) const
{
    const StrStoreW *line = lineAt(cursor.line);
    if (!line)
        return 0;
    const char16_t *s = line->getString();
    const int32_t n = line->getStringLength();
    int32_t i = cursorIndex();
    if (i >= n)
        return 0;
    // Looks after the cursor's character: on "a  b" with the cursor on 'a' and white space
    // skipped, it returns 'b', and 0 when nothing is left in the line.
    ++i;
    if (flags & kSkipWhiteSpaceFirst)
        while (i < n && platform::isWideSpace(s[i]))
            ++i;
    return i < n ? s[i] : 0;
}

void FileStoreW::setCursor(int32_t line, int32_t column)
{
    // A line or column of 0 or less leaves that part unchanged.
    if (line > 0)
        cursor.line = line;
    if (column > 0)
        cursor.setColumn(column);
}

void FileStoreW::setCursorToPointer(const char16_t *pointer)
{
    const StrStoreW *line = lineAt(cursor.line);
    if (!line || !pointer)
        return;
    const char16_t *s = line->getString();
    // The pointer must lie within the cursor line's text, its terminator included; anything else
    // leaves the cursor unmoved.
    if (pointer < s || pointer > s + line->getStringLength())
        return;
    cursor.column = int32_t(pointer - s) + 1;
}

int32_t FileStoreW::skipWhiteSpace()
{
    int32_t lineNumber = cursor.line;
    int32_t i = cursorIndex();
    const int32_t count = lineCount();
    // A cursor on no line, or past the last line, returns 1 without moving.
    if (lineNumber < 1)
        return 1;
    // Searches from the cursor onward across empty and all-space lines. On success the cursor
    // rests on the first non-space character and 0 is returned; otherwise the cursor ends at the
    // last line's end and 1 is returned.
    while (lineNumber <= count) {
        const StrStoreW *line = lineAt(lineNumber);
        const char16_t *s = line ? line->getString() : u"";
        const int32_t n = line ? line->getStringLength() : 0;
        while (i < n && platform::isWideSpace(s[i]))
            ++i;
        if (i < n) {
            moveCursorTo(lineNumber, i);
            return 0;
        }
        if (lineNumber == count) {
            moveCursorTo(lineNumber, n);
            return 1;
        }
        ++lineNumber;
        i = 0;
    }
    return 1;
}

bool FileStoreW::isAtEnd() const
{
    const int32_t count = lineCount();
    if (cursor.line < 1 || cursor.line > count)
        return true;
    // Any line before the last counts as not at end, even when only white space follows.
    if (cursor.line < count)
        return false;
    const StrStoreW *line = lineAt(cursor.line);
    return cursorIndex() >= (line ? line->getStringLength() : 0);
}

bool FileStoreW::matchText(const char16_t *text, int flags)
{
    const StrStoreW *line = lineAt(cursor.line);
    if (!line || !text)
        return false;
    const char16_t *s = line->getString();
    const int32_t n = line->getStringLength();
    int32_t i = cursorIndex();
    // Skipped white space moves the cursor only when the match succeeds under kMoveAfterMatch.
    if (flags & kSkipWhiteSpaceFirst)
        while (i < n && platform::isWideSpace(s[i]))
            ++i;
    // At the line's end even an empty text does not match.
    if (i >= n)
        return false;
    const int32_t m = int32_t(platform::wideLength(text));
    // The match is case-sensitive and must fit within the current line.
    if (n - i < m || std::u16string_view(s + i, size_t(m)) != std::u16string_view(text, size_t(m)))
        return false;
    if (flags & kMoveAfterMatch)
        moveCursorTo(cursor.line, i + m);
    return true;
}

bool FileStoreW::findCharInLine(char16_t c, int flags) const
{
    const char16_t text[2] = {c, 0};
    return findTextInLine(text, flags);
}

bool FileStoreW::findTextInLine(const char16_t *text, int flags) const
{
    const StrStoreW *line = lineAt(cursor.line);
    // Without kReaderRequired, a line or a text, the answer is false.
    if (!(flags & kReaderRequired) || !line || !text)
        return false;
    const int32_t n = line->getStringLength();
    // Starts after the cursor's character, or at the line's start while the column is unset, and
    // never moves the cursor: on "ab=c" with the cursor on '=', a search for "=" fails.
    const int32_t from = cursor.column > 0 ? std::min(cursorIndex() + 1, n) : 0;
    return FindIn(line->getString(), n, from, text, int32_t(platform::wideLength(text))) >= 0;
}

int32_t FileStoreW::readToChar(StrStoreExW *target, char16_t c, int flags)
{
    // The target is emptied first, so every failure leaves it empty.
    if (target)
        target->clear(false);
    const StrStoreW *line = lineAt(cursor.line);
    if (!(flags & kReaderRequired) || !line || !target)
        return 0;
    const char16_t *s = line->getString();
    const int32_t n = line->getStringLength();
    const int32_t start = cursorIndex();
    // The search starts after the cursor's character (at 0 while the column is unset), but the
    // copy starts at the cursor itself. On "x=1;" with the cursor on '=' and c set to ';', the
    // target gets "=1" and the cursor moves onto ';'.
    const int32_t from = cursor.column > 0 ? std::min(start + 1, n) : 0;
    const char16_t pattern[2] = {c, 0};
    const int32_t k = FindIn(s, n, from, pattern, 1);
    // No match leaves the cursor where it was and returns 0.
    if (k < 0)
        return 0;
    target->setString(s + std::min(start, k), k - std::min(start, k));
    moveCursorTo(cursor.line, k);
    return 1;
}

int32_t FileStoreW::readToText(StrStoreExW *target, const char16_t *text, int flags)
{
    if (!text)
        return -2;
    if (target)
        target->clear(false);
    if (!(flags & kReaderRequired) || !target || !lineAt(cursor.line))
        return 0;
    const int32_t m = int32_t(platform::wideLength(text));
    int32_t lineNumber = cursor.line;
    const StrStoreW *line = lineAt(lineNumber);
    int32_t n = line->getStringLength();
    int32_t from = cursorIndex();
    // As in readToChar, the search skips the cursor's own character once the column is set, but
    // here the collected text also starts after it.
    if (cursor.column > 0 && from < n)
        ++from;
    from = std::min(from, n);
    std::u16string collected;
    for (;;) {
        const char16_t *s = line ? line->getString() : u"";
        const int32_t k = FindIn(s, n, from, text, m);
        if (k >= 0) {
            collected.append(s + from, size_t(k - from));
            target->setString(collected.data(), int32_t(collected.size()));
            if (flags & kCollapseWhiteSpace)
                target->collapseWhitespace();
            moveCursorTo(lineNumber, k + m);
            return 1;
        }
        // Without kAcrossLines, or on the last line, a miss empties the target and returns 0 with
        // the cursor unmoved.
        if (!(flags & kAcrossLines) || lineNumber >= lineCount()) {
            target->clear(false);
            return 0;
        }
        collected.append(s + from, size_t(n - from));
        collected += u' ';
        ++lineNumber;
        line = lineAt(lineNumber);
        n = line ? line->getStringLength() : 0;
        from = 0;
    }
}

void FileStoreW::readToken(StrStoreExW *target)
{
    if (!target)
        return;
    target->clear(false);
    // Nothing is read when only white space remains; the target stays empty.
    if (skipWhiteSpace() != 0)
        return;
    int32_t lineNumber = cursor.line;
    const StrStoreW *line = lineAt(lineNumber);
    const char16_t *s = line->getString();
    int32_t n = line->getStringLength();
    const int32_t i = cursorIndex();
    const char16_t c = s[i];
    // A quoted value is returned without its quotes and may run over lines joined by a space; the
    // cursor ends after the closing quote.
    if (c == u'\'' || c == u'"') {
        std::u16string value;
        int32_t from = i + 1;
        for (;;) {
            int32_t k = from;
            while (k < n && s[k] != c)
                ++k;
            if (k < n) {
                value.append(s + from, size_t(k - from));
                moveCursorTo(lineNumber, k + 1);
                break;
            }
            value.append(s + from, size_t(n - from));
            if (lineNumber >= lineCount()) {
                moveCursorTo(lineNumber, n);  // unclosed: the text ran out
                break;
            }
            value += u' ';
            ++lineNumber;
            line = lineAt(lineNumber);
            s = line ? line->getString() : u"";
            n = line ? line->getStringLength() : 0;
            from = 0;
        }
        target->setString(value.data(), int32_t(value.size()));
        return;
    }
    // These four characters are tokens by themselves.
    if (c == u'/' || c == u'<' || c == u'=' || c == u'>') {
        target->setString(s + i, 1);
        moveCursorTo(lineNumber, i + 1);
        return;
    }
    // Otherwise the first character is taken whatever it is, followed by word characters: in
    // name="a b", successive calls give name, = and a b.
    int32_t k = i + 1;
    while (k < n && IsWordChar(s[k]))
        ++k;
    target->setString(s + i, k - i);
    moveCursorTo(lineNumber, k);
}

int32_t FileStoreW::readToCharAsLines(FileStoreW *target, char16_t c, int flags)
{
    // Without kReaderRequired nothing happens, not even clearing the target.
    if (!(flags & kReaderRequired))
        return 0;
    if (target)
        target->clear();
    const char16_t pattern[2] = {c, 0};
    // Only the two decoding flags are passed on to the target's addText.
    const int handOn = flags & (kDecodeBasicEntities | kDecodeAllReferences);
    int32_t lineNumber = cursor.line;
    // The search starts at the cursor's own character, unlike readToChar, so a cursor already on c
    // stops at once.
    int32_t from = cursorIndex();
    const int32_t count = lineCount();
    if (lineNumber < 1)
        return 0;
    // The rest of each line without c becomes one target line, and the text before c is added with
    // the last line left open. The cursor ends on c, or at the last line's end when c never comes.
    // Every path returns 0.
    while (lineNumber <= count) {
        const StrStoreW *line = lineAt(lineNumber);
        const char16_t *s = line ? line->getString() : u"";
        const int32_t n = line ? line->getStringLength() : 0;
        from = std::min(from, n);
        const int32_t k = FindIn(s, n, from, pattern, 1);
        if (k >= 0) {
            if (k > 0 && target) {
                const std::u16string piece(s + from, size_t(k - from));
                target->addText(piece.c_str(), handOn | kLeaveLastLineOpen);
            }
            moveCursorTo(lineNumber, k);
            return 0;
        }
        if (target) {
            const std::u16string piece(s + from, size_t(n - from));
            target->addText(piece.c_str(), handOn);
        }
        moveCursorTo(lineNumber, n);
        ++lineNumber;
        from = 0;
    }
    return 0;
}

int32_t FileStoreW::readToTextAsLines(FileStoreW *target, const char16_t *text, int flags)
{
    // A null target (-1) and a null text (-2) are reported before the flag check; the target is
    // cleared only once the flag is present.
    if (!target)
        return -1;
    if (!text)
        return -2;
    if (!(flags & kReaderRequired))
        return 0;
    target->clear();
    const int handOn = flags & kDecodeBasicEntities;
    const int32_t m = int32_t(platform::wideLength(text));
    int32_t lineNumber = cursor.line;
    int32_t from = cursorIndex();
    const int32_t count = lineCount();
    // -3 means the text was not found or the cursor is on no line; an empty text reports 0
    // instead.
    if (lineNumber < 1 || lineNumber > count)
        return m == 0 ? 0 : -3;
    while (lineNumber <= count) {
        const StrStoreW *line = lineAt(lineNumber);
        const char16_t *s = line ? line->getString() : u"";
        const int32_t n = line ? line->getStringLength() : 0;
        from = std::min(from, n);
        const int32_t k = FindIn(s, n, from, text, m);
        if (k >= 0) {
            if (k > 0) {
                const std::u16string piece(s + from, size_t(k - from));
                target->addText(piece.c_str(), handOn | kLeaveLastLineOpen);
            }
            // The cursor moves past the match, unlike readToCharAsLines, which stops on the
            // character.
            moveCursorTo(lineNumber, k + m);
            return 0;
        }
        const std::u16string piece(s + from, size_t(n - from));
        target->addText(piece.c_str(), handOn);
        moveCursorTo(lineNumber, n);
        ++lineNumber;
        from = 0;
    }
    return m == 0 ? 0 : -3;
}
