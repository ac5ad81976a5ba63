// The find and replace dialog's controls and the settings it reads and gives back.
#include "FindReplaceDialog.h"

#include "HistoryCombo.h"
#include "SearchEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Each text field is an editable history combo whose width comes from 32 characters plus icon room
// rather than its longest entry, so a long history line does not widen the dialog.
QComboBox* NewTextCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // What is typed is searched and put in, never an entry of the history that starts with it.
    platform::makeHistoryCombo(combo);
    combo->setMaxVisibleItems(20);
    combo->setMinimumContentsLength(32);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

// Sets the object name and returns the same pointer, so a widget can be made, named and stored in
// one expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The two radio buttons become children of the box through its layout, and Qt's auto-exclusivity
// works among siblings, so each pair forms its own one-of-two choice.
QGroupBox* Pair(QWidget* parent, const QString& title, QRadioButton* a, QRadioButton* b)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(a);
    layout->addWidget(b);
    return box;
}

} // namespace

TFindReplaceDialog::TFindReplaceDialog(QWidget* owner, const QString& title, bool replace)
    : QDialog(owner), replacing(replace)
{
    setObjectName(QStringLiteral("TFindReplaceDialog"));
    setWindowTitle(title);
    setSizeGripEnabled(false);

    FindCombo = NewTextCombo(this, "FindCombo");
    auto* fields = new QFormLayout;
    fields->addRow(new QLabel(QStringLiteral("&Text to find:"), this), FindCombo);
    // labelForField hands back the QLabel just added as a QWidget; the cast is needed to set its
    // buddy.
    qobject_cast<QLabel*>(fields->labelForField(FindCombo))->setBuddy(FindCombo);
    if (replace) {
        ReplaceCombo = NewTextCombo(this, "ReplaceCombo");
        fields->addRow(new QLabel(QStringLiteral("Replace &with:"), this), ReplaceCombo);
        qobject_cast<QLabel*>(fields->labelForField(ReplaceCombo))->setBuddy(ReplaceCombo);
    }

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    CaseCheck = Named(new QCheckBox(QStringLiteral("&Case sensitive"), options), "CaseCheck");
    WholeWordsCheck = Named(new QCheckBox(QStringLiteral("W&hole words only"), options), "WholeWordsCheck");
    RegexCheck = Named(new QCheckBox(QStringLiteral("Regular e&xpressions"), options), "RegexCheck");
    WrapCheck = Named(new QCheckBox(QStringLiteral("Wrap ar&ound"), options), "WrapCheck");
    for (QCheckBox* c : {CaseCheck, WholeWordsCheck, RegexCheck, WrapCheck})
        optionsLayout->addWidget(c);
    // PromptCheck, like ReplaceCombo and the Replace buttons, exists only in the replace form;
    // everywhere else it is tested for null.
    if (replace) {
        PromptCheck = Named(new QCheckBox(QStringLiteral("&Prompt on replace"), options), "PromptCheck");
        optionsLayout->addWidget(PromptCheck);
    }

    ForwardRadio = Named(new QRadioButton(QStringLiteral("&Forward"), this), "ForwardRadio");
    BackwardRadio = Named(new QRadioButton(QStringLiteral("&Backward"), this), "BackwardRadio");
    GlobalRadio = Named(new QRadioButton(QStringLiteral("&Global"), this), "GlobalRadio");
    SelectionRadio = Named(new QRadioButton(QStringLiteral("&Selected text"), this), "SelectionRadio");
    FromCursorRadio = Named(new QRadioButton(QStringLiteral("From c&ursor"), this), "FromCursorRadio");
    EntireScopeRadio = Named(new QRadioButton(QStringLiteral("&Entire scope"), this), "EntireScopeRadio");

    auto* grid = new QGridLayout;
    grid->addWidget(options, 0, 0);
    grid->addWidget(Pair(this, QStringLiteral("Direction"), ForwardRadio, BackwardRadio), 0, 1);
    grid->addWidget(Pair(this, QStringLiteral("Scope"), GlobalRadio, SelectionRadio), 1, 0);
    grid->addWidget(Pair(this, QStringLiteral("Origin"), FromCursorRadio, EntireScopeRadio), 1, 1);

    auto* buttons = new QDialogButtonBox(this);
    if (replace) {
        ReplaceBtn = Named(buttons->addButton(QStringLiteral("&Replace"), QDialogButtonBox::AcceptRole), "ReplaceBtn");
        ReplaceAllBtn = Named(buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::AcceptRole), "ReplaceAllBtn");
        ReplaceBtn->setDefault(true);
        // The buttons carry AcceptRole, but only these connections act on them: Choose records the
        // action and accepts, or does nothing when the search text is empty.
        connect(ReplaceBtn, &QPushButton::clicked, this, [this] { Choose(Action::Replace); });
        connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { Choose(Action::ReplaceAll); });
    } else {
        FindBtn = Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "FindBtn");
        FindBtn->setDefault(true);
        connect(FindBtn, &QPushButton::clicked, this, [this] { Choose(Action::Find); });
    }
    CancelBtn = Named(buttons->addButton(QDialogButtonBox::Cancel), "CancelBtn");
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(FindCombo, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    ForwardRadio->setChecked(true);
    GlobalRadio->setChecked(true);
    FromCursorRadio->setChecked(true);
    // Run once here so the accept buttons start disabled, as the find text is still empty.
    UpdateButtons();
}

