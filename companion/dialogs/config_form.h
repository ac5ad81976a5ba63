// The options dialog: the settings in force on five pages, each control bound to its configuration key
// through one table (ConfigControls) that names the key of the configuration table; the external
// programs, the shortcuts of the window's actions and the main menu's layout. It has no Cancel: closing
// it, also with Esc, applies what it shows.
#pragma once

#include "settings.h"

#include <QDialog>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace mirex {

class TOptionsHost;
struct TMenuNode;

// How a control shows its setting.
enum class TBind {
    Check,        // a switch
    NotCheck,     // a switch that shows the opposite of its setting
    Text,         // a text as it stands
    ExistingFile, // a path, written only when it names an existing file
    Folder,       // an existing file's path unchanged, any other text with a trailing "/"
    Attributes,   // the held "a=b=" form shown as "a,b"
    Masks,        // the mask list joined with ";"
    UpperText,    // upper case, at most 24 characters
    Language,     // one of the language names, written only when one is chosen
    CodePage,     // one of the code-page names, by number
};

// One control of the first three pages and the key it edits.
struct TConfigControl {
    const char* Page;    // the page's caption
    const char* Control; // objectName
    const char* Caption; // its caption or label, UTF-8
    const char* Section; // the key in the configuration table
    const char* Key;
    TBind Bind;
};
std::span<const TConfigControl> ConfigControls();

// The categories' Polish names in the shortcut page (others unchanged).
QString CategoryCaption(const QString& category);
// The shortcut text made from the modifiers and a key of the key list ("(usuń skrót)": none).
QString ComposeShortcutText(bool shift, bool ctrl, bool alt, const QString& key);
// The key list of the shortcut page.
const QStringList& ShortcutKeyNames();

class TfrmConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfig(TOptionsHost& host, QWidget* parent = nullptr);
    ~TfrmConfig() override;

    void LoadSettings();
    void StoreSettings();

    // The bottom bar.
    void ReloadConfiguration();
    void btnLoadClick();    // "Wczytaj"
    void btnSaveClick();    // "Zapisz"
    void btnRestoreClick(); // "Przywróć"

    // The programs page.
    void RefreshBrowsers();
    void btnChangeClick();
    void btnDeleteClick();
    void btnClearClick();

    // The shortcut page.
    void FillShortcutList();
    void btnSetShortcutClick();

    // The menu page.
    void FillMenuTree();
    void ToggleMenuNode(QTreeWidgetItem* item);
    void btnApplyMenuClick();
    void btnLoadMenuClick();
    void btnRestoreMenuClick();
    bool MenuNodeShown(QTreeWidgetItem* item) const;

    // The file tree must be read again when the dialog closes.
    bool ReloadTree = false;

    // Shows the dialog (through the dialog seam) and applies it when it closes.
    void Execute();

    QTabWidget* pcConfig = nullptr;
    QCheckBox* chbMIREXProject = nullptr;
    QCheckBox* chbIcons = nullptr;
    QTreeWidget* lvBrowsers = nullptr;
    QPushButton* btnChange = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClear = nullptr;
    QComboBox* cbCat = nullptr;
    QTreeWidget* lvSC = nullptr;
    QCheckBox* chbShift = nullptr;
    QCheckBox* chbCtrl = nullptr;
    QCheckBox* chbAlt = nullptr;
    QComboBox* cbKey = nullptr;
    QPushButton* btnSetShortcut = nullptr;
    QTreeWidget* tvMenu = nullptr;
    QPushButton* btnToggleMenu = nullptr;

    // The control of a row of ConfigControls, by its objectName.
    QWidget* Control(const QString& name) const;

protected:
    void done(int result) override;

private:
    void BuildGeneralPages();
    QWidget* BuildProgramsPage();
    QWidget* BuildShortcutPage();
    QWidget* BuildMenuPage();
    void ShowSelectedShortcut();
    void MIREXProjectClicked(bool ticked);
    void ApplyToWindow();
    void UpdateButtons();

    TOptionsHost& host_;
    std::vector<TMenuNode> menuNodes_;
    std::vector<QWidget*> controls_; // by row of ConfigControls
    bool loading_ = false;
    bool stored_ = false;
};

} // namespace mirex
