// The options dialog; see the header.
#include "config_form.h"

#include "code_pages.h"
#include "frmSetProgram.h"
#include "config_files.h"
#include "config_keys.h"
#include "menu_layout.h"
#include "msg_box.h"
#include "options_host.h"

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
    TIconClickFilter(QTreeWidget* tree, std::function<void(QTreeWidgetItem*)> clicked)
        : QObject(tree), tree_(tree), clicked_(std::move(clicked)) {}

protected:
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
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeWidget* tree_;
    std::function<void(QTreeWidgetItem*)> clicked_;
};

} // namespace

namespace {

using B = TBind;

// clang-format off
constexpr TConfigControl kControls[] = {
    {"Ogólne", "chbAutoSaveINI", " Automatycznie zapisuj konfigurację", "Main", "AutoSaveINI", B::Check},
    {"Ogólne", "chbAutoSaveToDo", " Automatycznie zapisuj notatki", "Main", "AutoSaveToDo", B::Check},
    {"Ogólne", "chbAutoShowToDo", " Pokaż notatki przy starcie programu", "Main", "AutoShowToDo", B::Check},
    {"Ogólne", "chbNoSaveShell", " Zapisuj stan panelu pomocniczego", "Shell", "DontSaveShell", B::NotCheck},
    {"Ogólne", "chbMinimizeToTray", " Minimalizuj do ikony w polu systemowym", "Main", "ShowInTray", B::Check},
    {"Ogólne", "chbAutoCloseQuote", " Automatycznie zamykaj znaki cudzysłowu", "Main", "AutoCloseQuotes", B::Check},
    {"Ogólne", "chbAutoCloseBraces", " Automatycznie zamykaj nawiasy", "Main", "AutoCloseBraces", B::Check},
    {"Ogólne", "chbAutoCloseMarks", " Automatycznie zamykaj elementy XHTML", "Main", "AutoCloseMarks", B::Check},
    {"Ogólne", "chbAutoCompletion", " Włącz autouzupełnianie podczas pisania", "Main", "EnableAutoComplete", B::Check},
    {"Ogólne", "chbAutoHints", " Włącz podpowiedzi podczas pisania", "Main", "EnableAutoHints", B::Check},
    {"Ogólne", "chbSaveBeforePreview", " Automatycznie zapisuj plik przed podglądem", "Main", "SaveBeforePreview", B::Check},
    {"Ogólne", "chbAutoSyntax", " Rodzaj dokumentu na podstawie rozszerzenia", "Main", "AutoLanguage", B::Check},
    {"Ogólne", "chbPrintMono", " Drukuj dokumenty bez użycia kolorowania", "Main", "PrintMono", B::Check},
    {"Ogólne", "chbSingleLine", " Zakładki zawsze w pojedynczej linii", "Main", "TabsInSingleLine", B::Check},
    {"Ogólne", "chbUseBOM", " Używaj nagłówka (BOM) dla plików UTF-8", "Main", "UseBOM", B::Check},
    {"Ogólne", "chbSetAsDefault", " Domyślna strona kodowa dla nierozpoznanych", "Main", "AutoCodePage", B::Check},
    {"Ogólne", "chbAlwaysCheckEncoding", " Wykrywaj \"charset/encoding\" w każdym pliku", "Main", "AlwaysCheckCharset", B::Check},
    {"Ogólne", "edDisableExt", "Pliki, których podgląd jest blokowany:", "Main", "DontPreviewExt", B::Text},
    {"Ogólne", "cbLang", "Domyślne kolorowanie składni", "Main", "DefaultLanguage", B::Language},
    {"Ogólne", "cbDefCodePage", "Domyślna strona kodowa", "Main", "DefaultCodePage", B::CodePage},

    {"Zaawansowane", "chbShowHidden", " Pokazuj w drzewie pliki z atrybutem \"ukryty\"", "Shell", "ShowHidden", B::Check},
    {"Zaawansowane", "chbShowOptical", " Pokazuj napędy optyczne", "Shell", "ShowOptical", B::Check},
    {"Zaawansowane", "chbShowRemoveable", " Pokazuj napędy wymienialne", "Shell", "ShowRemoveable", B::Check},
    {"Zaawansowane", "chbShowRemote", " Pokazuj napędy sieciowe", "Shell", "ShowRemote", B::Check},
    {"Zaawansowane", "chbShowDesktop", " Pokazuj Pulpit", "Shell", "ShowDesktop", B::Check},
    {"Zaawansowane", "chbShowMyDocuments", " Pokazuj Moje dokumenty", "Shell", "ShowMyDocuments", B::Check},
    {"Zaawansowane", "chbShowLabels", " Wyświetlaj etykiety napędów", "Shell", "ShowLabels", B::Check},
    {"Zaawansowane", "chbDrawOnlyLabels", " Wyświetlaj litery napędów tylko pomocniczo", "Shell", "ShowOnlyLabels", B::Check},
    {"Zaawansowane", "chbNoShellPath", " Ustawiaj ścieżkę przy starcie", "Shell", "DontSetShellPath", B::NotCheck},
    {"Zaawansowane", "chbDontSetPath", " Ustawiaj ścieżkę przy wczytywaniu", "Shell", "DontSetPathOnLoad", B::NotCheck},
    {"Zaawansowane", "edUserMasks", " Maski użytkownika", "Shell", "UserMasks", B::Masks},
    {"Zaawansowane", "edDisabledDrives", " Wykluczone napędy", "Shell", "DisabledDrives", B::UpperText},
    {"Zaawansowane", "edDisabledLabels", "Nie pokazuj etykiet dla napędów", "Shell", "DisabledLabels", B::Text},
    {"Zaawansowane", "chbCacheIcons", " Cache'uj ikony programów zewnętrznych", "Main", "CacheIcons", B::Check},
    {"Zaawansowane", "chbMaxSize", " Maksymalizuj obszar podglądu dokumentu", "Main", "MaxSizePreview", B::Check},
    {"Zaawansowane", "chbVerticalTabs", " Pionowe zakładki w panelu pomocniczym", "Shell", "VerticalTabs", B::Check},
    {"Zaawansowane", "chbEnableMetaEditor", " Uaktywnij edytor sekcji <meta>", "Main", "EnableMetaCreator", B::Check},
    {"Zaawansowane", "chbCenterNote", " Centruj okienko dodawania notatki", "Main", "CenterNoteWindow", B::Check},
    {"Zaawansowane", "edInsMark", " Znak położenia kursora we wstawkach", "Main", "InsertionMarker", B::Text},
    {"Zaawansowane", "edLeaveAttrib", " Pozostawiaj te atrybuty podczas \"czyszczenia\"", "Main", "LeaveAttributes", B::Attributes},
    {"Zaawansowane", "chbAutoOutline", " Buduj drzewo dokumentu automatycznie", "Shell", "AutoOutline", B::Check},
    {"Zaawansowane", "chbFullExpand", " Rozwijaj wszystkie gałęzie po zbudowaniu", "Shell", "OutlineFullExpand", B::Check},

    {"Programy i ścieżki", "edTidy", "Położenie walidatora Tidy", "Tidy", "Path", B::ExistingFile},
    {"Programy i ścieżki", "edTidyParams", "Parametry walidatora Tidy", "Tidy", "Params", B::Text},
    {"Programy i ścieżki", "chbReopen", "Przeładuj", "Tidy", "ReOpenAfter", B::Check},
    {"Programy i ścieżki", "edServerPath", "Ścieżka lokalnego serwera WWW", "Paths", "ServerPath", B::Folder},
    {"Programy i ścieżki", "edPrefix", "Prefiks", "Paths", "ServerPrefix", B::Text},
    {"Programy i ścieżki", "edServerName", "Nazwa lokalnego serwera WWW", "Paths", "ServerName", B::Text},
    {"Programy i ścieżki", "chbUseServer", "Użyj", "Paths", "UseServerPath", B::Check},
    {"Programy i ścieżki", "edUserTemplate", "Szablon użytkownika", "Paths", "UserTemplate", B::ExistingFile},
    {"Programy i ścieżki", "chbIcons", "Ikony", "Main", "ShowProgramsIcons", B::Check},

    {"Skróty klawiaturowe", "chbUserShortcuts", "Używaj skrótów użytkownika", "Main", "UserShortCuts", B::Check},
};
// clang-format on

QString S(const char* s) { return QString::fromUtf8(s); }

// The configuration table's member behind a control.
const TConfigKey* keyOf(const TConfigControl& c) {
    for (const TConfigKey& k : ConfigKeys())
        if (qstrcmp(k.Section, c.Section) == 0 && qstrcmp(k.Key, c.Key) == 0)
            return &k;
    return nullptr;
}

template <typename T>
T* memberOf(const TConfigControl& c, TSettings& s) {
    const TConfigKey* k = keyOf(c);
    Q_ASSERT_X(k, "ConfigControls", c.Key);
    if (!k)
        return nullptr;
    if (const auto* m = std::get_if<T TSettings::*>(&k->Field))
        return &(s.**m);
    return nullptr;
}

QString showAttributes(QString held) {
    held.replace(QLatin1Char('='), QLatin1Char(','));
    if (held.endsWith(QLatin1Char(',')))
        held.chop(1);
    return held;
}

QString holdAttributes(QString shown) {
    shown.replace(QLatin1Char(','), QLatin1Char('='));
    if (!shown.endsWith(QLatin1Char('=')))
        shown += QLatin1Char('=');
    return shown;
}

QIcon checkImage(int index) {
    // 0 hidden, 1 shown, 2 the tree's root.
    static QIcon images[3];
    if (images[index].isNull()) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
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

// A program slot the list shows as free: no program, no parameters (not even the "$FILENAME$" a new
// slot is given), shown normally, no reload.
void emptySlot(TExtBrowser& p) {
    p.Path.clear();
    p.Name.clear();
    p.Params.clear();
    p.ShowMode = 0;
    p.Reload = false;
}

constexpr int kNodeRole = Qt::UserRole + 1;  // index into the menu nodes
constexpr int kShownRole = Qt::UserRole + 2; // image 1 (true) or 0

QString recentDocumentsFile() { return CompanionFile(QStringLiteral(".mirex")); }

} // namespace

std::span<const TConfigControl> ConfigControls() { return kControls; }

QString CategoryCaption(const QString& category) {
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
    return names.value(category, category);
}

const QStringList& ShortcutKeyNames() {
    static const QStringList keys = [] {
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

QString ComposeShortcutText(bool shift, bool ctrl, bool alt, const QString& key) {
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
    controls_.resize(std::size(kControls), nullptr);
    BuildGeneralPages();
    pcConfig->insertTab(2, BuildProgramsPage(), QStringLiteral("Programy i ścieżki"));
    pcConfig->addTab(BuildShortcutPage(), QStringLiteral("Skróty klawiaturowe"));
    pcConfig->addTab(BuildMenuPage(), QStringLiteral("Menu główne"));

    auto* bar = new QHBoxLayout;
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
    QAction* editorOptions = host_.Action(QStringLiteral("sciOptions"));
    QPushButton* editor = button(editorOptions ? editorOptions->text().remove(QLatin1Char('&'))
                                               : QStringLiteral("Konfiguracja edytora..."),
                                 "btnEditorOptions");
    connect(editor, &QPushButton::clicked, this, [this] {
        if (QAction* a = host_.Action(QStringLiteral("sciOptions")))
            a->trigger();
    });
    bar->addStretch(1);
    QPushButton* close = button(QStringLiteral("Zamknij"), "btnClose");
    // Closing (which keeps what was set) is what Return does in this dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcConfig, 1);
    layout->addLayout(bar);
    resize(760, 560);
}

TfrmConfig::~TfrmConfig() = default;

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
            page->checks->addWidget(box, page->checkCount / 2, page->checkCount % 2);
            ++page->checkCount;
            w = box;
        } else {
            auto* label = new QLabel(S(c.Caption), page->widget);
            label->setTextFormat(Qt::PlainText);
            if (c.Bind == B::Language || c.Bind == B::CodePage) {
                auto* combo = new QComboBox(page->widget);
                combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                w = combo;
            } else {
                auto* edit = new QLineEdit(page->widget);
                if (c.Bind == B::UpperText)
                    edit->setMaxLength(24);
                if (qstrcmp(c.Key, "InsertionMarker") == 0)
                    edit->setMaxLength(255);
                w = edit;
            }
            label->setBuddy(w);
            page->fields->addWidget(label, page->fieldRow, 0);
            page->fields->addWidget(w, page->fieldRow, 1);
            ++page->fieldRow;
        }
        w->setObjectName(S(c.Control));
        controls_[i] = w;
    }
    // The recent-documents switch is a file, not a key.
    chbMIREXProject = new QCheckBox(QStringLiteral(" Wczytuj ostatnio używane dokumenty"), pages[0].widget);
    chbMIREXProject->setObjectName(QStringLiteral("chbMIREXProject"));
    pages[0].checks->addWidget(chbMIREXProject, pages[0].checkCount / 2, pages[0].checkCount % 2);
    connect(chbMIREXProject, &QCheckBox::clicked, this, &TfrmConfig::MIREXProjectClicked);

