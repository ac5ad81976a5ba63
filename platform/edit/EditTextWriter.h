// A document's text written to a file straight from the editor's buffer, in slices, through the safe
// file writer: a save of a big page makes no whole copy of its text.
#pragma once

#include "EditDocument.h"

#include <QByteArrayView>
#include <QString>

#include <QStringView>

#include <functional>
#include <optional>

namespace platform {

// Writes the text as UTF-8 after `prefix` (a signature), its line breaks made `lineBreak` on the way
// (kept as they are without one). The file is replaced only when the whole text was written; `error`
// gets the writer's reason otherwise.
bool writeUtf8ToFile(const EditDocument &document, const QString &path, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, QString *error = nullptr);

// How much of the text one step of a save reads, converts and writes.
inline constexpr qsizetype kSaveSliceBytes = qsizetype(1) << 20;
// And of a text converted to another code page on the way.
inline constexpr qsizetype kEncodedSliceBytes = qsizetype(1) << 18;

// The same in any code page of the shared table, through one conversion fed a slice at a time. A
// character the code page cannot hold refuses the save (the old file stays whole); `error` then says how
// many there are and names the first with its line, and `unwritable` (when given) is set.
bool writeTextToFile(const EditDocument &document, const QString &path, int codePage, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, QString *error = nullptr,
                     qsizetype sliceBytes = kSaveSliceBytes, bool *unwritable = nullptr);

// Turns a text into a file's bytes a piece at a time, for code pages of a program's own: `piece` holds
// whole characters with their line breaks converted already, and `bytes` takes what to write for it.
// Called once more at the end with `last` set and no piece. False refuses the save (the old file stays
// whole); `why` then says why.
using TextPieceEncoder = std::function<bool(QStringView piece, bool last, QByteArray &bytes, QString *why)>;
// The same save with such an encoder; `makeEncoder` gives a fresh one for each try of the writer.
bool writeTextToFile(const EditDocument &document, const QString &path, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, const std::function<TextPieceEncoder()> &makeEncoder,
                     QString *error = nullptr, qsizetype sliceBytes = kSaveSliceBytes);
// Hands the text to `take` as UTF-16 pieces of whole characters, read from the editor's buffer in
// slices as a save reads it (a question to ask before saving, without a copy of the whole text).
bool readTextPieces(const EditDocument &document, qsizetype sliceBytes,
                    const std::function<bool(QStringView piece)> &take);

// Told after each slice a save has read: the bytes of the text read so far, of all of them. A window
// installs one for the time of a save (a scope) to show its progress and go on answering; the save itself
// never waits for it. One at a time: a scope ends the one before it for its own time.
using SaveProgress = std::function<void(qint64 done, qint64 total)>;
class SaveProgressScope {
public:
    explicit SaveProgressScope(SaveProgress progress);
    ~SaveProgressScope();
    SaveProgressScope(const SaveProgressScope &) = delete;
    SaveProgressScope &operator=(const SaveProgressScope &) = delete;

private:
    SaveProgress previous_;
};

// Whether a save in the code page would hold every character of the text, asked before saving without a
// copy of the text: a Unicode page holds all of it; otherwise the text is read in slices and only its
// characters beyond ASCII are converted to be tried (all of them for a page that cannot hold ASCII).
bool textFitsCodePage(const EditDocument &document, int codePage);

}  // namespace platform
