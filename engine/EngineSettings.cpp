// The engine's settings and the store they are kept in.
#include "EngineSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace qengine {

bool EngineSettings::groupFlag(int32_t group, uint32_t mask) const
{
    auto it = groups.find(group);
    if (it == groups.end())
        return false;
    return mask == 0 ? it->second != 0 : (it->second & mask) == mask;
}

void EngineSettings::setGroupFlag(int32_t group, uint32_t mask, bool on)
{
    uint32_t& word = groups[group];
    word = on ? (word | mask) : (word & ~mask);
}

QString EngineSettings::effectiveLogFile() const
{
    if (!logFile.isEmpty())
        return logFile;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Orvane/Tagsmith Lite/9.0/validator.log"));
}

namespace {

// An ini file of the engine's own beside the user's other configuration.
class IniSettingsStore final : public EngineSettingsStore {
public:
    static QString path()
    {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return QDir(base).filePath(QStringLiteral("Orvane/quorinvalidator.ini"));
    }
    bool load(EngineSettings& s) override
    {
        QSettings ini(path(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Engine"));
        s.configFile = ini.value("ConfigFile", s.configFile).toString();
        s.defaultLevel = ini.value("DefaultLevel", s.defaultLevel).toInt();
        s.maxMessages = ini.value("MaxMessages", s.maxMessages).toInt();
        s.useProxy = ini.value("UseProxy", s.useProxy).toBool();
        s.proxyHost = ini.value("ProxyHost", s.proxyHost).toString();
        s.proxyPort = ini.value("ProxyPort", s.proxyPort).toString();
        s.proxyUser = ini.value("ProxyUser", s.proxyUser).toString();
        s.logging = ini.value("Logging", s.logging).toBool();
        s.logFile = ini.value("LogFile", s.logFile).toString();
        s.dateFormat = ini.value("DateFormat", s.dateFormat).toString();
        s.timeFormat = ini.value("TimeFormat", s.timeFormat).toString();
        s.dropPause = ini.value("NoDropPause", s.dropPause).toBool();
        s.convertToCrLf = ini.value("ConvertToCrLf", s.convertToCrLf).toBool();
        for (auto& [group, word] : s.groups)
            word = ini.value(QStringLiteral("Group%1").arg(group), word).toUInt();
        return ini.status() == QSettings::NoError;
    }
    bool save(const EngineSettings& s) override
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QSettings ini(path(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Engine"));
        ini.setValue("ConfigFile", s.configFile);
        ini.setValue("DefaultLevel", s.defaultLevel);
        ini.setValue("MaxMessages", s.maxMessages);
        ini.setValue("UseProxy", s.useProxy);
        ini.setValue("ProxyHost", s.proxyHost);
        ini.setValue("ProxyPort", s.proxyPort);
        ini.setValue("ProxyUser", s.proxyUser);
        ini.setValue("Logging", s.logging);
        ini.setValue("LogFile", s.logFile);
        ini.setValue("DateFormat", s.dateFormat);
        ini.setValue("TimeFormat", s.timeFormat);
        ini.setValue("NoDropPause", s.dropPause);
        ini.setValue("ConvertToCrLf", s.convertToCrLf);
        for (const auto& [group, word] : s.groups)
            ini.setValue(QStringLiteral("Group%1").arg(group), word);
        ini.endGroup();
        ini.sync();
        return ini.status() == QSettings::NoError;
    }
};

std::unique_ptr<EngineSettingsStore>& storeSlot()
{
    static std::unique_ptr<EngineSettingsStore> store;
    return store;
}

}  // namespace

EngineSettingsStore& settingsStore()
{
    auto& slot = storeSlot();
    if (!slot)
        slot = std::make_unique<IniSettingsStore>();
    return *slot;
}

void setSettingsStore(std::unique_ptr<EngineSettingsStore> store) { storeSlot() = std::move(store); }

}  // namespace qengine