    // The label switches depend on each other; tree options mark the tree for reloading.
    auto* labels = qobject_cast<QCheckBox*>(Control(QStringLiteral("chbShowLabels")));
    auto* onlyLabels = qobject_cast<QCheckBox*>(Control(QStringLiteral("chbDrawOnlyLabels")));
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
            if (!loading_)
                ReloadTree = true;
        });
    for (const char* name : {"edDisabledDrives", "edDisabledLabels"})
        connect(qobject_cast<QLineEdit*>(Control(QString::fromLatin1(name))), &QLineEdit::textEdited, this,
                [this] { ReloadTree = true; });
    auto* drives = qobject_cast<QLineEdit*>(Control(QStringLiteral("edDisabledDrives")));
    connect(drives, &QLineEdit::textEdited, this, [drives](const QString& t) {
        if (t != t.toUpper())
            drives->setText(t.toUpper());
    });

    pcConfig->addTab(pages[0].widget, QStringLiteral("Ogólne"));
    pcConfig->addTab(pages[1].widget, QStringLiteral("Zaawansowane"));
}

QWidget* TfrmConfig::BuildProgramsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsPrograms"));
    auto* grid = new QGridLayout;
    int row = 0;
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
    grid->setColumnStretch(1, 1);

    auto* group = new QGroupBox(QStringLiteral("Programy zewnętrzne"), page);
    auto* g = new QVBoxLayout(group);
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
        Settings().ShowProgramsIcons = on;
        host_.RebuildProgramMenus();
        RefreshBrowsers();
    });

    auto* v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addWidget(group, 1);
    return page;
}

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
        const QString category = a->property("category").toString();
        if (!category.isEmpty() && cbCat->findData(category) < 0)
            cbCat->addItem(CategoryCaption(category), category);
    }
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

    connect(cbCat, &QComboBox::currentIndexChanged, this, &TfrmConfig::FillShortcutList);
    connect(lvSC, &QTreeWidget::itemSelectionChanged, this, &TfrmConfig::ShowSelectedShortcut);
    connect(cbKey, &QComboBox::currentIndexChanged, this, &TfrmConfig::UpdateButtons);
    connect(btnSetShortcut, &QPushButton::clicked, this, &TfrmConfig::btnSetShortcutClick);
    FillShortcutList();
    return page;
}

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
    connect(tvMenu, &QTreeWidget::currentItemChanged, this, &TfrmConfig::UpdateButtons);
    // A click on a node's image toggles it too, read where the button went up.
    tvMenu->viewport()->installEventFilter(new TIconClickFilter(tvMenu, [this](QTreeWidgetItem* item) { ToggleMenuNode(item); }));
    return page;
}