void TFindReplaceDialog::SetHistory(const QStringList& findtexts, const QStringList& replacetexts)
{
    // clear() would also wipe the edit text, so the text being typed is saved and put back after
    // the history is reloaded.
    const QString find = FindCombo->currentText();
    FindCombo->clear();
    FindCombo->addItems(findtexts);
    FindCombo->setEditText(find);
    if (ReplaceCombo) {
        const QString replace = ReplaceCombo->currentText();
        ReplaceCombo->clear();
        ReplaceCombo->addItems(replacetexts);
        ReplaceCombo->setEditText(replace);
    }
}

void TFindReplaceDialog::SetSearchText(const QString& text)
{
    FindCombo->setEditText(text);
    // Selected so that typing replaces the given text at once.
    FindCombo->lineEdit()->selectAll();
}

void TFindReplaceDialog::SetReplaceText(const QString& text)
{
    if (ReplaceCombo)
        ReplaceCombo->setEditText(text);
}

void TFindReplaceDialog::SetOptions(const std::array<uint8_t, 4>& options)
{
    using namespace searchengine;
    // Byte 0 holds the option bits; bytes 1 to 3 each pick one radio button, any nonzero value
    // choosing the second of the pair. A stored selection scope applies only while "Selected text"
    // is enabled, otherwise Global is checked.
    const uint8_t bits = options[searchbyte::Options];
    CaseCheck->setChecked(bits & CaseSensitive);
    WholeWordsCheck->setChecked(bits & WholeWords);
    RegexCheck->setChecked(bits & RegularExpression);
    WrapCheck->setChecked(bits & WrapAround);
    if (PromptCheck)
        PromptCheck->setChecked(bits & PromptOnReplace);
    // otherbits keeps every bit without a box so Options() can return it unchanged; in the
    // find-only form PromptOnReplace counts as such a bit, so a find round-trip keeps the replace
    // prompt setting.
    otherbits = bits & ~(CaseSensitive | WholeWords | RegularExpression | WrapAround | (PromptCheck ? PromptOnReplace : 0));
    (options[searchbyte::Direction] ? BackwardRadio : ForwardRadio)->setChecked(true);
    (options[searchbyte::Scope] && SelectionRadio->isEnabled() ? SelectionRadio : GlobalRadio)->setChecked(true);
    (options[searchbyte::Origin] ? EntireScopeRadio : FromCursorRadio)->setChecked(true);
}

void TFindReplaceDialog::SetHasSelection(bool selection)
{
    SelectionRadio->setEnabled(selection);
    // Without this a disabled but still checked "Selected text" would go on reporting scope 1 from
    // Options().
    if (!selection)
        GlobalRadio->setChecked(true);
}

QString TFindReplaceDialog::SearchText() const { return FindCombo->currentText(); }
// The find-only form has no replacement field and returns an empty string.
QString TFindReplaceDialog::ReplaceText() const { return ReplaceCombo ? ReplaceCombo->currentText() : QString(); }

std::array<uint8_t, 4> TFindReplaceDialog::Options() const
{
    using namespace searchengine;
    uint8_t bits = otherbits;
    if (CaseCheck->isChecked()) bits |= CaseSensitive;
    if (WholeWordsCheck->isChecked()) bits |= WholeWords;
    if (RegexCheck->isChecked()) bits |= RegularExpression;
    if (WrapCheck->isChecked()) bits |= WrapAround;
    if (PromptCheck && PromptCheck->isChecked()) bits |= PromptOnReplace;
    // The bytes follow the searchbyte layout; for example Backward, Selected text and From cursor
    // give {bits, 1, 1, 0}.
    return {bits, uint8_t(BackwardRadio->isChecked() ? 1 : 0), uint8_t(SelectionRadio->isChecked() ? 1 : 0),
            uint8_t(EntireScopeRadio->isChecked() ? 1 : 0)};
}

void TFindReplaceDialog::Choose(Action action)
{
    // An empty search text closes nothing and leaves the chosen action as it was.
    if (SearchText().isEmpty())
        return;
    chosen = action;
    accept();
}

void TFindReplaceDialog::UpdateButtons()
{
    const bool any = !FindCombo->currentText().isEmpty();
    // Null buttons are skipped: the find form has no Replace buttons and the replace form has no
    // FindBtn.
    for (QPushButton* b : {FindBtn, ReplaceBtn, ReplaceAllBtn})
        if (b)
            b->setEnabled(any);
}
