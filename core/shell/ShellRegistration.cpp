// Shell registration on the registry layer, mirrored for the desktop.
#include "ShellRegistration.h"

#include "DesktopAssociations.h"
#include "KvexRegistryExW.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "TextConversions.h"
#include "Registry.h"
#include "WindowServices.h"

#include <QCoreApplication>
#include <QFileInfo>

using platform::ERROR_SUCCESS;
using platform::HKEY_CLASSES_ROOT;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;
using platform::RegKey;
using platform::RegRoot;

namespace {

// The boxes go through the window's message box (owned by the window once there is one); they are
// questions and reports of their own, so nothing of them is echoed on the status bar.
constexpr int kQuestion = boxflag::Question | boxflag::NoStatusEcho;
constexpr int kError = boxflag::Error | boxflag::NoStatusEcho;
constexpr int kInformation = boxflag::Information | boxflag::NoStatusEcho;

// Per-user class keys live below this prefix in HKEY_CURRENT_USER; extension and class names are
// appended to it.
const QString kClasses = QStringLiteral("Software\\Classes\\");
const QString kViewSource = QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor");
// The second key is handled only when HasWow6432Node finds the 32-bit node.
const QString kViewSource32 = QStringLiteral("SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\View Source Editor");
// Holds the editor default found before the first change. Its presence marks that an original is
// already saved, so a later change leaves it alone.
const QString kSavedDefault = QStringLiteral("QuorinOldDefaultValue");
// What the desktop entries do, in place of the browser's edit button that the registry's verbs served.
constexpr const char* kAddAssociationsFooter =
    "Only your own desktop entries and mimeapps.list are changed: the file manager and other programs offer "
    "Tagsmith Lite under 'Open With', with its Edit and Validate actions, and the program that opens these "
    "documents by default stays as it is.";
constexpr const char* kAssociationsAddedFooter =
    "A file manager that is already open may need to be restarted to offer the new Edit and Validate "
    "actions.";
const QString kPrivilegesFooter = QStringLiteral(
    "This program may need to have higher privileges or be run with administrator privileges so that the "
    "registry changes can be made.");
const QString kAdministratorFooter = QStringLiteral(
    "You may be able to run this program with administrator privileges by right-clicking on the program "
    "shortcut or EXE and choosing 'Run as administrator'.");

// An empty default counts as absent, like a missing key, so callers never go on with an empty
// class name.
bool ReadDefault(RegRoot root, const QString& path, QString& value)
{
    RegKey key;
    if (RegKey::openKey(root, path, platform::KEY_READ, key) != ERROR_SUCCESS)
        return false;
    return key.queryString(QString(), value) == ERROR_SUCCESS && !value.isEmpty();
}

// The key is created when missing and its unnamed default is set.
bool WriteDefault(RegRoot root, const QString& path, const QString& value)
{
    RegKey key;
    if (RegKey::createKey(root, path, platform::KEY_ALL_ACCESS, key) != ERROR_SUCCESS)
        return false;
    return key.setString(QString(), value) == ERROR_SUCCESS;
}

// The same as WriteDefault, for a named value.
bool WriteNamed(RegRoot root, const QString& path, const QString& name, const QString& value)
{
    RegKey key;
    if (RegKey::createKey(root, path, platform::KEY_ALL_ACCESS, key) != ERROR_SUCCESS)
        return false;
    return key.setString(name, value) == ERROR_SUCCESS;
}

// A key that does not exist counts as deleted.
bool DeleteKey(RegRoot root, const QString& path)
{
    // The probe tells "absent" (success) from "cannot delete". For "A\\B\\C" the parent "A\\B" is
    // opened with full access and "C" is deleted with its subtree; a path without "\\" opens the
    // root itself.
    RegKey probe;
    if (RegKey::openKey(root, path, platform::KEY_READ, probe) != ERROR_SUCCESS)
        return true;
    probe.close();
    RegKey parent;
    const int cut = path.lastIndexOf(QLatin1Char('\\'));
    if (RegKey::openKey(root, cut < 0 ? QString() : path.left(cut), platform::KEY_ALL_ACCESS, parent) != ERROR_SUCCESS)
        return false;
    return parent.deleteTree(cut < 0 ? path : path.mid(cut + 1)) == ERROR_SUCCESS;
}

bool DeleteVerb(RegRoot root, const QString& classkey, const QString& verb)
{
    const QString base = classkey + QStringLiteral("\\shell\\") + verb;
    // Both deletions are always tried, and the verb counts as gone only when both succeed.
    const bool command = DeleteKey(root, base + QStringLiteral("\\command"));
    const bool self = DeleteKey(root, base);
    return command && self;
}

// A file name from the settings must be a plain name: it ends up inside a desktop entry's command line.
bool IsPlainFileName(const QString& name)
{
    // Rejecting "/", "." and ".." keeps the name inside the folder it is joined to. Control
    // characters, quotes and backslashes are refused because the path is placed in a command line.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return false;
    return true;
}

QString ProgramFolder()
{
    // The folder from the program's volatile info when it is set, else the executable's own
    // folder.
    if (theprogram && theprogram->volatileinfo && !theprogram->volatileinfo->programfolder.isEmpty())
        return theprogram->volatileinfo->programfolder.toQString();
    return QCoreApplication::applicationDirPath();
}

bool HasWow6432Node()
{
    RegKey key;
    // The 32-bit node's presence decides whether the second view-source key is made and restored.
    return RegKey::openKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Wow6432Node"), platform::KEY_READ, key) ==
           ERROR_SUCCESS;
}

// Saves the key's default under kSavedDefault (once), then writes the new editor as the default.
// `fallback` fills a missing default first (the 32-bit key takes the first key's saved value).
bool SetViewSourceKey(const QString& parent, const QString& editor, const QString* fallback)
{
    // On the first call a default "old" is renamed to the saved value and the editor is written.
    // On a later call the saved value exists, so only the default is overwritten and "old" stays
    // saved.
    RegKey key;
    if (RegKey::createKey(HKEY_LOCAL_MACHINE, parent + QStringLiteral("\\Editor Name"), platform::KEY_ALL_ACCESS, key) !=
        ERROR_SUCCESS)
        return false;
    if (!key.valueExists(kSavedDefault)) {
        QString current;
        const bool hasdefault = key.queryString(QString(), current) == ERROR_SUCCESS;
        // The fallback is used only when the key has no default of its own, so both keys later
        // restore to the same original.
        if (!hasdefault && fallback && !fallback->isEmpty()) {
            if (key.setString(QString(), *fallback) != ERROR_SUCCESS)
                return false;
        }
        // A rename keeps the original's text.
        if (key.valueExists(QString())) {
            if (key.renameValue(QString(), kSavedDefault) != ERROR_SUCCESS)
                return false;
        } else if (key.setString(kSavedDefault, QString()) != ERROR_SUCCESS) {
            // No editor was set before: an empty saved text tells the restore to leave none.
            return false;
        }
    }
    // Runs on every call, so a second call switches the editor without touching the saved
    // original.
    return key.setString(QString(), editor) == ERROR_SUCCESS;
}

// Reports through found and ok instead of a return value. ok is only ever lowered, so the calls
// for both keys add up to one outcome.
void RestoreSourceViewerKey(const QString& parent, int mode, bool& found, bool& ok, bool bits32) {
    const QString path = parent + QStringLiteral("\\Editor Name");
    RegKey key;
    if (RegKey::openKey(HKEY_LOCAL_MACHINE, path, platform::KEY_ALL_ACCESS, key) == ERROR_SUCCESS &&
        key.valueExists(kSavedDefault)) {
        found = true;
        QString saved;
        // The read's result is not checked: an unread value leaves "saved" empty, and the path
        // that deletes the marker is taken.
        key.queryString(kSavedDefault, saved);
        const platform::RegResult del = key.deleteValue(QString());
        // A default that is already gone still counts as deleted.
        if (del == ERROR_SUCCESS || del == platform::ERROR_FILE_NOT_FOUND) {
            // A non-empty saved text becomes the default again. An empty one means no editor was
            // set before, so only the marker goes.
            if (!saved.isEmpty())
                ok = key.renameValue(kSavedDefault, QString()) == ERROR_SUCCESS && ok;
            else
                ok = key.deleteValue(kSavedDefault) == ERROR_SUCCESS && ok;
        } else {
            ok = false;
        }
    } else if (mode != 1 && !bits32) {
        windowServices().ShowMessageBox(
            QStringLiteral(
                "If there was a previously specified source viewer, then it could not be restored because "
                "it has already been restored or because it is unknown."),
            QStringLiteral("Tagsmith: Restore Source Viewer Failed"), kError,
            QStringLiteral("The restore may have failed."), QString());
    }
    // Closed before the loop below reopens these keys and may delete them.
    key.close();
    // Empty keys go, the value key first.
    for (const QString& p : {path, parent}) {
        RegKey k;
        if (RegKey::openKey(HKEY_LOCAL_MACHINE, p, platform::KEY_READ, k) != ERROR_SUCCESS)
            continue;
        platform::RegKeyInfo info;
        if (k.queryInfo(info) == ERROR_SUCCESS && info.values == 0 && info.subKeys == 0) {
            k.close();
            // The result is not checked: a key that cannot be removed stays behind without
            // changing ok.
            DeleteKey(HKEY_LOCAL_MACHINE, p);
        }
    }
}

} // namespace

