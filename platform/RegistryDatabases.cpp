// The registry's database files: where they are, waiting for and refusing writes, read scopes, the
// check of both databases and the texts of failures.
#include "RegistryStore.h"
#include "RegistryWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {

// ---------------------------------------------------------------- databases

QString Registry::userDatabasePath() {
    // A set, non-empty override variable wins outright; an empty value counts as unset and falls
    // through to the XDG location.
    const QByteArray env = qgetenv(UserDbVariable);
    if (!env.isEmpty())
        return QFile::decodeName(env);
    // XDG_CONFIG_HOME unset or empty falls back to the home folder, e.g. home /home/a gives
    // /home/a/.config/Orvane/registry.db.
    QByteArray base = qgetenv("XDG_CONFIG_HOME");
    QString dir = base.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : QFile::decodeName(base);
    return dir + QStringLiteral("/Orvane/registry.db");
}

QString Registry::machineDatabasePath() {
    const QByteArray env = qgetenv(MachineDbVariable);
    if (!env.isEmpty())
        return QFile::decodeName(env);
    // Only the first entry of the colon-separated XDG_CONFIG_DIRS list is used: "/opt/x:/etc/xdg"
    // gives "/opt/x/Orvane/registry.db".
    QString first = QFile::decodeName(qgetenv("XDG_CONFIG_DIRS")).section(QLatin1Char(':'), 0, 0);
    if (first.isEmpty())
        first = QStringLiteral("/etc/xdg");
    return first + QStringLiteral("/Orvane/registry.db");
}

// Dropping both slots makes the next storeFor build fresh stores; a store still held by an open
// key or by forEachOpenStore's copy lives on until that holder lets go.
void Registry::reset() {
    std::lock_guard<std::mutex> lock(g_storesMutex);
    g_user.reset();
    g_machine.reset();
    // The error mutex is taken while the stores mutex is still held, so taking the two in the
    // other order elsewhere could deadlock.
    std::lock_guard<std::mutex> lock2(g_errorMutex);
    g_lastError.clear();
}

RegResult RegistryWrites::waitUntilWritable(int waitMs) {
    // Only the user's database is probed; Store::probeWrite uses waitMs as the busy wait and then
    // restores the configured one.
    std::shared_ptr<Store> store = storeFor(Kind::User);
    std::lock_guard<std::recursive_mutex> lock(store->mutex());
    return store->probeWrite(waitMs);
}

namespace {
// Runs `step` on each database open now, under its lock.
template <class Step> void forEachOpenStore(Step step) {
    // The pointers are copied under g_storesMutex, which is released before any store lock is
    // taken, so step never runs holding it and a store reset meanwhile stays alive through its
    // copy.
    std::shared_ptr<Store> stores[2];
    {
        std::lock_guard<std::mutex> lock(g_storesMutex);
        stores[0] = g_user;
        stores[1] = g_machine;
    }
    // Slots never filled are skipped; the user's store is visited before the machine's.
    for (const std::shared_ptr<Store>& store : stores)
        if (store) {
            std::lock_guard<std::recursive_mutex> lock(store->mutex());
            step(*store);
        }
}
} // namespace

void RegistryWrites::setWriteWait(int waitMs) {
    // The value is stored first, so stores opened later read it in open; stores already open get
    // it through applyWriteWait.
    g_writeWaitMs = waitMs;
    forEachOpenStore([](Store& store) { store.applyWriteWait(); });
}

int RegistryWrites::writeWait() { return g_writeWaitMs.load(); }

// ensureOpen tests this flag first on every write request, so it takes effect at once, even for
// stores already open.
void RegistryWrites::refuseWrites(bool refuse) { g_writesRefused = refuse; }

bool RegistryWrites::writesRefused() { return g_writesRefused.load(); }

// Scopes nest through one shared counter; while it is above zero, stores may keep a read
// transaction and kept values across reads.
RegReadScope::RegReadScope() { ++g_readScopes; }

RegReadScope::~RegReadScope() {
    // Only the outermost scope's end closes the read transactions; inner scopes leave them
    // running.
    if (--g_readScopes > 0)
        return;
    forEachOpenStore([](Store& store) { store.endReading(); });
}

// The user database is opened for writing, which creates it when missing; the machine one only for
// reading. The first failure stops the check.
RegResult Registry::checkDatabases(QString* message) {
    for (Kind kind : {Kind::User, Kind::Machine}) {
        std::shared_ptr<Store> store = storeFor(kind);
        std::lock_guard<std::recursive_mutex> lock(store->mutex());
        RegResult r = store->ensureOpen(kind == Kind::User);
        // quick_check runs only when ensureOpen has left the store open.
        if (r == ERROR_SUCCESS && store->isOpen())
            r = store->quickCheck();
        if (r != ERROR_SUCCESS) {
            if (message) {
                *message = store->errorText();
                if (message->isEmpty())
                    *message = QStringLiteral("The settings database \"%1\" cannot be used: %2")
                                   .arg(QDir::toNativeSeparators(store->path()), resultText(r));
            }
            return r;
        }
    }
    // On success the message is emptied, so a reused string holds no stale text.
    if (message)
        message->clear();
    return ERROR_SUCCESS;
}

QString Registry::lastErrorText() {
    std::lock_guard<std::mutex> lock(g_errorMutex);
    return g_lastError;
}

// Fixed English texts for the codes this layer returns; any other number gives "Registry error
// N.".
QString Registry::resultText(RegResult code) {
    switch (code) {
    case ERROR_SUCCESS: return QStringLiteral("The operation completed successfully.");
    case ERROR_FILE_NOT_FOUND: return QStringLiteral("The system cannot find the file specified.");
    case ERROR_ACCESS_DENIED: return QStringLiteral("Access is denied.");
    case ERROR_INVALID_HANDLE: return QStringLiteral("The handle is invalid.");
    case ERROR_OUTOFMEMORY: return QStringLiteral("Not enough memory resources are available to complete this operation.");
    case ERROR_INVALID_PARAMETER: return QStringLiteral("The parameter is incorrect.");
    case ERROR_MORE_DATA: return QStringLiteral("More data is available.");
    case ERROR_NO_MORE_ITEMS: return QStringLiteral("No more data is available.");
    case ERROR_ALREADY_EXISTS: return QStringLiteral("Cannot create a file when that file already exists.");
    case ERROR_BADDB: return QStringLiteral("The configuration registry database is corrupt.");
    case ERROR_BADKEY: return QStringLiteral("The configuration registry key is invalid.");
    case ERROR_CANTOPEN: return QStringLiteral("The configuration registry key could not be opened.");
    case ERROR_CANTREAD: return QStringLiteral("The configuration registry key could not be read.");
    case ERROR_CANTWRITE: return QStringLiteral("The configuration registry key could not be written.");
    case ERROR_KEY_DELETED: return QStringLiteral("Illegal operation attempted on a registry key that has been marked for deletion.");
    default: return QStringLiteral("Registry error %1.").arg(code);
    }
}

} // namespace platform
