// The editor options dialog.
#include "editor_options.h"

#include "config_files.h"
#include "editor_settings.h"
#include "options_host.h"
#include "settings.h"

#include "EditDocument.h"
#include "EditView.h"
#include "StandardDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mirex {

namespace {
QIcon swatch(const QColor& c) {
    // A 1-pixel pen drawing a 15×15 rectangle from (0,0) covers pixels 0 through 15, so the
    // outline exactly frames the 16×16 swatch.
    QPixmap pm(16, 16);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::gray); // a white swatch on a light button still shows
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}
} // namespace

TfrmEditorOptions::TfrmEditorOptions(TOptionsHost& host, QWidget* parent)
    : QDialog(parent ? parent : &host.OptionsWindow()), host_(host) {
    setObjectName(QStringLiteral("frmEditorOptions"));
    setWindowTitle(QStringLiteral("Konfiguracja edytora"));

    auto* look = new QGroupBox(QStringLiteral(" Wygląd"), this);
    auto* lookForm = new QFormLayout(look);
    btnFont = new QPushButton(look);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    btnTextColor = new QPushButton(QStringLiteral("Zmień..."), look);
    btnTextColor->setObjectName(QStringLiteral("btnTextColor"));
    btnBackColor = new QPushButton(QStringLiteral("Zmień..."), look);
    btnBackColor->setObjectName(QStringLiteral("btnBackColor"));
    cbWrap = new QComboBox(look);
    cbWrap->setObjectName(QStringLiteral("cbWrap"));
    // The order of these entries matters. Apply casts the index to platform::EditWrap, and
    // FormShow selects int(e->wrap()), so the entries must follow the enum's order.
    cbWrap->addItems({QStringLiteral("bez zawijania"), QStringLiteral("na granicy słów"),
                      QStringLiteral("na dowolnym znaku"), QStringLiteral("na białych znakach")});
    chbLineNumbers = new QCheckBox(QStringLiteral(" Numery wierszy na marginesie"), look);
    chbLineNumbers->setObjectName(QStringLiteral("chbLineNumbers"));
    chbCaretLine = new QCheckBox(QStringLiteral(" Podświetlaj wiersz z kursorem"), look);
    chbCaretLine->setObjectName(QStringLiteral("chbCaretLine"));
    lookForm->addRow(QStringLiteral("Czcionka:"), btnFont);
    lookForm->addRow(QStringLiteral("Kolor tekstu:"), btnTextColor);
    lookForm->addRow(QStringLiteral("Kolor tła:"), btnBackColor);
    lookForm->addRow(QStringLiteral("Zawijanie wierszy:"), cbWrap);
    lookForm->addRow(chbLineNumbers);
    lookForm->addRow(chbCaretLine);

    auto* tabs = new QGroupBox(QStringLiteral(" Tabulatory i wcięcia"), this);
    auto* tabsForm = new QFormLayout(tabs);
    seTabWidth = new QSpinBox(tabs);
    seTabWidth->setObjectName(QStringLiteral("seTabWidth"));
    seTabWidth->setRange(1, 16);
    seIndentWidth = new QSpinBox(tabs);
    seIndentWidth->setObjectName(QStringLiteral("seIndentWidth"));
    // A value of 0 is displayed as "jak tabulator" and is stored in IndentWidth as 0.
    seIndentWidth->setRange(0, 16);
    seIndentWidth->setSpecialValueText(QStringLiteral("jak tabulator"));
    chbUseTabs = new QCheckBox(QStringLiteral(" Wcinaj znakami tabulacji"), tabs);
    chbUseTabs->setObjectName(QStringLiteral("chbUseTabs"));
    chbKeepIndent = new QCheckBox(QStringLiteral(" Zachowuj wcięcie poprzedniego wiersza"), tabs);
    chbKeepIndent->setObjectName(QStringLiteral("chbKeepIndent"));
    chbTabIndents = new QCheckBox(QStringLiteral(" Klawisz Tab wcina wiersz"), tabs);
    chbTabIndents->setObjectName(QStringLiteral("chbTabIndents"));
    chbBackspaceUnindents = new QCheckBox(QStringLiteral(" Klawisz Backspace cofa wcięcie"), tabs);
    chbBackspaceUnindents->setObjectName(QStringLiteral("chbBackspaceUnindents"));
    chbIndentGuides = new QCheckBox(QStringLiteral(" Pokazuj linie wcięć"), tabs);
    chbIndentGuides->setObjectName(QStringLiteral("chbIndentGuides"));
    tabsForm->addRow(QStringLiteral("Szerokość tabulatora:"), seTabWidth);
    tabsForm->addRow(QStringLiteral("Szerokość wcięcia:"), seIndentWidth);
    for (QCheckBox* c : {chbUseTabs, chbKeepIndent, chbTabIndents, chbBackspaceUnindents, chbIndentGuides})
        tabsForm->addRow(c);

    auto* buttons = new QDialogButtonBox(this);
    // OK is the default button, so Enter accepts the dialog.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* columns = new QHBoxLayout;
    columns->addWidget(look);
    columns->addWidget(tabs);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    // The three pickers change only EditorFont, TextColor and BackColor, and nothing reaches the
    // editor before Apply. A cancelled chooser returns an empty optional, which leaves the value
    // and the button unchanged.
    connect(btnFont, &QPushButton::clicked, this, [this] {
        if (const std::optional<QFont> f = platform::chooseFont(this, EditorFont, QStringLiteral("Czcionka edytora"))) {
            EditorFont = *f;
            ShowChoices();
        }
    });
    connect(btnTextColor, &QPushButton::clicked, this, [this] {
        if (const std::optional<QColor> c = platform::chooseColor(this, TextColor, QStringLiteral("Kolor tekstu"))) {
            TextColor = *c;
            ShowChoices();
        }
    });
    connect(btnBackColor, &QPushButton::clicked, this, [this] {
        if (const std::optional<QColor> c = platform::chooseColor(this, BackColor, QStringLiteral("Kolor tła"))) {
            BackColor = *c;
            ShowChoices();
        }
    });
}