const std::vector<ShellExtensionGroup>& ShellExtensionGroups()
{
    // Built once on first use. Several groups share a class name (for example "htmlfile"), so that
    // class's verbs are written once per extension. The flag after the extensions decides whether
    // a Validate verb is added.
    static const std::vector<ShellExtensionGroup> groups = {
        {QStringLiteral("htm/html"), {QStringLiteral(".htm"), QStringLiteral(".html")}, true, QStringLiteral("htmlfile"), QStringLiteral("Hypertext Document")},
        {QStringLiteral("xht/xhtml"), {QStringLiteral(".xht"), QStringLiteral(".xhtml")}, true, QStringLiteral("htmlfile"), QStringLiteral("Hypertext Document")},
        {QStringLiteral("css"), {QStringLiteral(".css")}, false, QStringLiteral("cssfile"), QStringLiteral("Cascading Style Sheet")},
        {QStringLiteral("smi"), {QStringLiteral(".smi")}, true, QStringLiteral("smilfile"), QStringLiteral("SMIL Document")},
        {QStringLiteral("wml"), {QStringLiteral(".wml")}, true, QStringLiteral("wmlfile"), QStringLiteral("WML Document")},
        {QStringLiteral("smil"), {QStringLiteral(".smil")}, true, QStringLiteral("smilfile"), QStringLiteral("SMIL Document")},
        {QStringLiteral("rt"), {QStringLiteral(".rt")}, true, QStringLiteral("rtfile"), QStringLiteral("RealText Clip")},
        {QStringLiteral("txt"), {QStringLiteral(".txt")}, false, QStringLiteral("txtfile"), QStringLiteral("Text Document")},
        {QStringLiteral("asp"), {QStringLiteral(".asp")}, true, QStringLiteral("aspfile"), QStringLiteral("Active Server Document")},
        {QStringLiteral("php"), {QStringLiteral(".php4"), QStringLiteral(".php3"), QStringLiteral(".php")}, true, QStringLiteral("phpfile"), QStringLiteral("PHP Hypertext Processor Document")},
        {QStringLiteral("cfm"), {QStringLiteral(".cfm")}, false, QStringLiteral("cfmlfile"), QStringLiteral("Cold Fusion Document")},
        {QStringLiteral("cfml"), {QStringLiteral(".cfml")}, false, QStringLiteral("cfmlfile"), QStringLiteral("Cold Fusion Document")},
        {QStringLiteral("shtml"), {QStringLiteral(".shtml")}, true, QStringLiteral("shtmlfile"), QStringLiteral("Server Parsed Hypertext Document")},
        {QStringLiteral("shtm"), {QStringLiteral(".shtm")}, true, QStringLiteral("shtmlfile"), QStringLiteral("Server Parsed Hypertext Document")},
    };
    return groups;
}

