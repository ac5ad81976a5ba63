// The spelling options: live spelling, the dictionary's language (from the dictionaries the checker's
// folders hold) and the user's own words, which can be removed again. The dialog works on copies; OK
// writes the language setting and the user's word list, and the caller reloads the checker.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
namespace platform {
class SpellChecker;
}

class TSpellOptionsForm : public QDialog {
    Q_OBJECT
public:
    TSpellOptionsForm(QWidget* owner, platform::SpellChecker& checker);

    // Shows the copies (livespelling set by the caller).
    void FormShow();
    void OKBtnClick();

    // The languages of the dictionaries (an .aff and .dic pair) in the folders, sorted, without repeats.
    static QStringList AvailableLanguages(const QStringList& folders);

    bool livespelling = false;
    QCheckBox* LiveSpellingCheckBox = nullptr;
    QComboBox* LanguageComboBox = nullptr;
    QListWidget* UserWordsList = nullptr;
    QPushButton* RemoveWordBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    platform::SpellChecker& checker_;
};
