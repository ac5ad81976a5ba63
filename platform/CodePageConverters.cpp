// The code-page table and conversions; see CodePages.h. Single-byte pages convert through 256-entry tables
// taken once from ICU (the bulk of legacy documents are single-byte, and a table lookup per byte is what
// makes loading them cheap); every other page goes through an ICU converter, kept per thread because
// converters hold state.
#include "CodePages.h"
#include "CodePagesPrivate.h"
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Converters keep conversion state, so each thread has its own, reset before every use.
UConverter* converterFor(const CodePageInfo& info) {
    thread_local std::map<int32_t, ConverterPtr> cache;
    auto it = cache.find(info.codePage);
    if (it == cache.end()) {
        UErrorCode err = U_ZERO_ERROR;
        ConverterPtr c(ucnv_open(info.icuName, &err));
        if (U_FAILURE(err) || !c) return nullptr;
        it = cache.emplace(info.codePage, std::move(c)).first;
    }
    ucnv_reset(it->second.get());
    return it->second.get();
}

constexpr char16_t kUndefinedByteBase = 0xF700;

// Tables of a single-byte page. toUnicode[b] == 0xFFFF marks a byte with no character (0xFFFF is a
// non-character, so no real mapping uses it).
struct SingleByteTable {
    std::array<char16_t, 256> toUnicode{};
    bool complete = true;                // every byte is a character
    std::vector<uint8_t> fromUnicode;    // 65536 entries; 0 = no mapping (U+0000 handled apart)
    std::vector<uint8_t> fromUnicodeSet; // 1 where fromUnicode holds a mapping
};

std::unique_ptr<SingleByteTable> buildSingleByteTable(const CodePageInfo& info) {
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr c(ucnv_open(info.icuName, &err));
    if (U_FAILURE(err) || !c || ucnv_getMaxCharSize(c.get()) != 1) return nullptr;
    UConverterType type = ucnv_getType(c.get());
    if (type != UCNV_SBCS && type != UCNV_LATIN_1 && type != UCNV_US_ASCII) return nullptr;
    auto t = std::make_unique<SingleByteTable>();
    t->fromUnicode.assign(65536, 0);
    t->fromUnicodeSet.assign(65536, 0);
    for (int b = 0; b < 256; ++b) {
        char byte = char(b);
        UChar out[4];
        err = U_ZERO_ERROR;
        ucnv_reset(c.get());
        ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        int32_t n = ucnv_toUChars(c.get(), out, 4, &byte, 1, &err);
        if (U_SUCCESS(err) && n == 1) {
            t->toUnicode[b] = out[0];
            // Round trip only: a character reached by two bytes encodes to the first.
            if (!t->fromUnicodeSet[out[0]]) {
                t->fromUnicode[out[0]] = uint8_t(b);
                t->fromUnicodeSet[out[0]] = 1;
            }
        } else if (info.codePage >= 1250 && info.codePage <= 1258) {
            // The few holes of the Windows pages (Greek, Hebrew, Baltic) become private-use characters, so a
            // legacy document in the ANSI page loads and saves back byte for byte.
            char16_t keep = char16_t(kUndefinedByteBase + b);
            t->toUnicode[b] = keep;
            t->fromUnicode[keep] = uint8_t(b);
            t->fromUnicodeSet[keep] = 1;
        } else {
            t->toUnicode[b] = 0xFFFF;
            t->complete = false;
        }
    }
    // Characters that ICU maps one way only (to this page, not from it) are left out on purpose: encoding
    // must not invent look-alikes.
    return t;
}

const SingleByteTable* singleByteTable(const CodePageInfo& info) {
    static std::mutex mutex;
    static std::map<int32_t, std::unique_ptr<SingleByteTable>> tables;
    static std::map<int32_t, bool> notSingle;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = tables.find(info.codePage);
    if (it != tables.end()) return it->second.get();
    if (notSingle.count(info.codePage)) return nullptr;
    auto t = buildSingleByteTable(info);
    if (!t) {
        notSingle[info.codePage] = true;
        return nullptr;
    }
    return tables.emplace(info.codePage, std::move(t)).first->second.get();
}

struct CallbackContext {
    ConversionReport* report;
    const char* byteBase;
    const UChar* unitBase;
    char defaultChar;
    bool unicodePage;
};

void noteSubstitution(ConversionReport* r, int64_t index) {
    if (!r) return;
    if (r->substituted == 0) r->firstIndex = index < 0 ? 0 : index;
    ++r->substituted;
}

