// Saving an edit document: its text written in slices, in a code page and with the line breaks asked
// for, through the safe file writer.
#include "EditDocument.h"
#include "EditLock.h"
#include "EditTextWriter.h"
#include "OpenProgress.h"

#include "RegularFile.h"
#include "TextFileLimit.h"

#include "EditTextCodec.h"
#include "EmbeddedCss.h"
#include "EditView.h"
#include "ReplacePlan.h"
#include "SafeFileWriter.h"

#include "EditWidget.h"

#include <Qsci/qscidocument.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <algorithm>
#include <bit>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <unordered_map>

namespace platform {

namespace {
using SB = QsciScintillaBase;
}  // namespace

namespace {

QByteArrayView lineBreakBytes(LineBreak lineBreak)
{
    return lineBreak == LineBreak::CrLf ? QByteArrayView("\r\n")
           : lineBreak == LineBreak::Lf ? QByteArrayView("\n")
                                        : QByteArrayView("\r");
}

// Where the breaks of a save stand: the lines that keep a break of their own, and the line the next
// break ends.
struct LineBreakPlan {
    std::vector<std::pair<int, LineBreak>> own;
    size_t next = 0;
    int64_t line = 0;
    QByteArrayView breakOf(QByteArrayView eol)
    {
        while (next < own.size() && own[next].first < line)
            ++next;
        const QByteArrayView bytes =
            next < own.size() && own[next].first == line ? lineBreakBytes(own[next].second) : eol;
        ++line;
        return bytes;
    }
};

// Line breaks of any kind in a slice made `eol`, or a line's own break where the plan keeps one (a
// slice never ends between a CR and its LF).
void convertLineBreaks(QByteArrayView slice, QByteArrayView eol, QByteArray &out, LineBreakPlan &plan)
{
    out.clear();
    out.reserve(slice.size() + slice.size() / 16 + 16);
    const char *p = slice.data(), *const stop = p + slice.size();
    while (p < stop) {
        const char *run = p;
        while (p < stop && *p != '\r' && *p != '\n')
            ++p;
        out.append(run, p - run);
        if (p == stop)
            break;
        out.append(plan.own.empty() ? eol : plan.breakOf(eol));
        p += (*p == '\r' && p + 1 < stop && p[1] == '\n') ? 2 : 1;
    }
}

// How many bytes of [p, stop) are `c`, eight at a time: a save of a CR LF page counts the CRs of all of
// it, which a byte at a time took about as long as turning the whole page into UTF-16.
qsizetype countByte(const char *p, const char *const stop, char c)
{
    constexpr uint64_t ones = 0x0101010101010101ull, low = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t pattern = ones * static_cast<unsigned char>(c);
    qsizetype n = 0;
    while (stop - p >= 8) {
        // One count a byte lane, added up before a lane could pass 255.
        uint64_t lanes = 0;
        for (int k = 0; k < 255 && stop - p >= 8; ++k, p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t t = word ^ pattern;
            // The high bit of each byte that is zero in t (no carry crosses a byte), moved to its low bit.
            lanes += (~(((t & low) + low) | t) >> 7) & ones;
        }
        // Pairs of lanes into 16-bit ones, then their sum (at most 8 * 255) in the top sixteen bits.
        const uint64_t pairs = (lanes & 0x00FF00FF00FF00FFull) + ((lanes >> 8) & 0x00FF00FF00FF00FFull);
        n += qsizetype((pairs * 0x0001000100010001ull) >> 48);
    }
    for (; p < stop; ++p)
        n += *p == c;
    return n;
}

// Whether every line break of a slice is `eol` already, so that it can be written as it is (a slice never
// ends between a CR and its LF): a page held with the breaks it is saved with is not copied line by line.
bool breaksAlready(QByteArrayView slice, QByteArrayView eol)
{
    const char *p = slice.data(), *const stop = p + slice.size();
    if (eol == QByteArrayView("\n"))
        return !std::memchr(p, '\r', size_t(slice.size()));
    if (eol == QByteArrayView("\r"))
        return !std::memchr(p, '\n', size_t(slice.size()));
    qsizetype feeds = 0;
    for (const char *q = p; q < stop && (q = static_cast<const char *>(std::memchr(q, '\n', size_t(stop - q)))); ++q) {
        if (q == p || q[-1] != '\r')
            return false;
        ++feeds;
    }
    return countByte(p, stop, '\r') == feeds;
}

SaveProgress &saveProgress()
{
    static SaveProgress progress;
    return progress;
}

// Line breaks in UTF-8 bytes (CR LF, LF and a lone CR each count one).
int64_t lineBreaksIn(QByteArrayView bytes)
{
    int64_t n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++n;
    return n;
}

// Turns the text's UTF-8 slices (whole characters, line breaks converted) into a file's bytes, appended
// to `out`; `at` is where the slice starts in the editor's text. Called once more at the end with `last`
// set and no slice. False refuses the save; `why` then says why.
using Utf8SliceEncoder =
    std::function<bool(QByteArrayView slice, intptr_t at, bool last, QByteArray &out, QString *why)>;

// The one save loop: the text read in slices from the editor's buffer, bytes that are no UTF-8 mended
// into the replacement characters the text shows, the line breaks converted, then either written as
// they are (UTF-8, no encoder), handed on as UTF-8 to a code page's conversion, or handed to a program's
// own encoder as UTF-16 pieces of whole characters. Each try of the writer (it may have to start again
// through a named file) gets an encoder of its own.
bool writeSlices(const EditDocument &document, const QString &path, QByteArrayView prefix,
                 std::optional<LineBreak> lineBreak, const std::function<TextPieceEncoder()> &makeEncoder,
                 const std::function<Utf8SliceEncoder()> &makeUtf8Encoder, QString *error, qsizetype sliceBytes)
{
    const QByteArrayView eol = lineBreak ? lineBreakBytes(*lineBreak) : QByteArrayView();
    // Saved with its own (first) break, a file of mixed breaks keeps each line's: only the lines it did
    // not have take `lineBreak`. Another break is a conversion, and every line takes it.
    const std::vector<std::pair<int, LineBreak>> own = lineBreak && document.fileLineBreak() == lineBreak
                                                           ? document.ownLineBreaks()
                                                           : std::vector<std::pair<int, LineBreak>>();
    return WriteFileSafelyFrom(
        path,
        [&](const FileByteSink &put, QString *why) {
            if (!prefix.isEmpty() && !put(prefix))
                return false;
            const TextPieceEncoder encode = makeEncoder ? makeEncoder() : TextPieceEncoder();
            const Utf8SliceEncoder encodeUtf8 = makeUtf8Encoder ? makeUtf8Encoder() : Utf8SliceEncoder();
            // The pieces made on the way stay the size of a slice whatever the size of the text.
            QByteArray mended, converted, bytes;
            QString wide;
            bool refused = false;
            LineBreakPlan plan{own};
            const qint64 total = qint64(document.sci()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
            qint64 done = 0;
            const SaveProgress progress = saveProgress();
            const auto writeSlice = [&](QByteArrayView slice) {
                if (firstInvalidUtf8(slice.data(), size_t(slice.size())) >= 0) {
                    mended = utf8ToQString(slice).toUtf8();
                    slice = mended;
                }
                // Lines that keep a break of their own are counted through the plan, so only a page of
                // one kind of break may pass a slice through unconverted.
                if (lineBreak && (!plan.own.empty() || !breaksAlready(slice, eol))) {
                    convertLineBreaks(slice, eol, converted, plan);
                    slice = converted;
                }
                if (encodeUtf8) {
                    bytes.resize(0);  // keeps its room for the next slice
                    if (!encodeUtf8(slice, intptr_t(done), false, bytes, why)) {
                        refused = true;
                        return false;
                    }
                    return bytes.isEmpty() || put(bytes);
                }
                if (!encode)
                    return put(slice);
                wide = utf8ToQString(slice);
                bytes.resize(0);
                if (!encode(wide, false, bytes, why)) {
                    refused = true;
                    return false;
                }
                return bytes.isEmpty() || put(bytes);
            };
            const bool read = document.readUtf8Slices(sliceBytes, [&](QByteArrayView slice) {
                const bool written = writeSlice(slice);
                // Told once the slice is done with: whatever runs meanwhile may move the editor's buffer.
                done += slice.size();
                if (written && progress && done < total)
                    progress(done, total);
                return written;
            });
            if (!read || refused)
                return false;
            if (encode || encodeUtf8) {
                bytes.resize(0);
                if (encode ? !encode(QStringView(), true, bytes, why)
                           : !encodeUtf8(QByteArrayView(), intptr_t(total), true, bytes, why))
                    return false;
                if (!bytes.isEmpty() && !put(bytes))
                    return false;
            }
            return true;
        },
        error);
}

}  // namespace

SaveProgressScope::SaveProgressScope(SaveProgress progress) : previous_(std::move(saveProgress()))
{
    saveProgress() = std::move(progress);
}

SaveProgressScope::~SaveProgressScope()
{
    saveProgress() = std::move(previous_);
}

bool writeTextToFile(const EditDocument &document, const QString &path, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, const std::function<TextPieceEncoder()> &makeEncoder,
                     QString *error, qsizetype sliceBytes)
{
    return writeSlices(document, path, prefix, lineBreak, makeEncoder, {}, error, sliceBytes);
}

bool readTextPieces(const EditDocument &document, qsizetype sliceBytes,
                    const std::function<bool(QStringView piece)> &take)
{
    QString wide;
    return document.readUtf8Slices(sliceBytes, [&](QByteArrayView slice) {
        wide = utf8ToQString(slice);
        return take(wide);
    });
}

bool textFitsCodePage(const EditDocument &document, int codePage)
{
    const int cp = resolveCodePage(codePage);
    if (!isCodePageSupported(cp))
        return false;
    // The editor's text is Unicode (bytes it could not read are U+FFFD): a Unicode page holds it all.
    if (cp == codepage::Utf8 || cp == codepage::Utf16LE || cp == codepage::Utf16BE || cp == codepage::Utf32LE ||
        cp == codepage::Utf32BE || cp == codepage::Utf7)
        return true;
    // Whether a character fits does not hang on the ones around it, so a page that holds ASCII needs only
    // the others tried: the runs of bytes from 0x80 up are whole characters (a slice never ends inside
    // one), gathered with a blank between runs and converted once a slice.
    char16_t ascii[127];
    for (char16_t c = 1; c < 128; ++c)
        ascii[c - 1] = c;
    const bool holdsAscii = canEncode(cp, ascii, std::size(ascii));
    QByteArray others;
    QString wide;
    return document.readUtf8Slices(kSaveSliceBytes, [&](QByteArrayView slice) {
        if (!holdsAscii) {
            wide = utf8ToQString(slice);
            return canEncode(cp, reinterpret_cast<const char16_t *>(wide.utf16()), size_t(wide.size()));
        }
        others.clear();
        const char *p = slice.data(), *const stop = p + slice.size();
        while (p < stop) {
            // Eight ASCII bytes at a time.
            while (stop - p >= 8) {
                uint64_t word;
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ull)
                    break;
                p += 8;
            }
            while (p < stop && static_cast<unsigned char>(*p) < 0x80)
                ++p;
            const char *run = p;
            while (p < stop && static_cast<unsigned char>(*p) >= 0x80)
                ++p;
            if (p > run) {
                others.append(run, p - run);
                others.append(' ');
            }
        }
        if (others.isEmpty())
            return true;
        wide = utf8ToQString(others);
        return canEncode(cp, reinterpret_cast<const char16_t *>(wide.utf16()), size_t(wide.size()));
    });
}

bool writeTextToFile(const EditDocument &document, const QString &path, int codePage, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, QString *error, qsizetype sliceBytes, bool *unwritable)
{
    if (unwritable)
        *unwritable = false;
    const int cp = resolveCodePage(codePage);
    if (!isCodePageSupported(cp)) {
        if (error)
            *error = QStringLiteral("code page %1 is not supported").arg(cp);
        return false;
    }
    if (cp == codepage::Utf8)
        return writeSlices(document, path, prefix, lineBreak, {}, {}, error, sliceBytes);
    // A converted slice makes a buffer of its own (the bytes written, up to twice the slice for UTF-16,
    // and for a page converted through UTF-16 that and the page's bytes): smaller slices keep them a small
    // part of a big page.
    sliceBytes = std::min(sliceBytes, kEncodedSliceBytes);
    const auto makeEncoder = [cp, &document, unwritable]() -> Utf8SliceEncoder {
        // One conversion for the whole text, fed the editor's UTF-8 a slice at a time: a page that keeps
        // state between characters carries it over the slices' borders, and the characters the page cannot
        // hold are found in the same pass.
        struct State {
            PieceEncoder encoder;
            int64_t bytesBefore = 0;
            // The first character the code page cannot hold, and its line; the rest are only counted.
            char32_t refused = 0;
            int64_t refusedLine = 0;
            explicit State(int cp) : encoder(cp) {}
        };
        auto state = std::make_shared<State>(cp);
        return [state, cp, &document, unwritable](QByteArrayView slice, intptr_t at, bool last, QByteArray &out,
                                                  QString *why) {
            State &st = *state;
            const int64_t lostBefore = st.encoder.report().substituted;
            const qsizetype kept = out.size();
            if (!st.encoder.encodeUtf8(slice.data(), size_t(slice.size()), out, last))
                return false;
            const ConversionReport &report = st.encoder.report();
            if (lostBefore == 0 && report.substituted > 0) {
                // The line is the editor's line of the slice's start and the breaks before the character.
                const qsizetype in = qsizetype(std::clamp<int64_t>(report.firstIndex - st.bytesBefore, 0, slice.size()));
                const int64_t firstLine = int64_t(
                    document.sci()->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at)));
                st.refusedLine = firstLine + lineBreaksIn(slice.first(in)) + 1;
                st.refused = in < slice.size() ? utf8ToQString(slice.sliced(in, std::min<qsizetype>(4, slice.size() - in))).toUcs4().value(0) : 0;
            }
            st.bytesBefore += slice.size();
            if (last && report.substituted > 0) {
                if (unwritable)
                    *unwritable = true;
                if (why)
                    *why = QStringLiteral("%1 character(s) cannot be written in code page %2; the first is U+%3 on "
                                          "line %4")
                               .arg(report.substituted)
                               .arg(cp)
                               .arg(QString::number(static_cast<uint>(st.refused), 16)
                                        .toUpper()
                                        .rightJustified(4, u'0'))
                               .arg(st.refusedLine);
                return false;
            }
            // Once a character is refused the file is not kept: the rest is only counted.
            if (report.substituted > 0)
                out.resize(kept);
            return true;
        };
    };
    return writeSlices(document, path, prefix, lineBreak, {}, makeEncoder, error, sliceBytes);
}

