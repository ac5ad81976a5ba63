// The drawn interface; see the header.
#include "drawn_interface.h"

#include "main_form.h"
#include "settings.h"

#include "WinColor.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <algorithm>
#include <cmath>

namespace mirex {

QColor ConfigColor(int32_t value) {
    if (value >= 0)
        return platform::colorFromWin(uint32_t(value));
    // System colours: 0xFF000000 and the index of the colour.
    const QPalette palette = QApplication::palette();
    switch (uint32_t(value) & 0xFFu) {
    case 4:  // menu
    case 15: // button face
        return palette.color(QPalette::Button);
    case 5: // window
        return palette.color(QPalette::Base);
    case 7:  // menu text
    case 8:  // window text
    case 18: // button text
        return palette.color(QPalette::WindowText);
    case 13: // highlight
        return palette.color(QPalette::Highlight);
    case 14: // highlight text
        return palette.color(QPalette::HighlightedText);
    case 16: // button shadow
        return palette.color(QPalette::Mid);
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    default:
        return palette.color(QPalette::Window);
    }
}

// Draws the picture once, on the first call, into a function-level static 16×16 transparent
// pixmap, and every later call returns that stored pixmap without drawing again.
QPixmap TickPicture() {
    static QPixmap tick;
    if (tick.isNull()) {
        tick = QPixmap(16, 16);
        tick.fill(Qt::transparent);
        QPainter p(&tick);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x10, 0x60, 0x10), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    }
    return tick;
}

// The proxy wraps a new instance of the application's current style, made by its name, and starts
// from the button-face colour as ConfigColor maps it, until SetColor gives the configured colour.
TDrawnInterfaceStyle::TDrawnInterfaceStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_color(ConfigColor(clBtnFace)) {}

// Worked through: column 0 lowers by 0 and keeps the start colour, column 3 lowers by 3·4/6 = 2,
// and column 22 lowers by 22·23/6 ≈ 84.33, so a part of 200 becomes lround(115.67) = 116. A part
// smaller than the drop becomes 0.
QColor TDrawnInterfaceStyle::StripeColumn(const QColor& start, int column) {
    // Column i is column i-1 lowered by i/3: in all, the sum 1/3 + 2/3 + ... + i/3.
    const double down = double(column) * double(column + 1) / 6.0;
    auto part = [down](int v) { return std::max(0, int(std::lround(std::max(0.0, double(v) - down)))); };
    return QColor(part(start.red()), part(start.green()), part(start.blue()));
}

// Each part is clamped at 0, so band 15 of (240, 240, 240) is (225, 225, 225) and band 15 of a
// part of 10 is 0.
QColor TDrawnInterfaceStyle::ToolbarBand(const QColor& start, int band) {
    return QColor(std::max(0, start.red() - band), std::max(0, start.green() - band), std::max(0, start.blue() - band));
}

namespace {
// "&" marks the Alt key of a caption and "&&" is an ampersand.
QString withoutMnemonics(const QString& caption) {
    // Builds a copy for measuring text, so the marker adds no width. Example: "Save &As&&" gives
    // "Save As&": the lone "&" is skipped and its letter is kept on the next pass, while a doubled
    // one adds one "&" and jumps over the second. A trailing lone "&" is dropped.
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                out += u'&';
            else
                continue;
            ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}
} // namespace

