// The transfer progress window: running (Cancel, moving bar), done (Close, " DONE", full bar), closed
// (hidden, queued for freeing).
#include "updatecheckform.h"
#include "IntStoreW.h"

#include "Options.h"
#include "PointerArrayManagerW.h"
#include "WindowControl.h"
#include "WindowHelpers.h"
#include "WindowServices.h"
#include "fileinfoextraclass.h"

#include <EditDocument.h>
#include <EditView.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns the program's interface record, or null when either the program or its record is absent;
// every caller checks for null, so the window still works without stored options.
interfaceclass* Interface() {
    return theprogram && theprogram->interfaceinfo ? theprogram->interfaceinfo.get() : nullptr;
}

// Tab, Return and Escape belong to the window (focus, the default button and the cancel role), not to the
// log: the editor would keep Escape for itself, and Cancel or Close would then not answer it.
class NoTabReturnFilter : public QObject {
public:
    using QObject::QObject;
    // Only key presses are filtered. Returning true swallows the key so the editor never sees it;
    // returning false passes it on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Tab walks forward and Backtab walks backward through the focus chain, starting from
            // the widget that received the key.
            QWidget* next = key->key() == Qt::Key_Tab ? widget->nextInFocusChain() : widget->previousInFocusChain();
            // The view's own inner widgets are skipped: the focus leaves the log.
            QWidget* view = platform::EditView::of(widget);
            if (!view) view = widget;
            // The walk passes over the log view, anything inside it, and widgets that are hidden,
            // disabled or take no Tab focus. It stops if it comes back round to the starting
            // widget, so a window with no other target leaves the focus where it is.
            while (next && next != widget && (next == view || (view && view->isAncestorOf(next)) ||
                                               !(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() ||
                                               !next->isEnabled()))
                next = key->key() == Qt::Key_Tab ? next->nextInFocusChain() : next->previousInFocusChain();
            if (next && next != widget) next->setFocus(key->key() == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // Tab is consumed even when no target was found, so it never reaches the log as text.
            return true;
        }
        // Only a bare Escape is taken here; with modifiers it goes on to the editor.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // The window overrides reject() to route to Cancel or Close, so Escape follows the
            // same rule as the title-bar close button.
            if (auto* dialog = qobject_cast<QDialog*>(widget->window())) {
                dialog->reject();
                return true;
            }
            return false;
        }
        // Return and Enter press the first enabled default button. With none enabled, the key is
        // still swallowed and never reaches the log.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (auto* dialog = qobject_cast<QDialog*>(widget->window()))
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->isDefault() && button->isEnabled()) {
                        button->click();
                        return true;
                    }
            return true;
        }
        return false;
    }
};

} // namespace

// A null view is ignored.
void SetupProgressEditView(platform::EditView* view) {
    if (!view) return;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // If the named family is not fixed pitch on this system, the system's fixed font takes its
    // place, so the log's columns still line up.
    if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    view->setBaseStyle(view->palette().color(QPalette::Text), view->palette().color(QPalette::Base), font);
    view->hideMargins();
    view->setLineNumbersVisible(true);
    view->setMarginsFont(font);
    // The sample text sizes the line-number margin to the width of four digits.
    view->setLineNumberWidth(QStringLiteral("0000"));
    view->setCaretLineVisible(true);
    view->setWrap(platform::EditWrap::None);
    // The filter is parented to the view, so it is freed together with the view.
    view->installEditorEventFilter(new NoTabReturnFilter(view));
    // Tab width and the editor colours as every view has them.
    windowServices().SetupEditView(view, editviewkind::Progress);
    // Read-only is set after the common setup so that the user cannot type into the log;
    // AddLogLine lifts it only for the moment of each append.
    if (view->editDocument()) view->editDocument()->setReadOnly(true);
}

