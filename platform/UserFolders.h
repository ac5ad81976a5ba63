// The user's base folders of the desktop (XDG) and the small path forms every part of both programs
// builds on: one definition, so that a folder is found the same way wherever it is asked for.
#pragma once

#include <QString>

namespace platform {

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share (the desktop's rule: a relative value
// is ignored).
QString userDataHome();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString userConfigHome();
// The path with one "/" at its end; an empty path stays empty.
QString withTrailingSlash(QString path);

} // namespace platform
