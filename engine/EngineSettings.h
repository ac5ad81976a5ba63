// The engine's own settings: configuration file, validation levels, option groups, proxy, logging, date
// and time formats. Kept through a small store interface so where they live can change without touching
// the rest of the engine. The proxy password never goes to the store in the clear.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

namespace qengine {

// The engine keeps its settings under a key of its own in the user's registry hive.
inline constexpr const char* kEngineSettingsKey = "Software\\Orvane\\Validator Engine v9";
// The proxy password's name in the secret store.
inline constexpr const char* kProxyPasswordSecret = "validator-engine-proxy";

struct EngineSettings {
    QString configFile;          // 7000; empty = the shipped default configuration
    QString configVersion;       // 7001, read from the loaded configuration
    int32_t defaultLevel = 0;    // level used when a job names none
    int32_t maxMessages = 1000;  // more messages than this are cut (and said so)
    bool useProxy = false;       // 4003 value 1
    QString proxyHost, proxyPort, proxyUser;
    QString proxyPassword;       // only in memory unless a secret store holds it
    bool logging = false;        // 1006 mask 8
    QString logFile;             // 7008
    QString dateFormat = QStringLiteral("yyyy-MM-dd");  // 7014
    QString timeFormat = QStringLiteral("HH:mm");       // 7013
    bool dropPause = false;      // 1003 mask 1: no pause between dropped files
    bool convertToCrLf = false;  // tool 5: line breaks written as CR LF, else LF
    // Option groups the program toggles (group -> mask word). Defaults: Tidy, CSS and JavaScript on.
    std::map<int32_t, uint32_t> groups{{1021, 0}, {1022, 1}, {1029, 1}, {1030, 0}, {1031, 0}, {1032, 0x10000},
                                       {1004, 0}};

    bool groupFlag(int32_t group, uint32_t mask) const;
    void setGroupFlag(int32_t group, uint32_t mask, bool on);
    QString effectiveLogFile() const;
};

// Where settings are kept. load() leaves defaults for anything missing.
class EngineSettingsStore {
public:
    virtual ~EngineSettingsStore() = default;
    virtual bool load(EngineSettings& s) = 0;
    virtual bool save(const EngineSettings& s) = 0;
};

// The store the engine uses; tests may install another.
EngineSettingsStore& settingsStore();
void setSettingsStore(std::unique_ptr<EngineSettingsStore> store);

}  // namespace qengine
