// Shell registration: the Edit and Validate verbs on the web file types, the program in the Open With
// list, and the browser's view-source editor, written to and removed from the registry layer; the verbs
// are mirrored for the desktop (DesktopAssociations.h) so a file manager offers them. Removal undoes
// what registration added. Boxes go through the main program's message box, owned by the given window.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QWidget;

namespace shellverb {
inline const QString Validate = QStringLiteral("ValidateQuorinLite");
inline const QString Edit = QStringLiteral("EditQuorinLite");
inline const QString ValidateMenuText = QStringLiteral("&Validate with Tagsmith Lite");
inline const QString EditMenuText = QStringLiteral("&Edit with Tagsmith Lite");
inline const QString ValidateArguments = QStringLiteral(" -v \"%1\"");
inline const QString EditArguments = QStringLiteral(" -o \"%1\"");
} // namespace shellverb

// One group of the extension table: its extensions are registered together and reported as one.
struct ShellExtensionGroup {
    QString name;         // for the error box ("htm/html")
    QStringList extensions;
    bool validate;        // Validate as well as Edit
    QString defaultclass;
    QString description;
};
const std::vector<ShellExtensionGroup>& ShellExtensionGroups();

// Modes of GetPathFromRegistry.
inline constexpr int kPathReadValue = 0; // the value named is read for the file name
inline constexpr int kPathValueIsName = 1;

// The program folder ("InstallDirV90", else the program's own folder) joined with the file name from
// the value ("ValidatorEXE" or "EditorEXE", else this program's own file name). False, with the box,
// when the file name is not a plain name or the program file is not there.
bool GetPathFromRegistry(QWidget* owner, QString& filename, QString& fullpath, const QString& valuename, int mode);

bool AddShellVerb(const QString& extension, const QString& menutext, const QString& quotedpath,
                  const QString& arguments, const QString& defaultclass, const QString& verb,
                  const QString& description);
// The whole registration with its question and result boxes; true when it ended well (also when the user
// declined).
bool AddFileAssociations(QWidget* owner, bool mentionlater, bool showresult);
// Removes one extension's verbs (second may be empty); true when the user's classes had the extension's
// class and every deletion there succeeded.
bool DeleteShellVerbs(const QString& extension, const QString& verb, const QString& second);
bool RemoveFileAssociations(QWidget* owner, bool showresult);

// Every box of these goes through the window's message box, owned by the main window once it exists;
// `owner` tells that a window asked (a failed look-up then always reports the result) and owns the
// view-source question with its own buttons.

// The browser's view-source editor (it has no effect on this desktop; the keys are kept all the same).
int MakeSourceViewer(QWidget* owner, bool frommenu);
// Mode 1 works silently.
int RestoreSourceViewer(QWidget* owner, int mode);
