// The spelling options dialog.
#include "SpellOptionsForm.h"

#include "KvexTDInfo.h"
#include "Options.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"
#include "SpellCheck.h"
#include "SpellChecker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The words of the user's list; false (and `problem` says why) when the list is there but could not be
// read, so that it is not written over with what the dialog shows.
bool ReadWords(const QString& path, QStringList& words, QString* problem = nullptr)
{
    // Cleared first, so a failed or missing read leaves an empty list rather than whatever the
    // caller passed in.
    words.clear();
    // The whole list is read at once under the kMaxListFileBytes limit, and any failure is handled
    // by the branch below.
    const platform::WholeFile file = platform::readWholeFile(path, platform::kMaxListFileBytes);
    if (!file.ok()) {
        if (problem)
            *problem = platform::readProblemText(file);
        // A missing file counts as a good read of an empty list, so a user who has never added a
        // word can still save one. Any other problem returns false, and OKBtnClick then leaves the
        // file alone.
        return file.problem == platform::ReadProblem::Missing;
    }
    // Lines split on '\n' and trimmed, so a '\r' left by CRLF endings goes and blank lines are
    // dropped. For example, "cat\r\n\ndog\n" gives ["cat", "dog"].
    for (const QString& line : QString::fromUtf8(file.bytes).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            words << line.trimmed();
    return true;
}
} // namespace

// A language is the completeBaseName of each .dic that has an .aff of the same name beside it, so
// "en_US.dic" with "en_US.aff" gives "en_US". A language found in two folders is listed once, and
// the list is sorted without regard to case.
QStringList TSpellOptionsForm::AvailableLanguages(const QStringList& folders)
{
    QStringList languages;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& dic : dir.entryInfoList({QStringLiteral("*.dic")}, QDir::Files)) {
            const QString language = dic.completeBaseName();
            if (QFileInfo(dir.filePath(language + QStringLiteral(".aff"))).isFile() && !languages.contains(language))
                languages << language;
        }
    }
    languages.sort(Qt::CaseInsensitive);
    return languages;
}

// Only a reference to the checker is kept, so the checker must outlive the dialog.
TSpellOptionsForm::TSpellOptionsForm(QWidget* owner, platform::SpellChecker& checker) : QDialog(owner), checker_(checker)
{
    setObjectName(QStringLiteral("SpellOptionsForm"));
    setWindowTitle(QStringLiteral("Tagsmith: Spelling Options"));
    auto* layout = new QVBoxLayout(this);
    LiveSpellingCheckBox = new QCheckBox(QStringLiteral("&Live spelling - underline misspelled words while typing"));
    LiveSpellingCheckBox->setObjectName(QStringLiteral("LiveSpellingCheckBox"));
    layout->addWidget(LiveSpellingCheckBox);
    auto* form = new QFormLayout;
    LanguageComboBox = new QComboBox;
    LanguageComboBox->setObjectName(QStringLiteral("LanguageComboBox"));
    auto* languageLabel = new QLabel(QStringLiteral("&Dictionary:"));
    languageLabel->setBuddy(LanguageComboBox);
    form->addRow(languageLabel, LanguageComboBox);
    layout->addLayout(form);
    auto* wordsLabel = new QLabel(QStringLiteral("&Words added to your dictionary:"));
    UserWordsList = new QListWidget;
    UserWordsList->setObjectName(QStringLiteral("UserWordsList"));
    UserWordsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    wordsLabel->setBuddy(UserWordsList);
    layout->addWidget(wordsLabel);
    layout->addWidget(UserWordsList, 1);
    RemoveWordBtn = new QPushButton(QStringLiteral("&Remove"));
    RemoveWordBtn->setObjectName(QStringLiteral("RemoveWordBtn"));
    // With auto-default off, Enter in the list presses OK rather than Remove.
    RemoveWordBtn->setAutoDefault(false);
    // Removing a word only changes the shown copy; the file is rewritten, if at all, only in
    // OKBtnClick.
    connect(RemoveWordBtn, &QPushButton::clicked, this, [this] { qDeleteAll(UserWordsList->selectedItems()); });
    layout->addWidget(RemoveWordBtn, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TSpellOptionsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 420);
}

// Refills every control on each show, so changes left from a cancelled earlier show are gone.
void TSpellOptionsForm::FormShow()
{
    LiveSpellingCheckBox->setChecked(livespelling);
    LanguageComboBox->clear();
    // With no program, the combo gets only the checker's current language (see below), or nothing.
    QStringList languages = theprogram ? AvailableLanguages(SpellDictionaryFolders(*theprogram->volatileinfo)) : QStringList();
    const QString current = checker_.language();
    if (!current.isEmpty() && !languages.contains(current))
        languages.prepend(current);
    LanguageComboBox->addItems(languages);
    // indexOf gives -1 when current is empty or missing; clamping to 0 picks the first entry. With
    // no current language, OK then opens that first language.
    LanguageComboBox->setCurrentIndex(std::max(0, int(languages.indexOf(current))));
    UserWordsList->clear();
    // Both are re-enabled because an earlier show may have disabled them after a read failure.
    UserWordsList->setEnabled(true);
    RemoveWordBtn->setEnabled(true);
    if (!checker_.userDictionary().isEmpty()) {
        QStringList words;
        QString problem;
        if (ReadWords(checker_.userDictionary(), words, &problem)) {
            UserWordsList->addItems(words);
        } else {
            // Shown, not offered for editing: OK would write the shown list over the one not read.
            UserWordsList->addItem(QStringLiteral("\"%1\" was not read: %2").arg(checker_.userDictionary(), problem));
            UserWordsList->setEnabled(false);
            RemoveWordBtn->setEnabled(false);
        }
    }
}

void TSpellOptionsForm::OKBtnClick()
{
    livespelling = LiveSpellingCheckBox->isChecked();
    const QString path = checker_.userDictionary();
    // A disabled list holds the read-error line, not words, so it is never written.
    if (!path.isEmpty() && UserWordsList->isEnabled()) {
        QStringList words;
        for (int i = 0; i < UserWordsList->count(); ++i)
            words << UserWordsList->item(i)->text();
        QStringList stored;
        // The file is read again at OK time. If it cannot be read now, it is not written over, and
        // a list that matches what is stored causes no write.
        const bool read = ReadWords(path, stored);
        // A missing file with an empty list is not created. With no file and ["foo"], "foo\n" is
        // written; with an existing file and an empty list, the file is emptied.
        if (read && words != stored && (QFileInfo::exists(path) || !words.isEmpty())) {
            QString error;
            // An empty list writes zero bytes rather than a lone newline; otherwise each word ends
            // with '\n'.
            const QByteArray bytes = words.isEmpty() ? QByteArray() : (words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
            if (!platform::WriteFileSafely(path, bytes, &error)) {
                const std::u16string text = (QStringLiteral("Your word list could not be saved: ") + error).toStdU16String();
                TaskMessageBox(this, text.c_str(), u"Tagsmith: Spelling Options",
                               platform::MB_ICONERROR | platform::MB_SETFOREGROUND, u"Can't save the word list.");
                // Returning without accept keeps the dialog open, so the user can retry or cancel.
                return;
            }
        }
    }
    const QString language = LanguageComboBox->currentText();
    // The language is stored and the checker reopened only when it changed. The reopen passes the
    // same user-dictionary path and needs the program for its folders.
    if (!language.isEmpty() && language != checker_.language()) {
        StoreSpellLanguage(language);
        if (theprogram)
            checker_.open(SpellDictionaryFolders(*theprogram->volatileinfo), language, path);
    }
    accept();
}
