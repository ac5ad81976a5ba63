// Drawing the images of the results views.
#include "ResultImages.h"

#include "WindowServices.h"

#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>

#include <array>

namespace {

// Every image is drawn on a 12 x 12 grid and scaled to its size, so both lists show the same shapes.
constexpr qreal kGrid = 12.0;

// kMessageBlue is shared by the message row image and the message page's tab image.
const QColor kErrorRed(0xD0, 0x20, 0x20);
const QColor kWarningAmber(0xF0, 0xB0, 0x00);
const QColor kCommentGrey(0x80, 0x80, 0x88);
const QColor kMessageBlue(0x20, 0x60, 0xC8);
const QColor kOtherGreen(0x30, 0x90, 0x40);

void DrawError(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kErrorRed);
    // The circle is inset by half a unit, so the 11-unit circle lies inside the 12 x 12 grid with
    // room for antialiasing.
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.8, 3.8), QPointF(8.2, 8.2));
    p.drawLine(QPointF(8.2, 3.8), QPointF(3.8, 8.2));
}

void DrawWarning(QPainter& p)
{
    QPainterPath triangle;
    triangle.moveTo(6, 0.5);
    triangle.lineTo(11.5, 11);
    triangle.lineTo(0.5, 11);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0x90, 0x68, 0x00), 0.8));
    p.setBrush(kWarningAmber);
    p.drawPath(triangle);
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 4), QPointF(6, 7.2));
    // A point drawn with a 1.6-wide round-capped pen shows as a round dot below the stroke.
    p.drawPoint(QPointF(6, 9.3));
}

void DrawComment(QPainter& p)
{
    QPainterPath bubble;
    // Winding fill makes the tail and the rounded box one filled shape; with odd-even fill their
    // overlap would be left empty.
    bubble.setFillRule(Qt::WindingFill);
    bubble.addRoundedRect(QRectF(0.5, 0.5, 11, 8.5), 2, 2);
    bubble.moveTo(3, 8.5);
    bubble.lineTo(3, 11.5);
    bubble.lineTo(6, 8.5);
    bubble.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kCommentGrey);
    p.drawPath(bubble);
    p.setPen(QPen(Qt::white, 1.2));
    p.drawLine(QPointF(3, 3.5), QPointF(9, 3.5));
    p.drawLine(QPointF(3, 6), QPointF(7.5, 6));
}

void DrawMessage(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kMessageBlue);
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(6, 3.4));
    p.drawLine(QPointF(6, 5.8), QPointF(6, 8.8));
}

void DrawOther(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kOtherGreen);
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(std::array<QPointF, 3>{QPointF(3.3, 6.2), QPointF(5.2, 8.2), QPointF(8.8, 4)}.data(), 3);
}

// The tab of the message page: a small list of lines.
void DrawMessageList(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kMessageBlue);
    for (int row = 0; row < 3; ++row) {
        // The rows start at 1, 4.8 and 8.6; the last one ends at 11.2, inside the grid.
        const qreal y = 1 + row * 3.8;
        p.drawRect(QRectF(0.5, y, 2.6, 2.6));
        p.drawRect(QRectF(4.2, y + 0.4, 7.3, 1.8));
    }
}

using Drawer = void (*)(QPainter&);

QPixmap Draw(Drawer drawer, int size, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1.0;
    // Example: size 8 at ratio 2 gives a 16 x 16 pixmap, scaled by 16 / 12 so the grid fills it,
    // and setDevicePixelRatio(2) keeps its logical size at 8. A ratio of 0 or less counts as 1.
    const int pixels = qMax(1, qRound(size * ratio));
    QPixmap pixmap(pixels, pixels);
    // The transparent fill means only the drawn shape covers what lies behind the image.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels / kGrid, pixels / kGrid);
    drawer(p);
    p.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

Drawer ListDrawer(int index)
{
    static constexpr std::array<Drawer, resultimage::Count> drawers = {DrawError, DrawWarning, DrawComment,
                                                                       DrawMessage, DrawOther};
    // Indexes 0 to 4 follow the resultimage order; any other index gives null, which the callers
    // turn into a null pixmap or icon.
    return index >= 0 && index < resultimage::Count ? drawers[size_t(index)] : nullptr;
}

Drawer PageDrawer(int index)
{
    // Page image 4 is the message list, not the green check of list image 4; pages 0 to 3 reuse
    // the list shapes.
    if (index == resultimage::MessagesPage)
        return DrawMessageList;
    return index >= 0 && index < resultimage::MessagesPage ? ListDrawer(index) : nullptr;
}

QIcon IconOf(Drawer drawer, int size)
{
    QIcon icon;
    if (drawer)
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(Draw(drawer, size, ratio));
    return icon;
}

// An image list's icon, drawn once on first use.
QIcon CachedIcon(std::array<QIcon, resultimage::Count>& cache, int index, Drawer (*drawerOf)(int), int size)
{
    if (index < 0 || index >= resultimage::Count)
        return QIcon();
    QIcon& icon = cache[size_t(index)];
    // Every index in range has a drawer in both lists, so each icon is drawn once and later calls
    // return it from the cache.
    if (icon.isNull())
        icon = IconOf(drawerOf(index), size);
    return icon;
}

}  // namespace

QPixmap ResultListImage(int index, qreal pixelRatio)
{
    const Drawer d = ListDrawer(index);
    return d ? Draw(d, kResultListImageSize, pixelRatio) : QPixmap();
}

QIcon ResultListIcon(int index)
{
    // List and page icons are drawn at different sizes, so each function keeps its own cache.
    static std::array<QIcon, resultimage::Count> cache;
    return CachedIcon(cache, index, ListDrawer, kResultListImageSize);
}

QPixmap ResultsPageImage(int index, qreal pixelRatio)
{
    const Drawer d = PageDrawer(index);
    return d ? Draw(d, kResultsPageImageSize, pixelRatio) : QPixmap();
}

QIcon ResultsPageIcon(int index)
{
    static std::array<QIcon, resultimage::Count> cache;
    return CachedIcon(cache, index, PageDrawer, kResultsPageImageSize);
}

int LoadResultImages(QTabWidget* resultspagecontrol, QWidget* messagessheet)
{
    // The splash step is reported even when both arguments are null.
    windowServices().SetSplashStatus(QStringLiteral("Processing images..."));
    if (resultspagecontrol) {
        resultspagecontrol->setIconSize(QSize(kResultsPageImageSize, kResultsPageImageSize));
        // Only the message page gets an image. The page is found by its widget, so a missing
        // sheet, or one that is not a page of this control, leaves every tab unchanged.
        const int page = messagessheet ? resultspagecontrol->indexOf(messagessheet) : -1;
        if (page >= 0)
            resultspagecontrol->setTabIcon(page, ResultsPageIcon(resultimage::MessagesPage));
    }
    return 0;
}
