// The options dialog; see the header.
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

// The configuration table's member behind a control.
const TConfigKey* keyOf(const TConfigControl& c) {
    // Linear search over the configuration table that matches both section and key by C-string
    // content. The first matching row wins, so a section and key pair listed twice would hide its
    // later rows.
    for (const TConfigKey& k : ConfigKeys())
        if (qstrcmp(k.Section, c.Section) == 0 && qstrcmp(k.Key, c.Key) == 0)
            return &k;
    // Null means the control names a section and key that the configuration table does not
    // contain.
    return nullptr;
}

// Resolves a control's setting to a typed pointer into the given settings object. The key's Field
// variant must hold a pointer-to-member of exactly type T, otherwise the result is null. For
// example, asking for bool when the key holds a QString member gives null.
template <typename T>
T* memberOf(const TConfigControl& c, TSettings& s) {
    const TConfigKey* k = keyOf(c);
    // In debug builds a control with no matching key stops here and reports the key name. In
    // release builds it falls through to the null return.
    Q_ASSERT_X(k, "ConfigControls", c.Key);
    if (!k)
        return nullptr;
    // std::get_if yields null when the variant holds a member of another type, so the type check
    // and the member access are one step.
    if (const auto* m = std::get_if<T TSettings::*>(&k->Field))
        return &(s.**m);
    return nullptr;
}

// Turns the stored form into the edited one: every '=' becomes ',' and one trailing ',' is
// dropped. So "a=b=" shows as "a,b", and the held "=" shows as an empty field.
QString showAttributes(QString held) {
    held.replace(QLatin1Char('='), QLatin1Char(','));
    if (held.endsWith(QLatin1Char(',')))
        held.chop(1);
    return held;
}

// The inverse of showAttributes: commas become '=' and a closing '=' is added when absent. So
// "a,b" is held as "a=b=", and an empty field is held as "=", which shows as empty again on the
// next load.
QString holdAttributes(QString shown) {
    shown.replace(QLatin1Char(','), QLatin1Char('='));
    if (!shown.endsWith(QLatin1Char('=')))
        shown += QLatin1Char('=');
    return shown;
}


// The file's existence alone is the state of the recent-documents switch. LoadSettings reads it
// and MIREXProjectClicked creates or removes it.
QString recentDocumentsFile() { return CompanionFile(QStringLiteral(".mirex")); }

} // namespace

// The rows come in the same order that indexes controls_, so a row's position in this span is also
// its control's slot.
std::span<const TConfigControl> ConfigControls() { return kControls; }

QString CategoryCaption(const QString& category) {
    // Built on the first call and kept for the rest of the run.
    static const QHash<QString, QString> names = {
        {QStringLiteral("Attributes"), QStringLiteral("Atrybuty")},
        {QStringLiteral("Browsers"), QStringLiteral("Programy zewnętrzne")},
        {QStringLiteral("Comments"), QStringLiteral("Komentarze")},
        {QStringLiteral("Configuration"), QStringLiteral("Konfiguracja")},
        {QStringLiteral("Edit"), QStringLiteral("Edycja")},
        {QStringLiteral("Entities"), QStringLiteral("Encje")},
        {QStringLiteral("File"), QStringLiteral("Plik")},
        {QStringLiteral("Forms"), QStringLiteral("Formularz")},
        {QStringLiteral("Help"), QStringLiteral("Pomoc")},
        {QStringLiteral("Inserts"), QStringLiteral("Wstaw...")},
        {QStringLiteral("Languages"), QStringLiteral("Kolorowanie")},
        {QStringLiteral("Lines"), QStringLiteral("Zamień linie na...")},
        {QStringLiteral("Marks"), QStringLiteral("Znaczniki")},
        {QStringLiteral("Outline"), QStringLiteral("Drzewo dokumentu")},
        {QStringLiteral("Quotes"), QStringLiteral("Cudzysłowy")},
        {QStringLiteral("RecentFile"), QStringLiteral("Ostatnio używane")},
        {QStringLiteral("Search"), QStringLiteral("Znajdź/zamień")},
        {QStringLiteral("Table"), QStringLiteral("Tabela")},
        {QStringLiteral("Usage"), QStringLiteral("Funkcje użytkowe")},
        {QStringLiteral("JavaScript"), QStringLiteral("Elementy JavaScript")},
        {QStringLiteral("PHP"), QStringLiteral("Elementy PHP")},
        {QStringLiteral("ToDo"), QStringLiteral("Lista notatek")},
    };
    // A category missing from the table is returned as given, so new categories show their own
    // name.
    return names.value(category, category);
}

