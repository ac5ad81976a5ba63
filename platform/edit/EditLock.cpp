/*
 * Locks a document by setting a dynamic property on it, and keeps the editor read-only while that
 * property is set. A list shared by the whole program pairs each live lock with its document and
 * its refusal callback. The constructor sets the property, applies read-only and registers the
 * lock. The destructor unregisters it, clears the property and sets read-only again from the
 * document's own state alone. noteEditRefused runs the callback of each registered lock on that
 * document.
 */
#include "EditLock.h"

#include "EditDocument.h"

#include <Qsci/qsciscintillabase.h>

#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr char kLocked[] = "editLocked";

struct Listener {
    const EditLock* lock;
    QPointer<EditDocument> document;
    std::function<void()> refused;
};
std::vector<Listener>& listeners() {
    static std::vector<Listener> list;
    return list;
}

void applyReadOnly(EditDocument* document) {
    if (QsciScintillaBase* sci = document->sci())
        sci->SendScintilla(QsciScintillaBase::SCI_SETREADONLY,
                           (document->isReadOnly() || isEditLocked(document)) ? 1ul : 0ul);
}

} // namespace

bool isEditLocked(const EditDocument* document) {
    return document && document->property(kLocked).toBool();
}

EditLock::EditLock(EditDocument* document, std::function<void()> refused) {
    // A second lock on a locked document keeps document_ null and registers nothing, so its
    // destructor leaves the first lock in place.
    if (!document || isEditLocked(document))
        return;
    document_ = document;
    document->setProperty(kLocked, true);
    applyReadOnly(document);
    listeners().push_back({this, document, std::move(refused)});
}

EditLock::~EditLock() {
    // The entry is removed before anything else, so no refusal callback can run for a lock being
    // destroyed.
    std::erase_if(listeners(), [this](const Listener& l) { return l.lock == this; });
    if (!document_)
        return; // the document went while it was locked
    document_->setProperty(kLocked, QVariant());
    applyReadOnly(document_.data());
}

void noteEditRefused(EditDocument* document) {
    if (!isEditLocked(document))
        return;
    // A copy: the handler may end the lock.
    const std::vector<Listener> list = listeners();
    for (const Listener& l : list)
        if (l.document.data() == document && l.refused)
            l.refused();
}

} // namespace platform
