// The image dialog and its pure pieces; see the header.
#include "AddGraph.h"
#include "RegularFile.h"

#include "AddLink.h"
#include "files_man.h"
#include "dialog_filter.h"

#include "StandardDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

namespace mirex {

// The tag is built from the fields in a fixed order. For example, Src "img\a.png", Alt "x", Width
// "10" and Slashes on give <img src="img/a.png" alt="x" width="10" />.
QString BuildImageTag(const TImageFields& f) {
    const QString src = f.Slashes ? BackslashesToSlashes(f.Src) : f.Src;
    QString text = QStringLiteral("<img src=\"%1\" alt=\"%2\"").arg(src, f.Alt);
    // The optional attributes in the order they are written; each pairs an attribute name with a
    // pointer to its field in f.
    const std::pair<const char*, const QString*> optional[] = {{"title", &f.Title},
                                                               {"width", &f.Width},
                                                               {"height", &f.Height},
                                                               {"class", &f.StyleClass},
                                                               {"id", &f.StyleId}};
    // Empty optional fields are left out entirely. Alt is the exception: it is always written,
    // even as alt="".
    for (const auto& [name, value] : optional)
        if (!value->isEmpty()) text += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), *value);
    return text + QStringLiteral(" />");
}

// Each failure returns at once, with Message filled and Preview null. Size can still be valid when
// only the decode failed.
TPictureInfo ReadPicture(const QString& path, const QSize& box) {
    TPictureInfo info;
    // Only a regular file: a pipe or device at the name would block or never end the reader.
    QFile file;
    // The reader works on this open QFile rather than on the path, so it reads the same regular
    // file that was checked here.
    if (!platform::openRegularFile(file, path).ok) {
        info.Message = QStringLiteral("Nie można odczytać obrazu z tego pliku.");
        return info;
    }
    QImageReader reader(&file);
    // The format is taken from the bytes rather than the extension, so a misnamed picture still
    // reads.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        info.Message = QStringLiteral("Nie można odczytać obrazu z tego pliku.");
        return info;
    }
    // The size comes from the header alone, before any decoding. It stays invalid for formats that
    // cannot tell it this way.
    info.Size = reader.size();
    // Decode no larger than the preview box: formats that can (JPEG, SVG) then never build the whole
    // picture, and the others stay within the readers' allocation limit or fail cleanly.
    if (info.Size.isValid() && box.isValid() &&
        (info.Size.width() > box.width() || info.Size.height() > box.height()) &&
        reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(info.Size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // Null for a damaged file or one over the readers' allocation limit.
    QImage image = reader.read();
    if (image.isNull()) {
        // When the header gave a size, the message names it, so the user learns the picture's
        // dimensions even without a preview.
        info.Message = info.Size.isValid()
                           ? QStringLiteral("Obraz %1 × %2 jest uszkodzony lub zbyt duży, aby go pokazać.")
                                 .arg(info.Size.width())
                                 .arg(info.Size.height())
                           : QStringLiteral("Nie można odczytać obrazu z tego pliku.");
        return info;
    }
    // A scaled size is only requested when the header size was valid. So in this branch the image
    // was decoded unscaled, and its size is the picture's real size.
    if (!info.Size.isValid()) info.Size = image.size();
    // Formats without the ScaledSize option arrive at full size. This second, smooth scaling keeps
    // every preview within the box.
    if (box.isValid() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    info.Preview = image;
    return info;
}

namespace {
// The filter of the picture dialog, in the stored form.
const char kPictureFilter[] =
    "Wszystkie obrazy "
    "(*.jpg;*.jpeg;*.bmp;*.png;*.ico;*.emf;*.wmf;*.gif)|*.jpg;*.jpeg;*.bmp;*.png;*.ico;*.emf;*.wmf;*.gif|"
    "Obrazy JPEG (*.jpg)|*.jpg|Obrazy JPEG (*.jpeg)|*.jpeg|Bitmapy (*.bmp)|*.bmp|Obrazy PNG (*.png)|*.png|"
    "Icony (*.ico)|*.ico|Metapliki rozszerzone (*.emf)|*.emf|Metapliki (*.wmf)|*.wmf|Obrazy GIF "
    "(*.gif)|*.gif|"
    "Wszystkie pliki (*.*)|*.*";

// Focus plus select-all, so the next keystroke replaces the field's whole text.
void FocusSelected(QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
}
} // namespace

TAddGraphForm::TAddGraphForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddGraphForm"));
    setWindowTitle(QStringLiteral("Wstaw grafikę"));
    setSizeGripEnabled(true);
    setMinimumSize(400, 355);

    // Each line edit is owned by the dialog and named for lookup by object name.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edSrc = edit("edSrc");
    edAlt = edit("edAlt");
    edTitle = edit("edTitle");
    edWidth = edit("edWidth");
    edHeight = edit("edHeight");
    edStyleClass = edit("edStyleClass");
    edStyleID = edit("edStyleID");
    // A single validator, shared by both size fields, accepts only digits and dots in any number;
    // an empty field passes.
    auto* sizeChars = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    edWidth->setValidator(sizeChars);
    edHeight->setValidator(sizeChars);
    chbUnixSlash = new QCheckBox(QStringLiteral("Zamień znaki \\ na /"), this);
    chbUnixSlash->setObjectName(QStringLiteral("chbUnixSlash"));
    // Checked by default, matching TImageFields::Slashes.
    chbUnixSlash->setChecked(true);
    auto* browse = new QPushButton(QStringLiteral("&Przeglądaj..."), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    // Without auto-default, Enter in a field goes to the default "Wstaw" button instead of opening
    // the file dialog.
    browse->setAutoDefault(false);

    iPicture = new QLabel(this);
    iPicture->setObjectName(QStringLiteral("iPicture"));
    iPicture->setAlignment(Qt::AlignCenter);
    iPicture->setFrameShape(QFrame::StyledPanel);
    iPicture->setMinimumSize(150, 150);
    // Ignored: the pixmap shown must never make the dialog grow.
    iPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lblPictureInfo = new QLabel(this);
    lblPictureInfo->setObjectName(QStringLiteral("lblPictureInfo"));
    lblPictureInfo->setWordWrap(true);
    lblPictureInfo->setAlignment(Qt::AlignCenter);

    // The buddy lets the label's & mnemonic move focus to its field.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* fields = new QFormLayout;
    auto* srcRow = new QHBoxLayout;
    srcRow->addWidget(edSrc, 1);
    srcRow->addWidget(browse);
    fields->addRow(label(QStringLiteral("&Nazwa pliku (src)"), edSrc), srcRow);
    fields->addRow(label(QStringLiteral("&Opis (alt)"), edAlt), edAlt);
    fields->addRow(label(QStringLiteral("Opis (t&itle)"), edTitle), edTitle);
    fields->addRow(label(QStringLiteral("&Szerokość"), edWidth), edWidth);
    fields->addRow(label(QStringLiteral(" W&ysokość"), edHeight), edHeight);
    auto* style = new QGroupBox(QStringLiteral("Ustawienia stylu"), this);
    auto* styleForm = new QFormLayout(style);
    styleForm->addRow(QStringLiteral("class"), edStyleClass);
    styleForm->addRow(QStringLiteral("id"), edStyleID);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(style);
    left->addWidget(chbUnixSlash);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(iPicture, 1);
    right->addWidget(lblPictureInfo);
    auto* top = new QHBoxLayout;
    // The fields take three parts of the width and the preview two.
    top->addLayout(left, 3);
    top->addLayout(right, 2);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* insert = buttons->addButton(QStringLiteral("&Wstaw"), QDialogButtonBox::AcceptRole);
    insert->setObjectName(QStringLiteral("btnInsert"));
    insert->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Anuluj"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &TAddGraphForm::BrowseClicked);
    connect(insert, &QPushButton::clicked, this, &TAddGraphForm::InsertClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl+Down copies alt into title; Ctrl+Up copies title back into alt. Each then focuses and
    // selects the field it filled.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), this), &QShortcut::activated, this, [this] {
        edTitle->setText(edAlt->text());
        FocusSelected(edTitle);
    });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), this), &QShortcut::activated, this, [this] {
        edAlt->setText(edTitle->text());
        FocusSelected(edAlt);
    });
}