// The list is built once. Index 0 is the "no shortcut" entry, then come A–Z, 0–9, F1–F12, nine
// named keys and ten punctuation keys: 68 entries in all.
const QStringList& ShortcutKeyNames() {
    static const QStringList keys = [] {
        // This first entry is the one ComposeShortcutText treats as removing the shortcut.
        QStringList k{QStringLiteral("(usuń skrót)")};
        for (char c = 'A'; c <= 'Z'; ++c)
            k << QString(QLatin1Char(c));
        for (char c = '0'; c <= '9'; ++c)
            k << QString(QLatin1Char(c));
        for (int f = 1; f <= 12; ++f)
            k << QStringLiteral("F%1").arg(f);
        k << QStringLiteral("Space") << QStringLiteral("Enter") << QStringLiteral("BkSp") << QStringLiteral("Del")
          << QStringLiteral("Ins") << QStringLiteral("Home") << QStringLiteral("End") << QStringLiteral("PgUp")
          << QStringLiteral("PgDn");
        for (const char* c : {",", ".", "/", ";", "'", "[", "]", "\\", "=", "-"})
            k << QString::fromLatin1(c);
        return k;
    }();
    return keys;
}

// Modifiers are always written in the order Shift, Ctrl, Alt. For example, (true, true, false,
// "F5") gives "Shift+Ctrl+F5".
QString ComposeShortcutText(bool shift, bool ctrl, bool alt, const QString& key) {
    // An empty key, or the first entry of the key list, yields an empty text whatever modifiers
    // are ticked.
    if (key.isEmpty() || key == ShortcutKeyNames().first())
        return {};
    QString text;
    if (shift)
        text += QStringLiteral("Shift+");
    if (ctrl)
        text += QStringLiteral("Ctrl+");
    if (alt)
        text += QStringLiteral("Alt+");
    return text + key;
}

// ---------------------------------------------------------------- the dialog

TfrmConfig::TfrmConfig(TOptionsHost& host, QWidget* parent) : QDialog(parent ? parent : &host.OptionsWindow()), host_(host) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Ustawienia programu"));
    pcConfig = new QTabWidget(this);
    pcConfig->setObjectName(QStringLiteral("pcConfig"));
    // One slot per table row is allocated before any page is built, so the builders can store each
    // control at its row index. Slots start as null.
    controls_.resize(std::size(kControls), nullptr);
    // The general pages append tabs 0 and 1 themselves. The insertTab at index 2 relies on this to
    // put the programs page third, before the shortcut and menu pages.
    BuildGeneralPages();
    pcConfig->insertTab(2, BuildProgramsPage(), QStringLiteral("Programy i ścieżki"));
    pcConfig->addTab(BuildShortcutPage(), QStringLiteral("Skróty klawiaturowe"));
    pcConfig->addTab(BuildMenuPage(), QStringLiteral("Menu główne"));

    auto* bar = new QHBoxLayout;
    // Bar buttons have autoDefault off, so only the Close button answers Return.
    auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Wczytaj"), "btnLoad"), &QPushButton::clicked, this, &TfrmConfig::btnLoadClick);
    connect(button(QStringLiteral("Zapisz"), "btnSave"), &QPushButton::clicked, this, &TfrmConfig::btnSaveClick);
    connect(button(QStringLiteral("Przywróć"), "btnRestore"), &QPushButton::clicked, this, &TfrmConfig::btnRestoreClick);
    // The editor-options button borrows the host action's caption with its '&' mnemonic markers
    // removed. It falls back to a fixed caption when the host has no such action.
    QAction* editorOptions = host_.Action(QStringLiteral("sciOptions"));
    QPushButton* editor = button(editorOptions ? editorOptions->text().remove(QLatin1Char('&'))
                                               : QStringLiteral("Konfiguracja edytora..."),
                                 "btnEditorOptions");
    // The action is looked up again at click time. If the host lacks it then, the click does
    // nothing.
    connect(editor, &QPushButton::clicked, this, [this] {
        if (QAction* a = host_.Action(QStringLiteral("sciOptions")))
            a->trigger();
    });
    bar->addStretch(1);
    QPushButton* close = button(QStringLiteral("Zamknij"), "btnClose");
    // Closing (which keeps what was set) is what Return does in this dialog.
    close->setDefault(true);
    // accept runs through done(), which stores the settings before the dialog closes.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcConfig, 1);
    layout->addLayout(bar);
    resize(760, 560);
}