// Tool bars, and QMenu items of the normal, submenu and separator kinds, are drawn here; every
// other element, and menu items outside a QMenu, go to the wrapped style.
void TDrawnInterfaceStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const {
    if (element == CE_ToolBar && qobject_cast<const QToolBar*>(widget)) {
        // Sixteen bands along the bar's longer side, each a little darker than the one before.
        const QRect r = option->rect;
        const bool tall = r.height() > r.width();
        const int length = tall ? r.height() : r.width();
        // The band thickness is rounded up by one, so the sixteen bands reach at least the whole
        // length: a bar 500 pixels wide gets bands of 32, together 512, and the last band is
        // clipped to the bar.
        const int thickness = length / 16 + 1;
        for (int i = 0; i < 16; ++i) {
            const QRect band = tall ? QRect(r.x(), r.y() + i * thickness, r.width(), thickness)
                                    : QRect(r.x() + i * thickness, r.y(), thickness, r.height());
            painter->fillRect(band.intersected(r), ToolbarBand(m_color, i));
        }
        return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || !qobject_cast<const QMenu*>(widget) ||
        (item->menuItemType != QStyleOptionMenuItem::Normal && item->menuItemType != QStyleOptionMenuItem::SubMenu &&
         item->menuItemType != QStyleOptionMenuItem::Separator)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect r = item->rect;
    const QPalette& pal = item->palette;
    const bool enabled = item->state & State_Enabled;
    // A separator is never drawn as selected, even when the state says so.
    const bool selected = (item->state & State_Selected) && item->menuItemType != QStyleOptionMenuItem::Separator;
    painter->save();
    QColor text;
    // A selected item gets the highlight fill, a one-pixel frame in the window-text colour and its
    // text in the window colour; the stripe is drawn only on items that are not selected.
    if (selected) {
        painter->fillRect(r, pal.color(QPalette::Highlight));
        painter->setPen(pal.color(QPalette::WindowText));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        text = pal.color(QPalette::Window);
    } else {
        painter->fillRect(r, pal.color(QPalette::Window));
        // The stripe is cut to the item's width, so a narrow item gets fewer than kStripeColumns
        // columns.
        for (int i = 0; i < kStripeColumns && i < r.width(); ++i)
            painter->fillRect(QRect(r.x() + i, r.y(), 1, r.height()), StripeColumn(m_color, i));
        text = pal.color(QPalette::WindowText);
    }
    // A separator is only the mid-height line, from where captions start to the right edge; the
    // painter state saved above is restored before returning.
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = r.y() + r.height() / 2;
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(r.x() + kTextLeft, y, r.right(), y);
        painter->restore();
        return;
    }
    // A disabled item takes the disabled text colour whether it is selected or not.
    if (!enabled)
        text = pal.color(QPalette::Disabled, QPalette::Text);
    // The caption at 30 pixels, its shortcut right-aligned 16 pixels before the right edge.
    QString caption = item->text;
    QString shortcut;
    // The item text holds the caption and its shortcut separated by a tab; the part after the
    // first tab is drawn separately, right-aligned.
    if (const qsizetype tab = caption.indexOf(u'\t'); tab >= 0) {
        shortcut = caption.mid(tab + 1);
        caption.truncate(tab);
    }
    painter->setFont(item->font);
    painter->setPen(text);
    // For an item 200 pixels wide the text area starts 30 pixels in and is 154 wide; its width
    // never goes below 0 on very narrow items.
    const QRect textRect(r.x() + kTextLeft, r.y(), std::max(0, r.width() - kTextLeft - kShortcutRight), r.height());
    // The Alt letter underlined, as the menus of the system style show it.
    const int letter = proxy()->styleHint(SH_UnderlineShortcut, option, widget) ? Qt::TextShowMnemonic
                                                                                : Qt::TextHideMnemonic;
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | letter, caption);
    if (!shortcut.isEmpty())
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shortcut);
    // At 2 pixels: the tick picture for a ticked item, else the item's own image.
    const int side = std::min(16, r.height());
    const QRect imageRect(r.x() + 2, r.y() + (r.height() - side) / 2, side, side);
    // A ticked item shows the tick even when it has its own icon.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked)
        painter->drawPixmap(imageRect, TickPicture());
    else if (!item->icon.isNull())
        item->icon.paint(painter, imageRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    // The submenu arrow sits in a square at the right edge whose side is the item height, capped
    // at kShortcutRight; both text roles of its palette take the item's text colour so the arrow
    // matches the caption.
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow = *option;
        const int a = std::min(r.height(), kShortcutRight);
        arrow.rect = QRect(r.right() - a, r.y() + (r.height() - a) / 2, a, a);
        arrow.palette.setColor(QPalette::ButtonText, text);
        arrow.palette.setColor(QPalette::WindowText, text);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

// Only normal and submenu menu items are widened; separators and every other content type keep the
// wrapped style's size.
QSize TDrawnInterfaceStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                             const QWidget* widget) const {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_MenuItem)
        return s;
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item || item->menuItemType == QStyleOptionMenuItem::Separator)
        return s;
    // Room for the stripe and image, the caption, a gap and the shortcut, and the right margin.
    QString caption = item->text;
    QString shortcut;
    if (const qsizetype tab = caption.indexOf(u'\t'); tab >= 0) {
        shortcut = caption.mid(tab + 1);
        caption.truncate(tab);
    }
    const QFontMetrics fm(item->font);
    // Example: a caption 60 pixels wide, a shortcut 40 wide and a font 15 high give 30 + 60 + 16 =
    // 106, plus 2·15 + 40 = 176. The height is at least 20 pixels.
    int width = kTextLeft + fm.horizontalAdvance(withoutMnemonics(caption)) + kShortcutRight;
    if (!shortcut.isEmpty())
        width += fm.height() * 2 + fm.horizontalAdvance(shortcut);
    s.setWidth(std::max(s.width(), width));
    s.setHeight(std::max(s.height(), 20));
    return s;
}

// One style object serves every call: it is made the first time DrawInterface is on, parented to
// the application so it lives on after the window, and its colour is refreshed on every call, also
// while the interface is off.
void ApplyDrawnInterface(TfrmMain& form) {
    const TSettings& s = Settings();
    static QPointer<TDrawnInterfaceStyle> style;
    if (s.DrawInterface && !style) {
        style = new TDrawnInterfaceStyle;
        style->setParent(qApp);
    }
    if (style)
        style->SetColor(ConfigColor(s.InterfaceColor));
    // Off, the widgets get a null style and are compared against the application style, so only
    // menus and bars whose style differs are given a new one.
    QStyle* drawn = s.DrawInterface ? static_cast<QStyle*>(style.data()) : nullptr;
    for (QMenu* menu : form.findChildren<QMenu*>())
        if (menu->style() != (drawn ? drawn : QApplication::style()))
            menu->setStyle(drawn);
    for (QToolBar* bar : form.findChildren<QToolBar*>()) {
        if (bar->style() != (drawn ? drawn : QApplication::style()))
            bar->setStyle(drawn);
        // Each bar is repainted even when its style is unchanged, because the colour may have
        // changed.
        bar->update();
    }
    // The window in the interface colour; off, the desktop's colour again.
    QPalette palette;
    if (s.DrawInterface)
        palette.setColor(QPalette::Window, style->Color());
    form.setPalette(palette);
}

} // namespace mirex