TUpdateCheckForm::TUpdateCheckForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Tagsmith: Checking for Updates"));
    // Only a title bar, a system menu and a close button are asked for; no minimise or maximise
    // hints are set.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The window is modeless. For a synchronous request, CloseBtnClick enables the main form
    // again.
    setModal(false);
    setMinimumSize(500, 250);
    resize(542, 371);

    MainLabel = new QLabel(QStringLiteral("Checking for updates, please wait..."), this);
    MainLabel->setObjectName(QStringLiteral("MainLabel"));
    MainLabel->setTextFormat(Qt::PlainText);
    MainLabel->setWordWrap(true);
    AdvProgressBar1 = new QProgressBar(this);
    AdvProgressBar1->setObjectName(QStringLiteral("AdvProgressBar1"));
    AdvProgressBar1->setRange(0, 0);  // a moving bar while the size is unknown
    AdvProgressBar1->setTextVisible(false);
    BytesLabel = new QLabel(QStringLiteral("0 bytes received"), this);
    BytesLabel->setObjectName(QStringLiteral("BytesLabel"));
    // The window owns the document, not the view, so AddLogLine and LogText reach it directly.
    ProgressEditDocument = new platform::EditDocument(this);
    ProgressEdit = new platform::EditView(this);
    ProgressEdit->setObjectName(QStringLiteral("ProgressEdit"));
    ProgressEdit->setEditDocument(ProgressEditDocument);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    AutoCloseCheckBox = new QCheckBox(QStringLiteral("&Automatically close this dialog when done"), BottomPanel);
    AutoCloseCheckBox->setObjectName(QStringLiteral("AutoCloseCheckBox"));
    KeepOnTopCheckBox = new QCheckBox(QStringLiteral("&Keep window on top"), BottomPanel);
    KeepOnTopCheckBox->setObjectName(QStringLiteral("KeepOnTopCheckBox"));
    CloseBtn = new QPushButton(QStringLiteral("Close"), BottomPanel);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // Close is the default button, so Return closes the window once it is done. Cancel is never
    // auto-default, so Return cannot abort the transfer.
    CloseBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), BottomPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto* checks = new QVBoxLayout;
    checks->addWidget(AutoCloseCheckBox);
    checks->addWidget(KeepOnTopCheckBox);
    auto* bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addLayout(checks);
    bottom->addStretch();
    bottom->addWidget(CloseBtn);
    bottom->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MainLabel);
    layout->addWidget(AdvProgressBar1);
    layout->addWidget(BytesLabel);
    // Stretch factor 1 gives the log all the extra height when the window is resized.
    layout->addWidget(ProgressEdit, 1);
    layout->addWidget(BottomPanel);

    connect(CancelBtn, &QPushButton::clicked, this, &TUpdateCheckForm::CancelBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TUpdateCheckForm::CloseBtnClick);
    connect(AutoCloseCheckBox, &QCheckBox::clicked, this, &TUpdateCheckForm::AutoCloseCheckBoxClick);
    connect(KeepOnTopCheckBox, &QCheckBox::clicked, this, &TUpdateCheckForm::KeepOnTopCheckBoxClick);

    // Placement is restored only when a stored position list exists. Without an interface record,
    // keepontop stays 0.
    if (interfaceclass* ui = Interface()) {
        if (!ui->openfromwebprogressformposition.isEmpty()) RestorePlacement();
        keepontop = (ui->flags4 & kProgressKeepOnTop) ? 1 : 0;
    }
}

TUpdateCheckForm::~TUpdateCheckForm() {
    // The request's link back is cleared only while it still points at this window.
    if (request && request->progresswindow == this) request->progresswindow.clear();
}

bool TUpdateCheckForm::Synchronous() const {
    // With no request this is false, so after Close has dropped the request the window no longer
    // counts as synchronous.
    return request && (request->requestflags & webrequest::Synchronous);
}

void TUpdateCheckForm::AddLogLine(const QString& text) {
    ProgressEditDocument->setReadOnly(false);
    ProgressEditDocument->appendLine(text);
    ProgressEditDocument->setReadOnly(true);
    // Scrolls so that the newest line is the first one visible; qMax keeps the index at 0 for an
    // empty document.
    ProgressEdit->setFirstVisibleLine(qMax(0, ProgressEditDocument->lineCount() - 1));
}

void TUpdateCheckForm::ShowBytes(qint64 received, qint64 total) {
    const QLocale locale;
    if (total > 0) {
        // A known total turns the moving bar into a 0 to 1000 scale in tenths of a percent. For
        // example, 250000 of 1000000 bytes gives 250.
        if (AdvProgressBar1->maximum() != 1000) AdvProgressBar1->setRange(0, 1000);
        // The product is taken in qint64, and the result is clamped, so receiving more than the
        // stated total shows a full bar.
        AdvProgressBar1->setValue(int(qBound<qint64>(qint64(0), received * 1000 / total, qint64(1000))));
        BytesLabel->setText(QStringLiteral("%1 of %2 bytes received").arg(locale.toString(received), locale.toString(total)));
    } else {
        // With a zero or unknown total the bar keeps moving and only the count changes; the locale
        // adds digit grouping.
        BytesLabel->setText(QStringLiteral("%1 bytes received").arg(locale.toString(received)));
    }
}