TfrmConfig::~TfrmConfig() = default;

// Names found in the table return the stored control, even when that slot is still null. Only
// names absent from the table fall back to a search of the dialog's children.
QWidget* TfrmConfig::Control(const QString& name) const {
    for (size_t i = 0; i < std::size(kControls); ++i)
        if (name == QLatin1String(kControls[i].Control))
            return controls_[i];
    return findChild<QWidget*>(name);
}

void TfrmConfig::BuildGeneralPages() {
    // The first two pages: switches in two columns, then the edit boxes and lists with their labels.
    struct Page {
        const char* caption;
        QWidget* widget = nullptr;
        QGridLayout* checks = nullptr;
        QGridLayout* fields = nullptr;
        int checkCount = 0;
        int fieldRow = 0;
    };
    // These captions must equal TConfigControl::Page exactly. Rows naming any other page are
    // skipped by the loop below and left to the other page builders.
    Page pages[] = {{"Ogólne"}, {"Zaawansowane"}};
    for (Page& p : pages) {
        p.widget = new QWidget;
        auto* v = new QVBoxLayout(p.widget);
        p.checks = new QGridLayout;
        p.fields = new QGridLayout;
        p.fields->setColumnStretch(1, 1);
        v->addLayout(p.checks);
        v->addSpacing(8);
        v->addLayout(p.fields);
        v->addStretch(1);
    }
    pages[0].widget->setObjectName(QStringLiteral("tsMirex"));
    pages[1].widget->setObjectName(QStringLiteral("tsAdvanced"));

    // Rows are placed in table order, so the table's order is the layout order on each page.
    for (size_t i = 0; i < std::size(kControls); ++i) {
        const TConfigControl& c = kControls[i];
        Page* page = nullptr;
        for (Page& p : pages)
            if (qstrcmp(p.caption, c.Page) == 0)
                page = &p;
        if (!page)
            continue;
        QWidget* w = nullptr;
        if (c.Bind == B::Check || c.Bind == B::NotCheck) {
            auto* box = new QCheckBox(S(c.Caption), page->widget);
            // Switches fill two columns row by row. For example, the fifth switch (checkCount 4)
            // lands in row 2, column 0, and the sixth in row 2, column 1.
            page->checks->addWidget(box, page->checkCount / 2, page->checkCount % 2);
            ++page->checkCount;
            w = box;
        } else {
            auto* label = new QLabel(S(c.Caption), page->widget);
            label->setTextFormat(Qt::PlainText);
            // Language and code-page rows get combo boxes, which LoadSettings fills. Every other
            // non-switch row gets a line edit.
            if (c.Bind == B::Language || c.Bind == B::CodePage) {
                auto* combo = new QComboBox(page->widget);
                combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                w = combo;
            } else {
                auto* edit = new QLineEdit(page->widget);
                // This matches the 24-character cut that StoreSettings makes for UpperText rows.
                if (c.Bind == B::UpperText)
                    edit->setMaxLength(24);
                // This key gets its own limit. It is set after the UpperText limit, so it would
                // win if that key were also UpperText.
                if (qstrcmp(c.Key, "InsertionMarker") == 0)
                    edit->setMaxLength(255);
                w = edit;
            }
            // The buddy lets the label's mnemonic move focus to its field.
            label->setBuddy(w);
            page->fields->addWidget(label, page->fieldRow, 0);
            page->fields->addWidget(w, page->fieldRow, 1);
            ++page->fieldRow;
        }
        // The table's objectName is what Control() matches, so it must be unique across the table.
        w->setObjectName(S(c.Control));
        controls_[i] = w;
    }
    // The recent-documents switch is a file, not a key.
    chbMIREXProject = new QCheckBox(QStringLiteral(" Wczytuj ostatnio używane dokumenty"), pages[0].widget);
    chbMIREXProject->setObjectName(QStringLiteral("chbMIREXProject"));
    // This switch takes the grid slot after the first page's last table switch. checkCount is not
    // advanced afterwards.
    pages[0].checks->addWidget(chbMIREXProject, pages[0].checkCount / 2, pages[0].checkCount % 2);
    // The clicked signal fires only for user clicks. The setChecked calls in LoadSettings and
    // MIREXProjectClicked therefore do not run the handler again.
    connect(chbMIREXProject, &QCheckBox::clicked, this, &TfrmConfig::MIREXProjectClicked);

    // The label switches depend on each other; tree options mark the tree for reloading.
    auto* labels = qobject_cast<QCheckBox*>(Control(QStringLiteral("chbShowLabels")));
    auto* onlyLabels = qobject_cast<QCheckBox*>(Control(QStringLiteral("chbDrawOnlyLabels")));
    // Unticking "show labels" unticks "only labels", and ticking "only labels" ticks "show
    // labels". So "only labels" is never on alone, the same rule ApplyToWindow keeps for the
    // stored settings.
    connect(labels, &QCheckBox::toggled, this, [onlyLabels](bool on) {
        if (!on)
            onlyLabels->setChecked(false);
    });
    connect(onlyLabels, &QCheckBox::toggled, this, [labels](bool on) {
        if (on)
            labels->setChecked(true);
    });
    for (const char* name : {"chbShowHidden", "chbShowOptical", "chbShowRemoveable", "chbShowRemote", "chbShowDesktop",
                             "chbShowMyDocuments", "chbShowLabels", "chbDrawOnlyLabels"})
        connect(qobject_cast<QCheckBox*>(Control(QString::fromLatin1(name))), &QCheckBox::toggled, this, [this] {
            // loading_ stops the flag while LoadSettings sets the switches. The line edits below
            // use textEdited, which only user edits emit, so they need no such guard.
            if (!loading_)
                ReloadTree = true;
        });
    for (const char* name : {"edDisabledDrives", "edDisabledLabels"})
        connect(qobject_cast<QLineEdit*>(Control(QString::fromLatin1(name))), &QLineEdit::textEdited, this,
                [this] { ReloadTree = true; });
    auto* drives = qobject_cast<QLineEdit*>(Control(QStringLiteral("edDisabledDrives")));
    // Typed text is forced to upper case. setText does not emit textEdited, so this handler does
    // not run again for its own change.
    connect(drives, &QLineEdit::textEdited, this, [drives](const QString& t) {
        if (t != t.toUpper())
            drives->setText(t.toUpper());
    });

    pcConfig->addTab(pages[0].widget, QStringLiteral("Ogólne"));
    pcConfig->addTab(pages[1].widget, QStringLiteral("Zaawansowane"));
}

