// Stored secrets (web and proxy passwords): one asynchronous interface over the desktop's Secret Service
// (through QtKeychain), with an in-memory store behind the same interface for tests. Settings keep only a
// reference to a secret, never the secret itself. Not a general key-value store: texts only, by key.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace platform {

class SecretStore {
public:
    // NotStored: the keyring answered "nothing under this key". Unavailable: no Secret Service answered (or
    // the store is switched off); callers treat it as "not stored" and tell the user once.
    enum class Result { Ok, NotStored, Unavailable, Denied, Failed };

    using DoneFn = std::function<void(Result)>;
    using ReadFn = std::function<void(Result, const QString& secret)>;

    virtual ~SecretStore() = default;

    // Each call finishes later, on the thread's event loop, never inside the call itself. The callback runs
    // only while `context` lives (null: always), so an owner may go away while a keyring prompt is open.
    virtual void write(const QString& key, const QString& secret, QObject* context, DoneFn done) = 0;
    virtual void read(const QString& key, QObject* context, ReadFn done) = 0;
    virtual void remove(const QString& key, QObject* context, DoneFn done) = 0;

    // The service name that groups this program's secrets in the keyring.
    virtual QString service() const = 0;
};

// The Secret Service through QtKeychain. Never falls back to a plain file: with no keyring the jobs end
// with Unavailable (QtKeychain reports that within milliseconds when nothing is on the session bus).
std::unique_ptr<SecretStore> makeKeychainSecretStore(const QString& service);

// Secrets held in memory only, for tests; `setAvailable(false)` makes it behave like a machine without a
// Secret Service.
class MemorySecretStore : public SecretStore {
public:
    explicit MemorySecretStore(QString service = QStringLiteral("test"));
    void write(const QString& key, const QString& secret, QObject* context, DoneFn done) override;
    void read(const QString& key, QObject* context, ReadFn done) override;
    void remove(const QString& key, QObject* context, DoneFn done) override;
    QString service() const override { return service_; }

    void setAvailable(bool available) { available_ = available; }
    const std::map<QString, QString>& entries() const { return entries_; }

private:
    QString service_;
    bool available_ = true;
    std::map<QString, QString> entries_;
};

// The program-wide store. Until one is installed, the keychain store for `defaultService` is made on first
// use; tests install a MemorySecretStore first. Installing returns the previous store.
SecretStore& secretStore();
std::unique_ptr<SecretStore> installSecretStore(std::unique_ptr<SecretStore> store);
void setDefaultSecretService(const QString& service);

// Runs the event loop until `finished()` is true or `timeoutMs` passed; true when it finished. For the few
// places that need an answer before going on (shutdown), never for user-driven paths.
bool waitForSecretStore(const std::function<bool()>& finished, int timeoutMs = 5000);

const char* secretResultName(SecretStore::Result r);

} // namespace platform
