// What the side panel needs of the window it stands in: the window itself (the panel takes the window's
// central part as its right-hand side, hides the window's tool bars beside a full-size preview, and its
// boxes stand over it), the open documents and the editor, the window's commands and menus, the one
// place where command states are worked out, the results panel's text and the editor's search. The main
// window implements it; the panel's pages reach the window through it alone.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;

namespace mirex {

class TDocumentHost;
struct TSearchOptions;

class TSidePanelHost {
public:
    virtual ~TSidePanelHost() = default;

    virtual QMainWindow& PanelWindow() = 0;
    // The documents the pages read and open, with the editor that shows the active one.
    virtual TDocumentHost& PanelDocuments() = 0;

    // A command by name (nullptr when there is none), every command in the window's order, and a menu
    // of the action table by name (nullptr when there is none).
    virtual QAction* Action(const QString& name) const = 0;
    virtual const std::vector<QAction*>& Actions() const = 0;
    virtual QMenu* Menu(const QString& name) const = 0;

    // The panel's own command states join the window's; a request has them all worked out once, soon.
    virtual void AddCommandUpdater(std::function<void()> update, bool readsFiles) = 0;
    virtual void RequestCommandUpdate() = 0;

    // The text the results panel shows now (empty while there is no results panel).
    virtual QString ResultsText() const = 0;
    // Finds the next match of `text` in the active document from its caret, as the Search menu does,
    // with its messages. False when there is none.
    virtual bool FindInEditor(const QString& text, const TSearchOptions& options, bool backwards) = 0;
};

} // namespace mirex