void U_CALLCONV toUnicodeCallback(const void* context, UConverterToUnicodeArgs* args, const char* codeUnits,
                                  int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return; // reset, close, clone
    auto* ctx = static_cast<const CallbackContext*>(context);
    noteSubstitution(ctx->report, int64_t(args->source - ctx->byteBase) - length);
    static const UChar replacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

void U_CALLCONV fromUnicodeCallback(const void* context, UConverterFromUnicodeArgs* args,
                                    const UChar* codeUnits, int32_t length, UChar32 codePoint,
                                    UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;
    auto* ctx = static_cast<const CallbackContext*>(context);
    noteSubstitution(ctx->report, int64_t(args->source - ctx->unitBase) - length);
    if (ctx->unicodePage) {
        UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, codePoint, reason, err);
        return;
    }
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, &ctx->defaultChar, 1, 0, err);
}

} // namespace

bool isSingleByteCodePage(int32_t codePage) {
    const CodePageInfo* info = findCodePage(codePage);
    return info && singleByteTable(*info);
}

int64_t decodeInto(int32_t codePage, const char* bytes, size_t count, char16_t* out, size_t capacity,
                   ConversionReport* report) {
    const CodePageInfo* info = findCodePage(codePage);
    if (!info || capacity < maxDecodedLength(codePage, count)) return -1;
    if (report) *report = {};
    if (count == 0 || !bytes) return 0;

    if (const SingleByteTable* t = singleByteTable(*info)) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes);
        const char16_t* map = t->toUnicode.data();
        if (t->complete) {
            for (size_t i = 0; i < count; ++i)
                out[i] = map[b[i]];
            return int64_t(count);
        }
        for (size_t i = 0; i < count; ++i) {
            char16_t c = map[b[i]];
            if (c == 0xFFFF) {
                noteSubstitution(report, int64_t(i));
                c = 0xFFFD;
            }
            out[i] = c;
        }
        return int64_t(count);
    }

    if (info->codePage == codepage::Utf8 && count < size_t(INT32_MAX) && capacity < size_t(INT32_MAX)) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t written = 0, subs = 0;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out), int32_t(capacity), &written, bytes,
                             int32_t(count), 0xFFFD, &subs, &err);
        if (U_SUCCESS(err) || err == U_STRING_NOT_TERMINATED_WARNING) {
            if (subs && report) {
                // Rare: find where the first bad sequence starts for the report.
                int32_t i = 0, start = 0, len = int32_t(count);
                while (i < len) {
                    start = i;
                    UChar32 c;
                    U8_NEXT(bytes, i, len, c);
                    if (c < 0) break;
                }
                report->substituted = subs;
                report->firstIndex = start;
            }
            return written;
        }
        // fall through to the converter on anything unexpected
    }

    UConverter* conv = converterFor(*info);
    if (!conv) return -1;
    CallbackContext ctx{report, bytes, nullptr, '?', isUnicodePage(info->codePage)};
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv, toUnicodeCallback, &ctx, nullptr, nullptr, &err);
    UChar* target = reinterpret_cast<UChar*>(out);
    UChar* targetLimit = target + capacity;
    const char* source = bytes;
    const char* sourceLimit = bytes + count;
    err = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &target, targetLimit, &source, sourceLimit, nullptr, true, &err);
    if (U_FAILURE(err)) return -1;
    return int64_t(target - reinterpret_cast<UChar*>(out));
}

bool decodeToUtf16(int32_t codePage, const char* bytes, size_t count, std::u16string& out,
                   ConversionReport* report) {
    out.clear();
    if (!findCodePage(codePage)) return false;
    size_t cap = maxDecodedLength(codePage, count);
    out.resize(cap);
    int64_t n = decodeInto(codePage, bytes, count, out.data(), cap, report);
    if (n < 0) {
        out.clear();
        return false;
    }
    out.resize(size_t(n));
    return true;
}

