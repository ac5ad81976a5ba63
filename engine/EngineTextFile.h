// Files that file-mode jobs read and rewrite themselves: the encoding and the line breaks are detected
// on reading and kept on writing, and a rewrite replaces the file atomically, so a failed save leaves
// the old file whole.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace qengine {

struct EngineTextFile {
    std::vector<std::u16string> lines;
    int32_t codePage = 65001;  // Windows code page number of the bytes
    bool byteOrderMark = false;
    bool crlf = false;         // the file's line breaks were CR LF
    bool finalLineBreak = false;
};

bool readEngineTextFile(const QString& path, EngineTextFile& file, QString& error);
// Writes the lines with the file's own code page; lineBreak is "\n" or "\r\n".
bool writeEngineTextFile(const QString& path, const EngineTextFile& file, const QString& lineBreak, QString& error);

std::u16string joinLines(const std::vector<std::u16string>& lines);
std::vector<std::u16string> splitLines(std::u16string_view text);

}  // namespace qengine
