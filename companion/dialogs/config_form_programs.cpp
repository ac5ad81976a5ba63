// The configuration form's page of programs and paths: the browsers' slots and their buttons.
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

// A program slot the list shows as free: no program, no parameters (not even the "$FILENAME$" a new
// slot is given), shown normally, no reload.
void emptySlot(TExtBrowser& p) {
    p.Path.clear();
    p.Name.clear();
    p.Params.clear();
    // ShowMode 0 is the first entry of ShowModeNames, so RefreshBrowsers labels a cleared slot
    // with the first mode's name.
    p.ShowMode = 0;
    p.Reload = false;
}

} // namespace

// The page has two parts. The top is a grid of Tidy, server and template fields, whose captions
// and names come from kControls. The bottom is the list of program slots with the Zmień, Usuń and
// Czyść buttons and the icons checkbox. Each control taken from kControls is stored in controls_
// at the same index as its row in the table.
QWidget* TfrmConfig::BuildProgramsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsPrograms"));
    auto* grid = new QGridLayout;
    // This grid row is shared by the helpers below. edit() places its label and field on the
    // current row without advancing it. The caller then moves to the next row, either with row++
    // after putting a widget in column 2 or with a bare ++row.
    int row = 0;
    // Finds the row of kControls whose Control equals name. It builds a labelled line edit in
    // columns 0 and 1 of the current row and returns nullptr when the name is not in the table.
    auto edit = [&](const char* name) -> QLineEdit* {
        for (size_t i = 0; i < std::size(kControls); ++i)
            if (qstrcmp(kControls[i].Control, name) == 0) {
                auto* e = new QLineEdit(page);
                e->setObjectName(QString::fromLatin1(name));
                controls_[i] = e;
                auto* label = new QLabel(S(kControls[i].Caption), page);
                label->setBuddy(e);
                grid->addWidget(label, row, 0);
                grid->addWidget(e, row, 1);
                return e;
            }
        return nullptr;
    };
    // Uses the same lookup as edit(), but only creates the checkbox and records it; the caller
    // decides where it goes in the layout.
    auto check = [&](const char* name) -> QCheckBox* {
        for (size_t i = 0; i < std::size(kControls); ++i)
            if (qstrcmp(kControls[i].Control, name) == 0) {
                auto* c = new QCheckBox(S(kControls[i].Caption), page);
                c->setObjectName(QString::fromLatin1(name));
                controls_[i] = c;
                return c;
            }
        return nullptr;
    };
    // The click handler captures target and a copy of filter by value, because it runs long after
    // this function's locals are gone. The chooser opens in the folder of the path already typed.
    // A cancelled choice returns an empty string and leaves the field untouched.
    auto browse = [&](QLineEdit* target, const QString& filter) {
        auto* b = new QPushButton(QStringLiteral("Przeglądaj..."), page);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, target, filter] {
            const QString chosen = platform::chooseOpenFile(this, QStringLiteral("Wybierz plik"),
                                                            QFileInfo(target->text()).absolutePath(), filter);
            if (!chosen.isEmpty())
                target->setText(chosen);
        });
        return b;
    };

    // Rows as laid out: 0 is Tidy plus its browse button, 1 is the parameters plus chbReopen, 2 is
    // the server path plus chbUseServer, 3 is the prefix, 4 is the server name, and 5 is the
    // template plus its browse button.
    QLineEdit* tidy = edit("edTidy");
    grid->addWidget(browse(tidy, QStringLiteral("Programy (*);;Wszystkie pliki (*)")), row++, 2);
    QLineEdit* params = edit("edTidyParams");
    params->setPlaceholderText(QStringLiteral("Domyślnie: -asxhtml -raw -e"));
    params->setToolTip(QStringLiteral("Domyślnie: -asxhtml -raw -e"));
    grid->addWidget(check("chbReopen"), row++, 2);
    edit("edServerPath");
    grid->addWidget(check("chbUseServer"), row++, 2);
    edit("edPrefix");
    ++row;
    QLineEdit* server = edit("edServerName");
    server->setToolTip(QStringLiteral("Domyślnie: apache2"));
    ++row;
    QLineEdit* tpl = edit("edUserTemplate");
    grid->addWidget(browse(tpl, QStringLiteral("Wszystkie pliki (*)")), row++, 2);
    // Only column 1, the fields, takes extra width; the labels and the column-2 widgets keep their
    // natural size.
    grid->setColumnStretch(1, 1);

    auto* group = new QGroupBox(QStringLiteral("Programy zewnętrzne"), page);
    auto* g = new QVBoxLayout(group);
    // Top-level item i always stands for Settings().Browsers[i]. RefreshBrowsers creates the items
    // in slot order, and the handlers map an item back to its slot with indexOfTopLevelItem.
    lvBrowsers = new QTreeWidget(group);
    lvBrowsers->setObjectName(QStringLiteral("lvBrowsers"));
    lvBrowsers->setRootIsDecorated(false);
    lvBrowsers->setHeaderLabels({QStringLiteral(" Plik"), QStringLiteral(" Nazwa"), QStringLiteral(" Parametry"),
                                 QStringLiteral(" Wyniki")});
    lvBrowsers->header()->setStretchLastSection(false);
    lvBrowsers->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvBrowsers->setColumnWidth(1, 120);
    lvBrowsers->setColumnWidth(2, 110);
    lvBrowsers->setColumnWidth(3, 170);
    g->addWidget(lvBrowsers);
    auto* buttons = new QHBoxLayout;
    btnChange = new QPushButton(QStringLiteral("Zmień..."), group);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnDelete = new QPushButton(QStringLiteral("Usuń"), group);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnClear = new QPushButton(QStringLiteral("Czyść"), group);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    chbIcons = check("chbIcons");
    // With autoDefault off, a focused button does not become the dialog's default button, so
    // pressing Enter does not trigger Zmień, Usuń or Czyść.
    for (QPushButton* b : {btnChange, btnDelete, btnClear}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(chbIcons);
    g->addLayout(buttons);
    connect(btnChange, &QPushButton::clicked, this, &TfrmConfig::btnChangeClick);
    connect(lvBrowsers, &QTreeWidget::itemDoubleClicked, this, &TfrmConfig::btnChangeClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmConfig::btnDeleteClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmConfig::btnClearClick);
    connect(lvBrowsers, &QTreeWidget::itemSelectionChanged, this, &TfrmConfig::UpdateButtons);
    // Shown at once, not only when the dialog closes.
    connect(chbIcons, &QCheckBox::clicked, this, [this](bool on) {
        // RefreshBrowsers reads ShowProgramsIcons, so the setting has to be written before the
        // list is rebuilt.
        Settings().ShowProgramsIcons = on;
        host_.RebuildProgramMenus();
        RefreshBrowsers();
    });

    auto* v = new QVBoxLayout(page);
    v->addLayout(grid);
    // The stretch factor 1 gives all spare height to the program list, while the grid keeps its
    // natural height.
    v->addWidget(group, 1);
    return page;
}

