// The file-type options form's controls, loading an entry and writing it back.
#include "EditParserForm.h"

#include "Parsers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

// Kept for the whole run and shared by every instance of the form; 0 means no width has been
// recorded yet, so the constructor falls back to kDesignedWidth.
int parserformwidth = 0;

namespace {
constexpr int kDesignedWidth = 542;
constexpr int kMinimumWidth = 400;
} // namespace

TEditParserForm::TEditParserForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TEditParserForm"));
    setWindowTitle(QStringLiteral("Edit Parser"));
    // Adds the system menu and removes the context-help button from the title bar, keeping every
    // other flag the window already has.
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint) & ~Qt::WindowContextHelpButtonHint);

    ParserOptionsBox = new QGroupBox(QStringLiteral("Parser Options"), this);
    FileExtensionsLabel = new QLabel(QStringLiteral("&File extensions:"), ParserOptionsBox);
    FileExtEdit = new QLineEdit(ParserOptionsBox);
    FileExtEdit->setObjectName(QStringLiteral("FileExtEdit"));
    // The buddy lets the label's &-mnemonic move focus to the edit; the delimiters pair is wired
    // the same way.
    FileExtensionsLabel->setBuddy(FileExtEdit);
    DelimitersLabel = new QLabel(QStringLiteral("&Delimiters:"), ParserOptionsBox);
    DelimitersEdit = new QLineEdit(ParserOptionsBox);
    DelimitersEdit->setObjectName(QStringLiteral("DelimitersEdit"));
    DelimitersLabel->setBuddy(DelimitersEdit);
    EnableParserCheckBox = new QCheckBox(QStringLiteral("&Enable syntax highlighting"), ParserOptionsBox);
    EnableParserCheckBox->setObjectName(QStringLiteral("EnableParserCheckBox"));
    LiveSpellCheckBox = new QCheckBox(QStringLiteral("&Live-spelling"), ParserOptionsBox);
    LiveSpellCheckBox->setObjectName(QStringLiteral("LiveSpellCheckBox"));
    // The live-spelling box is never shown, yet LoadFromParser and OKBtnClick still read and write
    // it, so the live-spelling bit goes back exactly as it was loaded.
    LiveSpellCheckBox->hide();

    auto* grid = new QGridLayout(ParserOptionsBox);
    grid->addWidget(FileExtensionsLabel, 0, 0);
    grid->addWidget(FileExtEdit, 0, 1);
    grid->addWidget(DelimitersLabel, 1, 0);
    grid->addWidget(DelimitersEdit, 1, 1);
    grid->addWidget(EnableParserCheckBox, 2, 1);
    grid->addWidget(LiveSpellCheckBox, 3, 1);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // OK goes through OKBtnClick, which writes the entry before accepting; Cancel rejects and
    // leaves the entry untouched.
    connect(OKBtn, &QPushButton::clicked, this, &TEditParserForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ParserOptionsBox);
    layout->addWidget(buttons);

    // Fixed height, any width from the minimum; the width a user gave the form holds for the run.
    setFixedHeight(sizeHint().height());
    setMinimumWidth(kMinimumWidth);
    // Example: the first form of a run opens 542 wide; once a user has widened a shown form to
    // 700, later forms open 700 wide.
    resize(parserformwidth > 0 ? parserformwidth : kDesignedWidth, height());
}

int TEditParserForm::LoadFromParser()
{
    if (!parser)
        return 0;
    setWindowTitle(QStringLiteral("Edit Options for ") + parser->description.toQString() + QStringLiteral(" Documents"));
    FileExtEdit->setText(parser->fileextensions.toQString());
    DelimitersEdit->setText(parser->delimiters.toQString());
    EnableParserCheckBox->setChecked(parser->parserflags & PARSERFLAG_HIGHLIGHT);
    LiveSpellCheckBox->setChecked(parser->parserflags & PARSERFLAG_LIVESPELLING);
    return 0;
}

void TEditParserForm::OKBtnClick()
{
    // With no entry set, OK still closes the dialog as accepted but changes nothing.
    if (parser) {
        parser->fileextensions = StrStoreW(FileExtEdit->text());
        parser->delimiters = StrStoreW(DelimitersEdit->text());
        // Only the two bits the form controls are cleared and set again, so every other bit
        // survives: an entry holding PARSERFLAG_HIGHLIGHT and some other bit keeps only that other
        // bit once the highlighting box is cleared.
        int32_t flags = parser->parserflags & ~(PARSERFLAG_HIGHLIGHT | PARSERFLAG_LIVESPELLING);
        if (EnableParserCheckBox->isChecked())
            flags |= PARSERFLAG_HIGHLIGHT;
        if (LiveSpellCheckBox->isChecked())
            flags |= PARSERFLAG_LIVESPELLING;
        parser->parserflags = flags;
    }
    accept();
}

void TEditParserForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only while shown: the constructor's own resize happens before the form is visible and must
    // not overwrite the remembered width.
    if (isVisible())
        parserformwidth = event->size().width();
}
