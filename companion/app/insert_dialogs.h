// The insert dialogs of the main window (link, image, table) and its two tool windows (colour palette,
// entities): each dialog made on its first use and kept, the tool windows made with the window, docked
// or floating as the configuration says, shown and hidden by their actions.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QDockWidget;

namespace mirex {

class TfrmMain;
class TAddLinkForm;
class TAddGraphForm;
class TImportTableForm;
class TfrmPallette;
class TfrmEntities;

class TInsertDialogs : public QObject {
    Q_OBJECT
public:
    explicit TInsertDialogs(TfrmMain& form);
    ~TInsertDialogs() override;

    // The three insert operations: fill the dialog's fields, show it, put its result in place of the
    // editor's selection.
    void InsertLink();
    void InsertImage();
    void InsertImportedTable();

    // Made on first use.
    TAddLinkForm* LinkForm();
    TAddGraphForm* GraphForm();
    TImportTableForm* TableForm();
    TfrmPallette* Palette() const { return palette_; }
    TfrmEntities* Entities() const { return entities_; }

    // The tool windows' docking and visibility from the configuration.
    void ApplyConfiguration();
    // usPaleta and usShowEntity.
    void TogglePalette();
    void ToggleEntities();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool EditorTakesText() const;
    void ShowToolWindow(QDockWidget* dock);
    void UpdateToolActions();
    // A floating tool window shown for the first time (or found outside the main window's screen) is put
    // beside the editor, at the top right of the editing area, inside that screen.
    void PlaceFloatingWindow(QDockWidget* dock);

    TfrmMain& form_;
    QPointer<TAddLinkForm> link_;
    QPointer<TAddGraphForm> graph_;
    QPointer<TImportTableForm> table_;
    TfrmPallette* palette_ = nullptr;
    TfrmEntities* entities_ = nullptr;
    // Floating tool windows the configuration shows, waiting for the main window to show first (they
    // are placed beside its editor, and a window manager keeps a tool window with its owner).
    QList<QPointer<QDockWidget>> waitingForWindow_;
};

// Makes the window's TInsertDialogs (a child of the window) with its actions.
void InstallInsertDialogs(TfrmMain& form);
// The window's TInsertDialogs; nullptr before it is installed.
TInsertDialogs* InsertDialogsOf(const TfrmMain& form);

} // namespace mirex
