// The splash window and its start-up status line.
#include "splashform.h"

#include "WindowHelpers.h"
#include "msginfoclass.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

TSplashForm::TSplashForm(QWidget* owner) : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(568, 88);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    const auto label = [this](const char* name, const QString& text, const QColor& colour, bool bold) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, colour);
        l->setPalette(lp);
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        return l;
    };
    LoadingLabel = label("LoadingLabel", QStringLiteral("Loading Tagsmith..."), QColor(0, 0, 0x80), true);
    StatusLabel = label("StatusLabel", QStringLiteral("Status"), Qt::black, true);
    StatusLabel->setAlignment(Qt::AlignCenter);
    StatusLabel->setTextFormat(Qt::PlainText);
    MakerLabel = label("MakerLabel", QString(), Qt::black, false);
    const QString home = MakerHomeAddress();
    QuorinHomeLinkLabel = label("QuorinHomeLinkLabel", QString(), QColor(0, 0, 0x80), false);
    QFont linkfont = QuorinHomeLinkLabel->font();
    linkfont.setUnderline(true);
    QuorinHomeLinkLabel->setFont(linkfont);
    // The address as it is: one with a query string ("&") must not show an HTML entity.
    QuorinHomeLinkLabel->setTextFormat(Qt::PlainText);
    QuorinHomeLinkLabel->setText(home);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(2);
    layout->addWidget(LoadingLabel);
    layout->addWidget(StatusLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(MakerLabel, 1);
    bottom->addWidget(QuorinHomeLinkLabel);
    layout->addLayout(bottom);
}

void TSplashForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The status line changes at every start-up step: once laid out it keeps its size whatever its
    // text, so a new status repaints that line alone and never lays the window out again.
    if (StatusLabel->minimumSize() != StatusLabel->maximumSize())
        StatusLabel->setFixedSize(StatusLabel->size());
}

void TSplashForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragoffset = event->position().toPoint();
        // The window system moves the window itself where it can; elsewhere the window follows the mouse.
        if (windowHandle() && windowHandle()->startSystemMove())
            dragoffset = QPoint(-1, -1);
    }
    QWidget::mousePressEvent(event);
}

void TSplashForm::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && dragoffset != QPoint(-1, -1))
        move(event->globalPosition().toPoint() - dragoffset);
    QWidget::mouseMoveEvent(event);
}

int ShowSplash(int flags)
{
    if (!(flags & kShowSplash))
        return 0;
    auto* splash = new TSplashForm(nullptr);
    splashwindow = splash;
    splash->LoadingLabel->setText(QStringLiteral("Loading Tagsmith Lite v9.0301..."));
    splash->setWindowTitle(QStringLiteral("Tagsmith Lite v9.0301"));
    splash->MakerLabel->setText(QStringLiteral("Copyright Orvane. All rights reserved."));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
    ShowSplashMessage(QStringLiteral("Loading..."));
    return 0;
}

void ShowSplashMessage(const QString& text)
{
    auto* splash = qobject_cast<TSplashForm*>(splashwindow.data());
    if (!splash)
        return;
    splash->StatusLabel->setText(text);
    if (!splash->isVisible() || !splash->testAttribute(Qt::WA_Mapped)) {
        // The first show: the window is drawn when the window system exposes it, so its events are
        // taken now (no input meanwhile); until then a paint would go nowhere.
        splash->show();
        if (!splash->testAttribute(Qt::WA_Mapped))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    // Shown: only the status line has changed, and it is drawn before the next step runs. Nothing else
    // runs meanwhile; the start-up lets the whole splash repaint between its larger steps.
    splash->show();
    splash->StatusLabel->repaint();
}

void LetSplashRepaint()
{
    if (splashwindow)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
