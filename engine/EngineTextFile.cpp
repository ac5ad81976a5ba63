// Reading and atomically rewriting the files of file-mode jobs.
#include "EngineTextFile.h"

#if __has_include(<CodePages.h>)
#include <CodePages.h>
#else
// Until the shared code-page table is in: UTF-8, UTF-16 with a mark, else Latin-1.
#include <QStringEncoder>
namespace platform {
struct ByteOrderMark { int32_t codePage = 0; int32_t length = 0; };
struct ConversionReport { int64_t substituted = 0; };
namespace codepage { inline constexpr int32_t Utf8 = 65001; }
inline int32_t ansiCodePage() { return 28591; }
inline ByteOrderMark detectByteOrderMark(const void* p, size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return {65001, 3};
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return {1200, 2};
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return {1201, 2};
    return {};
}
inline std::string_view byteOrderMark(int32_t cp)
{
    return cp == 65001 ? std::string_view("\xEF\xBB\xBF") : cp == 1200 ? std::string_view("\xFF\xFE")
         : cp == 1201 ? std::string_view("\xFE\xFF") : std::string_view();
}
inline QStringConverter::Encoding enc(int32_t cp)
{
    return cp == 1200 ? QStringConverter::Utf16LE : cp == 1201 ? QStringConverter::Utf16BE
         : cp == 65001 ? QStringConverter::Utf8 : QStringConverter::Latin1;
}
inline bool decodeToUtf16(int32_t cp, const char* b, size_t n, std::u16string& out)
{
    QStringDecoder d(enc(cp));
    out = QString(d.decode(QByteArrayView(b, static_cast<qsizetype>(n)))).toStdU16String();
    return true;
}
inline bool encodeFromUtf16(int32_t cp, const char16_t* t, size_t n, std::string& out, ConversionReport* r)
{
    QStringEncoder e(enc(cp));
    QByteArray a = e.encode(QStringView(t, static_cast<qsizetype>(n)));
    if (e.hasError() && r) r->substituted = 1;
    out.assign(a.constData(), static_cast<size_t>(a.size()));
    return true;
}
}  // namespace platform
#endif

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace qengine {

std::u16string joinLines(const std::vector<std::u16string>& lines)
{
    size_t total = 0;
    for (const auto& l : lines)
        total += l.size() + 1;
    std::u16string out;
    out.reserve(total);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out.push_back(u'\n');
        out.append(lines[i]);
    }
    return out;
}

std::vector<std::u16string> splitLines(std::u16string_view text)
{
    std::vector<std::u16string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool readEngineTextFile(const QString& path, EngineTextFile& file, QString& error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    const platform::ByteOrderMark bom = platform::detectByteOrderMark(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (bom.codePage != 0) {
        file.codePage = bom.codePage;
        file.byteOrderMark = true;
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString probe = utf8.decode(bytes);  // decoding happens on conversion to QString
        file.codePage = utf8.hasError() ? platform::ansiCodePage() : platform::codepage::Utf8;
    }
    std::u16string text;
    if (!platform::decodeToUtf16(file.codePage, bytes.constData() + bom.length,
                                 static_cast<size_t>(bytes.size() - bom.length), text)) {
        error = QStringLiteral("the file's text cannot be read in code page %1").arg(file.codePage);
        return false;
    }
    file.crlf = text.find(u"\r\n") != std::u16string::npos;
    std::u16string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            clean.push_back(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            clean.push_back(text[i]);
        }
    }
    file.finalLineBreak = !clean.empty() && clean.back() == u'\n';
    if (file.finalLineBreak)
        clean.pop_back();
    file.lines = splitLines(clean);
    return true;
}

bool writeEngineTextFile(const QString& path, const EngineTextFile& file, const QString& lineBreak, QString& error)
{
    std::u16string text;
    const std::u16string br = lineBreak.toStdU16String();
    for (size_t i = 0; i < file.lines.size(); ++i) {
        if (i)
            text.append(br);
        text.append(file.lines[i]);
    }
    if (file.finalLineBreak)
        text.append(br);
    std::string bytes;
    if (file.byteOrderMark)
        bytes.append(platform::byteOrderMark(file.codePage));
    std::string body;
    platform::ConversionReport report;
    if (!platform::encodeFromUtf16(file.codePage, text.data(), text.size(), body, &report) || report.substituted > 0) {
        error = QStringLiteral("the new text cannot be written in the file's code page %1").arg(file.codePage);
        return false;
    }
    bytes.append(body);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

}  // namespace qengine
