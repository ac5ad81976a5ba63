// The link dialog and its pure pieces; see the header.
#include "AddLink.h"
#include "HistoryCombo.h"

#include "files_man.h"
#include "dialog_filter.h"

#include "StandardDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QVBoxLayout>

namespace mirex {

// For example, Href "x\y.html", Content "Go", StyleId "k", Target "_blank" and Slashes on give <a
// href="x/y.html" id="k" name="k" target="_blank">Go</a>. The id is written twice, as id and as
// name.
QString BuildLinkTag(const TLinkFields& f) {
    const QString href = f.Slashes ? BackslashesToSlashes(f.Href) : f.Href;
    QString text = QStringLiteral("<a href=\"%1\"").arg(href);
    if (!f.StyleId.isEmpty()) text += QStringLiteral(" id=\"%1\" name=\"%1\"").arg(f.StyleId);
    if (!f.StyleClass.isEmpty()) text += QStringLiteral(" class=\"%1\"").arg(f.StyleClass);
    if (!f.Title.isEmpty()) text += QStringLiteral(" title=\"%1\"").arg(f.Title);
    if (!f.Target.isEmpty()) text += QStringLiteral(" target=\"%1\"").arg(f.Target);
    // The content goes between the tags as it stands, even when empty.
    return text + QLatin1Char('>') + f.Content + QStringLiteral("</a>");
}

QString InitialHref(const QString& linkText) {
    if (linkText.contains(QLatin1Char('@'))) return QStringLiteral("mailto:") + linkText;
    return QStringLiteral("http://");
}

QStringList AnchorTargetsForList(const QString& targets) {
    QStringList out;
    // Lines may end in CRLF, LF or CR.
    for (QString line : targets.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        line = line.trimmed();
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        // Text before the first "#" is dropped only when "#" is not already first; a line with no
        // "#" is kept whole. For example, href="#top" x becomes #top" x, and then #top after the
        // quote cut below.
        if (hash > 0) line.remove(0, hash);
        const qsizetype quote = line.indexOf(QLatin1Char('"'));
        if (quote >= 0) line.truncate(quote);
        // Duplicates keep their first place, so the list follows the document's order.
        if (!line.isEmpty() && !out.contains(line)) out << line;
    }
    return out;
}

// Without a document the chosen path is returned unchanged.
QString RelativeToDocument(const QString& file, const QString& documentFileName) {
    if (documentFileName.isEmpty()) return file;
    return QDir(QFileInfo(documentFileName).absolutePath()).relativeFilePath(file);
}

TAddLinkForm::TAddLinkForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddLinkForm"));
    setWindowTitle(QStringLiteral("Wstaw odnośnik"));

    cbHref = new QComboBox(this);
    cbHref->setObjectName(QStringLiteral("cbHref"));
    platform::makeHistoryCombo(cbHref);
    cbHref->addItems({QStringLiteral("http://"), QStringLiteral("ftp://"), QStringLiteral("mailto:")});
    cbHref->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("&Przeglądaj..."), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->setAutoDefault(false);
    edAContent = new QLineEdit(this);
    edAContent->setObjectName(QStringLiteral("edAContent"));
    edTitle = new QLineEdit(this);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    cbTarget = new QComboBox(this);
    cbTarget->setObjectName(QStringLiteral("cbTarget"));
    // The entries go in at the bottom, and the last one is empty, so "no target" can be picked
    // from the list.
    platform::makeHistoryCombo(cbTarget, QComboBox::InsertAtBottom);
    cbTarget->addItems({QStringLiteral("_blank"), QStringLiteral("_parent"), QStringLiteral("_top"),
                        QStringLiteral("_self"), QString()});
    edStyleClass = new QLineEdit(this);
    edStyleClass->setObjectName(QStringLiteral("edStyleClass"));
    edStyleID = new QLineEdit(this);
    edStyleID->setObjectName(QStringLiteral("edStyleID"));
    CheckBox1 = new QCheckBox(QStringLiteral("&Zamieniaj w nazwie elementu docelowego znaki \\ na /"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);

    auto* form = new QFormLayout;
    auto* hrefRow = new QHBoxLayout;
    hrefRow->addWidget(cbHref, 1);
    hrefRow->addWidget(browse);
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label(QStringLiteral("&Element docelowy (href)"), cbHref), hrefRow);
    form->addRow(label(QStringLiteral("&Treść odnośnika"), edAContent), edAContent);
    form->addRow(label(QStringLiteral("&Opis (title)"), edTitle), edTitle);
    form->addRow(label(QStringLiteral("Okno &docelowe (target)"), cbTarget), cbTarget);

