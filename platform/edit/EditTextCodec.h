// Bytes of a document file <-> the editor's text, through the shared code-page table: detection of a
// file's code page when none is given, signatures (byte-order marks) both ways, and refusal to save
// characters that the chosen code page cannot hold.
#pragma once

#include "CodePages.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace platform {

struct DecodedText {
    QString text;
    int codePage = -1;       // the concrete code page used (never "detect")
    bool signature = false;  // the file began with a byte-order mark
    // Byte sequences the code page could not read; each became U+FFFD in the text, so the text no longer
    // gives the file's bytes back. unreadableLine is the line (from 1) of the first, 0 when there is none.
    int64_t unreadable = 0;
    int unreadableLine = 0;
    // The file's own line break (its first one: 0 CR LF, 1 LF, 2 CR, as LineBreak), -1 when it has none.
    int lineBreak = -1;
    // A file of mixed line breaks: the lines (from 0) whose break is not the first one, with their break
    // (as lineBreak), in line order. Empty when every break is like the first.
    std::vector<std::pair<int, int>> otherLineBreaks;
};

// Detection where no code page is given is the code-page table's: platform::detectCodePage and
// platform::detectFileCodePage (CodePages.h).

// Decodes a file's bytes: codePage <= 0 detects; a given code page still skips its own signature.
// False with a reason for a code page the table does not know. Bytes the page cannot read are counted in
// `out` with the line of the first.
bool decodeFileBytes(const QByteArray &bytes, int codePage, DecodedText &out, QString *error);

// Decodes a file's bytes straight into the editor's form: UTF-8 with CR LF line breaks. UTF-8 files skip
// the round trip through UTF-16. `text` of `out` stays empty.
bool decodeFileBytesForEditor(const QByteArray &bytes, int codePage, DecodedText &out, QByteArray &utf8,
                              QString *error);

// Line breaks of any kind in UTF-8 bytes turned into CR LF.
QByteArray crlfLineBreaks(const QByteArray &utf8);

// Encodes text in a code page, with its signature when asked; false with a reason (naming the first
// character and its line) when a character cannot be held, or for an unknown code page.
bool encodeText(const QString &text, int codePage, bool signature, QByteArray &out, QString *error);

// The system ANSI code page of the shared table.
int systemAnsiCodePage();

}  // namespace platform