namespace {

// The one encoding loop of the whole-text and the piece-by-piece conversion. `offset` is how many units
// came before this text (for the report's first index); without `flush` a converter that keeps state
// keeps it for the next piece.
bool encodeWith(const CodePageInfo& info, UConverter* conv, const char16_t* text, size_t count,
                std::string& out, ConversionReport* report, char defaultChar, bool flush, int64_t offset) {
    out.clear();
    if (const SingleByteTable* t = singleByteTable(info)) {
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            char16_t c = text[i];
            if (t->fromUnicodeSet[c]) {
                out.push_back(char(t->fromUnicode[c]));
                continue;
            }
            noteSubstitution(report, offset + int64_t(i));
            out.push_back(defaultChar);
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                ++i;
        }
        return true;
    }
    if (!conv) return false;
    // The callback counts from unitBase: placed `offset` units before this text, it counts from the first
    // piece.
    CallbackContext ctx{report, nullptr, reinterpret_cast<const UChar*>(text) - offset, defaultChar,
                        isUnicodePage(info.codePage)};
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, fromUnicodeCallback, &ctx, nullptr, nullptr, &err);
    ucnv_setFallback(conv, false);
    const UChar* source = reinterpret_cast<const UChar*>(text);
    const UChar* sourceLimit = source + count;
    // Room for two bytes a unit, which holds UTF-16 and most pages whole; more is made as the
    // conversion asks for it (the converter goes on where it stopped). Room for the most a unit can
    // take (four bytes) would be twice the text again, zeroed, for every conversion.
    size_t chunk = count * size_t(std::min<int>(ucnv_getMaxCharSize(conv), 2)) + 16;
    out.resize(chunk);
    size_t used = 0;
    for (;;) {
        char* target = out.data() + used;
        char* targetLimit = out.data() + out.size();
        err = U_ZERO_ERROR;
        ucnv_fromUnicode(conv, &target, targetLimit, &source, sourceLimit, nullptr, flush, &err);
        used = size_t(target - out.data());
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2);
            continue;
        }
        break;
    }
    const bool converted = U_SUCCESS(err);
    // The callback's context lives on this stack: it must not be called after this returns, either way.
    err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (!converted) {
        out.clear();
        return false;
    }
    out.resize(used);
    return true;
}

} // namespace

bool encodeFromUtf16(int32_t codePage, const char16_t* text, size_t count, std::string& out,
                     ConversionReport* report, char defaultChar) {
    out.clear();
    const CodePageInfo* info = findCodePage(codePage);
    if (!info) return false;
    if (report) *report = {};
    if (!text || count == 0) return true;
    UConverter* conv = singleByteTable(*info) ? nullptr : converterFor(*info);
    if (!conv && !singleByteTable(*info)) return false;
    return encodeWith(*info, conv, text, count, out, report, defaultChar, true, 0);
}

// A decoder of UTF-8 that reads every character: QString::fromUtf8 takes a U+FEFF at the start for a
// signature and drops it. Stateless: a character cut at the end is one U+FFFD, as fromUtf8 reads it.
constexpr QStringDecoder::Flags kEveryUtf8Character =
    QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless;

QString utf8ToQString(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, kEveryUtf8Character);
    return decoder.decode(bytes);
}

struct PieceEncoder::State {
    const CodePageInfo* info = nullptr;
    ConverterPtr converter; // none for a page of the single-byte tables
    bool ok = false;
    // For UTF-8 pieces: the decoder of the pages converted through UTF-16, and the buffers that keep
    // their room from one piece to the next.
    std::unique_ptr<QStringDecoder> decoder;
    QString wide;
    std::string encoded;
    // A single-byte page: whether it writes ASCII as it is.
    bool asciiAsIs = false;
    int64_t consumedBytes = 0;
};