// Runs before each showing. TagText, which holds the editor's selection on entry, seeds both alt
// and title. Class and id are not cleared, so they carry over between showings.
void TAddGraphForm::PrepareShow() {
    // A null image makes ShowPreview clear the pixmap.
    preview_ = QImage();
    ShowPreview();
    lblPictureInfo->clear();
    edAlt->setText(TagText);
    edTitle->setText(TagText);
    edWidth->clear();
    edHeight->clear();
    edSrc->clear();
    edSrc->setFocus();
}

// Result is reset to Rejected first, so an Accepted left from an earlier showing is not read as
// this one's. Returns false exactly when runModalDialog does.
bool TAddGraphForm::Execute() {
    PrepareShow();
    setResult(QDialog::Rejected);
    if (!platform::runModalDialog(this, QStringLiteral("TAddGraphForm"))) return false;
    // When the modal run succeeds without the button having accepted, the tag is built from the
    // fields anyway. So a true return always leaves a fresh TagText.
    if (result() != QDialog::Accepted) InsertClicked();
    return true;
}

// The filter is kept in the stored "caption|mask" form and converted for the Qt dialog. An empty
// result means the user cancelled, and nothing changes.
void TAddGraphForm::BrowseClicked() {
    const QString file = platform::chooseOpenFile(this, QStringLiteral("Wskaż obraz"), PictureFolder,
                                                  DialogFilterForQt(QString::fromUtf8(kPictureFilter)));
    if (!file.isEmpty()) UsePicture(file);
}

