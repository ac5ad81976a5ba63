// The file-type options form: one entry of the file-type table (its extensions, word delimiters and
// whether syntax highlighting is on), edited in place on OK. Storing the table is the caller's.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class parserclass;

// The width of the form last seen while it was visible, for the rest of the run (0: the designed one).
extern int parserformwidth;

class TEditParserForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditParserForm(QWidget* owner = nullptr);

    // Shows the entry set in `parser`; 0.
    int LoadFromParser();
    // Writes the fields back into the entry (other flag bits kept) and closes with OK.
    void OKBtnClick();

    parserclass* parser = nullptr;

    QGroupBox* ParserOptionsBox = nullptr;
    QLabel* FileExtensionsLabel = nullptr;
    QLineEdit* FileExtEdit = nullptr;
    QLabel* DelimitersLabel = nullptr;
    QLineEdit* DelimitersEdit = nullptr;
    QCheckBox* EnableParserCheckBox = nullptr;
    QCheckBox* LiveSpellCheckBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    // FormResize.
    void resizeEvent(QResizeEvent* event) override;
};
