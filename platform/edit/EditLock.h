// A document locked for a while (it is being checked): every edit, typed or by the program, is refused by the
// editor, and the lock's owner hears of each refused one. The document's own read-only state is left as it
// was, and is what it shows again once the lock goes. A document already locked is left to its first lock.
#pragma once

#include <QPointer>

#include <functional>

namespace platform {

class EditDocument;

bool isEditLocked(const EditDocument* document);

class EditLock {
public:
    EditLock(EditDocument* document, std::function<void()> refused);
    ~EditLock();
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

private:
    QPointer<EditDocument> document_;
};

// For the edit views: an edit of this document was refused.
void noteEditRefused(EditDocument* document);

} // namespace platform
