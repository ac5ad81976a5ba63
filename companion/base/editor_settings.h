// The editor's settings: those Scintilla keeps per document, and the editor's look in the editor settings
// file (".sci": font, colours, wrapping, caret line and line numbers).
#pragma once

#include "RegularFile.h"

#include <QString>

namespace platform {
class EditView;
}

namespace mirex {

struct TSettings;

// The settings Scintilla keeps per document (tab and indent width, tabs or blanks, indent keys, white
// space shown), for the document the view shows now; run whenever the view is given another document.
void ApplyDocumentSettings(platform::EditView& view, const TSettings& s);

// Saving keeps the file's other lines; false when it cannot be written.
bool SaveEditorSettings(const platform::EditView& editor, const QString& path);
// Applies the editor settings file; what the read found (a folder, device, pipe or oversized file
// leaves the editor as it is, and the caller says so).
platform::WholeFile LoadEditorSettings(platform::EditView& editor, const QString& path);

} // namespace mirex