QString TUpdateCheckForm::LogText() const {
    return ProgressEditDocument->text();
}

void TUpdateCheckForm::SetDoneState() {
    // donestate makes this run once, so " DONE" is appended only once, even when both
    // CancelBtnClick and CompleteOperation reach it.
    if (donestate) return;
    donestate = 1;
    ProgressEditDocument->setReadOnly(true);
    CancelBtn->setEnabled(false);
    CloseBtn->setEnabled(true);
    CloseBtn->setVisible(true);
    CloseBtn->setFocus();
    MainLabel->setText(MainLabel->text() + QStringLiteral(" DONE"));
    // A fixed 0 to 100 range at 100 stops the moving bar and shows it full, even when no total was
    // ever known.
    AdvProgressBar1->setRange(0, 100);
    AdvProgressBar1->setValue(100);
}

void TUpdateCheckForm::CompleteOperation() {
    SetDoneState();
    const interfaceclass* ui = Interface();
    // A synchronous request always closes on completion, whatever the auto-close bit says.
    const bool autoclose = (ui && (ui->flags4 & kProgressAutoClose)) || Synchronous();
    // A negative request result counts as failure, and the window then stays open so the log can
    // be read.
    const bool failed = request && request->result < 0;
    if (autoclose && !failed) {
        CloseBtnClick();
        return;
    }
    // A window that stays open gets back the keep-on-top state the user chose.
    KeepOnTop(this, keepontop != 0, true);
}

void TUpdateCheckForm::LoadAutoCloseOption() {
    const interfaceclass* ui = Interface();
    // The bit lives in the shared interface record, so a change made through another window shows
    // here the next time this one is activated.
    AutoCloseCheckBox->setChecked(ui && (ui->flags4 & kProgressAutoClose));
}

