// Where the configuration lives: its folder (the per-user one, or the one a "-INI:" parameter names),
// the ini file's name in it, and the files that stand beside the ini file under its name.
#pragma once

#include <QString>
#include <QStringList>

namespace mirex {

// Sets ExeFolder and the configuration folder: $XDG_CONFIG_HOME/mirex2/ unless a "-INI:" parameter
// (the last one) names an existing folder.
void ParseConfigDirSwitch(const QStringList& arguments);
// The ini file's full path in the configuration folder: "mirex2_" + user name + ".ini", or
// ExeFolder + "mirex2.ini" when the folder cannot take a new file.
QString GetConfigFileName();
// The ini file's path with its extension replaced (".mirex", ".todo", ".menu", ".sci", ".bmp", ".ck").
QString CompanionFile(const QString& extension);

// The user's name as the file name uses it (trimmed; "/" and NUL cannot appear in a file name).
QString ConfigUserName();

} // namespace mirex