bool GetPathFromRegistry(QWidget* owner, QString& filename, QString& fullpath, const QString& valuename, int mode)
{
    // Values are read only when the settings key opens; otherwise both stay empty and the
    // fallbacks below apply.
    KvexRegistryExW reg(KvexRegistryExW::UseDefaultUser);
    StrStoreW folder;
    StrStoreW name;
    if (reg.OpenKeyReadOnlyEx(kSettingsKey)) {
        reg.ReadStringEx(u"InstallDirV90", folder);
        if (mode == kPathReadValue) {
            const std::u16string n = valuename.toStdU16String();
            reg.ReadStringEx(n.c_str(), name);
        }
    }
    // No setup program writes these here: the program's own folder and file name stand in for them.
    QString dir = folder.toQString();
    // Trailing separators go, but a lone separator stays (size > 1): "/opt/q//" becomes "/opt/q".
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    if (dir.isEmpty())
        dir = ProgramFolder();
    // In kPathValueIsName mode valuename is the file name itself. Otherwise the read name is used,
    // which stays empty unless kPathReadValue read it.
    filename = mode == kPathValueIsName ? valuename : name.toQString();
    if (filename.isEmpty())
        filename = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    fullpath = dir + QLatin1Char('/') + filename;
    const QFileInfo file(fullpath);
    // Accepted only for a plain name that, joined to the folder, is an absolute executable file.
    if (IsPlainFileName(filename) && file.isAbsolute() && file.isFile() && file.isExecutable())
        return true;
    // The box is shown on every failure. filename and fullpath are still filled, so callers may
    // use the names.
    windowServices().ShowMessageBox(
        QStringLiteral("GetPathFromRegistry() failed. The registry is missing expected entries. Please try "
                       "reinstalling Tagsmith using the setup program."),
        QStringLiteral("Tagsmith: GetPathFromRegistry() Failed"), kError, QStringLiteral("Failed!"),
        QString());
    return false;
}

