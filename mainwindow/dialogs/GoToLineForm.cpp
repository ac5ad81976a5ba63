// The go-to-line form's controls.
#include "GoToLineForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Builds the line and character fields with their labels and OK/Cancel. The dialog only accepts or
// rejects, and whoever shows it reads the two fields' text.
TGoToLineForm::TGoToLineForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TGoToLineForm"));
    setWindowTitle(QStringLiteral("Go To Line"));
    // Only digits: a sign or a half-typed number is never a line.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    GoToLineLabel = new QLabel(QStringLiteral("Go to &line (1-1000):"), this);
    GoToLineLabel->setObjectName(QStringLiteral("GoToLineLabel"));
    GoToLineEdit = new QLineEdit(this);
    GoToLineEdit->setObjectName(QStringLiteral("GoToLineEdit"));
    // One validator, owned by the dialog, serves both fields. "[0-9]*" also passes an empty field,
    // so code that reads the text must handle "".
    GoToLineEdit->setValidator(digits);
    // The buddy makes the label's &l mnemonic (Alt+L) move focus to this field; the char field's
    // buddy below does the same for Alt+C.
    GoToLineLabel->setBuddy(GoToLineEdit);
    GoToCharLabel = new QLabel(QStringLiteral("Go to &char position:"), this);
    GoToCharLabel->setObjectName(QStringLiteral("GoToCharLabel"));
    GoToCharEdit = new QLineEdit(this);
    GoToCharEdit->setObjectName(QStringLiteral("GoToCharEdit"));
    GoToCharEdit->setValidator(digits);
    GoToCharLabel->setBuddy(GoToCharEdit);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Being the default button, OK is pressed by Enter in either field, so typing a number and
    // pressing Enter accepts.
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(GoToLineLabel, 0, 0);
    grid->addWidget(GoToLineEdit, 0, 1);
    grid->addWidget(GoToCharLabel, 1, 0);
    grid->addWidget(GoToCharEdit, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Called before the dialog is shown, this makes the line field the one that has focus when the
    // dialog appears.
    GoToLineEdit->setFocus();
}
