// Web logins: passwords in the secret store, references in the settings' password list.
#include "WebLogins.h"

#include "KvexRegistryExW.h"
#include "Registry.h"
#include "Options.h"
#include "SecretStore.h"
#include "StringArrayStoreW.h"
#include "KvexTDInfo.h"
#include "WideText.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>

namespace {

// Set once the not-stored message has been shown, so it appears at most once until
// ResetSecretStoreNotice clears it.
bool g_told = false;

QString ListKey(const char* sub) {
    // For example, "OpenFromWebPasswords" gives the settings key followed by
    // "\Editor\OpenFromWebPasswords".
    return QString::fromUtf16(kSettingsKey) + QStringLiteral("\\Editor\\") + QLatin1String(sub);
}

void TellNotStored(QWidget* owner, platform::SecretStore::Result why) {
    if (g_told) return;
    g_told = true;
    QString text = QStringLiteral("The password could not be stored because no keyring (Secret Service) is "
                                  "available. It is used for this session only and is not saved.");
    // Every result other than Denied gets the no-keyring text.
    if (why == platform::SecretStore::Result::Denied)
        text = QStringLiteral("The keyring refused to store the password. It is used for this session only and "
                              "is not saved.");
    TaskMessageBox(owner, platform::wideData(text), u"Tagsmith: Password Not Stored",
                   platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION, u"Password not stored.",
                   nullptr);
}

// Removes from the secret store every secret that the stored password list refers to.
void ForgetReferencedSecrets() {
    // Only look when the list exists: loading would create its key, and a missing key is reported.
    platform::RegKey probe;
    if (platform::RegKey::openKey(platform::HKEY_CURRENT_USER, ListKey("OpenFromWebPasswords"), platform::KEY_READ,
                                  probe) != platform::ERROR_SUCCESS)
        return;
    probe.close();
    StringArrayStoreW passwords(-1);
    const QString key = ListKey("OpenFromWebPasswords");
    passwords.loadStringArray(platform::HKEY_CURRENT_USER, platform::wideData(key), 20);
    for (uint32_t i = 0; i < passwords.count; ++i) {
        const QString entry = QString::fromUtf16(passwords.getText(int32_t(i)));
        // The secret's id is the entry with the reference prefix removed, the same id
        // StoreWebPassword wrote under. Plain entries hold no secret-store id and are skipped.
        if (IsSecretReference(entry))
            platform::secretStore().remove(entry.mid(QString::fromUtf16(kSecretReferencePrefix).size()), nullptr, {});
    }
}

} // namespace

bool IsSecretReference(const QString& entry) {
    return entry.startsWith(QString::fromUtf16(kSecretReferencePrefix));
}

void StoreWebPassword(const QString& password, QObject* context, QWidget* owner,
                      std::function<void(const QString& reference)> done) {
    // A fresh brace-less UUID names the secret, so every stored password gets its own id.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QPointer<QWidget> guardedOwner(owner);
    platform::secretStore().write(id, password, context, [id, guardedOwner, done](platform::SecretStore::Result r) {
        if (r == platform::SecretStore::Result::Ok) {
            if (done) done(QString::fromUtf16(kSecretReferencePrefix) + id);
            return;
        }
        // The guarded owner is null when the widget has been destroyed meanwhile, and then the
        // message has no owner. done receives an empty reference.
        TellNotStored(guardedOwner, r);
        if (done) done(QString());
    });
}

void ResolveWebPassword(const QString& entry, QObject* context,
                        std::function<void(const QString& password, bool found)> done) {
    if (!IsSecretReference(entry)) {
        // Stored by an old version as it was; the next save replaces it by a reference.
        QPointer<QObject> guard(context);
        const bool hadContext = context != nullptr;
        // The answer is queued so that done is always called later, as on the secret-store path.
        // When a context was given and has since been destroyed, done is skipped; a null context
        // never skips it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, hadContext, entry, done] {
                if (hadContext && !guard) return;
                if (done) done(entry, !entry.isEmpty());
            },
            Qt::QueuedConnection);
        return;
    }
    const QString id = entry.mid(QString::fromUtf16(kSecretReferencePrefix).size());
    platform::secretStore().read(id, context, [done](platform::SecretStore::Result r, const QString& secret) {
        if (done) done(secret, r == platform::SecretStore::Result::Ok);
    });
}

int DeleteStoredWebLogins(QWidget* owner, int kind, int flags) {
    bool ok = false;
    if (kind == 1 || kind == 2) {
        // The secrets are removed before the keys, because their references are read from the
        // password key.
        ForgetReferencedSecrets();
        KvexRegistryExW reg(0);
        ok = true;
        const QString users = u'\\' + ListKey("OpenFromWebUsernames");
        const QString passwords = u'\\' + ListKey("OpenFromWebPasswords");
        // Kind 1 deletes the user-name and password keys, and kind 2 only the password key. Each
        // delete runs before the && test, so a failed one does not stop the next. Any other kind
        // leaves ok false and returns -1.
        if (kind == 1) ok = reg.DeleteKeyEx(platform::wideData(users)) && ok;
        ok = reg.DeleteKeyEx(platform::wideData(passwords)) && ok;
    }
    // A result message is shown only for kind 1 with flag 1.
    if ((flags & 1) && kind == 1) {
        if (ok)
            TaskMessageBox(owner, u"The username and password registry keys have been deleted successfully.",
                           u"Tagsmith: Success", platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION,
                           u"Success!", nullptr);
        else
            TaskMessageBox(owner, u"An error occurred deleting the username and password registry keys.",
                           u"Tagsmith: Error Occurred", platform::MB_SETFOREGROUND | platform::MB_ICONERROR,
                           u"Delete failed.", nullptr);
    }
    return ok ? 0 : -1;
}

void ResetSecretStoreNotice() { g_told = false; }