bool AddShellVerb(const QString& extension, const QString& menutext, const QString& quotedpath,
                  const QString& arguments, const QString& defaultclass, const QString& verb,
                  const QString& description)
{
    // An extension that already has a class keeps it, so the user's own association is respected.
    // The description is written only when that class has no default.
    const QString extkey = kClasses + extension;
    QString fileclass;
    if (ReadDefault(HKEY_CURRENT_USER, extkey, fileclass)) {
        QString existing;
        if (!ReadDefault(HKEY_CURRENT_USER, kClasses + fileclass, existing) &&
            !WriteDefault(HKEY_CURRENT_USER, kClasses + fileclass, description))
            return false;
    } else {
        // A new extension gets the group's class, and that class gets the description.
        if (!WriteDefault(HKEY_CURRENT_USER, extkey, defaultclass) ||
            !WriteDefault(HKEY_CURRENT_USER, kClasses + defaultclass, description))
            return false;
        // Read back, so the verb goes under the class name actually stored.
        if (!ReadDefault(HKEY_CURRENT_USER, extkey, fileclass))
            return false;
    }
    const QString verbkey = kClasses + fileclass + QStringLiteral("\\shell\\") + verb;
    // The verb's default is its menu text. The command is the quoted program path, a space and the
    // arguments.
    return WriteDefault(HKEY_CURRENT_USER, verbkey, menutext) &&
           WriteDefault(HKEY_CURRENT_USER, verbkey + QStringLiteral("\\command"), quotedpath + QLatin1Char(' ') + arguments);
}

