// Running jobs and the session's life: settings in and out of their store, the configuration file,
// the log, and the engine's own folder (help pages, the shipped default configuration).
#pragma once

#include "EngineObjects.h"

#include <QString>

#include <memory>

class QWidget;

namespace platform {
class SecretStore;
}

namespace qengine {

void loadSessionSettings(EngineSettings& settings);
bool saveSessionSettings(const EngineSettings& settings);
// The proxy password goes to the secret store, never to the settings; a new session of the same run
// gets it back from memory. False when the keyring could not keep it (it is then kept until the end).
bool storeProxyPassword(const QString& password);
// The store the session's secrets go to (the keyring's, by default); returns the one it replaces.
std::unique_ptr<platform::SecretStore> installEngineSecretStore(std::unique_ptr<platform::SecretStore> store);

QString engineFolder();
QString defaultConfigurationFile();
// 0 loaded; negative when the file is missing or unreadable.
int32_t loadConfiguration(EngineSettings& settings, const QString& file);
// 0 loaded, 1 the user cancelled, negative on failure.
int32_t letUserLoadConfiguration(QWidget* owner, EngineSettings& settings);
// A topic of the engine's help: a plain file name in its Documentation folder; empty when refused or absent.
QString helpTopicPath(const QString& topic);

// Runs a prepared job; the results go to out. Negative: refused or failed.
int32_t runJob(QWidget* owner, const EngineSettings& settings, const EngineJob& job,
               std::unique_ptr<EngineResults>& out);

}  // namespace qengine