void TfrmEditorOptions::ShowChoices() {
    // For example, a 10-point "Mono" font reads "Mono, 10 pkt". A font sized in pixels has
    // pointSize -1 and would show "-1 pkt".
    btnFont->setText(QStringLiteral("%1, %2 pkt").arg(EditorFont.family()).arg(EditorFont.pointSize()));
    btnTextColor->setIcon(swatch(TextColor));
    btnBackColor->setIcon(swatch(BackColor));
}

void TfrmEditorOptions::FormShow() {
    // The look settings are read from the editor view, and the tab and indentation settings from
    // Settings(). ShowChoices runs last so the buttons match the values just loaded.
    const platform::EditView* e = &host_.OptionsEditor();
    const TSettings& s = Settings();
    EditorFont = e->baseFont();
    TextColor = e->baseTextColor();
    BackColor = e->baseBackground();
    cbWrap->setCurrentIndex(int(e->wrap()));
    chbLineNumbers->setChecked(e->lineNumbersVisible());
    chbCaretLine->setChecked(e->caretLineVisible());
    seTabWidth->setValue(s.TabWidth);
    seIndentWidth->setValue(s.IndentWidth);
    chbUseTabs->setChecked(s.UseTabs);
    chbKeepIndent->setChecked(s.KeepIndent);
    chbTabIndents->setChecked(s.TabIndents);
    chbBackspaceUnindents->setChecked(s.BackspaceUnIndents);
    chbIndentGuides->setChecked(s.IndentationGuides);
    ShowChoices();
}

void TfrmEditorOptions::Apply() {
    platform::EditView* e = &host_.OptionsEditor();
    TSettings& s = Settings();
    // The margins get the same font as the text so the line numbers match it.
    e->setBaseStyle(TextColor, BackColor, EditorFont);
    e->setMarginsFont(EditorFont);
    e->setWrap(platform::EditWrap(cbWrap->currentIndex()));
    e->setLineNumbersVisible(chbLineNumbers->isChecked());
    e->setCaretLineVisible(chbCaretLine->isChecked());
    s.TabWidth = seTabWidth->value();
    s.IndentWidth = seIndentWidth->value();
    s.UseTabs = chbUseTabs->isChecked();
    s.KeepIndent = chbKeepIndent->isChecked();
    s.TabIndents = chbTabIndents->isChecked();
    s.BackspaceUnIndents = chbBackspaceUnindents->isChecked();
    s.IndentationGuides = chbIndentGuides->isChecked();
    // This runs after every field of s has been assigned, so the editor receives the new tab and
    // indentation values. The editor is then saved to the companion ".sci" file.
    ApplyDocumentSettings(*e, s);
    SaveEditorSettings(*e, CompanionFile(QStringLiteral(".sci")));
}

bool TfrmEditorOptions::Execute() {
    // FormShow reloads everything on each call, so picks left from an earlier cancelled showing
    // are discarded. Apply runs only when the modal run reports acceptance.
    FormShow();
    if (!platform::runModalDialog(this, QStringLiteral("TfrmEditorOptions")))
        return false;
    Apply();
    return true;
}

} // namespace mirex
