// The program's data folders (cribs, scripts, palettes): the user's own under the XDG data home, then
// the one beside the program.
#pragma once

#include <QString>
#include <QStringList>

namespace mirex {

// The folders a data folder of the program is looked for in, the user's own first ("cribs", "scripts").
QStringList DataFolders(const QString& name);

} // namespace mirex