bool AddFileAssociations(QWidget* owner, bool mentionlater, bool showresult)
{
    QString text = QStringLiteral(
        "Would you like to add desktop entries and mimeapps.list associations so that you can right-click on an HTML "
        "document in the file manager and edit it or validate it with Tagsmith Lite?\n\n");
    if (mentionlater)
        text += QStringLiteral("If you decide not to do this now, you can do it later by selecting 'Add File "
                               "Associations (Desktop Entries and mimeapps.list)' in the 'Options' menu.\n\n");
    text += QStringLiteral("Answering 'Yes' is recommended.");
    // Any answer but Yes returns true: declining counts as success, and nothing is changed.
    if (windowServices().ShowMessageBox(text, QStringLiteral("Tagsmith: Add Associations To The Registry?"),
                                        kQuestion, QStringLiteral("Add file associations?"),
                                        QString::fromLatin1(kAddAssociationsFooter)) != platform::IDYES)
        return true;

    QString validatorname, validatorpath, editorname, editorpath;
    // The editor path is looked up only when the validator's succeeded; each failure shows its own
    // box.
    const bool found = GetPathFromRegistry(owner, validatorname, validatorpath, QStringLiteral("ValidatorEXE"), kPathReadValue) &&
                       GetPathFromRegistry(owner, editorname, editorpath, QStringLiteral("EditorEXE"), kPathReadValue);
    int errors = 0;
    const int groups = int(ShellExtensionGroups().size());
    if (found) {
        // Every command runs the validator's quoted path. The editor's name only names the Open
        // With and Applications keys, whose write results are not counted as errors.
        const QString quoted = QLatin1Char('"') + validatorpath + QLatin1Char('"');
        const QString editcommand = quoted + shellverb::EditArguments;
        WriteDefault(HKEY_CURRENT_USER, kClasses + QStringLiteral(".htm\\OpenWithList\\") + editorname, QString());
        WriteDefault(HKEY_CURRENT_USER, kClasses + QStringLiteral(".htm\\OpenWithList\\") + editorname + QStringLiteral("\\shell\\edit\\command"), editcommand);
        const QString app = kClasses + QStringLiteral("Applications\\") + editorname + QStringLiteral("\\shell");
        WriteNamed(HKEY_CURRENT_USER, app, QStringLiteral("FriendlyCache"), QStringLiteral("Tagsmith Lite"));
        WriteNamed(HKEY_CURRENT_USER, app + QStringLiteral("\\edit"), QStringLiteral("FriendlyAppName"), QStringLiteral("Tagsmith Lite"));
        WriteDefault(HKEY_CURRENT_USER, app + QStringLiteral("\\edit\\command"), editcommand);

        QStringList edittypes, validatetypes;
        for (const ShellExtensionGroup& group : ShellExtensionGroups()) {
            // Every extension of a group is tried even after one fails. The failed group counts as
            // one error and gets one box.
            bool ok = true;
            for (const QString& ext : group.extensions) {
                if (group.validate)
                    ok = AddShellVerb(ext, shellverb::ValidateMenuText, quoted, shellverb::ValidateArguments,
                                      group.defaultclass, shellverb::Validate, group.description) && ok;
                ok = AddShellVerb(ext, shellverb::EditMenuText, quoted, shellverb::EditArguments, group.defaultclass,
                                  shellverb::Edit, group.description) && ok;
            }
            if (!ok) {
                ++errors;
                windowServices().ShowMessageBox(
                    QStringLiteral("An error occurred attempting to add the associations for %1 files.")
                        .arg(group.name),
                    QStringLiteral("Tagsmith: Error"), kError,
                    QStringLiteral("Error adding file associations."), kPrivilegesFooter);
                continue;
            }
            // MIME types come only from groups whose verbs were all written, so the desktop offers
            // no type the registry lacks.
            edittypes << desktopassoc::MimeTypesOf(group.extensions);
            if (group.validate)
                validatetypes << desktopassoc::MimeTypesOf(group.extensions);
        }
        edittypes.removeDuplicates();
        validatetypes.removeDuplicates();
        // The desktop runs this program itself: the command lines above are the registry's record.
        if (errors < groups) {
            QString why;
            if (!desktopassoc::Add(editorpath, edittypes, validatetypes, &why)) {
                ++errors;
                windowServices().ShowMessageBox(
                    QStringLiteral("An error occurred attempting to add the associations for the desktop: %1")
                        .arg(why),
                    QStringLiteral("Tagsmith: Error"), kError,
                    QStringLiteral("Error adding file associations."), kPrivilegesFooter);
            }
        }
    }
    // Unresolved paths force the result box when there is an owner window; without one the call
    // stays silent.
    if (!found && owner)
        showresult = true;
    if (!showresult)
        return found && errors < groups;
    // With 14 groups and 2 failed, errors is 2 < 14: the success box follows with "2 errors" in
    // its note.
    if (!found || errors >= groups) {
        windowServices().ShowMessageBox(
            QStringLiteral("The Tagsmith file associations (desktop entries and mimeapps.list) could not be "
                           "added successfully.\n\nIn some "
                           "cases, reinstalling Tagsmith with the setup program may correct the problem."),
            QStringLiteral("Tagsmith: Error"), kError, QStringLiteral("Error adding file associations."),
            kPrivilegesFooter);
        return false;
    }
    QString done = QStringLiteral("The Tagsmith file associations were successfully added (desktop entries and mimeapps.list).");
    if (errors > 0)
        done += QStringLiteral("\n\nNOTE: %1 %2 occurred so not all associations may have been added successfully.")
                    .arg(errors)
                    .arg(MakePluralText(u"error", errors));
    windowServices().ShowMessageBox(
        done, QStringLiteral("Tagsmith: Success"), kInformation, QStringLiteral("Success!"),
        QString::fromLatin1(kAssociationsAddedFooter));
    return true;
}

