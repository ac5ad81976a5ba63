// The about box and the note dialog.
#include "frmAbout.h"

#include "settings.h"

#include "ProcessLauncher.h"
#include "ReadableColor.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mirex {

namespace {

// Left and right edges of every painted configuration-file row; each path is elided to fit between
// them.
constexpr int kRowLeft = 108;
constexpr int kRowRight = 400;

// Sizes are in pixels rather than points, so the fixed geometry below lines up with the text.
QFont formFont(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Swaps only the last suffix, because completeBaseName keeps the inner dots: "conf/a.b.ini" with
// ".sci" gives "conf/a.b.sci". A bare name without a folder gets "./" in front, since
// QFileInfo::path gives ".".
QString withExtension(const QString& ini, const QString& extension) {
    const QFileInfo fi(ini);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + extension;
}

// Plain text, so the caption is never read as markup. The colour is blue as readableOn adjusts it
// against the label's own background.
QLabel* linkLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, platform::readableOn(Qt::blue, p.color(QPalette::Window)));
    l->setPalette(p);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// A label that opens an address when clicked.
class TLinkFilter : public QObject {
public:
    // The filter is parented to the label it watches, so both are deleted together.
    TLinkFilter(QObject* parent, QString address) : QObject(parent), address_(std::move(address)) {}
    // The event is passed on, not consumed, so the label still gets every mouse release.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            platform::ProcessLauncher::OpenWithDesktop(address_);
        return QObject::eventFilter(watched, event);
    }

private:
    QString address_;
};

} // namespace

std::vector<TAboutRow> AboutConfigRows(const QString& iniFile) {
    std::vector<TAboutRow> rows;
    const QString blanks = QStringLiteral("  ");
    rows.push_back({iniFile + blanks, QRect(QPoint(kRowLeft, 144), QPoint(kRowRight, 159))});
    rows.push_back({withExtension(iniFile, QStringLiteral(".sci")) + blanks, QRect(QPoint(kRowLeft, 160), QPoint(kRowRight, 180))});
    int top = 160;
    for (const char* extension : {".mirex", ".menu", ".todo"}) {
        const QString path = withExtension(iniFile, QString::fromLatin1(extension));
        if (!QFileInfo::exists(path))
            continue;
        top += 16;
        rows.push_back({path + blanks, QRect(QPoint(kRowLeft, top), QPoint(kRowRight, top + 15))});
    }
    return rows;
}

// IniPath starts as the running configuration file. A caller may replace it before the box is
// shown.
TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent), IniPath(Settings().ConfigFileName) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Informacje o programie"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(formFont(11));
    setAutoFillBackground(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgIcon"));
    icon->setGeometry(8, 8, 49, 49);
    // Without a parent, the icon is empty and the label shows no picture.
    const QIcon programIcon = parent ? parent->windowIcon() : QIcon();
    icon->setPixmap(programIcon.pixmap(48, 48));

    auto* name = new QLabel(QStringLiteral("Mirex"), this);
    name->setObjectName(QStringLiteral("lblName"));
    name->setFont(formFont(21, true));
    name->setGeometry(68, 8, 330, 26);

    lblVersion = new QLabel(QStringLiteral(" Wersja: ") + ProgramVersion(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(68, 36, 330, 16);

    auto* terms = new QLabel(
        QStringLiteral("Mirex jest programem darmowym (freeware). Możesz go używać bez opłat w domu, w szkole i w "
                       "pracy, a także rozpowszechniać w niezmienionej postaci. Program dostarczany jest bez "
                       "żadnej gwarancji: autor nie odpowiada za skutki jego użycia."),
        this);
    terms->setObjectName(QStringLiteral("lblTerms"));
    terms->setWordWrap(true);
    terms->setTextFormat(Qt::PlainText);
    terms->setGeometry(8, 66, 392, 64);
    terms->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* files = new QLabel(QStringLiteral("Pliki konfiguracyjne:"), this);
    files->setObjectName(QStringLiteral("lblFiles"));
    files->setGeometry(8, 144, 98, 16);

    lblMail = linkLabel(QStringLiteral("Napisz do autora"), this);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    lblMail->installEventFilter(new TLinkFilter(
        lblMail, QStringLiteral("mailto:") + Settings().AuthorMail + QStringLiteral("?subject=Mirex")));
    lblHome = linkLabel(QStringLiteral("Strona domowa programu"), this);
    lblHome->setObjectName(QStringLiteral("lblHome"));
    lblHome->installEventFilter(new TLinkFilter(lblHome, Settings().AuthorHomePage));

    btnClose = new QPushButton(QStringLiteral("Zamknij"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    setFixedWidth(410);
    resize(410, 240);
    // This has to come after lblMail, lblHome and btnClose exist, because it moves them.
    raiseHeightForRows();
}

// rows is never empty, because AboutConfigRows always gives the ini and ".sci" rows. With only
// those two rows, the last bottom is 180, so 240 is needed, which is exactly the starting height.
// With the four rows of the example above, 207 + 60 gives 267.
int TAboutForm::NeededClientHeight() const {
    const std::vector<TAboutRow> rows = Rows();
    return rows.back().Box.bottom() + 60;
}

// Only grows the dialog and never shrinks it. The links and the button are then placed relative to
// the final height.
void TAboutForm::raiseHeightForRows() {
    if (height() < NeededClientHeight())
        resize(width(), NeededClientHeight());
    // The links and the button stay at the bottom.
    const int bottom = height();
    lblMail->setGeometry(8, bottom - 40, 200, 15);
    lblHome->setGeometry(8, bottom - 22, 200, 15);
    btnClose->setGeometry(width() - 88, bottom - 34, 80, 26);
}

// Run again at show time, so a changed IniPath or newly created files are taken into account.
void TAboutForm::showEvent(QShowEvent* e) {
    raiseHeightForRows();
    QDialog::showEvent(e);
}

void TAboutForm::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    const std::vector<TAboutRow> rows = Rows();
    for (const TAboutRow& row : rows) {
        p.fillRect(row.Box, palette().color(QPalette::Button));
        // Middle elision keeps both the start of the folder and the file name visible in a narrow
        // box.
        const QString shown = p.fontMetrics().elidedText(row.Text, Qt::ElideMiddle, row.Box.width());
        p.drawText(row.Box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    }
    // Files can appear between paints. The resize is queued so that it does not happen inside the
    // paint handler.
    if (height() < NeededClientHeight())
        QMetaObject::invokeMethod(this, [this] { raiseHeightForRows(); }, Qt::QueuedConnection);
}

TfrmNote::TfrmNote(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(QStringLiteral("Notatka"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(formFont(11));
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setFont(formFont(12));
    // Without this, Tab would be typed into the note.
    memNote->setTabChangesFocus(true);  // Tab goes on to the buttons, as in every small dialog
    memNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnNoteEdit"));
    panel->setFixedHeight(33);
    btnOK = new QPushButton(QStringLiteral("Zapisz"), panel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Anuluj"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(memNote, 1);
    layout->addWidget(panel);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 220);
}

} // namespace mirex