void TAddGraphForm::UsePicture(const QString& file) {
    // Read for a preview box of a sensible size, whatever the label's size is now.
    const TPictureInfo info = ReadPicture(file, QSize(800, 800));
    preview_ = info.Preview;
    lblPictureInfo->setText(info.Message);
    ShowPreview();
    // With no DocumentFileName the full path is used; otherwise the path is made relative to the
    // document's folder.
    edSrc->setText(RelativeToDocument(file, DocumentFileName));
    // An unreadable picture has no size to give: the fields stay empty rather than making the image
    // zero pixels large.
    edWidth->setText(info.Size.isValid() ? QString::number(info.Size.width()) : QString());
    edHeight->setText(info.Size.isValid() ? QString::number(info.Size.height()) : QString());
    // Alt is the field still to fill once the picture gives source and size.
    FocusSelected(edAlt);
}

// The picture is only ever shrunk to the label's contents, never enlarged. expandedTo keeps the
// box at least 1×1 before the layout has given the label a size.
void TAddGraphForm::ShowPreview() {
    if (preview_.isNull()) {
        iPicture->setPixmap(QPixmap());
        return;
    }
    const QSize box = iPicture->contentsRect().size();
    QImage shown = preview_;
    if (shown.width() > box.width() || shown.height() > box.height())
        shown = shown.scaled(box.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    iPicture->setPixmap(QPixmap::fromImage(shown));
}

// Rescaling starts from preview_, which is kept at up to 800×800, not from the shown pixmap. So
// growing the dialog sharpens the preview again.
void TAddGraphForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    ShowPreview();
}

// Overwrites TagText, so the selection it held on entry is gone. accept() then ends the modal run
// with Accepted.
void TAddGraphForm::InsertClicked() {
    TImageFields f;
    f.Slashes = chbUnixSlash->isChecked();
    f.Src = edSrc->text();
    f.Alt = edAlt->text();
    f.Title = edTitle->text();
    f.Width = edWidth->text();
    f.Height = edHeight->text();
    f.StyleClass = edStyleClass->text();
    f.StyleId = edStyleID->text();
    TagText = BuildImageTag(f);
    accept();
}

} // namespace mirex
