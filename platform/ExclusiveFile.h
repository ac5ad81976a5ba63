// Writing a file at a fixed, guessable name (capture files beside a document) without ever writing
// through a symbolic link: an old entry is removed first and the new file is created exclusively.
// For saving documents use a temporary file and a rename instead; this is for throw-away files.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Removes whatever stands at the path (a file or a link, never a folder), then creates the file anew,
// refusing to follow a link that appeared meanwhile, and writes the bytes. False with a reason on failure.
bool WriteNewFileExclusively(const QString &path, const QByteArray &data, QString *errorText = nullptr);

} // namespace platform
