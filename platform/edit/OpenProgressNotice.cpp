// The notice of a long open (see OpenProgressNotice.h).
#include "OpenProgressNotice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

namespace platform {

namespace {
// Until 200 ms after construction, progress() returns at once, so a quick open neither pumps
// events nor filters input.
constexpr int kAnswerAfterMs = 200;
// The notice is created on the first progress call at or after one second, and only while the
// owner widget still exists.
constexpr int kNoticeAfterMs = 1000;
// Events are pumped at most once per 50 ms, measured from the end of the previous pump.
constexpr int kPumpEveryMs = 50;
} // namespace

OpenProgressNotice::OpenProgressNotice(QWidget* owner, const QString& name, OpenNoticeTexts texts,
                                       bool stopWhileFilling)
    : owner_(owner), name_(name), texts_(std::move(texts)), stopWhileFilling_(stopWhileFilling),
      scope_([this](OpenStage stage, qint64 done, qint64 total) { return progress(stage, done, total); }) {
    // Both thresholds above count from construction, not from the first progress report.
    clock_.start();
}

OpenProgressNotice::~OpenProgressNotice() {
    // done() removes the filter before the close is posted, so the queued close later reaches the
    // window instead of being caught again.
    done();
    if (closeAsked_ && owner_)
        QMetaObject::invokeMethod(
            owner_->window(),
            [window = QPointer<QWidget>(owner_->window())] {
                // The close runs from the event loop once control returns there; the captured
                // QPointer skips it if the window was deleted meanwhile.
                if (window) window->close();
            },
            Qt::QueuedConnection);
}

void OpenProgressNotice::done() {
    // done() may run twice (explicitly, then from the destructor); the flag keeps the filter
    // removal to once, and resetting an empty dialog does nothing.
    if (watching_) qApp->removeEventFilter(this);
    watching_ = false;
    dialog_.reset();
}

bool OpenProgressNotice::eventFilter(QObject* watched, QEvent* event) {
    // Only while the open runs on between its slices: a question the load asks at its end (a message
    // box) gets its keys and clicks.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !pumping_) return false;
    // Any widget inside the progress dialog, its Cancel button included, counts as part of the
    // notice.
    const bool inNotice = dialog_ && widget->window() == dialog_.get();
    switch (event->type()) {
    case QEvent::Close:
        // The close is swallowed and remembered, so the destructor can ask for it again; stopped_
        // is set even while filling, but progress() reports it only when a stop is allowed.
        if (owner_ && widget == owner_->window()) {
            closeAsked_ = true;
            stopped_ = true;
            event->ignore();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && dialog_) {
            stopped_ = true;
            return true;
        }
        // Other key presses reach only the notice; before it exists, every key press is filtered
        // out.
        return !inNotice;
    case QEvent::ShortcutOverride:
        // Escape may be a shortcut of the window (it would take the key before the notice saw it).
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && dialog_) {
            stopped_ = true;
            event->accept();
            return true;
        }
        if (inNotice) return false;
        // Taken here, so that no shortcut of the window runs a command meanwhile.
        event->accept();
        return true;
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // These input events reach only the notice's widgets; before it appears, none are
        // delivered.
        return !inNotice;
    default:
        return false;
    }
}

void OpenProgressNotice::show() {
    dialog_ = std::make_unique<QProgressDialog>(owner_);
    dialog_->setObjectName(QStringLiteral("OpenProgressNotice"));
    dialog_->setWindowTitle(texts_.title);
    dialog_->setWindowModality(Qt::NonModal);
    auto* cancel = new QPushButton(texts_.cancel);
    cancel->setObjectName(QStringLiteral("OpenProgressCancel"));
    dialog_->setCancelButton(cancel);
    // The range matches the values progress() computes, at most 100 when a filling stage has done
    // equal to total.
    dialog_->setRange(0, 100);
    // With auto-close and auto-reset off and no minimum duration, QProgressDialog's own timing
    // never hides or resets it; progress() and done() decide that.
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumWidth(420);
    // Both Cancel and a rejected dialog, such as closing it, set stopped_; the next progress call
    // reports it.
    connect(dialog_.get(), &QProgressDialog::canceled, this, [this] { stopped_ = true; });
    connect(dialog_.get(), &QDialog::rejected, this, [this] { stopped_ = true; });
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

bool OpenProgressNotice::progress(OpenStage stage, qint64 done, qint64 total) {
    // When filling cannot be stopped, a stop stays recorded in stopped_ but the call keeps
    // returning true, and the Cancel button is disabled below.
    const bool mayStop = stopWhileFilling_ || stage != OpenStage::Filling;
    if (stopped_ && mayStop) return false;
    // pumped_ is invalid until the first pump, so the first call after 200 ms always goes on.
    if (clock_.elapsed() < kAnswerAfterMs || (pumped_.isValid() && pumped_.elapsed() < kPumpEveryMs))
        return true;
    if (!watching_) {
        qApp->installEventFilter(this);
        watching_ = true;
    }
    if (!dialog_ && clock_.elapsed() >= kNoticeAfterMs && owner_) show();
    if (dialog_) {
        // Reading is the first two fifths of the way, the decoding the next tenth, the hand-off the rest.
        const int part = total > 0 ? int(done * 100 / total) : 0;
        int value = 0;
        QString label;
        switch (stage) {
        case OpenStage::Reading:
            value = part * 40 / 100;
            label = texts_.reading.arg(name_).arg(value);
            break;
        case OpenStage::Decoding:
            value = 45;
            label = texts_.decoding.arg(name_);
            break;
        case OpenStage::Filling:
            value = 50 + part / 2;
            label = texts_.filling.arg(name_).arg(value);
            break;
        }
        if (dialog_->labelText() != label) dialog_->setLabelText(label);
        dialog_->setValue(value);
        if (QPushButton* cancel = dialog_->findChild<QPushButton*>(QStringLiteral("OpenProgressCancel")))
            cancel->setEnabled(mayStop);
    }
    pumping_ = true;
    // Before the notice shows, user input stays queued; once it shows, all events are processed so
    // its button works, and the filter drops input meant for other windows.
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    pumping_ = false;
    pumped_.start();
    return !(stopped_ && mayStop);
}

} // namespace platform