// Controls are filled and the menu tree rebuilt before the dialog shows. ReloadTree is cleared
// here, so it reports only changes made during this showing.
void TfrmConfig::Execute() {
    LoadSettings();
    FillMenuTree();
    ReloadTree = false;
    // This call blocks until the dialog is closed.
    platform::runModalDialog(this, QStringLiteral("TfrmConfig"));
    // Closing applies, whichever way the dialog went.
    if (!stored_) {
        StoreSettings();
        stored_ = true;
    }
}

// Every close that goes through done() stores what the controls show, whether by Close, Esc,
// accept or reject.
void TfrmConfig::done(int result) {
    StoreSettings();
    stored_ = true;
    QDialog::done(result);
}

// ---------------------------------------------------------------- pages one to three

void TfrmConfig::LoadSettings() {
    // While loading_ is set, the tree-option switches do not mark the tree for reloading.
    loading_ = true;
    TSettings& s = Settings();
    for (size_t i = 0; i < std::size(kControls); ++i) {
        const TConfigControl& c = kControls[i];
        QWidget* w = controls_[i];
        switch (c.Bind) {
        case B::Check:
        case B::NotCheck: {
            const bool* v = memberOf<bool>(c, s);
            // NotCheck rows show the inverse, so a stored true leaves the box unticked.
            qobject_cast<QCheckBox*>(w)->setChecked(c.Bind == B::Check ? *v : !*v);
            break;
        }
        case B::Text:
        case B::ExistingFile:
        case B::Folder:
        case B::UpperText:
            qobject_cast<QLineEdit*>(w)->setText(*memberOf<QString>(c, s));
            break;
        case B::Attributes:
            qobject_cast<QLineEdit*>(w)->setText(showAttributes(*memberOf<QString>(c, s)));
            break;
        case B::Masks: {
            // One trailing ';' is dropped for display, and StoreSettings drops it again on the way
            // back.
            QString masks = *memberOf<QString>(c, s);
            if (masks.endsWith(QLatin1Char(';')))
                masks.chop(1);
            qobject_cast<QLineEdit*>(w)->setText(masks);
            break;
        }
        case B::Language: {
            auto* combo = qobject_cast<QComboBox*>(w);
            // The combo is refilled from the current language rows on each load. findText gives -1
            // for a name not listed, which leaves nothing selected, and StoreSettings then keeps
            // the old value.
            combo->clear();
            for (const TLanguageRow& row : s.Languages)
                combo->addItem(row.Language);
            combo->setCurrentIndex(combo->findText(*memberOf<QString>(c, s)));
            break;
        }
        case B::CodePage: {
            auto* combo = qobject_cast<QComboBox*>(w);
            combo->clear();
            // Only the first four code-page names are offered, and the stored number is clamped to
            // 0–3. For example, a stored 7 shows as the fourth name and is written back as 3.
            combo->addItems(CodePageNames().mid(0, 4));
            combo->setCurrentIndex(std::clamp(*memberOf<int>(c, s), 0, 3));
            break;
        }
        }
    }
    // The BOM switch is greyed out while real Unicode is in use.
    Control(QStringLiteral("chbUseBOM"))->setEnabled(!s.UseRealUnicode);
    chbMIREXProject->setChecked(QFileInfo::exists(recentDocumentsFile()));
    // These fill the programs and shortcut pages. UpdateButtons comes last because it reads those
    // pages' lists.
    RefreshBrowsers();
    FillShortcutList();
    loading_ = false;
    UpdateButtons();
}