void TfrmConfig::Execute() {
    LoadSettings();
    FillMenuTree();
    ReloadTree = false;
    platform::runModalDialog(this, QStringLiteral("TfrmConfig"));
    // Closing applies, whichever way the dialog went.
    if (!stored_) {
        StoreSettings();
        stored_ = true;
    }
}

void TfrmConfig::done(int result) {
    StoreSettings();
    stored_ = true;
    QDialog::done(result);
}

// ---------------------------------------------------------------- pages one to three

void TfrmConfig::LoadSettings() {
    loading_ = true;
    TSettings& s = Settings();
    for (size_t i = 0; i < std::size(kControls); ++i) {
        const TConfigControl& c = kControls[i];
        QWidget* w = controls_[i];
        switch (c.Bind) {
        case B::Check:
        case B::NotCheck: {
            const bool* v = memberOf<bool>(c, s);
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
            QString masks = *memberOf<QString>(c, s);
            if (masks.endsWith(QLatin1Char(';')))
                masks.chop(1);
            qobject_cast<QLineEdit*>(w)->setText(masks);
            break;
        }
        case B::Language: {
            auto* combo = qobject_cast<QComboBox*>(w);
            combo->clear();
            for (const TLanguageRow& row : s.Languages)
                combo->addItem(row.Language);
            combo->setCurrentIndex(combo->findText(*memberOf<QString>(c, s)));
            break;
        }
        case B::CodePage: {
            auto* combo = qobject_cast<QComboBox*>(w);
            combo->clear();
            combo->addItems(CodePageNames().mid(0, 4));
            combo->setCurrentIndex(std::clamp(*memberOf<int>(c, s), 0, 3));
            break;
        }
        }
    }
    Control(QStringLiteral("chbUseBOM"))->setEnabled(!s.UseRealUnicode);
    chbMIREXProject->setChecked(QFileInfo::exists(recentDocumentsFile()));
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
            if (QFileInfo(text).isFile())
                *memberOf<QString>(c, s) = text;
            break;
        }
        case B::Folder: {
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
    ApplyToWindow();
}

