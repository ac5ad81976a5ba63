/*
 * Works out where the configuration lives, sharing the TSettings from Settings():
 * ParseConfigDirSwitch fills ExeFolder and ConfigFolder from the command line, GetConfigFileName
 * builds the ini file's name in that folder and may move ConfigFolder to ExeFolder, and
 * CompanionFile derives sibling paths from ConfigFileName, so it needs that field filled first.
 * The calls therefore run in that order: parse, then name, then companions.
 */
#include "config_files.h"

#include "settings.h"

#include "UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace mirex {

QString ConfigUserName() {
    QString name;
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buffer[4096];
    // getpwuid_r looks up the effective user and fills the local buffer; on failure, or when the
    // entry has no name, the USER and then the LOGNAME variables are tried.
    if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_name)
        name = QString::fromLocal8Bit(result->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    name = name.trimmed();
    name.remove(QLatin1Char('/')).remove(QChar(0));
    return name;
}

void ParseConfigDirSwitch(const QStringList& arguments) {
    TSettings& s = Settings();
    s.ExeFolder = platform::withTrailingSlash(QCoreApplication::applicationDirPath());
    // The per-user folder stands where Windows used the program's folder: that one is not ours to
    // write on this system.
    const QString defaultFolder = platform::withTrailingSlash(platform::userConfigHome() + QStringLiteral("/mirex2"));
    QDir().mkpath(defaultFolder);
    s.ConfigFolder = defaultFolder;
    for (const QString& arg : arguments) {
        // The parameter is matched anywhere and in any case, so "-ini:" and "--INI:" both count.
        // Each match overwrites the folder, so the last one wins, and a bad one resets the folder
        // to the default.
        const qsizetype at = arg.toUpper().indexOf(QStringLiteral("-INI:"));
        if (at < 0)
            continue;
        QString folder = arg.mid(at + 5);
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The text after the last separator counts as a file name and goes.
        folder.truncate(folder.lastIndexOf(QLatin1Char('/')) + 1);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            s.ConfigFolder = platform::withTrailingSlash(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
        else
            s.ConfigFolder = defaultFolder;
    }
}

QString GetConfigFileName() {
    TSettings& s = Settings();
    QString folder = s.ConfigFolder;
    QString name = QStringLiteral("mirex2_") + ConfigUserName() + QStringLiteral(".ini");
    if (!QFileInfo::exists(folder + name)) {
        // The folder must take a new file; else the shared file beside the program is used.
        QFile probe(folder + name);
        // NewOnly fails on an existing file, so the probe only ever writes a fresh file, which it
        // removes again.
        const bool ok = probe.open(QIODevice::NewOnly | QIODevice::WriteOnly) &&
                        probe.write("Test tworzenia pliku konfiguracyjnego\n") > 0;
        probe.close();
        if (ok)
            QFile::remove(folder + name);
        else {
            folder = s.ExeFolder;
            name = QStringLiteral("mirex2.ini");
        }
    }
    // A program named "mirex" uses "mirex.ini" in whichever folder was chosen.
    if (QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower() == QLatin1String("mirex"))
        name = QStringLiteral("mirex.ini");
    s.ConfigFolder = folder;
    return folder + name;
}

QString CompanionFile(const QString& extension) {
    const QString& ini = Settings().ConfigFileName;
    const QFileInfo fi(ini);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + extension;
}

} // namespace mirex
