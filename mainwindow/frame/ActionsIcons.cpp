// Pictures for the commands that have common ones: the desktop theme's icon when it has one, else the
// style's own picture. Other items show their caption.
#include "Actions.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace {

struct IconRow {
    const char* name;
    const char* theme;
    QStyle::StandardPixmap fallback;
};

// Marks a row that has no style picture to fall back on, so such a command gets an icon only from
// the theme.
constexpr QStyle::StandardPixmap kNone = QStyle::SP_CustomBase;

// clang-format off
const IconRow kIcons[] = {
    {"FileNew", "document-new", QStyle::SP_FileIcon},
    {"FileOpen", "document-open", QStyle::SP_DialogOpenButton},
    {"FileOpenFromTheWeb", "applications-internet", QStyle::SP_DriveNetIcon},
    {"FileSave", "document-save", QStyle::SP_DialogSaveButton},
    {"FileSaveAll", "document-save-all", kNone},
    {"FileClose", "document-close", QStyle::SP_DialogCloseButton},
    {"FilePrint", "document-print", kNone},
    {"FileReload", "view-refresh", QStyle::SP_BrowserReload},
    {"EditUndo", "edit-undo", QStyle::SP_ArrowBack},
    {"EditRedo", "edit-redo", QStyle::SP_ArrowForward},
    {"EditCut", "edit-cut", kNone},
    {"EditCopy", "edit-copy", kNone},
    {"EditPaste", "edit-paste", kNone},
    {"SearchFind", "edit-find", QStyle::SP_FileDialogContentsView},
    {"SearchReplace", "edit-find-replace", kNone},
    {"ToolsValidate", "dialog-ok-apply", QStyle::SP_DialogApplyButton},
    {"HelpContents", "help-contents", QStyle::SP_DialogHelpButton},
    {"ViewFullScreen", "view-fullscreen", QStyle::SP_TitleBarMaxButton},
};
// clang-format on

} // namespace

void ApplyActionIcons(const ActionSet& actions) {
    QStyle* style = QApplication::style();
    for (const IconRow& i : kIcons) {
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(i.theme));
        // The style picture is tried only when the theme has none, the row names a fallback and an
        // application style exists; a row still without a picture is skipped and its items keep
        // their caption.
        if (icon.isNull() && i.fallback != kNone && style) icon = style->standardIcon(i.fallback);
        if (icon.isNull()) continue;
        const QString name = QString::fromLatin1(i.name);
        QStringList names{name};
        // The buttons and pop-up items that repeat the command get the same picture, so a toolbar
        // button matches its menu item.
        names << actions.Repeaters(name);
        // A name the set has no item for yields a null action and is passed over, so the picture
        // table may list commands absent from the action table.
        for (const QString& n : names)
            if (QAction* a = actions.action(n)) a->setIcon(icon);
    }
}