void TfrmConfig::StoreSettings() {
    TSettings& s = Settings();
    for (size_t i = 0; i < std::size(kControls); ++i) {
        const TConfigControl& c = kControls[i];
        QWidget* w = controls_[i];
        switch (c.Bind) {
        case B::Check:
        case B::NotCheck: {
            const bool on = qobject_cast<QCheckBox*>(w)->isChecked();
            *memberOf<bool>(c, s) = c.Bind == B::Check ? on : !on;
            break;
        }
        case B::Text:
            *memberOf<QString>(c, s) = qobject_cast<QLineEdit*>(w)->text();
            break;
        case B::UpperText:
            *memberOf<QString>(c, s) = qobject_cast<QLineEdit*>(w)->text().toUpper().left(24);
            break;
        case B::ExistingFile: {
            const QString text = qobject_cast<QLineEdit*>(w)->text();
            // Text that is not an existing file, including an empty field, leaves the stored path
            // unchanged.
            if (QFileInfo(text).isFile())
                *memberOf<QString>(c, s) = text;
            break;
        }
        case B::Folder: {
            // For example, "C:/work" is stored as "C:/work/", an existing file's path is stored as
            // typed, and an empty field stays empty.
            QString text = qobject_cast<QLineEdit*>(w)->text();
            // No folder stays no folder; "/" alone would name the root.
            if (!text.isEmpty() && !QFileInfo(text).isFile() && !text.endsWith(QLatin1Char('/')))
                text += QLatin1Char('/');
            *memberOf<QString>(c, s) = text;
            break;
        }
        case B::Attributes:
            *memberOf<QString>(c, s) = holdAttributes(qobject_cast<QLineEdit*>(w)->text());
            break;
        case B::Masks: {
            QString masks = qobject_cast<QLineEdit*>(w)->text();
            if (masks.endsWith(QLatin1Char(';')))
                masks.chop(1);
            *memberOf<QString>(c, s) = masks;
            break;
        }
        case B::Language: {
            auto* combo = qobject_cast<QComboBox*>(w);
            // With nothing selected, the previous setting stays.
            if (combo->currentIndex() >= 0)
                *memberOf<QString>(c, s) = combo->currentText();
            break;
        }
        case B::CodePage: {
            auto* combo = qobject_cast<QComboBox*>(w);
            if (combo->currentIndex() >= 0)
                *memberOf<int>(c, s) = combo->currentIndex();
            break;
        }
        }
    }
    // Pushes the settings that take effect at once to the main window after every store.
    ApplyToWindow();
}

