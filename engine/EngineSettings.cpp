// The engine's settings and the store they are kept in.
#include "EngineSettings.h"

#include <Registry.h>

#include <QDir>
#include <QStandardPaths>

#include <type_traits>

namespace qengine {

bool EngineSettings::groupFlag(int32_t group, uint32_t mask) const
{
    auto it = groups.find(group);
    if (it == groups.end())
        return false;
    // Mask 0 asks whether any bit of the group is set; otherwise every bit of mask must be set.
    // With word 0b101, mask 0b001 gives true and mask 0b011 false; a missing group is always
    // false.
    return mask == 0 ? it->second != 0 : (it->second & mask) == mask;
}

void EngineSettings::setGroupFlag(int32_t group, uint32_t mask, bool on)
{
    // operator[] creates an absent group with 0, so even clearing a flag adds the group, which is
    // then saved and read back by the store.
    uint32_t& word = groups[group];
    word = on ? (word | mask) : (word & ~mask);
}

QString EngineSettings::effectiveLogFile() const
{
    // An explicit log file wins; otherwise the log goes under the user's writable data location.
    if (!logFile.isEmpty())
        return logFile;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Orvane/Tagsmith Lite/9.0/validator.log"));
}

namespace {

// The engine's own key in the registry layer, beside (not inside) the program's settings.
class RegistrySettingsStore final : public EngineSettingsStore {
public:
    bool load(EngineSettings& s) override
    {
        platform::RegKey key;
        const platform::RegResult rc =
            platform::RegKey::openKey(platform::HKEY_CURRENT_USER, QString::fromLatin1(kEngineSettingsKey), platform::KEY_READ, key);
        // A missing key is a success: the settings keep the values they came in with.
        if (rc == platform::ERROR_FILE_NOT_FOUND)
            return true;  // first run: the defaults stand
        if (rc != platform::ERROR_SUCCESS)
            return false;
        auto text = [&](const char* name, QString& v) { key.queryString(QString::fromLatin1(name), v); };
        // A field is assigned only when its value is read successfully, and the stored 32-bit
        // number is cast to the field's own type.
        auto number = [&](const char* name, auto& v) {
            uint32_t d = 0;
            if (key.queryDword(QString::fromLatin1(name), d) == platform::ERROR_SUCCESS)
                v = static_cast<std::remove_reference_t<decltype(v)>>(d);
        };
        text("ConfigFile", s.configFile);
        number("DefaultLevel", s.defaultLevel);
        number("MaxMessages", s.maxMessages);
        number("UseProxy", s.useProxy);
        text("ProxyHost", s.proxyHost);
        text("ProxyPort", s.proxyPort);
        text("ProxyUser", s.proxyUser);
        number("Logging", s.logging);
        text("LogFile", s.logFile);
        text("DateFormat", s.dateFormat);
        text("TimeFormat", s.timeFormat);
        number("NoDropPause", s.dropPause);
        number("ConvertToCrLf", s.convertToCrLf);
        // Only groups already present in s.groups are read; a stored group value whose group the
        // settings do not list is not loaded.
        for (auto& [group, word] : s.groups)
            number(QStringLiteral("Group%1").arg(group).toLatin1().constData(), word);
        // Keeps at least one message, so a stored 0 becomes 1.
        if (s.maxMessages < 1)
            s.maxMessages = 1;
        return true;
    }
    bool save(const EngineSettings& s) override
    {
        platform::RegKey key;
        // createKey opens the key or makes it on a first save.
        if (platform::RegKey::createKey(platform::HKEY_CURRENT_USER, QString::fromLatin1(kEngineSettingsKey),
                                        platform::KEY_ALL_ACCESS, key) != platform::ERROR_SUCCESS)
            return false;
        bool ok = true;
        auto text = [&](const char* name, const QString& v) {
            // The write comes before && ok, so every value is still written after a failure and ok
            // reports whether all of them succeeded.
            ok = key.setString(QString::fromLatin1(name), v) == platform::ERROR_SUCCESS && ok;
        };
        auto number = [&](const char* name, uint32_t v) {
            ok = key.setDword(QString::fromLatin1(name), v) == platform::ERROR_SUCCESS && ok;
        };
        text("ConfigFile", s.configFile);
        // A negative level is stored as its 32-bit pattern (-1 as 0xFFFFFFFF) and the cast in load
        // turns it back into -1.
        number("DefaultLevel", static_cast<uint32_t>(s.defaultLevel));
        number("MaxMessages", static_cast<uint32_t>(s.maxMessages));
        number("UseProxy", s.useProxy);
        text("ProxyHost", s.proxyHost);
        text("ProxyPort", s.proxyPort);
        text("ProxyUser", s.proxyUser);
        number("Logging", s.logging);
        text("LogFile", s.logFile);
        text("DateFormat", s.dateFormat);
        text("TimeFormat", s.timeFormat);
        number("NoDropPause", s.dropPause);
        number("ConvertToCrLf", s.convertToCrLf);
        for (const auto& [group, word] : s.groups)
            number(QStringLiteral("Group%1").arg(group).toLatin1().constData(), word);
        return ok;
    }
};

}  // namespace

namespace {

std::unique_ptr<EngineSettingsStore>& storeSlot()
{
    static std::unique_ptr<EngineSettingsStore> store;
    return store;
}

}  // namespace

EngineSettingsStore& settingsStore()
{
    auto& slot = storeSlot();
    // Made on first use; setSettingsStore replaces it, and setting null makes the next call create
    // the registry store again.
    if (!slot)
        slot = std::make_unique<RegistrySettingsStore>();
    return *slot;
}

void setSettingsStore(std::unique_ptr<EngineSettingsStore> store) { storeSlot() = std::move(store); }

}  // namespace qengine
