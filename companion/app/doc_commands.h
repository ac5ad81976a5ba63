// The main window's commands on whole documents that go beyond opening and saving one file: templates,
// reopen, save all, save as (with the extension from the chosen filter), save as project, code page,
// print, help and mail, the Tidy check, the preview page and the external programs. Installed onto the
// window's action list by InstallDocumentCommands; the pure rules are separate functions for the tests.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QPushButton;
class QComboBox;

namespace mirex {

class TfrmMain;

// The extension Save As gives a new name without one, by the index (from 1) of the chosen filter.
QString SaveAsExtensionForFilter(int filterIndex, const QString &languageDefaultExt);
// The name Save As writes to: an existing file's name as it stands; otherwise the name with its
// extension in lower case, or with the filter's extension when it has none.
QString SaveAsTargetName(const QString &chosen, int filterIndex, const QString &languageDefaultExt);

// The code-page dialog's preselection: the source entry (4 = "niezdefiniowane") and the target.
int CodePageSourceIndex(uint8_t codePage);
int CodePageTargetIndex(uint8_t codePage);

// The user's template for number 1..8: the first file "NN.*" in the folder, empty when there is none.
QString FindTemplateFile(const QString &templatesFolder, int number);
// The built-in template of number 1..8 and the default extension of its new document.
struct TBuiltInTemplate {
    QString Resource;
    QString DefaultExt;
};
TBuiltInTemplate BuiltInTemplate(int number);

// The code-page dialog.
class TfrmConvert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConvert(QWidget *parent = nullptr);
    QComboBox *cbSource;
    QComboBox *cbTarget;
    QCheckBox *chbChangeCharset;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};


} // namespace mirex