void TfrmConfig::ApplyToWindow() {
    const TSettings& s = Settings();
    // The tray setting is reapplied on every store and reload.
    host_.ApplyTraySetting();
    if (QAction* meta = host_.Action(QStringLiteral("insMeta")))
        meta->setVisible(s.EnableMetaCreator);
    // The switches' dependency is repeated here on the stored values, so a reread file with "only
    // labels" alone also gets "show labels".
    if (s.ShowOnlyLabels && !s.ShowLabels)
        Settings().ShowLabels = true;
}

// The file's existence is the setting. When the file exists, any click asks before deleting it,
// and "No" re-ticks the box. Unticking with no file just clears the box. Ticking with no file
// creates an empty file.
void TfrmConfig::MIREXProjectClicked(bool ticked) {
    const QString file = recentDocumentsFile();
    const bool exists = QFileInfo::exists(file);
    if (!ticked || exists) {
        if (exists) {
            const int answer = MessageBox(this,
                                          QStringLiteral("Lista ostatnio używanych dokumentów zostanie za chwilę "
                                                         "usunięta.\nNa pewno chcesz kontynuować?"),
                                          QStringLiteral("Ostatnio używane dokumenty"), MsgIcon::Warning,
                                          MsgButtons::YesNo, platform::IDNO);
            if (answer != platform::IDYES) {
                chbMIREXProject->setChecked(true);
                return;
            }
            QFile::remove(file);
        }
        chbMIREXProject->setChecked(false);
        return;
    }
    // If the empty file cannot be written, the box is unticked to match the disk.
    if (!platform::WriteFileSafely(file, QByteArray()))
        chbMIREXProject->setChecked(false);
}

// Reads the file again and applies every key to the window; the working folder stays this run's.
void TfrmConfig::ReloadConfiguration() {
    // The working folder is saved first because rereading the file replaces the settings; it is
    // put back afterwards.
    const QString workPath = Settings().WorkPath;
    host_.ReadConfigurationFile();
    Settings().WorkPath = workPath;
    // The reread values are applied to the window before LoadSettings shows them in the controls.
    host_.ApplyConfiguration(true);
    ApplyToWindow();
    LoadSettings();
    // Set after LoadSettings, so the tree is always marked for reloading after a reread, whatever
    // the switches showed.
    ReloadTree = true;
}

// Rereads the configuration file and shows its values, replacing any unsaved changes in the
// controls.
void TfrmConfig::btnLoadClick() { ReloadConfiguration(); }

void TfrmConfig::btnSaveClick() {
    // The controls are stored first, so the file receives what the dialog shows.
    StoreSettings();
    host_.WriteConfigurationFile();
}

void TfrmConfig::btnRestoreClick() {
    // The default answer is No, so Return alone does not restore.
    const int answer = MessageBox(this, QStringLiteral("Czy na pewno chcesz przywrócić domyślną konfigurację?"),
                                  QStringLiteral("Przywróć konfigurację domyślną"), MsgIcon::Question,
                                  MsgButtons::YesNo, platform::IDNO);
    if (answer != platform::IDYES)
        return;
    // The configuration file is removed before ReloadConfiguration, so the reread runs with no
    // file present.
    QFile::remove(Settings().ConfigFileName);
    // The shortcuts too: without a file nothing would replace the ones the user set.
    for (QAction* a : host_.Actions())
        a->setShortcut(host_.DesignShortcut(a->objectName()));
    // Rereads, applies and reloads the controls, marking the tree for reloading as a reread does.
    ReloadConfiguration();
}

} // namespace mirex
