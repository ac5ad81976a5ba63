// The pop-up note of status notices.
#include "StatusBarPopup.h"

#include <Clock.h>
#include <TaskDialog.h>

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QUrl>

namespace {
// Gap in pixels kept between the pop-up and the window's right and bottom edges.
constexpr int kOffset = 10;
}

// The window's resizes reach eventFilter, so the pop-up follows the corner;
// WA_ShowWithoutActivating keeps focus where it was.
NoticePopup::NoticePopup(QWidget* window) : QFrame(window) {
    setObjectName(QStringLiteral("NoticePopup"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::RichText);
    label_->setOpenExternalLinks(false);
    label_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label never opens links itself; only those platform::isAllowedDialogLink accepts are
    // opened.
    connect(label_, &QLabel::linkActivated, this, [](const QString& link) {
        if (platform::isAllowedDialogLink(link)) QDesktopServices::openUrl(QUrl(link));
    });
    layout->addWidget(label_);
    setMaximumWidth(360);
    hide_ = new QTimer(this);
    hide_->setSingleShot(true);
    connect(hide_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

// Exact escaped forms alone come back: "&lt;B&gt;" becomes "<B>", but "&lt;b class=x&gt;" matches
// nothing and stays escaped.
QString NoticePopup::SafeRichText(const QString& text) {
    QString rich = platform::taskDialogRichText(text, true);
    // Beside safe links, the few tags the notices use (b, i, u, strong, em, br) come back, exactly as written
    // and without attributes; every other markup stays as typed.
    for (const char* tag : {"b", "/b", "i", "/i", "u", "/u", "strong", "/strong", "em", "/em", "br", "br/", "br /"}) {
        const QString name = QString::fromLatin1(tag);
        rich.replace(QStringLiteral("&lt;") + name + QStringLiteral("&gt;"), u'<' + name + u'>', Qt::CaseInsensitive);
    }
    return rich;
}

void NoticePopup::ShowMessage(const QString& text, int minMs, int maxMs) {
    text_ = text;
    label_->setText(SafeRichText(text));
    minMs_ = minMs;
    shownAt_ = platform::monotonicMs();
    // Size first, because Place reads width() and height().
    adjustSize();
    Place();
    show();
    raise();
    // Each message restarts the single-shot timer, so maxMs counts from the latest one.
    hide_->start(maxMs);
}

QString NoticePopup::Text() const {
    return text_;
}

void NoticePopup::Place() {
    QWidget* w = parentWidget();
    if (!w) return;
    // A 800x600 window and a 300x80 pop-up give (490, 510).
    move(w->width() - width() - kOffset, w->height() - height() - kOffset);
}

bool NoticePopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) Place();
    // The event passes on, so the window still gets its resize.
    return QFrame::eventFilter(watched, event);
}

void NoticePopup::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    // With minMs 1000, a click at 400 ms leaves it shown until the timer ends it.
    if (platform::monotonicMs() - shownAt_ >= minMs_) hide();
}