// ---------------------------------------------------------------- programs

void TfrmConfig::RefreshBrowsers() {
    // The position is remembered before clear() deletes the items. Restoring it by index works
    // because the list is always rebuilt with kExternalProgramCount items in the same order.
    const int current = lvBrowsers->currentItem() ? lvBrowsers->indexOfTopLevelItem(lvBrowsers->currentItem()) : -1;
    lvBrowsers->clear();
    const QStringList modes = ShowModeNames();
    for (int i = 0; i < kExternalProgramCount; ++i) {
        TExtBrowser& p = Settings().Browsers[size_t(i)];
        // A show mode outside the list is taken to its nearest end, and kept so.
        p.ShowMode = std::clamp(p.ShowMode, 0, int(modes.size()) - 1);
        auto* item = new QTreeWidgetItem(lvBrowsers);
        // A slot whose path is empty or not an existing file shows "<nieznany>" in column 0, but
        // its name and parameters are still shown.
        const bool exists = !p.Path.isEmpty() && QFileInfo(p.Path).isFile();
        item->setText(0, exists ? p.Path : QStringLiteral("<nieznany>"));
        item->setText(1, p.Name);
        item->setText(2, p.Params);
        item->setText(3, modes.value(p.ShowMode));
        // The icon is looked up by slot index and is shown only for a program that exists, and
        // only while the icons setting is on.
        if (exists && Settings().ShowProgramsIcons)
            item->setIcon(0, host_.ProgramIcon(i));
    }
    if (current >= 0)
        lvBrowsers->setCurrentItem(lvBrowsers->topLevelItem(current));
    UpdateButtons();
}

void TfrmConfig::btnChangeClick() {
    QTreeWidgetItem* item = lvBrowsers->currentItem();
    if (!item)
        return;
    const int slot = lvBrowsers->indexOfTopLevelItem(item);
    TfrmProgsProps dialog(this);
    dialog.cbShowMode->clear();
    dialog.cbShowMode->addItems(ShowModeNames());
    // The dialog edits a copy of the slot; the slot is written back only when Execute reports OK.
    dialog.Prog = Settings().Browsers[size_t(slot)];
    if (!dialog.Execute())
        return;
    Settings().Browsers[size_t(slot)] = dialog.Prog;
    RefreshBrowsers();
    host_.RebuildProgramMenus();
    RefreshBrowsers();
}

void TfrmConfig::btnDeleteClick() {
    QTreeWidgetItem* item = lvBrowsers->currentItem();
    if (!item)
        return;
    // Deleting empties the slot in place rather than removing it, so the list length and the index
    // of every other slot stay the same.
    emptySlot(Settings().Browsers[size_t(lvBrowsers->indexOfTopLevelItem(item))]);
    host_.RebuildProgramMenus();
    RefreshBrowsers();
}

void TfrmConfig::btnClearClick() {
    const int answer = MessageBox(this, QStringLiteral("Na pewno chcesz usunąć wszystkie programy z listy?"),
                                  QStringLiteral("Czyszczenie listy"), MsgIcon::Warning, MsgButtons::YesNo);
    // Any answer other than Yes leaves every slot as it was.
    if (answer != platform::IDYES)
        return;
    for (TExtBrowser& p : Settings().Browsers)
        emptySlot(p);
    host_.RebuildProgramMenus();
    RefreshBrowsers();
}

} // namespace mirex
