// The configuration form's page of the main menu: which of its items show, ticked in a tree.
#include "config_form.h"

#include "code_pages.h"
#include "frmSetProgram.h"
#include "config_files.h"
#include "config_keys.h"
#include "menu_layout.h"
#include "msg_box.h"
#include "options_host.h"
#include "config_form_private.h"

#include "SafeFileWriter.h"
#include "StandardDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <variant>

namespace mirex {

namespace {

// Calls back for a left click on a tree node's image (its row's first icon-width and a margin).
class TIconClickFilter : public QObject {
public:
    // Parented to the tree, so it is deleted with the tree.
    TIconClickFilter(QTreeWidget* tree, std::function<void(QTreeWidgetItem*)> clicked)
        : QObject(tree), tree_(tree), clicked_(std::move(clicked)) {}

protected:
    // Reacts only to the release of the left button over an item. The image zone runs from the
    // row's left edge for the icon width plus 6 pixels; with 16-pixel icons, that is x from
    // row.left() to row.left()+21.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QPoint at = me->position().toPoint();
            if (me->button() == Qt::LeftButton) {
                if (QTreeWidgetItem* item = tree_->itemAt(at)) {
                    const QRect row = tree_->visualItemRect(item);
                    if (at.x() >= row.left() && at.x() < row.left() + tree_->iconSize().width() + 6)
                        clicked_(item);
                }
            }
        }
        // The event always passes on, so the tree still handles the click itself, such as making
        // the row current.
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeWidget* tree_;
    std::function<void(QTreeWidgetItem*)> clicked_;
};

// Each image is drawn on first use and kept in a static array. index must be 0, 1 or 2.
QIcon checkImage(int index) {
    // 0 hidden, 1 shown, 2 the tree's root.
    static QIcon images[3];
    if (images[index].isNull()) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The root gets a small framed box with a filled top band. The other two get an empty box,
        // with a green tick added for "shown".
        if (index == 2) {
            p.setPen(QColor(60, 60, 60));
            p.setBrush(QColor(240, 240, 240));
            p.drawRect(1, 2, 13, 11);
            p.fillRect(2, 3, 12, 3, QColor(0x2B, 0x57, 0x97));
        } else {
            p.setPen(QColor(90, 90, 90));
            p.setBrush(Qt::white);
            p.drawRect(2, 2, 11, 11);
            if (index == 1) {
                p.setPen(QPen(QColor(0, 130, 0), 2));
                p.drawLine(4, 8, 7, 11);
                p.drawLine(7, 11, 12, 4);
            }
        }
        images[index] = QIcon(pm);
    }
    return images[index];
}

// Real nodes store their position in menuNodes_. The root stores -1, which makes toggling,
// applying and the toggle button skip it.
constexpr int kNodeRole = Qt::UserRole + 1;  // index into the menu nodes
// This holds the pending state only; the window's menu changes when btnApplyMenuClick writes it.
constexpr int kShownRole = Qt::UserRole + 2; // image 1 (true) or 0

} // namespace

