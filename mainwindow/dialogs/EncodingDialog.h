// The file-encoding dialog: the file and the text encoding to open or save with. Open mode offers
// "Unicode (autodetect)" and every encoding of the shared code-page table; save mode offers the encodings
// and the encoding signature (byte-order mark). Its browse button runs the window's open or save dialog.
// The code page of each list entry is the entry's data (-1 autodetect, -2 a separator line).
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFileDialog;

// One line of the encoding list: a code page with its name, or a separator between groups (-2).
struct EncodingListEntry {
    int32_t codepage = -2;
    QString name;
};
inline constexpr int32_t kEncodingAutodetect = -1;
inline constexpr int32_t kEncodingSeparator = -2;

// The encodings the dialog offers, in groups (Unicode, Windows, ISO and others, DOS, Mac, EBCDIC),
// separators between the groups; only code pages the converters can serve.
std::vector<EncodingListEntry> PlatformEncodingList();
// Whether files in the code page get a signature unless the user says otherwise: the UTF-16 and UTF-32
// pages, which readers cannot tell apart without one. UTF-8 does not: a signature there breaks script
// interpreters and the output of PHP pages.
bool DefaultEncodingSignature(int32_t codepage);

// The mode the list was last filled for: -1 never, 1 open, 0 save.
extern int encodinglistmode;

class TFileEncodingDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFileEncodingDlg(QWidget* owner);

    // Open mode. `codepage` in: the entry to preselect; out: the chosen code page, 0 for autodetect.
    bool ShowOpenMode(TFileDialog* opendialog, QString& filepath, int& codepage, bool& autodetect);
    // Save mode with the given code page and signature preselected; out: the chosen ones.
    bool ShowSaveMode(TFileDialog* savedialog, int& codepage, bool& signature);

    void FillEncodings();
    void SelectEncoding(int codepage);
    // The code page of the selected entry (-1 autodetect).
    int SelectedCodePage() const;
    void btnBrowseClick();
    void cbEncodingsChange(int index);

    QLabel* Label1 = nullptr;
    QLineEdit* edPath = nullptr;
    QToolButton* btnBrowse = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cbEncodings = nullptr;
    QCheckBox* cbPreamble = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QLabel* TipPanel = nullptr;

    uint8_t savemode = 0;
    TFileDialog* opendialog = nullptr;
    TFileDialog* savedialog = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowChosenFiles();
    // The mode this instance's list holds (the program-wide mark may have been set by another instance).
    int filledmode_ = -1;
};
