// The tip window in its two modes and the one-time notice.
#include "tipform.h"

#include "Options.h"
#include "WindowControl.h"

#include <DialogSeam.h>
#include <TaskDialog.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

// Holds the one tip window. As a QPointer it reads null once that window is destroyed, including a
// tips window freed by WA_DeleteOnClose, so callers test it before use.
QPointer<TKvexTipForm> KvexTipForm;

namespace {

// "TIPS" written upwards under the picture.
class UpwardsLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The text is painted turned a quarter turn, so the hint is the plain label's hint with width
    // and height swapped: a label wanting 40 by 14 asks for 14 by 40.
    QSize sizeHint() const override
    {
        const QSize s = QLabel::sizeHint();
        return {s.height(), s.width()};
    }
    // Kept equal to sizeHint so the layout never squeezes the column narrower than the turned
    // text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Moving the origin to the bottom edge and rotating by -90 degrees makes x run upwards along
    // the widget's height, which is why each rectangle is height by width. The text is drawn
    // twice: first in the palette's Mid colour one pixel off as a shadow, then in the window text
    // colour on top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.translate(0, height());
        p.rotate(-90);
        p.setPen(palette().color(QPalette::Mid));
        p.drawText(QRect(1, 1, height(), width()), Qt::AlignCenter, text());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
    }
};

} // namespace

