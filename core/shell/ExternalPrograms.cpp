// Locating and starting arguments of the outside programs of the Tools menu.
#include "ExternalPrograms.h"

#include "Registry.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kAppPaths = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");

// A value names a program only when it is an absolute path of an executable file: a relative name
// would be looked up in whatever folder we happen to run in.
bool IsProgramFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isAbsolute() && info.isFile() && info.isExecutable();
}

} // namespace

QList<ProgramPathKey> ProgramPathKeys(ExternalProgram program)
{
    switch (program) {
    case ExternalProgram::TextEditor:
        return {{kAppPaths + QStringLiteral("twstudio.exe"), {}}, {kAppPaths + QStringLiteral("TWEDIT32.exe"), {}}};
    case ExternalProgram::StyleChecker:
        return {{kAppPaths + QStringLiteral("Stylewell.exe"), {}},
                {QStringLiteral("SOFTWARE\\Fernhill\\Stylewell"), QStringLiteral("CurrentProVersion")},
                {kAppPaths + QStringLiteral("Stylewell2.exe"), {}}};
    }
    return {};
}

QStringList ProgramPathNames(ExternalProgram program)
{
    switch (program) {
    case ExternalProgram::TextEditor: return {QStringLiteral("twstudio"), QStringLiteral("textwright")};
    case ExternalProgram::StyleChecker: return {}; // the checker has no Linux edition
    }
    return {};
}

QString FindExternalProgram(ExternalProgram program)
{
    for (const ProgramPathKey& key : ProgramPathKeys(program)) {
        platform::RegKey reg;
        if (platform::RegKey::openKey(platform::HKEY_LOCAL_MACHINE, key.path, platform::KEY_READ, reg) !=
            platform::ERROR_SUCCESS)
            continue;
        QString path;
        if (reg.queryString(key.value, path) != platform::ERROR_SUCCESS || path.isEmpty())
            continue;
        // The first key that names something decides, as on the system the keys come from; a
        // stale entry is "not found", not a reason to start a different program.
        return IsProgramFile(path) ? path : QString();
    }
    for (const QString& name : ProgramPathNames(program)) {
        const QString path = QStandardPaths::findExecutable(name);
        if (IsProgramFile(path))
            return path;
    }
    return {};
}

QStringList ExternalProgramArguments(ExternalProgram program, int32_t filetype, const QString& fullpath)
{
    // The document's path is absolute, so even a name that begins with "-" cannot read as an option.
    const QString file = QFileInfo(fullpath).absoluteFilePath();
    if (program == ExternalProgram::StyleChecker) {
        if (filetype == 1)
            return {QStringLiteral("/o:") + file, QStringLiteral("/v")};
        return {QStringLiteral("/v"), file};
    }
    return {file};
}

SaveBeforeStart DecideSaveBeforeStart(bool hasfilename, bool modified, bool autosave)
{
    if (hasfilename && !modified)
        return SaveBeforeStart::None;
    return autosave ? SaveBeforeStart::AutoSave : SaveBeforeStart::Ask;
}
