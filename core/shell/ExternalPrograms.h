// Outside programs that open the current document: the two external editors and the style-sheet
// checker. Where each is found (the machine's application-path and vendor keys, then PATH), the
// argument list it gets (the file name always one argument, never a command string), and whether a
// document must be saved before one of them, or the desktop's viewer, may open it.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The outside programs the Tools menu starts.
enum class ExternalProgram {
    TextEditor,     // "Edit with TextWright Studio/TextWright"
    StyleChecker,   // "Validate Style Sheet with Stylewell"
};

// The machine keys that name a program, in the order they are read: application-path keys (their
// default value) and the vendor key's "CurrentProVersion".
struct ProgramPathKey {
    QString path;
    QString value; // empty: the key's default value
};
QList<ProgramPathKey> ProgramPathKeys(ExternalProgram program);
// Linux program names looked up on PATH when no key names the program; empty when it has none.
QStringList ProgramPathNames(ExternalProgram program);

// The program's file: the first key whose value names an executable file, else the first PATH name that
// is one; empty when neither. A value naming no absolute executable file counts as not found.
QString FindExternalProgram(ExternalProgram program);

// The arguments the program gets for a document file (the editors: the file; the checker: "/o:" and the
// file with "/v" for HTML (file type 1), else "/v" and the file).
QStringList ExternalProgramArguments(ExternalProgram program, int32_t filetype, const QString& fullpath);

// What must happen before an outside program opens a document.
enum class SaveBeforeStart {
    None,     // saved under a name and unchanged: open it as it is
    AutoSave, // save it first without asking (the automatic-save option)
    Ask,      // ask whether to save it now
};
SaveBeforeStart DecideSaveBeforeStart(bool hasfilename, bool modified, bool autosave);

// Bits of the editor options' configflags40 that the tools use.
namespace toolsconfigflag {
inline constexpr uint32_t AutoSaveBeforeExternal = 0x800; // save before an outside program opens it
inline constexpr uint32_t SyntaxHighlighting = 0x200000;  // syntax highlighting for all file types
inline constexpr uint32_t UseValidatorOnDrop = 0x1;       // the drag-and-drop window validates dropped files
inline constexpr uint32_t UseToolOnDrop = 0x2;            // ... and runs the default tool on them
} // namespace toolsconfigflag