void TfrmConfig::ApplyToWindow() {
    const TSettings& s = Settings();
    host_.ApplyTraySetting();
    if (QAction* meta = host_.Action(QStringLiteral("insMeta")))
        meta->setVisible(s.EnableMetaCreator);
    if (s.ShowOnlyLabels && !s.ShowLabels)
        Settings().ShowLabels = true;
}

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
    if (!platform::WriteFileSafely(file, QByteArray()))
        chbMIREXProject->setChecked(false);
}

// Reads the file again and applies every key to the window; the working folder stays this run's.
void TfrmConfig::ReloadConfiguration() {
    const QString workPath = Settings().WorkPath;
    host_.ReadConfigurationFile();
    Settings().WorkPath = workPath;
    host_.ApplyConfiguration(true);
    ApplyToWindow();
    LoadSettings();
    ReloadTree = true;
}

void TfrmConfig::btnLoadClick() { ReloadConfiguration(); }

void TfrmConfig::btnSaveClick() {
    StoreSettings();
    host_.WriteConfigurationFile();
}

void TfrmConfig::btnRestoreClick() {
    const int answer = MessageBox(this, QStringLiteral("Czy na pewno chcesz przywrócić domyślną konfigurację?"),
                                  QStringLiteral("Przywróć konfigurację domyślną"), MsgIcon::Question,
                                  MsgButtons::YesNo, platform::IDNO);
    if (answer != platform::IDYES)
        return;
    QFile::remove(Settings().ConfigFileName);
    // The shortcuts too: without a file nothing would replace the ones the user set.
    for (QAction* a : host_.Actions())
        a->setShortcut(host_.DesignShortcut(a->objectName()));
    ReloadConfiguration();
}

