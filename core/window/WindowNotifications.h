// Notices about documents and the interface that any number of parts of the program may listen to: the
// core and the window's parts emit them, listeners connect with a context object and are disconnected by
// Qt when it goes. A single hook slot let the second part that set it silently replace the first.
#pragma once

#include "WindowFlags.h"

#include <QObject>

#include <cstdint>

class fileinfoclass;

class WindowNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A new document's edit document was created (the main window connects its change notices and its
    // results views).
    void documentCreated(fileinfoclass* document);
    // A document's modified state changed (the edit document's own flag is already set).
    void documentModified(fileinfoclass* document, bool modified);
    // A new version (tool output, an undo copy put back) took an older document's place in the list and
    // its tabs.
    void documentReplaced(fileinfoclass* newdocument, fileinfoclass* olddocument);
    // A document's caption changed: every tab that shows it takes the new one (flags as
    // tabinfoclass::UpdateTabCaption).
    void captionChanged(fileinfoclass* document, int flags);
    // The main window's interface refresh, with UpdateInterface's flag word (uiflag).
    void interfaceUpdateRequested(uint32_t flags);
};

// The program's one notifications object.
WindowNotifications& windowNotifications();
