// A shared library is mapped from its file, and a part of it that the file no longer holds (a copy cut
// short, a disk that filled during an update) faults the whole process when the loader touches it.
// LibraryFileIsWhole reads the file's ELF headers and says whether every part they name lies inside it,
// so a damaged library can be treated as a missing one before it is ever mapped.
#pragma once

#include <QString>

namespace platform {

// True when `path` is a regular file holding a whole ELF shared object or executable: the header, the
// program and section header tables and every segment and section with contents lie within the file.
// `why`, when given, gets the reason on false.
bool LibraryFileIsWhole(const QString& path, QString* why = nullptr);

}  // namespace platform
