/*
 * Lists the user's folder of that name under the data home, then the one beside the program, each
 * kept only when it is an existing absolute folder, without repeats.
 */
#include "data_folders.h"

#include "settings.h"

#include "UserFolders.h"

#include <QFileInfo>

namespace mirex {

QStringList DataFolders(const QString& name) {
    QStringList out;
    for (const QString& folder : {platform::userDataHome() + QStringLiteral("/mirex2/") + name, Settings().ExeFolder + name})
        if (QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir() &&
            !out.contains(QFileInfo(folder).canonicalFilePath()))
            out << QFileInfo(folder).canonicalFilePath();
    return out;
}

} // namespace mirex
