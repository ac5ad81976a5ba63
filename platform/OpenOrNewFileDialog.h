// The open dialog that also hands on a typed name which does not exist yet, so that the caller can offer
// to create that file; Qt's own dialog in an open mode refuses such a name with "File not found". A name
// is let through when its folder exists and it names no folder (typing a folder's name still opens it).
// Otherwise as runFileDialog (StandardDialogs.h), seam and all.
#pragma once

#include "StandardDialogs.h"

namespace platform {

std::optional<FileDialogChoice> runOpenOrNewFileDialog(QWidget* parent, const FileDialogSetup& setup);

} // namespace platform
