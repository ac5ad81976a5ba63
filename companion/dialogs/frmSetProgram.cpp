// The external-program properties dialog.
#include "frmSetProgram.h"

#include "msg_box.h"

#include "StandardDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mirex {

// An empty path is refused before any file lookup. The text is first compared with the running
// program's path, ignoring letter case; failing that, both are resolved to canonical paths, which
// follow links and drop "." and ".." parts. A path that does not exist has an empty canonical
// form, so it can only match through the text comparison.
bool IsOwnProgramFile(const QString& path) {
    if (path.isEmpty())
        return false;
    const QString own = QCoreApplication::applicationFilePath();
    if (path.compare(own, Qt::CaseInsensitive) == 0)
        return true;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(own).canonicalFilePath();
}

// The Arial 11-pixel font is set on the dialog itself, so every child made below inherits it.
TfrmProgsProps::TfrmProgsProps(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmProgsProps"));
    setWindowTitle(QStringLiteral("Zewnętrzne programy"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);

    auto* group = new QGroupBox(QStringLiteral(" Właściwości programu"), this);
    auto* grid = new QGridLayout(group);
    edPath = new QLineEdit(group);
    edPath->setObjectName(QStringLiteral("edPath"));
    auto* browse = new QPushButton(QStringLiteral("Przeglądaj..."), group);
    browse->setObjectName(QStringLiteral("actBrowse"));
    edParams = new QLineEdit(group);
    edParams->setObjectName(QStringLiteral("edParams"));
    lblParam = new QLabel(QStringLiteral("Użyj jako parametru ciągu $FILENAME$, aby przekazać nazwę dokumentu"), group);
    lblParam->setObjectName(QStringLiteral("lblParam"));
    lblParam->setWordWrap(true);
    lblParam->setTextFormat(Qt::PlainText);
    // Room for the hint is kept while it is hidden, so the dialog does not jump when it shows.
    QSizePolicy keep = lblParam->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lblParam->setSizePolicy(keep);
    lblParam->setMinimumWidth(150);
    lblParam->hide();
    edName = new QLineEdit(group);
    edName->setObjectName(QStringLiteral("edName"));
    cbShowMode = new QComboBox(group);
    cbShowMode->setObjectName(QStringLiteral("cbShowMode"));
    cbShowMode->addItems({QStringLiteral("Okno Rivido (podgląd)"), QStringLiteral("Okno Rivido (pole wyników)"),
                          QStringLiteral("Okno programu")});
    chbReload = new QCheckBox(QStringLiteral("Przeładuj dokument po zakończeniu działania"), group);
    chbReload->setObjectName(QStringLiteral("chbReload"));

    grid->addWidget(new QLabel(QStringLiteral("Ścieżka dostępu do programu"), group), 0, 0, 1, 2);
    grid->addWidget(edPath, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dodatkowe parametry"), group), 2, 0);
    grid->addWidget(edParams, 3, 0);
    // The hint sits in the second column beside the parameter field, spanning rows 2 to 4 and kept
    // at the top of that area.
    grid->addWidget(lblParam, 2, 1, 3, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral(" Wyświetlana nazwa"), group), 4, 0);
    grid->addWidget(edName, 5, 0);
    grid->addWidget(new QLabel(QStringLiteral("Pokaż wyniki"), group), 6, 0);
    grid->addWidget(cbShowMode, 7, 0);
    grid->addWidget(chbReload, 8, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("actDone"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    cancel->setObjectName(QStringLiteral("actCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The width is fixed at 440 pixels; the height comes from the layout's size hint, which is
    // only known once every widget above is in place.
    resize(440, sizeHint().height());

    connect(ok, &QPushButton::clicked, this, &TfrmProgsProps::actDoneExecute);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc too
    connect(browse, &QPushButton::clicked, this, &TfrmProgsProps::actBrowseExecute);
    // Lets eventFilter see the parameter field's focus changes, which show and hide the hint.
    edParams->installEventFilter(this);
}

// The hint is visible only while edParams holds the focus. The filter only watches: the result is
// whatever the base class gives.
bool TfrmProgsProps::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edParams && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        lblParam->setVisible(event->type() == QEvent::FocusIn);
    return QDialog::eventFilter(watched, event);
}

// Must run before the dialog is shown, as Execute does, because the controls start empty. A
// ShowMode of -1 is stored back into Prog as 0, and the index is clamped into the list: with three
// entries, a ShowMode of 5 selects index 2.
void TfrmProgsProps::FormShow() {
    edPath->setText(Prog.Path);
    edName->setText(Prog.Name);
    // An empty slot offers the document's name as its parameter.
    edParams->setText(Prog.Path.isEmpty() ? kFileNamePlaceholder : Prog.Params);
    if (Prog.ShowMode == -1)
        Prog.ShowMode = 0;
    cbShowMode->setCurrentIndex(std::clamp(Prog.ShowMode, 0, std::max(0, cbShowMode->count() - 1)));
    chbReload->setChecked(Prog.Reload);
    edPath->setFocus();
}

bool TfrmProgsProps::Execute() {
    FormShow();
    return platform::runModalDialog(this, QStringLiteral("TfrmProgsProps"));
}

void TfrmProgsProps::actDoneExecute() {
    // A path naming the running program is stored as empty, so the slot cannot start it; the other
    // fields are copied as they stand, and an empty show-mode list would give -1.
    Prog.Path = IsOwnProgramFile(edPath->text()) ? QString() : edPath->text();
    Prog.Name = edName->text();
    Prog.Params = edParams->text();
    Prog.ShowMode = cbShowMode->currentIndex();
    Prog.Reload = chbReload->isChecked();
    accept();
}

void TfrmProgsProps::actBrowseExecute() {
    // The file dialog opens in the folder of whatever path is typed in the field now.
    const QString start = QFileInfo(edPath->text()).absolutePath();
    const QString chosen = platform::chooseOpenFile(this, QStringLiteral("Wybierz program"), start,
                                                    QStringLiteral("Programy (*);;Wszystkie pliki (*)"));
    // Cancelling the file dialog gives an empty name and leaves the field as it was; choosing the
    // running program shows an error and also leaves it unchanged.
    if (chosen.isEmpty())
        return;
    if (IsOwnProgramFile(chosen)) {
        MessageBox(this, QStringLiteral("Nie możesz wywoływać Rivido!"), QStringLiteral("Uwaga!"), MsgIcon::Error);
        return;
    }
    edPath->setText(chosen);
}

} // namespace mirex