namespace {

// The length of the UTF-8 sequence a lead byte starts, 0 for a byte that starts none.
int utf8SequenceLength(unsigned char b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// The character of a whole sequence of `length` bytes, or -1 when they are no UTF-8 (overlong forms,
// surrogates, bad continuation bytes).
int32_t decodeUtf8Sequence(const unsigned char* p, int length) {
    for (int i = 1; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80) return -1;
    int32_t c;
    switch (length) {
    case 1: return p[0];
    case 2: return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
        c = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? -1 : c;
    case 4:
        c = ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        return c < 0x10000 || c > 0x10FFFF ? -1 : c;
    default: return -1;
    }
}

// UTF-8 bytes of whole, valid characters into a single-byte page, in one pass: ASCII eight bytes at a
// time when the page writes it as it is. Each character the page cannot hold becomes defaultChar and is
// noted at its byte's index (from `base`). Returns the bytes read: all of them, or the start of a sequence
// that is no UTF-8 or is cut at the end (the caller decides what becomes of it).
size_t encodeUtf8ToTable(const SingleByteTable& t, bool asciiAsIs, const unsigned char* p, size_t count,
                         char* out, size_t& written, ConversionReport& report, int64_t base, char defaultChar) {
    size_t i = 0, w = written;
    while (i < count) {
        if (asciiAsIs) {
            while (count - i >= 8) {
                uint64_t word;
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080ull) break;
                std::memcpy(out + w, p + i, 8);
                i += 8;
                w += 8;
            }
            while (i < count && p[i] < 0x80) out[w++] = char(p[i++]);
            if (i == count) break;
        }
        const int length = utf8SequenceLength(p[i]);
        if (length == 0 || count - i < size_t(length)) break;
        const int32_t c = decodeUtf8Sequence(p + i, length);
        if (c < 0) break;
        if (c <= 0xFFFF && t.fromUnicodeSet[size_t(c)]) {
            out[w++] = char(t.fromUnicode[size_t(c)]);
        } else {
            noteSubstitution(&report, base + int64_t(i));
            out[w++] = defaultChar;
        }
        i += size_t(length);
    }
    written = w;
    return i;
}

// The UTF-8 bytes the first `units` UTF-16 units of a decoded piece came from (valid UTF-8 maps exactly).
int64_t utf8LengthOfUnits(const QString& wide, int64_t units) {
    int64_t n = 0;
    for (qsizetype i = 0; i < qsizetype(std::min<int64_t>(units, wide.size())); ++i) {
        const char16_t c = wide[i].unicode();
        if (c < 0x80) n += 1;
        else if (c < 0x800) n += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1].isLowSurrogate()) {
            n += 4;
            ++i;
        } else n += 3;
    }
    return n;
}

} // namespace

PieceEncoder::PieceEncoder(int32_t codePage, char defaultChar)
    : state_(std::make_unique<State>()), defaultChar_(defaultChar) {
    state_->info = findCodePage(codePage);
    if (!state_->info) return;
    if (const SingleByteTable* t = singleByteTable(*state_->info)) {
        state_->asciiAsIs = true;
        for (int c = 0; c < 0x80 && state_->asciiAsIs; ++c)
            state_->asciiAsIs = t->fromUnicodeSet[size_t(c)] && t->fromUnicode[size_t(c)] == c;
    } else {
        // A converter of its own: the shared one of this thread is reset by every other conversion.
        UErrorCode err = U_ZERO_ERROR;
        state_->converter.reset(ucnv_open(state_->info->icuName, &err));
        if (U_FAILURE(err) || !state_->converter) return;
    }
    state_->ok = true;
}

PieceEncoder::~PieceEncoder() = default;

bool PieceEncoder::valid() const {
    return state_->ok;
}

bool PieceEncoder::encode(const char16_t* text, size_t count, std::string& out, bool last) {
    out.clear();
    if (!state_->ok) return false;
    if ((!text || count == 0) && (!last || !state_->converter)) return true;
    static const char16_t none = 0;
    const bool done = encodeWith(*state_->info, state_->converter.get(), text ? text : &none,
                                 text ? count : 0, out, &report_, defaultChar_, last, consumed_);
    consumed_ += int64_t(count);
    return done;
}