bool DeleteShellVerbs(const QString& extension, const QString& verb, const QString& second)
{
    // The result reflects only the per-user classes, and an extension with no per-user class gives
    // false. The machine-wide classes are cleaned too, but their outcome is ignored.
    bool result = false;
    QString fileclass;
    if (ReadDefault(HKEY_CURRENT_USER, kClasses + extension, fileclass)) {
        result = DeleteVerb(HKEY_CURRENT_USER, kClasses + fileclass, verb);
        if (!second.isEmpty())
            result = DeleteVerb(HKEY_CURRENT_USER, kClasses + fileclass, second) && result;
    }
    if (ReadDefault(HKEY_CLASSES_ROOT, extension, fileclass)) {
        DeleteVerb(HKEY_CLASSES_ROOT, fileclass, verb);
        if (!second.isEmpty())
            DeleteVerb(HKEY_CLASSES_ROOT, fileclass, second);
    }
    return result;
}

bool RemoveFileAssociations(QWidget* owner, bool showresult)
{
    QString validatorname, validatorpath, editorname, editorpath;
    // Removal goes on even when the paths are not resolved. Names left empty then skip their keys,
    // and the result starts false.
    bool result = GetPathFromRegistry(owner, validatorname, validatorpath, QStringLiteral("ValidatorEXE"), kPathReadValue) &&
                  GetPathFromRegistry(owner, editorname, editorpath, QStringLiteral("EditorEXE"), kPathReadValue);
    const QString openwith = QStringLiteral(".htm\\OpenWithList\\");
    // These fixed Open With names are removed whatever the settings say.
    DeleteKey(HKEY_CLASSES_ROOT, openwith + QStringLiteral("Tagsmith Lite"));
    DeleteKey(HKEY_CLASSES_ROOT, openwith + QStringLiteral("Tagsmith Lite [Validate]"));
    if (!editorname.isEmpty()) {
        DeleteKey(HKEY_CLASSES_ROOT, openwith + editorname);
        // Registration wrote these in the user's classes: removal takes them out too, so the program
        // does not stay behind in the Open With list.
        DeleteKey(HKEY_CURRENT_USER, kClasses + openwith + editorname);
        DeleteKey(HKEY_CURRENT_USER, kClasses + QStringLiteral("Applications\\") + editorname);
    }
    if (!validatorname.isEmpty())
        DeleteKey(HKEY_CLASSES_ROOT, openwith + validatorname);
    // result stands on the right of each &&, so every deletion runs even after a failure.
    for (const ShellExtensionGroup& group : ShellExtensionGroups())
        if (group.validate)
            for (const QString& ext : group.extensions)
                result = DeleteShellVerbs(ext, shellverb::Validate, QString()) && result;
    // The results for these two extensions do not count.
    DeleteShellVerbs(QStringLiteral(".scp"), shellverb::Validate, QString());
    DeleteShellVerbs(QStringLiteral(".lst"), shellverb::Validate, QString());
    for (const ShellExtensionGroup& group : ShellExtensionGroups())
        for (const QString& ext : group.extensions)
            result = DeleteShellVerbs(ext, shellverb::Edit, QString()) && result;
    // The desktop side is undone last, and its failure also makes the result false.
    result = desktopassoc::Remove() && result;
    if (showresult) {
        if (result)
            windowServices().ShowMessageBox(
                QStringLiteral("The Tagsmith Lite file associations were successfully removed (desktop "
                               "entries and mimeapps.list)."),
                QStringLiteral("Tagsmith: Success"), kInformation, QStringLiteral("Success!"), QString());
        else
            windowServices().ShowMessageBox(
                QStringLiteral(
                    "Not all Tagsmith Lite file associations were successfully removed from the "
                    "registry.\n\nSome or all file associations may have already been removed or this "
                    "program may need to have higher privileges or be run with administrator privileges "
                    "so that the registry changes can be made."),
                QStringLiteral("Tagsmith: Status"), kInformation,
                QStringLiteral("Not all associations removed."), QString());
    }
    return result;
}

