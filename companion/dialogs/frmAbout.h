// The about box: the program's name, version and terms, the configuration files in use (painted, the
// optional ones only when they exist) and links to the author's mail and home page. Also the note
// dialog, which the notes page fills and reads back.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace mirex {

// One painted line of the configuration-file list: the path (with two blanks after it) and its box.
struct TAboutRow {
    QString Text;
    QRect Box;
};
// The rows for an ini file: the ini and its ".sci" file always, then ".mirex", ".menu" and ".todo"
// each where its file exists, one row below the other.
std::vector<TAboutRow> AboutConfigRows(const QString& iniFile);

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* lblVersion = nullptr;
    QLabel* lblMail = nullptr;
    QLabel* lblHome = nullptr;
    QPushButton* btnClose = nullptr;

    // The ini file whose companions are listed (the running configuration's by default).
    QString IniPath;
    // The rows painted last, and the least client height they need.
    std::vector<TAboutRow> Rows() const { return AboutConfigRows(IniPath); }
    int NeededClientHeight() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void raiseHeightForRows();
};

class TfrmNote : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNote(QWidget* parent = nullptr);
    QPlainTextEdit* memNote = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace mirex
