// The configuration form's page of keyboard shortcuts.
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

// The page holds a category combo, the list of that category's actions, Shift/Ctrl/Alt boxes, a
// key combo and the Ustaw button. The chbUserShortcuts checkbox is taken from kControls and
// recorded in controls_ at its table index.
QWidget* TfrmConfig::BuildShortcutPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsShortcuts"));
    cbCat = new QComboBox(page);
    cbCat->setObjectName(QStringLiteral("cbCat"));
    cbCat->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lvSC = new QTreeWidget(page);
    lvSC->setObjectName(QStringLiteral("lvSC"));
    lvSC->setRootIsDecorated(false);
    lvSC->setHeaderLabels({QStringLiteral("Nazwa funkcji"), QStringLiteral("Skrót klawiaturowy")});
    lvSC->setColumnWidth(0, 380);
    chbShift = new QCheckBox(QStringLiteral("Shift"), page);
    chbShift->setObjectName(QStringLiteral("chbShift"));
    chbCtrl = new QCheckBox(QStringLiteral("Ctrl"), page);
    chbCtrl->setObjectName(QStringLiteral("chbCtrl"));
    chbAlt = new QCheckBox(QStringLiteral("Alt"), page);
    chbAlt->setObjectName(QStringLiteral("chbAlt"));
    cbKey = new QComboBox(page);
    cbKey->setObjectName(QStringLiteral("cbKey"));
    cbKey->addItems(ShortcutKeyNames());
    // No key is selected at first. btnSetShortcutClick does nothing while the index is -1.
    cbKey->setCurrentIndex(-1);
    btnSetShortcut = new QPushButton(QStringLiteral("Ustaw"), page);
    btnSetShortcut->setObjectName(QStringLiteral("btnSetShortcut"));
    btnSetShortcut->setAutoDefault(false);
    QCheckBox* user = nullptr;
    for (size_t i = 0; i < std::size(kControls); ++i)
        if (qstrcmp(kControls[i].Control, "chbUserShortcuts") == 0) {
            user = new QCheckBox(S(kControls[i].Caption), page);
            user->setObjectName(QStringLiteral("chbUserShortcuts"));
            controls_[i] = user;
        }

    // Categories in the order of the actions, each once.
    for (QAction* a : host_.Actions()) {
        // The combo's item data holds the raw category, which is what findData compares to avoid
        // duplicates; the text shown comes from CategoryCaption. Actions with no category never
        // appear on this page.
        const QString category = a->property("category").toString();
        if (!category.isEmpty() && cbCat->findData(category) < 0)
            cbCat->addItem(CategoryCaption(category), category);
    }
    // The first category is selected, or nothing when no action has a category.
    cbCat->setCurrentIndex(cbCat->count() > 0 ? 0 : -1);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Kategoria:"), page));
    top->addWidget(cbCat);
    top->addStretch(1);
    auto* keys = new QHBoxLayout;
    keys->addWidget(chbShift);
    keys->addWidget(chbCtrl);
    keys->addWidget(chbAlt);
    keys->addWidget(new QLabel(QStringLiteral("Klawisz:"), page));
    keys->addWidget(cbKey);
    keys->addWidget(btnSetShortcut);
    keys->addStretch(1);
    auto* v = new QVBoxLayout(page);
    v->addLayout(top);
    v->addWidget(lvSC, 1);
    v->addLayout(keys);
    v->addWidget(user);

    // These connections are made only after the combos are filled, so adding items above does not
    // trigger FillShortcutList. The list is filled once, explicitly, at the end.
    connect(cbCat, &QComboBox::currentIndexChanged, this, &TfrmConfig::FillShortcutList);
    connect(lvSC, &QTreeWidget::itemSelectionChanged, this, &TfrmConfig::ShowSelectedShortcut);
    connect(cbKey, &QComboBox::currentIndexChanged, this, &TfrmConfig::UpdateButtons);
    connect(btnSetShortcut, &QPushButton::clicked, this, &TfrmConfig::btnSetShortcutClick);
    FillShortcutList();
    return page;
}

// ---------------------------------------------------------------- shortcuts

