// Reading and writing the small files tests set up and check. Header only; include it as
// "../support/TestFiles.h".
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testsupport {

// The file's bytes; `unreadable` when it cannot be opened (a test that must tell a missing file from an
// empty one passes a text no file of its holds).
inline QByteArray FileBytes(const QString& path, const QByteArray& unreadable = QByteArray())
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : unreadable;
}

// The file's text read as UTF-8; empty when it cannot be opened.
inline QString FileText(const QString& path)
{
    return QString::fromUtf8(FileBytes(path));
}

// Writes `bytes` over the file, making its folder first when it is missing; `executable` lets its owner
// run it. False when the file could not be written whole.
inline bool WriteBytes(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return !executable || f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace testsupport
