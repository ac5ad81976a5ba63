// The file-encoding dialog over the shared code-page table.
#include "EncodingDialog.h"

#include "CodePages.h"
#include "FileDialogs.h"
#include "StandardDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

int encodinglistmode = -1;

namespace {

// The group an encoding is listed in; lower groups come first.
int EncodingGroup(int32_t cp) {
    using namespace platform::codepage;
    // Checks run in order and the first match decides the group, so the Unicode pages are settled
    // before any numeric range is tested.
    if (cp == Utf8 || cp == Utf16LE || cp == Utf16BE || cp == Utf32LE || cp == Utf32BE || cp == Utf7)
        return 0;
    // Traced: 1252 gives group 1, 850 gives group 3, 10007 gives group 4, 1047 gives group 5, and
    // a page matching none of the tests gives group 2.
    if ((cp >= 1250 && cp <= 1258) || cp == 874 || cp == 932 || cp == 936 || cp == 949 || cp == 950) return 1;
    if (cp >= 437 && cp <= 869) return 3;
    if (cp >= 10000 && cp < 11000) return 4;
    if (cp == 37 || cp == 1047) return 5;
    return 2; // ISO, KOI8, ASCII and the Asian multi-byte forms
}

// Unicode pages in the order people look for them; the others by number.
int UnicodeRank(int32_t cp) {
    using namespace platform::codepage;
    const int32_t order[] = {Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Utf7};
    const auto* at = std::find(std::begin(order), std::end(order), cp);
    // The index in `order`; a page not listed would get 6, but the sort calls this only for group
    // 0, whose members are all listed.
    return int(at - std::begin(order));
}

} // namespace

std::vector<EncodingListEntry> PlatformEncodingList() {
    std::vector<const platform::CodePageInfo*> pages;
    for (const platform::CodePageInfo& info : platform::codePageTable())
        if (platform::isCodePageSupported(info.codePage)) pages.push_back(&info);
    // Sorted by group, then Unicode pages by UnicodeRank and the rest by number; the stable sort
    // keeps table order for equal keys, such as a code page listed twice.
    std::stable_sort(pages.begin(), pages.end(), [](const auto* a, const auto* b) {
        const int ga = EncodingGroup(a->codePage), gb = EncodingGroup(b->codePage);
        if (ga != gb) return ga < gb;
        if (ga == 0) return UnicodeRank(a->codePage) < UnicodeRank(b->codePage);
        return a->codePage < b->codePage;
    });
    std::vector<EncodingListEntry> list;
    int group = -1;
    for (const auto* info : pages) {
        const int g = EncodingGroup(info->codePage);
        // A separator goes in only where the group changes, never before the first entry (group
        // starts at -1) or after the last; groups 0, 0, 1, 3 give two entries, separator, one
        // entry, separator, one entry.
        if (group >= 0 && g != group) list.push_back({kEncodingSeparator, QString()});
        group = g;
        list.push_back({info->codePage, QString::fromUtf8(info->displayName)});
    }
    return list;
}

bool DefaultEncodingSignature(int32_t codepage) {
    using namespace platform::codepage;
    return codepage == Utf16LE || codepage == Utf16BE || codepage == Utf32LE || codepage == Utf32BE;
}

TFileEncodingDlg::TFileEncodingDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FileEncodingDlg"));
    setWindowTitle(QStringLiteral("FileEncodingDlg"));
    setMinimumWidth(500);
    resize(500, 150);

    Label1 = new QLabel(QStringLiteral("&File path:"), this);
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setReadOnly(true);
    edPath->setText(QStringLiteral("(read only - to change use browse button or double-click)"));
    edPath->installEventFilter(this);
    Label1->setBuddy(edPath);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    Label2 = new QLabel(QStringLiteral("&Encoding:"), this);
    cbEncodings = new QComboBox(this);
    cbEncodings->setObjectName(QStringLiteral("cbEncodings"));
    cbEncodings->setMaxVisibleItems(20);
    Label2->setBuddy(cbEncodings);
    cbPreamble = new QCheckBox(QStringLiteral("&Use encoding signature"), this);
    cbPreamble->setObjectName(QStringLiteral("cbPreamble"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    TipPanel = new QLabel(
        QStringLiteral("TIP: To use this dialog, hold 'Shift' while selecting most Open/Save commands."),
        this);
    TipPanel->setAlignment(Qt::AlignCenter);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edPath, 0, 1);
    grid->addWidget(btnBrowse, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cbEncodings, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbPreamble);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    top->addWidget(TipPanel);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QToolButton::clicked, this, &TFileEncodingDlg::btnBrowseClick);
    // activated fires only on a user's choice, not on setCurrentIndex from code, so
    // SelectEncoding's preselection does not pass through cbEncodingsChange.
    connect(cbEncodings, &QComboBox::activated, this, &TFileEncodingDlg::cbEncodingsChange);
}