QWidget* TfrmConfig::BuildMenuPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsMenu"));
    tvMenu = new QTreeWidget(page);
    tvMenu->setObjectName(QStringLiteral("tvMenu"));
    tvMenu->setHeaderHidden(true);
    // The images are the nodes' switches: they need a size of their own to be clicked (see below).
    tvMenu->setIconSize(QSize(16, 16));
    btnToggleMenu = new QPushButton(QStringLiteral("Pokaż/ukryj polecenie"), page);
    btnToggleMenu->setObjectName(QStringLiteral("btnToggleMenu"));
    auto* apply = new QPushButton(QStringLiteral("Zastosuj układ menu"), page);
    apply->setObjectName(QStringLiteral("btnApplyMenu"));
    auto* load = new QPushButton(QStringLiteral("Wczytaj układ menu"), page);
    load->setObjectName(QStringLiteral("btnLoadMenu"));
    auto* restore = new QPushButton(QStringLiteral("Przywróć układ menu"), page);
    restore->setObjectName(QStringLiteral("btnRestoreMenu"));
    auto* side = new QVBoxLayout;
    // autoDefault is off so these buttons do not take Return from the dialog's Close button.
    for (QPushButton* b : {btnToggleMenu, apply, load, restore}) {
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    for (const QString& text :
         {QStringLiteral("Możesz dowolnie włączać i wyłączać polecenia menu głównego. Zaznacz odpowiednie "
                         "polecenie w drzewie menu i kliknij przycisk \"Pokaż/ukryj polecenie\" lub "
                         "zaznacz/odznacz stosowne pole wyboru."),
          QStringLiteral("Aby zmiany odniosły skutek, kliknij przycisk \"Zastosuj układ menu\"."),
          QStringLiteral("Jeśli chcesz wycofać wprowadzone zmiany, użyj przycisku \"Wczytaj układ menu\" (Mirex "
                         "odczyta ostatni układ z dysku) lub przycisku \"Przywróć układ menu\" (Mirex przywróci "
                         "domyślne ustawienia).")}) {
        auto* l = new QLabel(text, page);
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        l->setMaximumWidth(260);
        side->addSpacing(6);
        side->addWidget(l);
    }
    side->addStretch(1);
    auto* h = new QHBoxLayout(page);
    h->addWidget(tvMenu, 1);
    h->addLayout(side);

    connect(btnToggleMenu, &QPushButton::clicked, this, [this] { ToggleMenuNode(tvMenu->currentItem()); });
    connect(apply, &QPushButton::clicked, this, &TfrmConfig::btnApplyMenuClick);
    connect(load, &QPushButton::clicked, this, &TfrmConfig::btnLoadMenuClick);
    connect(restore, &QPushButton::clicked, this, &TfrmConfig::btnRestoreMenuClick);
    // UpdateButtons also covers the other pages' buttons and does nothing until all of them are
    // built.
    connect(tvMenu, &QTreeWidget::currentItemChanged, this, &TfrmConfig::UpdateButtons);
    // A click on a node's image toggles it too, read where the button went up.
    tvMenu->viewport()->installEventFilter(new TIconClickFilter(tvMenu, [this](QTreeWidgetItem* item) { ToggleMenuNode(item); }));
    return page;
}

// ---------------------------------------------------------------- main menu

void TfrmConfig::FillMenuTree() {
    // The tree is rebuilt from the window's menus each time, so any ticks not yet applied are
    // discarded.
    tvMenu->clear();
    menuNodes_ = MainMenuNodes(host_.OptionsWindow(), 3);
    auto* root = new QTreeWidgetItem(tvMenu, {QStringLiteral("Menu główne")});
    root->setIcon(0, checkImage(2));
    root->setData(0, kNodeRole, -1);
    // path holds the chain of ancestors of the next node, starting with the root.
    std::vector<QTreeWidgetItem*> path{root};
    for (size_t i = 0; i < menuNodes_.size(); ++i) {
        const TMenuNode& n = menuNodes_[i];
        // Trimming path to Level+1 entries makes its last entry the parent. For example, with path
        // [root, A, B], a level-0 node trims to [root] and hangs under the root. A level-1 node
        // trims to [root, A] and hangs under A. A level that jumps ahead is capped at the current
        // depth and attaches to the deepest node.
        path.resize(size_t(std::min(n.Level + 1, int(path.size()))));
        auto* item = new QTreeWidgetItem(path.back(), {n.Caption});
        // Each node starts from whether its entry currently shows in the menu.
        const bool shown = MenuEntryShown(n.Menu, n.Entry);
        item->setData(0, kNodeRole, int(i));
        item->setData(0, kShownRole, shown);
        item->setIcon(0, checkImage(shown ? 1 : 0));
        path.push_back(item);
    }
    root->setExpanded(true);
    UpdateButtons();
}

