// The interface the program draws itself while "DrawInterface" is on: the window's menus with a stripe
// in the interface colour that darkens to the right, the tick picture for ticked items, separators as a
// line, tool bars in bands of the same colour, and the main window in that colour. Off, the desktop's
// own style draws them.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QProxyStyle>
#include <cstdint>

namespace mirex {

class TfrmMain;

// A colour as the configuration holds it (0x00BBGGRR, or a system colour such as clBtnFace) on this
// desktop's palette.
QColor ConfigColor(int32_t value);

// The picture drawn in place of a ticked item's image.
QPixmap TickPicture();

class TDrawnInterfaceStyle : public QProxyStyle {
public:
    TDrawnInterfaceStyle();

    void SetColor(const QColor& color) { m_color = color; }
    QColor Color() const { return m_color; }

    // Left stripe of a menu item: 23 columns starting at the interface colour, each darker than the one
    // before by a third of its position (fractions kept, never below 0).
    static constexpr int kStripeColumns = 23;
    static QColor StripeColumn(const QColor& start, int column);
    // Band i (0-15) of a drawn tool bar: the interface colour lowered by i in each part.
    static QColor ToolbarBand(const QColor& start, int band);
    static constexpr int kTextLeft = 30;     // where an item's caption starts
    static constexpr int kShortcutRight = 16; // room after the shortcut text

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

private:
    QColor m_color;
};

// Puts the drawn interface on the window's menus, tool bars and background, or takes it off, as the
// settings say (`DrawInterface`, `InterfaceColor`).
void ApplyDrawnInterface(TfrmMain& form);

} // namespace mirex