bool PieceEncoder::encodeUtf8(const char* bytes, size_t count, QByteArray& out, bool last) {
    State& st = *state_;
    if (!st.ok) return false;
    const int32_t cp = st.info->codePage;
    const auto note = [&](const ConversionReport& piece, int64_t base) {
        if (piece.substituted == 0) return;
        if (report_.substituted == 0) report_.firstIndex = base + piece.firstIndex;
        report_.substituted += piece.substituted;
    };
    if (const SingleByteTable* t = singleByteTable(*st.info)) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes);
        const qsizetype at = out.size();
        // One byte out for each character in: the room of the piece is enough.
        out.resize(at + qsizetype(count));
        size_t written = size_t(at);
        ConversionReport piece;
        size_t i = 0;
        while (i < count) {
            i += encodeUtf8ToTable(*t, st.asciiAsIs, p + i, count - i, out.data(), written, piece,
                                   st.consumedBytes + int64_t(i), defaultChar_);
            if (i == count) break;
            // Bytes that are no UTF-8 (a character cut at the piece's end among them) are read as one
            // replacement character, which no single-byte page holds.
            noteSubstitution(&piece, st.consumedBytes + int64_t(i));
            out[qsizetype(written++)] = defaultChar_;
            const int length = utf8SequenceLength(p[i]);
            ++i;
            for (int k = 1; k < length && i < count && (p[i] & 0xC0) == 0x80; ++k) ++i;
        }
        out.resize(qsizetype(written));
        note(piece, 0);
        st.consumedBytes += int64_t(count);
        return true;
    }
    // The decoder keeps a U+FEFF at a piece's start (the editor's own character, no signature).
    if (!st.decoder) st.decoder = std::make_unique<QStringDecoder>(QStringDecoder::Utf8, kEveryUtf8Character);
    const auto decode = [&](QChar* to) { return st.decoder->appendToBuffer(to, QByteArrayView(bytes, qsizetype(count))); };
    // UTF-16 is what the decoder gives: its units go out as they are (swapped for big-endian).
    if (cp == codepage::Utf16LE || cp == codepage::Utf16BE) {
        const qsizetype at = out.size();
        out.resize(at + 2 * st.decoder->requiredSpace(qsizetype(count)));
        // Decoded in place where the bytes written start on a unit's border (a save's buffer does),
        // else into the piece's own buffer and copied.
        const bool inPlace = reinterpret_cast<uintptr_t>(out.data() + at) % alignof(char16_t) == 0;
        if (!inPlace) st.wide.resize(st.decoder->requiredSpace(qsizetype(count)));
        auto* begin = inPlace ? reinterpret_cast<char16_t*>(out.data() + at) : reinterpret_cast<char16_t*>(st.wide.data());
        auto* end = reinterpret_cast<char16_t*>(decode(reinterpret_cast<QChar*>(begin)));
        const bool littleHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
        if ((cp == codepage::Utf16BE) == littleHost)
            for (char16_t* u = begin; u < end; ++u) *u = char16_t((*u >> 8) | (*u << 8));
        if (!inPlace) std::memcpy(out.data() + at, begin, size_t(end - begin) * 2);
        out.resize(at + 2 * (end - begin));
        st.consumedBytes += int64_t(count);
        return true;
    }
    // Every other page: the piece decoded into a buffer of its own, then through the page's converter,
    // which carries its state from piece to piece.
    if (!st.converter) return false;
    st.wide.resize(st.decoder->requiredSpace(qsizetype(count)));
    QChar* wbegin = st.wide.data();
    st.wide.resize(decode(wbegin) - wbegin);
    ConversionReport piece;
    static const char16_t none = 0;
    const char16_t* units = st.wide.isEmpty() ? &none : reinterpret_cast<const char16_t*>(st.wide.utf16());
    if (!encodeWith(*st.info, st.converter.get(), units, size_t(st.wide.size()), st.encoded, &piece, defaultChar_,
                    last, 0))
        return false;
    if (piece.substituted > 0) piece.firstIndex = utf8LengthOfUnits(st.wide, piece.firstIndex);
    note(piece, st.consumedBytes);
    out.append(st.encoded.data(), qsizetype(st.encoded.size()));
    st.consumedBytes += int64_t(count);
    return true;
}

bool canEncode(int32_t codePage, const char16_t* text, size_t count) {
    std::string bytes;
    ConversionReport r;
    return encodeFromUtf16(codePage, text, count, bytes, &r) && r.substituted == 0;
}

QString decodeToQString(int32_t codePage, const QByteArray& bytes, ConversionReport* report) {
    QString s;
    if (!findCodePage(codePage)) return s;
    size_t cap = maxDecodedLength(codePage, size_t(bytes.size()));
    s.resize(qsizetype(cap));
    int64_t n = decodeInto(codePage, bytes.constData(), size_t(bytes.size()),
                           reinterpret_cast<char16_t*>(s.data()), cap, report);
    s.resize(n < 0 ? 0 : qsizetype(n));
    return s;
}

QByteArray encodeFromQString(int32_t codePage, const QString& text, ConversionReport* report) {
    std::string out;
    encodeFromUtf16(codePage, reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()), out,
                    report);
    return QByteArray(out.data(), qsizetype(out.size()));
}

int lineOfByte(int32_t codePage, const QByteArray& bytes, int64_t index) {
    const qsizetype end = qsizetype(std::clamp<int64_t>(index, 0, bytes.size()));
    const QString before = decodeToQString(codePage, bytes.left(end));
    int line = 1;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i] == u'\n' || (before[i] == u'\r' && (i + 1 >= before.size() || before[i + 1] != u'\n')))
            ++line;
    return line;
}

} // namespace platform