bool writeUtf8ToFile(const EditDocument &document, const QString &path, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, QString *error)
{
    return writeTextToFile(document, path, codepage::Utf8, prefix, lineBreak, error);
}

bool EditDocument::saveToFile(const QString &path, int codePage, bool signature, LineBreak lineBreak,
                              QString *error, QString *unwritable) const
{
    if (unwritable)
        unwritable->clear();
    if (codePage < 0) {
        codePage = systemAnsiCodePage();
        signature = false;
    }
    if (!rereadError_.isEmpty()) {
        if (error)
            *error = rereadError_;
        return false;
    }
    if (unreadableLine_ > 0) {
        if (error)
            *error = QStringLiteral("Cannot save \"%1\": line %2 holds bytes that code page %3 could not read; "
                                    "saving would write replacement characters in their place")
                         .arg(path)
                         .arg(unreadableLine_)
                         .arg(codePage_);
        return false;
    }
    // Written from the editor's buffer in slices, the line breaks and the code page converted on the way.
    QString why;
    bool refused = false;
    const std::string_view mark = signature ? byteOrderMark(resolveCodePage(codePage)) : std::string_view();
    if (!writeTextToFile(*this, path, codePage, QByteArrayView(mark.data(), qsizetype(mark.size())), lineBreak,
                         &why, kSaveSliceBytes, &refused)) {
        if (refused && unwritable)
            *unwritable = why;
        if (error)
            *error = QStringLiteral("Cannot save \"%1\": %2").arg(path, why);
        return false;
    }
    return true;
}

}  // namespace platform
