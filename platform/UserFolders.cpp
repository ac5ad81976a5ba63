/*
 * Resolves the user's data and configuration folders from XDG environment variables, falling back
 * under the home folder, and normalises a path's trailing slash.
 */
#include "UserFolders.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString baseFolder(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset variable reads as empty, which is not absolute, so it falls back as well.
    return QFileInfo(value).isAbsolute() ? value : QDir::homePath() + QLatin1String(fallback);
}

} // namespace

QString userDataHome() { return baseFolder("XDG_DATA_HOME", "/.local/share"); }

QString userConfigHome() { return baseFolder("XDG_CONFIG_HOME", "/.config"); }

QString withTrailingSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace platform
