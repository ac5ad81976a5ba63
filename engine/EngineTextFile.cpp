// Reading and atomically rewriting the files of file-mode jobs.
#include "EngineTextFile.h"

#include <CodePages.h>
#include <SafeFileWriter.h>

#include <QFile>

namespace qengine {

// Puts one LF between lines and none after the last, so {"a","b"} gives "a\nb" and an empty vector
// gives an empty string. The reserve counts one unit per line, which is one more than is needed.
// This is the inverse of splitLines.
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

// Always returns at least one line. Empty text gives one empty line, and a trailing LF gives a
// last empty line: "a\nb\n" gives {"a","b",""}. This is why readEngineTextFile removes the final
// break before splitting.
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
    // The same detection as the program's documents: signature, declared charset, UTF-8, ANSI page.
    const platform::DetectedCodePage found = platform::detectFileCodePage(bytes);
    file.codePage = found.codePage;
    file.byteOrderMark = found.signature;
    // The signature bytes are skipped so they are not decoded as text.
    const qsizetype skip = found.signatureLength;
    std::u16string text;
    if (!platform::decodeToUtf16(file.codePage, bytes.constData() + skip, static_cast<size_t>(bytes.size() - skip),
                                 text)) {
        error = QStringLiteral("the file's text cannot be read in code page %1").arg(file.codePage);
        return false;
    }
    // Set when any CR LF pair appears, even in a file whose breaks are mixed.
    file.crlf = text.find(u"\r\n") != std::u16string::npos;
    std::u16string clean;
    clean.reserve(text.size());
    // Both CR LF and a lone CR become one LF: "a\r\nb\rc" becomes "a\nb\nc".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            clean.push_back(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            clean.push_back(text[i]);
        }
    }
    // One final LF is removed so splitLines adds no empty last line, and writeEngineTextFile puts
    // it back. "x\n\n" gives lines {"x",""} with finalLineBreak set.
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
    // Lines are joined with the caller's break, not with what the file had on reading.
    for (size_t i = 0; i < file.lines.size(); ++i) {
        if (i)
            text.append(br);
        text.append(file.lines[i]);
    }
    if (file.finalLineBreak)
        text.append(br);
    std::string bytes;
    // The signature is written only if the file had one, in the form for the file's code page.
    if (file.byteOrderMark)
        bytes.append(platform::byteOrderMark(file.codePage));
    std::string body;
    platform::ConversionReport report;
    // Any substituted character counts as a failure, so text that the code page cannot hold is
    // never saved with characters lost. Nothing is written before encoding succeeds.
    if (!platform::encodeFromUtf16(file.codePage, text.data(), text.size(), body, &report) || report.substituted > 0) {
        error = QStringLiteral("the new text cannot be written in the file's code page %1").arg(file.codePage);
        return false;
    }
    bytes.append(body);
    return platform::WriteFileSafely(path, QByteArray(bytes.data(), qsizetype(bytes.size())), &error);
}

}  // namespace qengine
