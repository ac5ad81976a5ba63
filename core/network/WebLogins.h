// Web logins of open-from-the-web: the password list in the settings holds references into the secret
// store, never a password. Storing, resolving and deleting the stored logins.
#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;

// The prefix that marks a password list entry as a reference into the secret store.
inline constexpr const char16_t* kSecretReferencePrefix = u"secretstore:";

bool IsSecretReference(const QString& entry);

// Puts a password into the secret store under a new reference. `done` receives the reference to keep in the
// password list, or an empty text when nothing could be stored; then the user has been told (once per run)
// that passwords are not kept, and the password serves for this session only.
void StoreWebPassword(const QString& password, QObject* context, QWidget* owner,
                      std::function<void(const QString& reference)> done);

// The password for a list entry: a reference is looked up in the secret store; an entry stored by an old
// version without protection is the password itself. `done(password, found)`.
void ResolveWebPassword(const QString& entry, QObject* context,
                        std::function<void(const QString& password, bool found)> done);

// Kind 1 deletes the user-name and password lists, kind 2 only the passwords; the secrets the password list
// refers to are removed from the secret store too. With flag 1 and kind 1 the result is shown in a box.
// Returns 0 on success, -1 on failure.
int DeleteStoredWebLogins(QWidget* owner, int kind, int flags);

// Forgets that the user was told about a missing secret store (tests).
void ResetSecretStoreNotice();
