// The secret store: the in-memory store's contract (asynchronous, context-guarded, "unavailable" mode) and
// the keyring store failing fast, and never in the clear, where no Secret Service answers.
#include "SecretStore.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QtTest>

using platform::SecretStore;

// QTEST_GUILESS_MAIN runs each private slot below as one test, with no GUI application object.
class SecretStoreTest : public QObject {
    Q_OBJECT
private slots:
    void memoryStoreRoundTrip();
    void callbacksAreNeverSynchronous();
    void callbackDroppedWhenContextGone();
    void unavailableStoreStoresNothing();
    void keychainWithoutServiceFailsFastAndLeavesNoFile();
};

// Write, read, remove and read again, strictly in that order: each step waits for its own callback
// before the next call, because callbacks only arrive once the event loop runs, which
// QTRY_VERIFY_WITH_TIMEOUT does while it polls.
void SecretStoreTest::memoryStoreRoundTrip() {
    platform::MemorySecretStore store;
    // An empty optional means the callback has not run yet, distinct from any Result it could
    // report.
    std::optional<SecretStore::Result> wrote, removed;
    std::optional<std::pair<SecretStore::Result, QString>> got, gone;
    store.write("k", "s3cret", nullptr, [&](SecretStore::Result r) { wrote = r; });
    QTRY_VERIFY_WITH_TIMEOUT(wrote.has_value(), 30000);
    QCOMPARE(*wrote, SecretStore::Result::Ok);
    store.read("k", nullptr, [&](SecretStore::Result r, const QString& s) { got = {r, s}; });
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 30000);
    QCOMPARE(got->first, SecretStore::Result::Ok);
    QCOMPARE(got->second, QString("s3cret"));
    store.remove("k", nullptr, [&](SecretStore::Result r) { removed = r; });
    QTRY_VERIFY_WITH_TIMEOUT(removed.has_value(), 30000);
    store.read("k", nullptr, [&](SecretStore::Result r, const QString& s) { gone = {r, s}; });
    QTRY_VERIFY_WITH_TIMEOUT(gone.has_value(), 30000);
    // After the remove, the read reports NotStored and hands back an empty string.
    QCOMPARE(gone->first, SecretStore::Result::NotStored);
    QVERIFY(gone->second.isEmpty());
}

void SecretStoreTest::callbacksAreNeverSynchronous() {
    // Callers start a write and then update their own state; a callback inside the call would see it half done.
    platform::MemorySecretStore store;
    bool called = false;
    store.write("k", "v", nullptr, [&](SecretStore::Result) { called = true; });
    // Checked before any event loop runs: a callback run inside write() would already have set the
    // flag.
    QVERIFY(!called);
    QTRY_VERIFY_WITH_TIMEOUT(called, 30000);
}

void SecretStoreTest::callbackDroppedWhenContextGone() {
    platform::MemorySecretStore store;
    bool called = false, witness = false;
    {
        QObject context;
        // The context object is destroyed at the closing brace, before the event loop has run, so
        // this callback must never be delivered.
        store.read("k", &context, [&](SecretStore::Result, const QString&) { called = true; });
    }
    // A second read with no context acts as a marker: once its callback has come, the store has
    // had its chance to deliver the first one.
    store.read("k", nullptr, [&](SecretStore::Result, const QString&) { witness = true; });
    QTRY_VERIFY_WITH_TIMEOUT(witness, 30000);
    QVERIFY(!called);
}

void SecretStoreTest::unavailableStoreStoresNothing() {
    platform::MemorySecretStore store;
    // With the store unavailable, a write reports Unavailable and entries() stays empty.
    store.setAvailable(false);
    std::optional<SecretStore::Result> wrote;
    store.write("k", "v", nullptr, [&](SecretStore::Result r) { wrote = r; });
    QTRY_VERIFY_WITH_TIMEOUT(wrote.has_value(), 30000);
    QCOMPARE(*wrote, SecretStore::Result::Unavailable);
    QVERIFY(store.entries().empty());
}

void SecretStoreTest::keychainWithoutServiceFailsFastAndLeavesNoFile() {
    // No session bus: nothing can answer for the Secret Service.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-test-bus");
    auto store = platform::makeKeychainSecretStore("quorin-test");
    std::optional<SecretStore::Result> wrote;
    QElapsedTimer t;
    t.start();
    store->write("k", "do-not-write-me", nullptr, [&](SecretStore::Result r) { wrote = r; });
    // The 10 s timeout is the bound on failing fast; any result other than Ok passes, and
    // secretResultName supplies a readable name for the failure message.
    QTRY_VERIFY_WITH_TIMEOUT(wrote.has_value(), 10000);
    QVERIFY2(*wrote != SecretStore::Result::Ok, platform::secretResultName(*wrote));

    // No plain-text fallback anywhere in the test's home.
    const QString root = qEnvironmentVariable("QUORIN_TEST_ROOT", QDir::homePath());
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Every regular file under the root, at any depth, is read whole; files that cannot be
        // opened are skipped.
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) QVERIFY2(!f.readAll().contains("do-not-write-me"), qPrintable(f.fileName()));
    }
}

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "test_secretstore.moc"
