// A document's text written to a file straight from the editor's buffer, in slices, through the safe
// file writer: a save of a big page makes no whole copy of its text.
#pragma once

#include "EditDocument.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace platform {

// Writes the text as UTF-8 after `prefix` (a signature), its line breaks made `lineBreak` on the way
// (kept as they are without one). The file is replaced only when the whole text was written; `error`
// gets the writer's reason otherwise.
bool writeUtf8ToFile(const EditDocument &document, const QString &path, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, QString *error = nullptr);

// How much of the text one step of a save reads, converts and writes.
inline constexpr qsizetype kSaveSliceBytes = qsizetype(1) << 20;

// The same in any code page of the shared table, through one conversion fed a slice at a time. A
// character the code page cannot hold refuses the save (the old file stays whole); `error` then says how
// many there are and names the first with its line.
bool writeTextToFile(const EditDocument &document, const QString &path, int codePage, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, QString *error = nullptr,
                     qsizetype sliceBytes = kSaveSliceBytes);

}  // namespace platform
