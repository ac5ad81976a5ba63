// The go-to-line form: a line field and a character field (digits only) with OK and Cancel. It holds
// no logic; the window fills the line label, shows it and reads the two fields.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TGoToLineForm : public QDialog {
    Q_OBJECT
public:
    explicit TGoToLineForm(QWidget* owner = nullptr);

    QLabel* GoToLineLabel = nullptr;
    QLineEdit* GoToLineEdit = nullptr;
    QLabel* GoToCharLabel = nullptr;
    QLineEdit* GoToCharEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