int MakeSourceViewer(QWidget* owner, bool frommenu)
{
    QString text = QStringLiteral(
        "Select 'Open in Editor' to open the source in Tagsmith's editor. Select 'Use Notepad' to validate the "
        "source and display the results in Notepad (unless configured to use a different viewer).\n\nSelecting "
        "'Use Notepad' will result in using the older method that was used in v8.0 and earlier.");
    if (!frommenu)
        text += QStringLiteral("\n\nIf you decide not to do this now, then it can be done later by selecting 'Make "
                               "Source Viewer in Internet Explorer' in the 'Options->Internet Explorer Source "
                               "Viewer' menu.");
    KvexTDInfo info;
    info.AddButton(u"Open in &Editor");
    info.AddButton(u"Use &Notepad");
    info.dispflags |= KvexTDInfo::DispAddCancel | KvexTDInfo::DispRemoveOk;
    info.SetFooterInfo(u"Registry changes which may require administrator privileges will be made unless cancelled. "
                       u"These changes can be undone by choosing 'Restore Source Viewer in Internet Explorer' in the "
                       u"'Options->Internet Explorer Source Viewer' menu.");
    const std::u16string t = text.toStdU16String();
    // Custom buttons are the task dialog's own: this question asks it directly.
    const int answer = TaskMessageBox(owner, t.c_str(), u"Tagsmith: What Would You Like Tagsmith to Do?",
                                      platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION,
                                      u"What would you like Tagsmith to do when choosing 'View Source' in Internet Explorer?",
                                      &info);
    // Cancel, or anything other than the two custom buttons, returns 0 without any change.
    if (answer != KvexTDInfo::FirstCustomButton && answer != KvexTDInfo::FirstCustomButton + 1)
        return 0;
    // The second custom button picks the validator's executable, the first the editor's.
    const bool notepad = answer == KvexTDInfo::FirstCustomButton + 1;
    QString name, editor;
    bool ok = GetPathFromRegistry(owner, name, editor, notepad ? QStringLiteral("ValidatorEXE") : QStringLiteral("EditorEXE"),
                                  kPathReadValue);
    if (ok)
        ok = SetViewSourceKey(kViewSource, editor, nullptr);
    if (ok && HasWow6432Node()) {
        QString first;
        RegKey key;
        if (RegKey::openKey(HKEY_LOCAL_MACHINE, kViewSource + QStringLiteral("\\Editor Name"), platform::KEY_READ, key) ==
            ERROR_SUCCESS)
            key.queryString(kSavedDefault, first);
        ok = SetViewSourceKey(kViewSource32, editor, &first);
    }
    // Either failure gives one box and 0; the main key may already have been changed.
    if (!ok) {
        windowServices().ShowMessageBox(
            QStringLiteral(
                "A problem occurred making the needed changes. Administrator privileges may be required."),
            QStringLiteral("Tagsmith: Problem"), kError, QStringLiteral("A problem occurred."),
            kAdministratorFooter);
        return 0;
    }
    windowServices().ShowMessageBox(
        QStringLiteral(
            "This change usually takes effect immediately. However, if it does not, then please try "
            "restarting Internet Explorer."),
        QStringLiteral("Tagsmith"), kInformation, QStringLiteral("A browser restart may be needed."),
        QString());
    // The tip belongs to the validator choice only.
    if (notepad)
        windowServices().ShowTipOnce(
            QStringLiteral("If you hold down the shift key while selecting 'View Source' in Internet Explorer, then "
                           "the source document will be displayed without validating it. This feature can be enabled "
                           "or disabled in the Validator Engine Options (it is enabled by default).\n\nAlso, the "
                           "output viewer can be changed in the 'Classic' tab of the Validator Engine Options. The "
                           "default is Notepad."),
            0x800);
    return 1;
}