void TUpdateCheckForm::SavePlacement() {
    // Only a visible window in its normal state is stored, so minimised, maximised or full-screen
    // geometry never replaces the last normal placement.
    if (!isVisible() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    interfaceclass* ui = Interface();
    if (!ui) return;
    IntStoreW values;
    // After a negative read result the list starts empty. It is padded to five entries, and any
    // values past the fifth are kept as read.
    if (ui->openfromwebprogressformposition.readIntegerList(values) < 0) values.clearItems();
    if (values.getCount() < 5) values.resize(5, 0);
    const QRect area = geometry();
    values[0] = area.x();
    values[1] = area.y();
    values[2] = area.width();
    values[3] = area.height();
    // The fifth entry is always written as 0.
    values[4] = 0;
    ui->openfromwebprogressformposition.writeIntegerList(values);
}

void TUpdateCheckForm::RestorePlacement() {
    interfaceclass* ui = Interface();
    IntStoreW values;
    if (!ui || ui->openfromwebprogressformposition.readIntegerList(values) < 4) return;
    // A stored width or height of zero or less is ignored, and the window keeps its built-in size.
    if (values[2] <= 0 || values[3] <= 0) return;
    setGeometry(values[0], values[1], values[2], values[3]);
    KeepWholeOnScreen();
}

void TUpdateCheckForm::KeepWholeOnScreen() {
    // If the window has no screen yet, the primary screen is used; with no screen at all, nothing
    // moves.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown) return;
    const QRect work = shown->availableGeometry();
    QRect area = geometry();
    // Before the window manager has framed the window its frame is not known: a title bar and a border
    // of the usual size are assumed.
    QMargins frame(frameGeometry().left() < area.left() ? area.left() - frameGeometry().left() : 8,
                   frameGeometry().top() < area.top() ? area.top() - frameGeometry().top() : 30,
                   frameGeometry().right() > area.right() ? frameGeometry().right() - area.right() : 8,
                   frameGeometry().bottom() > area.bottom() ? frameGeometry().bottom() - area.bottom() : 8);
    const QRect inner = work.marginsRemoved(frame);
    // If the work area is smaller than the frame margins, nothing is changed.
    if (inner.width() <= 0 || inner.height() <= 0) return;
    // The window is shrunk first and then moved, right and bottom before left and top. If it is
    // still larger than the area, its top-left corner wins. For example, with an inner area
    // starting at x 8, a window at x -50 moves to 8.
    area.setWidth(std::min(area.width(), inner.width()));
    area.setHeight(std::min(area.height(), inner.height()));
    if (area.right() > inner.right()) area.moveRight(inner.right());
    if (area.bottom() > inner.bottom()) area.moveBottom(inner.bottom());
    if (area.left() < inner.left()) area.moveLeft(inner.left());
    if (area.top() < inner.top()) area.moveTop(inner.top());
    // setGeometry runs only on a real change, which avoids an extra moveEvent and save.
    if (area != geometry()) setGeometry(area);
}

void TUpdateCheckForm::FormShow() {
    // Button states follow donestate, so a window shown after completion offers Close, not Cancel.
    CancelBtn->setEnabled(!donestate);
    CloseBtn->setEnabled(donestate != 0);
    SetupProgressEditView(ProgressEdit);
    ProgressEditDocument->setReadOnly(true);
    // A synchronous request always auto-closes and has no keep-on-top choice, so both check boxes
    // are hidden.
    if (Synchronous()) {
        AutoCloseCheckBox->setEnabled(false);
        AutoCloseCheckBox->setVisible(false);
        KeepOnTopCheckBox->setEnabled(false);
        KeepOnTopCheckBox->setVisible(false);
    } else {
        KeepOnTopCheckBox->setChecked(keepontop != 0);
    }
    LoadAutoCloseOption();
}

void TUpdateCheckForm::FormActivate() {
    LoadAutoCloseOption();
}

void TUpdateCheckForm::CancelBtnClick() {
    // Both off first: the abort ends the request at once, and its end enables Close again.
    CancelBtn->setEnabled(false);
    CloseBtn->setEnabled(false);
    // With no request there is nothing to abort, so the window goes straight to its done state.
    if (request)
        request->Abort();
    else
        SetDoneState();
}

void TUpdateCheckForm::CloseBtnClick() {
    // Read before the request is dropped, because Synchronous() looks at the request.
    const bool synchronous = Synchronous();
    // Once closed the window is no longer the request's: both links go, so neither can reach the other after
    // one of them is freed.
    if (request && request->progresswindow == this) request->progresswindow.clear();
    request = nullptr;
    if (synchronous) EnableMainForm(true);
    // Saved before hide(), because SavePlacement skips hidden windows.
    SavePlacement();
    hide();
    // A second call only hides the window; it never queues it or frees it twice.
    if (handedover) return;
    handedover = true;
    if (deferredlist) {
        // From now on the list is its only owner: it must not go with its owner window as well.
        if (parentWidget()) setParent(nullptr, windowFlags());
        deferredlist->addItem(static_cast<QObject*>(this));
    } else {
        // Without a deferred list, Qt frees the window once control returns to the event loop.
        deleteLater();
    }
}

void TUpdateCheckForm::AutoCloseCheckBoxClick() {
    // Without an interface record the click changes only the box, not any stored option.
    if (interfaceclass* ui = Interface()) {
        if (AutoCloseCheckBox->isChecked())
            ui->flags4 |= kProgressAutoClose;
        else
            ui->flags4 &= ~kProgressAutoClose;
    }
}

void TUpdateCheckForm::KeepOnTopCheckBoxClick() {
    // The choice is kept in keepontop, so CompleteOperation applies it again.
    keepontop = KeepOnTopCheckBox->isChecked() ? 1 : 0;
    KeepOnTop(this, keepontop != 0, false);
}

void TUpdateCheckForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows that the system makes on its own, such as restoring from minimised, skip the setup,
    // which runs only on the program's own show.
    if (!event->spontaneous()) {
        FormShow();
        KeepWholeOnScreen();
        // Once framed, the frame's real size is known: checked again then.
        QTimer::singleShot(250, this, [this] {
            if (isVisible()) KeepWholeOnScreen();
        });
    }
}

void TUpdateCheckForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Each activation re-reads the shared auto-close bit.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TUpdateCheckForm::closeEvent(QCloseEvent* event) {
    // The window never closes by itself here: the close is Cancel while the transfer runs, else Close.
    event->ignore();
    // Cancel is enabled only while the transfer runs.
    if (CancelBtn->isEnabled())
        CancelBtnClick();
    else
        CloseBtnClick();
}

void TUpdateCheckForm::reject() {
    // Between Cancel and the request's end both buttons are disabled, so Escape then does nothing.
    if (CancelBtn->isEnabled())
        CancelBtnClick();
    else if (CloseBtn->isEnabled())
        CloseBtnClick();
}

void TUpdateCheckForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Every resize and move tries to save; SavePlacement itself skips hidden or non-normal states.
    SavePlacement();
}

void TUpdateCheckForm::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    SavePlacement();
}