TKvexTipForm::TKvexTipForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("KvexTipForm"));
    setWindowTitle(QStringLiteral("Tip"));
    // Stays above other windows and has only a title bar, a system menu and a close button, with
    // no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(500, 200);
    resize(492, 171);

    TipImage = new QLabel(this);
    TipImage->setObjectName(QStringLiteral("TipImage"));
    TipImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    TipImage->setFixedSize(24, 24);
    RzLabel1 = new UpwardsLabel(QStringLiteral("TIPS"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setBold(true);
    RzLabel1->setFont(verdana);
    TipTextBox = new QPlainTextEdit(this);
    TipTextBox->setObjectName(QStringLiteral("TipTextBox"));
    TipTextBox->setReadOnly(true);
    TipTextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TipTextBox->setFont(QFont(QStringLiteral("Verdana")));
    NotAgainCheckBox = new QCheckBox(QStringLiteral("&Do not show this again"), this);
    NotAgainCheckBox->setObjectName(QStringLiteral("NotAgainCheckBox"));
    PreviousTipButton = new QPushButton(QStringLiteral("&Previous Tip"), this);
    PreviousTipButton->setObjectName(QStringLiteral("PreviousTipButton"));
    // Previous and Next are not auto-default, so Enter goes to OK, the default button, and closes
    // the window instead of stepping through tips.
    PreviousTipButton->setAutoDefault(false);
    NextTipButton = new QPushButton(QStringLiteral("&Next Tip"), this);
    NextTipButton->setObjectName(QStringLiteral("NextTipButton"));
    NextTipButton->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);

    auto* side = new QVBoxLayout;
    side->addWidget(TipImage);
    side->addWidget(RzLabel1, 0, Qt::AlignHCenter);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(side);
    top->addWidget(TipTextBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(NotAgainCheckBox);
    bottom->addStretch(1);
    bottom->addWidget(PreviousTipButton);
    bottom->addWidget(NextTipButton);
    bottom->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // OK goes through accept and so through done, which saves the state. The window's close button
    // goes through closeEvent, which saves it too.
    connect(NextTipButton, &QPushButton::clicked, this, &TKvexTipForm::ShowNextTip);
    connect(PreviousTipButton, &QPushButton::clicked, this, &TKvexTipForm::ShowPreviousTip);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    // The stored placement is shared by every tip window. Without a program object the window
    // keeps the size set above.
    if (theprogram)
        RestoreFormPlacement(theprogram->interfaceinfo->tipformposition, this);
}

// A window destroyed without being closed still saves its placement and tips state. This happens
// when ShowTipOnce's window goes out of scope or when a replaced window is freed by deleteLater.
TKvexTipForm::~TKvexTipForm() { SaveTipState(); }

void TKvexTipForm::SetTipText(const QString& text)
{
    // Windows line ends are turned into one break before lone carriage returns are. The order
    // matters: otherwise a CR LF pair would become two breaks. "a" CR LF "b" CR "c" becomes three
    // lines.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TipTextBox->setPlainText(lines);
    // A new tip starts at its top even when the previous one was scrolled down.
    TipTextBox->verticalScrollBar()->setValue(0);
}

void TKvexTipForm::SetupTips()
{
    // Single-text mode keeps the title and text already set, and the check box keeps its default
    // caption.
    if (!hastips) {
        PreviousTipButton->hide();
        NextTipButton->hide();
        NotAgainCheckBox->setChecked(false);
        return;
    }
    // The table counts only up to its first empty text, so {"a","b","","c"} gives a count of 2 and
    // "c" is never shown.
    tipcount = 0;
    while (tipcount < tips.size() && !tips[tipcount].isEmpty())
        ++tipcount;
    // A stored index past the end is pulled back to the last tip, so the step below wraps it to
    // the first: with 5 tips an index of 7 becomes 4 and then 0. With no tips the index becomes -1
    // and nothing is shown.
    if (tipindex >= tipcount)
        tipindex = tipcount - 1;
    // Advancing rather than showing the stored index means each opening shows the tip after the
    // last one seen.
    ShowNextTip();
    PreviousTipButton->show();
    NextTipButton->show();
    NotAgainCheckBox->setText(QStringLiteral("&Show tips at startup"));
    // In tips mode a ticked box means show at start-up, the opposite sense of the single-text
    // caption.
    NotAgainCheckBox->setChecked(showatstartup != 0);
}

void TKvexTipForm::ShowNextTip()
{
    // With no tips there is nothing to step through (and no count to wrap by).
    if (!hastips || tipcount <= 0)
        return;
    // Wraps at both ends: from the last index, 4 of 5, it goes to 0, and a negative index also
    // starts again at 0.
    tipindex = (tipindex + 1 >= tipcount || tipindex + 1 < 0) ? 0 : tipindex + 1;
    ShowTip();
}

void TKvexTipForm::ShowPreviousTip()
{
    if (!hastips || tipcount <= 0)
        return;
    // From 0, or from an index at or past the count, it goes to the last tip, tipcount - 1.
    tipindex = (tipindex - 1 < 0 || tipindex - 1 >= tipcount) ? tipcount - 1 : tipindex - 1;
    ShowTip();
}

void TKvexTipForm::ShowTip()
{
    // Guards the table lookup when the index is out of range, as it is after SetupTips with no
    // tips.
    if (tipindex < 0 || tipindex >= tipcount)
        return;
    SetTipText(tips[tipindex]);
    // The title counts from 1: index 0 of 5 shows "Tip #1 of 5".
    setWindowTitle(QStringLiteral("Tip #%1 of %2").arg(tipindex + 1).arg(tipcount));
}

void TKvexTipForm::SaveTipState()
{
    if (!theprogram)
        return;
    interfaceclass& ui = *theprogram->interfaceinfo;
    // The placement is saved in both modes. Only the tips window has a start-up box, an index and
    // a flag to save.
    SaveFormPlacement(ui.tipformposition, this);
    if (!hastips)
        return;
    // showatstartup is read back from the box here. tipcurrentindex keeps the index shown, so the
    // next opening starts after it.
    showatstartup = NotAgainCheckBox->isChecked() ? 1 : 0;
    ui.tipcurrentindex = tipindex;
    if (showatstartup)
        ui.tipflags |= kTipShowAtStartup;
    else
        ui.tipflags &= ~kTipShowAtStartup;
}

void TKvexTipForm::closeEvent(QCloseEvent* event)
{
    SaveTipState();
    QDialog::closeEvent(event);
}

void TKvexTipForm::done(int result)
{
    SaveTipState();
    QDialog::done(result);
}

bool ShowTipOnce(const QString& text, uint32_t& word, uint32_t bit, int flags)
{
    // Start-up counts as complete only when the program object exists and says so.
    const bool complete = theprogram && theprogram->volatileinfo->startupcomplete;
    // Without kTipOnceAlways the window is shown only when the bit is set and start-up is
    // complete. A clear bit, for example, returns false without touching the word.
    if (!(flags & kTipOnceAlways) && (!(word & bit) || !complete))
        return false;
    // One tip window at a time: a tips window open now goes first (it keeps its state as it goes).
    if (KvexTipForm) {
        TKvexTipForm* old = KvexTipForm.data();
        // The pointer is cleared before the old window is hidden and queued for deletion. Nothing
        // then finds it through KvexTipForm while deleteLater waits for the event loop.
        KvexTipForm = nullptr;
        old->SaveTipState();
        old->hide();
        old->deleteLater();
    }
    // The window lives on this function's stack and has no owner. KvexTipForm points at it only
    // until the function returns.
    TKvexTipForm form(nullptr);
    KvexTipForm = &form;
    form.SetTipText(text);
    // With hastips false this only hides Previous and Next and unticks the box, so every notice
    // starts unticked.
    form.SetupTips();
    // Offered to the dialog seam like every box: the text, the check box and the window itself.
    platform::DialogRequest request;
    request.source = QStringLiteral("TipOnce");
    // The caption is the plain "Tip" title, since single-text mode never changes it.
    request.caption = form.windowTitle();
    request.text = text;
    request.verificationText = form.NotAgainCheckBox->text();
    request.verificationChecked = form.NotAgainCheckBox->isChecked();
    request.buttons = {{platform::IDOK, QStringLiteral("OK")}};
    request.escapeAllowed = true;
    request.escapeResult = platform::IDOK;
    request.dialog = &form;
    // When the seam answers the request, the window is never run and only a returned check-box
    // state is applied. Otherwise the window runs modally above the program.
    if (std::optional<platform::DialogAnswer> answer = platform::DialogSeam::intercept(request)) {
        if (answer->verificationChecked)
            form.NotAgainCheckBox->setChecked(*answer->verificationChecked);
    } else {
        platform::execAboveProgram(&form);
    }
    // A ticked box clears the bit, so the next call with that bit returns false. An unticked box
    // sets it again.
    if (form.NotAgainCheckBox->isChecked())
        word &= ~bit;
    else
        word |= bit;
    KvexTipForm = nullptr;
    return true;
}

void ShowTipsWindow(const QStringList& table, bool force, QWidget* owner)
{
    if (KvexTipForm && KvexTipForm->TipsMode()) {
        KvexTipForm->show();
        KvexTipForm->raise();
        KvexTipForm->activateWindow();
        return;
    }
    if (!theprogram)
        return;
    interfaceclass& ui = *theprogram->interfaceinfo;
    if (!force && !(ui.tipflags & kTipShowAtStartup))
        return;
    if (KvexTipForm) {
        TKvexTipForm* old = KvexTipForm.data();
        KvexTipForm = nullptr;
        old->hide();
        old->deleteLater();
    }
    auto* form = new TKvexTipForm(owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setModal(false);
    form->tips = table;
    form->hastips = true;
    form->tipindex = ui.tipcurrentindex;
    form->showatstartup = (ui.tipflags & kTipShowAtStartup) ? 1 : 0;
    KvexTipForm = form;
    form->SetupTips();
    form->show();
}