// A null item counts as hidden.
bool TfrmConfig::MenuNodeShown(QTreeWidgetItem* item) const { return item && item->data(0, kShownRole).toBool(); }

void TfrmConfig::ToggleMenuNode(QTreeWidgetItem* item) {
    // Null items and the root (index -1) are ignored.
    if (!item || item->data(0, kNodeRole).toInt() < 0)
        return;
    // Only the stored state and the image change; the menu itself is untouched until the layout is
    // applied.
    const bool shown = !item->data(0, kShownRole).toBool();
    item->setData(0, kShownRole, shown);
    item->setIcon(0, checkImage(shown ? 1 : 0));
}

void TfrmConfig::btnApplyMenuClick() {
    // Walks every item depth-first. The root is skipped by its negative index and indices past
    // menuNodes_ are ignored. Each other node's pending state is written to its menu entry.
    std::function<void(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* item) {
        const int index = item->data(0, kNodeRole).toInt();
        if (index >= 0 && size_t(index) < menuNodes_.size())
            SetMenuEntryShown(menuNodes_[size_t(index)].Menu, menuNodes_[size_t(index)].Entry,
                              item->data(0, kShownRole).toBool());
        for (int i = 0; i < item->childCount(); ++i)
            apply(item->child(i));
    };
    for (int i = 0; i < tvMenu->topLevelItemCount(); ++i)
        apply(tvMenu->topLevelItem(i));
    // The applied layout is saved at once under kLayoutMenu, which is what the load button reads
    // back.
    SaveMenuLayout(host_.OptionsWindow(), kLayoutMenu);
}

void TfrmConfig::btnLoadMenuClick() {
    // The default answer is No, so the layout is reread only on an explicit Yes.
    if (MessageBox(this, QStringLiteral("Na pewno chcesz wczytać poprzedni układ menu?"),
                   QStringLiteral("Wczytaj układ menu"), MsgIcon::Question, MsgButtons::YesNo,
                   platform::IDNO) != platform::IDYES)
        return;
    // Reads the saved layout into the window, then rebuilds the tree to show it.
    LoadMenuLayout(host_.OptionsWindow(), kLayoutMenu);
    FillMenuTree();
}

void TfrmConfig::btnRestoreMenuClick() {
    if (MessageBox(this, QStringLiteral("Na pewno chcesz przywrócić domyślny układ menu?"),
                   QStringLiteral("Przywróć układ menu"), MsgIcon::Question, MsgButtons::YesNo,
                   platform::IDNO) != platform::IDYES)
        return;
    // Every entry is shown again and this layout is saved at once, replacing the stored one before
    // the tree is rebuilt.
    for (const TMenuNode& n : MainMenuNodes(host_.OptionsWindow(), 3))
        SetMenuEntryShown(n.Menu, n.Entry, true);
    SaveMenuLayout(host_.OptionsWindow(), kLayoutMenu);
    FillMenuTree();
}

void TfrmConfig::UpdateButtons() {
    // Called from LoadSettings and FillMenuTree as well. It does nothing until the browser list,
    // the shortcut button and the menu tree all exist.
    if (!lvBrowsers || !btnSetShortcut || !tvMenu)
        return;
    const bool row = lvBrowsers->currentItem() != nullptr;
    btnChange->setEnabled(row);
    btnDelete->setEnabled(row);
    // Clearing needs at least one program row, but not a selected one.
    btnClear->setEnabled(lvBrowsers->topLevelItemCount() > 0);
    // Setting a shortcut needs both an action row and a chosen key.
    btnSetShortcut->setEnabled(lvSC->currentItem() && cbKey->currentIndex() >= 0);
    QTreeWidgetItem* node = tvMenu->currentItem();
    // The root cannot be toggled, so the button is greyed out while it is current.
    btnToggleMenu->setEnabled(node && node->data(0, kNodeRole).toInt() >= 0);
}

} // namespace mirex