int RestoreSourceViewer(QWidget* owner, int mode)
{
    // Mode 1 asks nothing and shows no box. Declining also returns 1: the function returns 1 on
    // every path.
    if (mode != 1 &&
        windowServices().ShowMessageBox(
            QStringLiteral("Would you like to restore the source viewer in Internet Explorer?"),
            QStringLiteral("Tagsmith: Restore Source Viewer in Internet Explorer?"), kQuestion,
            QStringLiteral("Restore source viewer?"),
            QStringLiteral("Making this registry change may require administrator privileges.")) !=
            platform::IDYES)
        return 1;
    bool found = false;
    bool ok = true;
    // The main key is restored first; only its absence is reported, and only when interactive.
    RestoreSourceViewerKey(kViewSource, mode, found, ok, false);
    if (HasWow6432Node()) {
        bool found32 = false;
        RestoreSourceViewerKey(kViewSource32, mode, found32, ok, true);
        found = found || found32;
    }
    // The result box appears only when some saved original existed. When none did,
    // RestoreSourceViewerKey has already shown its own box.
    if (mode != 1 && found) {
        if (ok)
            windowServices().ShowMessageBox(
                QStringLiteral(
                    "This change usually takes effect immediately. However, if it does not, then please try "
                    "restarting Internet Explorer."),
                QStringLiteral("Tagsmith: Source Viewer Restored"), kInformation,
                QStringLiteral("A browser restart may be needed."), QString());
        else
            windowServices().ShowMessageBox(QStringLiteral("A problem occurred making the needed changes. "
                                                           "Administrator privileges may be required."),
                                            QStringLiteral("Tagsmith: Restore Source Viewer Failed"), kError,
                                            QStringLiteral("The restore failed."), kAdministratorFooter);
    }
    return 1;
}