// ---------------------------------------------------------------- programs

void TfrmConfig::RefreshBrowsers() {
    const int current = lvBrowsers->currentItem() ? lvBrowsers->indexOfTopLevelItem(lvBrowsers->currentItem()) : -1;
    lvBrowsers->clear();
    const QStringList modes = ShowModeNames();
    for (int i = 0; i < kExternalProgramCount; ++i) {
        TExtBrowser& p = Settings().Browsers[size_t(i)];
        // A show mode outside the list is taken to its nearest end, and kept so.
        p.ShowMode = std::clamp(p.ShowMode, 0, int(modes.size()) - 1);
        auto* item = new QTreeWidgetItem(lvBrowsers);
        const bool exists = !p.Path.isEmpty() && QFileInfo(p.Path).isFile();
        item->setText(0, exists ? p.Path : QStringLiteral("<nieznany>"));
        item->setText(1, p.Name);
        item->setText(2, p.Params);
        item->setText(3, modes.value(p.ShowMode));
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
    emptySlot(Settings().Browsers[size_t(lvBrowsers->indexOfTopLevelItem(item))]);
    host_.RebuildProgramMenus();
    RefreshBrowsers();
}

void TfrmConfig::btnClearClick() {
    const int answer = MessageBox(this, QStringLiteral("Na pewno chcesz usunąć wszystkie programy z listy?"),
                                  QStringLiteral("Czyszczenie listy"), MsgIcon::Warning, MsgButtons::YesNo);
    if (answer != platform::IDYES)
        return;
    for (TExtBrowser& p : Settings().Browsers)
        emptySlot(p);
    host_.RebuildProgramMenus();
    RefreshBrowsers();
}

// ---------------------------------------------------------------- shortcuts

void TfrmConfig::FillShortcutList() {
    if (!lvSC)
        return;
    const QString category = cbCat->currentData().toString();
    lvSC->clear();
    for (QAction* a : host_.Actions()) {
        if (a->property("category").toString() != category)
            continue;
        auto* item = new QTreeWidgetItem(lvSC);
        item->setText(0, QString(a->text()).remove(QLatin1Char('&')));
        item->setText(1, ShortCutToText(a->shortcut()));
        item->setIcon(0, a->icon());
        item->setData(0, Qt::UserRole, a->objectName());
    }
    ShowSelectedShortcut();
}

void TfrmConfig::ShowSelectedShortcut() {
    QTreeWidgetItem* item = lvSC->currentItem();
    for (QWidget* w : std::initializer_list<QWidget*>{chbShift, chbCtrl, chbAlt, cbKey})
        w->setEnabled(item != nullptr);
    if (item) {
        const QKeySequence key = host_.Action(item->data(0, Qt::UserRole).toString())->shortcut();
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
    const QString text = ComposeShortcutText(chbShift->isChecked(), chbCtrl->isChecked(), chbAlt->isChecked(),
                                             cbKey->currentText());
    const QKeySequence key = TextToShortCut(text);
    if (!key.isEmpty()) {
        QAction* holder = nullptr; // the last one in the window's order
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
    const QString name = action->objectName();
    FillShortcutList();
    for (int i = 0; i < lvSC->topLevelItemCount(); ++i)
        if (lvSC->topLevelItem(i)->data(0, Qt::UserRole).toString() == name)
            lvSC->setCurrentItem(lvSC->topLevelItem(i));
}

// ---------------------------------------------------------------- main menu

void TfrmConfig::FillMenuTree() {
    tvMenu->clear();
    menuNodes_ = MainMenuNodes(host_.OptionsWindow(), 3);
    auto* root = new QTreeWidgetItem(tvMenu, {QStringLiteral("Menu główne")});
    root->setIcon(0, checkImage(2));
    root->setData(0, kNodeRole, -1);
    std::vector<QTreeWidgetItem*> path{root};
    for (size_t i = 0; i < menuNodes_.size(); ++i) {
        const TMenuNode& n = menuNodes_[i];
        path.resize(size_t(std::min(n.Level + 1, int(path.size()))));
        auto* item = new QTreeWidgetItem(path.back(), {n.Caption});
        const bool shown = MenuEntryShown(n.Menu, n.Entry);
        item->setData(0, kNodeRole, int(i));
        item->setData(0, kShownRole, shown);
        item->setIcon(0, checkImage(shown ? 1 : 0));
        path.push_back(item);
    }
    root->setExpanded(true);
    UpdateButtons();
}

bool TfrmConfig::MenuNodeShown(QTreeWidgetItem* item) const { return item && item->data(0, kShownRole).toBool(); }

void TfrmConfig::ToggleMenuNode(QTreeWidgetItem* item) {
    if (!item || item->data(0, kNodeRole).toInt() < 0)
        return;
    const bool shown = !item->data(0, kShownRole).toBool();
    item->setData(0, kShownRole, shown);
    item->setIcon(0, checkImage(shown ? 1 : 0));
}

void TfrmConfig::btnApplyMenuClick() {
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
    SaveMenuLayout(host_.OptionsWindow(), kLayoutMenu);
}

void TfrmConfig::btnLoadMenuClick() {
    if (MessageBox(this, QStringLiteral("Na pewno chcesz wczytać poprzedni układ menu?"),
                   QStringLiteral("Wczytaj układ menu"), MsgIcon::Question, MsgButtons::YesNo,
                   platform::IDNO) != platform::IDYES)
        return;
    LoadMenuLayout(host_.OptionsWindow(), kLayoutMenu);
    FillMenuTree();
}

void TfrmConfig::btnRestoreMenuClick() {
    if (MessageBox(this, QStringLiteral("Na pewno chcesz przywrócić domyślny układ menu?"),
                   QStringLiteral("Przywróć układ menu"), MsgIcon::Question, MsgButtons::YesNo,
                   platform::IDNO) != platform::IDYES)
        return;
    for (const TMenuNode& n : MainMenuNodes(host_.OptionsWindow(), 3))
        SetMenuEntryShown(n.Menu, n.Entry, true);
    SaveMenuLayout(host_.OptionsWindow(), kLayoutMenu);
    FillMenuTree();
}

void TfrmConfig::UpdateButtons() {
    if (!lvBrowsers || !btnSetShortcut || !tvMenu)
        return;
    const bool row = lvBrowsers->currentItem() != nullptr;
    btnChange->setEnabled(row);
    btnDelete->setEnabled(row);
    btnClear->setEnabled(lvBrowsers->topLevelItemCount() > 0);
    btnSetShortcut->setEnabled(lvSC->currentItem() && cbKey->currentIndex() >= 0);
    QTreeWidgetItem* node = tvMenu->currentItem();
    btnToggleMenu->setEnabled(node && node->data(0, kNodeRole).toInt() >= 0);
}

} // namespace mirex
