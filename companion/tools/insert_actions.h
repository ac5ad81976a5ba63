// The insert actions of the main window as one table: every row names an action, its caption and
// category, and the insertion operation with its fixed arguments. The window builds its QActions from
// the table; the handlers only look the row up and call the operation on the active editor.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "insert_ops.h"

class QAction;
class QKeySequence;
class QObject;
namespace platform {
class EditView;
}

namespace mirex {

enum class TInsertOp {
    Wrap,          // WrapSelectionInTag(a, b, hasEnd, caretBack, lower)
    Surround,      // SurroundSelection(a, b, c, replace)
    Entity,        // InsertEntity(a, "&%s;")
    Lines,         // LinesToElements(a, b, 1)
    CaptionVar,    // SurroundSelection("", caption, "", replace)
    CaptionEvent,  // SurroundSelection("", caption in lower case, "", replace)
    CaptionAttr,   // SurroundSelection("", caption + "=\"", "\"", keep)
    UserTag,       // asks for an element name, then wraps
    Anchor,        // InsertAnchor
    Color,         // picks a colour and inserts its HTML form
    RepeatLast,    // repeats LastInsert
    LinkDialog,    // the link dialog
    ImageDialog,   // the image dialog
    TableDialog,   // the table dialog
};

struct TInsertActionRow {
    const char *name;     // the action's object name
    const char *caption;  // UTF-8
    const char *category; // "Marks", "Inserts", "Table", "Forms", "Entities", "Lines", "PHP", ...
    TInsertOp op;
    const char *a = "";   // element, placeholder, entity or item name
    const char *b = "";   // attributes, before-text or container
    const char *c = "";   // after-text
    bool flag = true;     // Wrap: has an end tag; Surround: replaces the selection
    int caretBack = -1;   // Wrap: caret offset
    bool lower = true;    // Wrap: lower-case name and attributes
    const char *shortcut = ""; // design-time key, in QKeySequence's portable form
    bool alwaysEnabled = false;
};

// Every insert action, in menu order within its category.
const QList<TInsertActionRow> &InsertActionTable();
const TInsertActionRow *FindInsertAction(const QString &name);

// What the actions need from the main window.
struct TInsertHost {
    std::function<platform::EditView *()> editor;      // the active editor (nullptr when none)
    std::function<bool()> editable;               // code page shown and the document not read-only
    TAskText askText;                             // an input box through the window's box helper
    std::function<std::optional<QString>()> pickColor; // a colour in its HTML form; none on Cancel
    std::function<void(TInsertOp)> runDialog;     // runs the insert dialog of a *Dialog row
};

class TInsertActions {
public:
    // Makes one action (name, caption, category, shortcut); the window's action list in the program.
    using TMakeAction = std::function<QAction *(const QString &name, const QString &caption,
                                                const QString &category, const QKeySequence &shortcut)>;

    TInsertActions(QObject *owner, TInsertHost host, TMakeAction makeAction = {});

    // Runs the action's row on the active editor (what its triggered handler does).
    void Execute(const TInsertActionRow &row);
    // The update handler: enables every action by the shared rule.
    void UpdateActions();
    QAction *Action(const QString &name) const;
    const QList<QAction *> &Actions() const { return actions_; }
    QString LastUserTag() const { return lastUserTag_; }

private:
    TInsertHost host_;
    QList<QAction *> actions_;
    QString lastUserTag_;
};

} // namespace mirex