void TfrmConfig::FillShortcutList() {
    // Returns while the shortcut list has not been created yet.
    if (!lvSC)
        return;
    const QString category = cbCat->currentData().toString();
    lvSC->clear();
    for (QAction* a : host_.Actions()) {
        if (a->property("category").toString() != category)
            continue;
        auto* item = new QTreeWidgetItem(lvSC);
        // Every '&' is removed, so a caption like "Zapi&sz" is listed as "Zapisz".
        item->setText(0, QString(a->text()).remove(QLatin1Char('&')));
        item->setText(1, ShortCutToText(a->shortcut()));
        item->setIcon(0, a->icon());
        // The action's objectName links the row back to its action through host_.Action().
        item->setData(0, Qt::UserRole, a->objectName());
    }
    ShowSelectedShortcut();
}

void TfrmConfig::ShowSelectedShortcut() {
    QTreeWidgetItem* item = lvSC->currentItem();
    // The modifier boxes and the key combo are usable only while a row is current.
    for (QWidget* w : std::initializer_list<QWidget*>{chbShift, chbCtrl, chbAlt, cbKey})
        w->setEnabled(item != nullptr);
    if (item) {
        const QKeySequence key = host_.Action(item->data(0, Qt::UserRole).toString())->shortcut();
        // Only the first combination of a multi-key sequence is shown. For Ctrl+Shift+S, Shift and
        // Ctrl are checked, Alt is not, and the key combo selects the entry whose text matches S
        // alone. A key missing from the combo gives findText -1, which clears the selection. An
        // empty shortcut selects entry 0 and clears all three boxes.
        const QKeyCombination combo = key.isEmpty() ? QKeyCombination() : key[0];
        chbShift->setChecked(combo.keyboardModifiers().testFlag(Qt::ShiftModifier));
        chbCtrl->setChecked(combo.keyboardModifiers().testFlag(Qt::ControlModifier));
        chbAlt->setChecked(combo.keyboardModifiers().testFlag(Qt::AltModifier));
        cbKey->setCurrentIndex(key.isEmpty() ? 0 : cbKey->findText(ShortCutToText(QKeySequence(combo.key()))));
    }
    UpdateButtons();
}

void TfrmConfig::btnSetShortcutClick() {
    QTreeWidgetItem* item = lvSC->currentItem();
    if (!item || cbKey->currentIndex() < 0)
        return;
    QAction* action = host_.Action(item->data(0, Qt::UserRole).toString());
    // The text is built from the three boxes and the key, then converted back to a key sequence. A
    // result that converts to an empty sequence skips the clash check below and clears the
    // action's shortcut.
    const QString text = ComposeShortcutText(chbShift->isChecked(), chbCtrl->isChecked(), chbAlt->isChecked(),
                                             cbKey->currentText());
    const QKeySequence key = TextToShortCut(text);
    if (!key.isEmpty()) {
        QAction* holder = nullptr; // the last one in the window's order
        // The loop runs to the end, so the last action in the host's order holding the same key is
        // the one offered for clearing. The warning defaults to No.
        for (QAction* a : host_.Actions())
            if (a != action && a->shortcut() == key)
                holder = a;
        if (holder) {
            const int answer = MessageBox(
                this,
                QStringLiteral("Wskazany przez Ciebie skrót jest już przypisany do funkcji:\n") +
                    QString(holder->text()).remove(QLatin1Char('&')) +
                    QStringLiteral("\n\nCzy chcesz zdefiniować ten skrót (stare przypisanie zostanie usunięte)?"),
                QStringLiteral("Definiowanie skrótu"), MsgIcon::Warning, MsgButtons::YesNo, platform::IDNO);
            if (answer != platform::IDYES)
                return;
            holder->setShortcut(QKeySequence());
        }
    }
    action->setShortcut(key);
    // The name is read before FillShortcutList deletes every item. The same action is then
    // selected again by matching that name, and the refill also reloads the editors through
    // ShowSelectedShortcut.
    const QString name = action->objectName();
    FillShortcutList();
    for (int i = 0; i < lvSC->topLevelItemCount(); ++i)
        if (lvSC->topLevelItem(i)->data(0, Qt::UserRole).toString() == name)
            lvSC->setCurrentItem(lvSC->topLevelItem(i));
}

} // namespace mirex
