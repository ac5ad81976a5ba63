// Stored secrets: the QtKeychain-backed store, the in-memory test store and the program-wide instance.
#include "SecretStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#ifdef QUORIN_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace platform {

namespace {

// Delivers a callback on the next turn of the event loop, and only while its context object lives.
void later(QObject* context, std::function<void()> fn) {
    // A null context means "always deliver". A context that existed but was destroyed before the
    // timer fired drops the callback. hadContext keeps these two cases apart, since both leave the
    // guard null.
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    QTimer::singleShot(0, QCoreApplication::instance(), [guard, hadContext, fn = std::move(fn)] {
        if (hadContext && !guard) return;
        fn();
    });
}

#ifdef QUORIN_HAVE_KEYCHAIN
// Both kinds of denial become Denied, a missing backend and an unimplemented call become
// Unavailable, and every other keychain error becomes Failed.
SecretStore::Result fromKeychain(QKeychain::Error e) {
    switch (e) {
    case QKeychain::NoError: return SecretStore::Result::Ok;
    case QKeychain::EntryNotFound: return SecretStore::Result::NotStored;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied: return SecretStore::Result::Denied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return SecretStore::Result::Unavailable;
    default: return SecretStore::Result::Failed;
    }
}

// Each call creates a job that deletes itself once finished. Its result always arrives later
// through the job's finished signal, never before the call returns.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service) : service_(std::move(service)) {}

    void write(const QString& key, const QString& secret, QObject* context, DoneFn done) override {
        auto* job = new QKeychain::WritePasswordJob(service_);
        prepare(job, key);
        job->setTextData(secret);
        finish(job, context, [done](QKeychain::Job* j) { if (done) done(fromKeychain(j->error())); });
    }

    void read(const QString& key, QObject* context, ReadFn done) override {
        auto* job = new QKeychain::ReadPasswordJob(service_);
        prepare(job, key);
        finish(job, context, [done](QKeychain::Job* j) {
            auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
            const Result res = fromKeychain(r->error());
            // The secret is handed on only with Ok; any other result gives an empty string.
            if (done) done(res, res == Result::Ok ? r->textData() : QString());
        });
    }

    void remove(const QString& key, QObject* context, DoneFn done) override {
        auto* job = new QKeychain::DeletePasswordJob(service_);
        prepare(job, key);
        finish(job, context, [done](QKeychain::Job* j) {
            Result res = fromKeychain(j->error());
            if (res == Result::NotStored) res = Result::Ok; // gone is what was asked for
            if (done) done(res);
        });
    }

    QString service() const override { return service_; }

private:
    static void prepare(QKeychain::Job* job, const QString& key) {
        job->setAutoDelete(true);
        job->setInsecureFallback(false); // never a plain-text file in place of the keyring
        job->setKey(key);
    }

    // The connection is made before start() so a job that finishes at once is not missed. The job
    // is the receiver, so the connection goes away with the job.
    static void finish(QKeychain::Job* job, QObject* context, std::function<void(QKeychain::Job*)> fn) {
        QPointer<QObject> guard(context);
        const bool hadContext = context != nullptr;
        QObject::connect(job, &QKeychain::Job::finished, job, [guard, hadContext, fn](QKeychain::Job* j) {
            if (hadContext && !guard) return;
            fn(j);
        });
        job->start();
    }

    QString service_;
};
#else
// Built without QtKeychain: nothing can be stored, which the callers already handle.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service) : service_(std::move(service)) {}
    // Results go through later() so callers see the same asynchronous delivery as with the
    // keychain store.
    void write(const QString&, const QString&, QObject* context, DoneFn done) override {
        later(context, [done] { if (done) done(Result::Unavailable); });
    }
    void read(const QString&, QObject* context, ReadFn done) override {
        later(context, [done] { if (done) done(Result::Unavailable, QString()); });
    }
    void remove(const QString&, QObject* context, DoneFn done) override {
        later(context, [done] { if (done) done(Result::Unavailable); });
    }
    QString service() const override { return service_; }

private:
    QString service_;
};
#endif

// This name is read only when secretStore() first builds the store. Changing it afterwards does
// not affect a store that already exists.
QString& defaultService() {
    static QString s = QStringLiteral("quorin");
    return s;
}

std::unique_ptr<SecretStore>& instance() {
    static std::unique_ptr<SecretStore> s;
    return s;
}

} // namespace

std::unique_ptr<SecretStore> makeKeychainSecretStore(const QString& service) {
    return std::make_unique<KeychainSecretStore>(service);
}

MemorySecretStore::MemorySecretStore(QString service) : service_(std::move(service)) {}

// With available_ false nothing is stored and Unavailable is reported. The result is worked out
// now and only delivered on a later turn of the event loop.
void MemorySecretStore::write(const QString& key, const QString& secret, QObject* context, DoneFn done) {
    if (available_) entries_[key] = secret;
    const Result r = available_ ? Result::Ok : Result::Unavailable;
    later(context, [done, r] { if (done) done(r); });
}

void MemorySecretStore::read(const QString& key, QObject* context, ReadFn done) {
    Result r = Result::Unavailable;
    QString secret;
    if (available_) {
        auto it = entries_.find(key);
        r = it == entries_.end() ? Result::NotStored : Result::Ok;
        if (it != entries_.end()) secret = it->second;
    }
    // The secret is captured by value at call time, so a write made before delivery does not
    // change what this read reports.
    later(context, [done, r, secret] { if (done) done(r, secret); });
}

// Removing a key that was never stored still reports Ok, matching the keychain store's handling of
// NotStored.
void MemorySecretStore::remove(const QString& key, QObject* context, DoneFn done) {
    if (available_) entries_.erase(key);
    const Result r = available_ ? Result::Ok : Result::Unavailable;
    later(context, [done, r] { if (done) done(r); });
}

// The store is built on first use unless one was installed before.
SecretStore& secretStore() {
    auto& s = instance();
    if (!s) s = makeKeychainSecretStore(defaultService());
    return *s;
}

// The previous store is returned so a test can put it back. Installing null makes the next
// secretStore() build a fresh keychain store.
std::unique_ptr<SecretStore> installSecretStore(std::unique_ptr<SecretStore> store) {
    std::unique_ptr<SecretStore> old = std::move(instance());
    instance() = std::move(store);
    return old;
}

void setDefaultSecretService(const QString& service) { defaultService() = service; }

// A nested event loop runs so that the stores' callbacks can be delivered. Every 5 ms it checks
// finished() and quits once that holds or the time is up; for example, with timeoutMs 100 it quits
// on the first tick at or after 100 ms. The return value is finished() after the loop, not whether
// the time ran out.
bool waitForSecretStore(const std::function<bool()>& finished, int timeoutMs) {
    if (finished()) return true;
    if (!QCoreApplication::instance()) return false;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (finished() || clock.elapsed() >= timeoutMs) loop.quit();
    });
    tick.start();
    loop.exec();
    return finished();
}

// "?" is returned only for a value outside the enum's five cases.
const char* secretResultName(SecretStore::Result r) {
    switch (r) {
    case SecretStore::Result::Ok: return "ok";
    case SecretStore::Result::NotStored: return "not stored";
    case SecretStore::Result::Unavailable: return "unavailable";
    case SecretStore::Result::Denied: return "denied";
    case SecretStore::Result::Failed: return "failed";
    }
    return "?";
}

} // namespace platform