bool TFileEncodingDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edPath && event->type() == QEvent::MouseButtonDblClick) {
        btnBrowseClick();
        // Returning true consumes the double-click, so the edit itself does not also act on it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFileEncodingDlg::FillEncodings() {
    const int mode = savemode ? 0 : 1;
    // The list is rebuilt unless this instance and the program-wide mark both say it already holds
    // this mode; the open list has one extra entry, autodetect, at index 0.
    if (filledmode_ == mode && encodinglistmode == mode) return;
    cbEncodings->clear();
    if (!savemode) cbEncodings->addItem(QStringLiteral("Unicode (autodetect)"), kEncodingAutodetect);
    for (const EncodingListEntry& e : PlatformEncodingList()) {
        if (e.codepage == kEncodingSeparator) {
            cbEncodings->insertSeparator(cbEncodings->count());
            // The separator gets -2 as its data so SelectedCodePage and cbEncodingsChange can tell
            // it from a code page.
            cbEncodings->setItemData(cbEncodings->count() - 1, kEncodingSeparator);
        } else {
            cbEncodings->addItem(e.name, e.codepage);
        }
    }
    // After a rebuild the first entry is selected: autodetect in open mode, the first listed page
    // in save mode.
    cbEncodings->setCurrentIndex(0);
    filledmode_ = mode;
    encodinglistmode = mode;
}

void TFileEncodingDlg::SelectEncoding(int codepage) {
    for (int i = 0; i < cbEncodings->count(); ++i) {
        const QVariant data = cbEncodings->itemData(i);
        // A separator value never matches; if nothing matches, the selection stays where it was,
        // which is entry 0 right after a rebuild.
        if (data.isValid() && data.toInt() == codepage && codepage != kEncodingSeparator) {
            cbEncodings->setCurrentIndex(i);
            break;
        }
    }
    // In save mode the signature box follows the selected page's default; ShowSaveMode sets the
    // caller's value afterwards, so the caller's choice wins there.
    if (savemode) cbPreamble->setChecked(DefaultEncodingSignature(SelectedCodePage()));
}

int TFileEncodingDlg::SelectedCodePage() const {
    const QVariant data = cbEncodings->currentData();
    return data.isValid() ? data.toInt() : kEncodingSeparator;
}

void TFileEncodingDlg::cbEncodingsChange(int index) {
    // Picking a separator moves the selection back to the entry above it; index 0 is never a
    // separator since none is put before the first entry.
    if (index > 0 && cbEncodings->itemData(index).toInt() == kEncodingSeparator)
        cbEncodings->setCurrentIndex(index - 1);
    // Changing the page in save mode resets the signature box to that page's default, dropping a
    // choice made for the previous page.
    if (savemode) cbPreamble->setChecked(DefaultEncodingSignature(SelectedCodePage()));
}

void TFileEncodingDlg::ShowChosenFiles() {
    const QStringList files = opendialog ? opendialog->files : QStringList();
    // Two or more chosen files cannot fit one line, so a notice goes in and the field is locked;
    // one file or none leaves the field editable.
    if (files.size() >= 2) {
        edPath->setText(
            QStringLiteral("(multiple files selected - use browse button or double-click to change)"));
        edPath->setReadOnly(true);
    } else {
        edPath->setText(files.isEmpty() ? QString() : files.first());
        edPath->setReadOnly(false);
    }
}

bool TFileEncodingDlg::ShowOpenMode(TFileDialog* dialog, QString& filepath, int& codepage, bool& autodetect) {
    // savemode must be set before FillEncodings so the list gets the autodetect line.
    savemode = 0;
    opendialog = dialog;
    savedialog = nullptr;
    cbPreamble->hide();
    FillEncodings();
    SelectEncoding(codepage);
    ShowChosenFiles();
    if (!platform::runModalDialog(this, QStringLiteral("TFileEncodingDlg"))) return false;
    filepath = edPath->text();
    const int chosen = SelectedCodePage();
    autodetect = chosen == kEncodingAutodetect;
    // Autodetect (-1) and a separator (-2) both come out as code page 0; the autodetect flag tells
    // them apart.
    codepage = chosen <= 0 ? 0 : chosen;
    return true;
}

bool TFileEncodingDlg::ShowSaveMode(TFileDialog* dialog, int& codepage, bool& signature) {
    savemode = 1;
    savedialog = dialog;
    opendialog = nullptr;
    cbPreamble->show();
    FillEncodings();
    SelectEncoding(codepage);
    // Set after SelectEncoding, which would otherwise leave the page's default signature in the
    // box.
    cbPreamble->setChecked(signature);
    if (!platform::runModalDialog(this, QStringLiteral("TFileEncodingDlg"))) return false;
    const int chosen = SelectedCodePage();
    if (chosen > 0) codepage = chosen;
    signature = cbPreamble->isChecked();
    return true;
}

void TFileEncodingDlg::btnBrowseClick() {
    if (!savemode) {
        if (opendialog && opendialog->Execute(this)) ShowChosenFiles();
    } else if (savedialog) {
        // The save dialog starts from the path shown and, if a file is chosen, the field takes its
        // name; in open mode the field is refreshed from the open dialog's files.
        savedialog->filename = edPath->text();
        if (savedialog->Execute(this)) edPath->setText(savedialog->filename);
    }
}
