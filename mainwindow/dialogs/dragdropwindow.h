// The small always-on-top window that takes dropped files: each dropped file is run through the default
// tool, the validator or both, as the Drag and Drop menu says, with the "[i<>n] name" progress in the main
// window's caption. Dragging the window moves it; its pop-up menu holds the drag-and-drop commands.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;

class TDragDropForm : public QWidget {
    Q_OBJECT
public:
    explicit TDragDropForm(QWidget* parent = nullptr);

    // Runs the dropped files (full paths, in drop order) through the chosen tool and the validator.
    // A drop that arrives while one is being worked on is refused. Returns the number of files worked on.
    int HandleDroppedFiles(const QStringList& files);
    // The pop-up's OnPopup: check marks and the revalidate item's state.
    void PopupMenuPopup();
    // The pause between two validated files when the engine asks for one; tests count it. The default
    // waits with the window working (a second drop meanwhile is refused).
    std::function<void(int ms)> pause;
    // Called at the end of a drop: the main window's check for files changed on disk.
    std::function<void()> afterdrop;

    QLabel* Image1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* RevalidateItem = nullptr;
    QAction* HideItem = nullptr;
    QAction* UseToolItem = nullptr;
    QAction* UseValidatorItem = nullptr;
    QAction* OptionsItem = nullptr;
    QAction* EngineOptionsItem = nullptr;

protected:
    void dragEnterEvent(class QDragEnterEvent* event) override;
    void dropEvent(class QDropEvent* event) override;
    void mousePressEvent(class QMouseEvent* event) override;
    void mouseMoveEvent(class QMouseEvent* event) override;
    void mouseDoubleClickEvent(class QMouseEvent* event) override;
    void contextMenuEvent(class QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool working = false;
};

// The one drag-and-drop window once it was first shown, else null.
extern QPointer<TDragDropForm> DragDropForm;