    auto* style = new QGroupBox(QStringLiteral("Ustawienia stylu"), this);
    auto* styleForm = new QFormLayout(style);
    styleForm->addRow(QStringLiteral("class"), edStyleClass);
    styleForm->addRow(QStringLiteral("id"), edStyleID);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* insert = buttons->addButton(QStringLiteral("&Wstaw"), QDialogButtonBox::AcceptRole);
    insert->setObjectName(QStringLiteral("btnInsert"));
    insert->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Anuluj"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(style);
    layout->addWidget(CheckBox1);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &TAddLinkForm::BrowseClicked);
    connect(insert, &QPushButton::clicked, this, &TAddLinkForm::InsertClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl+Down and both Ctrl+Enter keys all run CopyDown.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Down), QKeySequence(Qt::CTRL | Qt::Key_Return),
          QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &TAddLinkForm::CopyDown);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), this), &QShortcut::activated, this,
            &TAddLinkForm::CopyUp);
}

// Matching is exact and case-sensitive, so "A.html" and "a.html" become two entries; empty text is
// never added.
void TAddLinkForm::AddHref(const QString& href) {
    if (!href.isEmpty() && cbHref->findText(href, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        cbHref->addItem(href);
}

// Content comes from the selection and the target is proposed from it. Title and target are
// cleared, while class and id carry over between showings.
void TAddLinkForm::PrepareShow() {
    edAContent->setText(LinkText);
    cbHref->setEditText(InitialHref(LinkText));
    edTitle->clear();
    cbTarget->setEditText(QString());
    cbHref->setFocus();
    cbHref->lineEdit()->selectAll();
}

// Result is reset first so an earlier showing's Accepted is not reused. False only when
// runModalDialog fails.
bool TAddLinkForm::Execute() {
    PrepareShow();
    setResult(QDialog::Rejected);
    if (!platform::runModalDialog(this, QStringLiteral("TAddLinkForm"))) return false;
    // A scripted OK that did not press the button stands for "Wstaw".
    if (result() != QDialog::Accepted) InsertClicked();
    return true;
}

namespace {
void FocusSelected(QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
}
} // namespace

// With focus in the content field, the content is copied down into title. Anywhere else, the
// target is copied down into content. Focus then follows the copy.
void TAddLinkForm::CopyDown() {
    if (edAContent->hasFocus()) {
        edTitle->setText(edAContent->text());
        FocusSelected(edTitle);
    } else {
        edAContent->setText(cbHref->currentText());
        FocusSelected(edAContent);
    }
}

// The mirror of CopyDown: from title, the title goes up into content; anywhere else, the content
// goes up into the target.
void TAddLinkForm::CopyUp() {
    if (edTitle->hasFocus()) {
        edAContent->setText(edTitle->text());
        FocusSelected(edAContent);
    } else {
        cbHref->setEditText(edAContent->text());
        FocusSelected(cbHref->lineEdit());
    }
}

void TAddLinkForm::BrowseClicked() {
    const QString file =
        platform::chooseOpenFile(this, QStringLiteral("Wskaż plik"), BrowseFolder,
                                 DialogFilterForQt(QStringLiteral("Wszystkie pliki (*.*)|*.*")));
    // A cancelled dialog or a name that is not a regular file, such as a folder, leaves the target
    // as it was.
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    cbHref->setEditText(RelativeToDocument(file, DocumentFileName));
}

void TAddLinkForm::InsertClicked() {
    TLinkFields f;
    f.Slashes = CheckBox1->isChecked();
    f.Href = cbHref->currentText();
    f.Content = edAContent->text();
    f.Title = edTitle->text();
    f.Target = cbTarget->currentText();
    f.StyleClass = edStyleClass->text();
    f.StyleId = edStyleID->text();
    // The history keeps the target in the same slash form the element uses.
    AddHref(f.Slashes ? BackslashesToSlashes(f.Href) : f.Href);
    // Overwrites LinkText, so the selection it held on entry is gone.
    LinkText = BuildLinkTag(f);
    accept();
}

} // namespace mirex
