/*
 * Tab bar widget drawn from the style's tab pieces that either wraps its tabs into rows, giving
 * its height for a width, or in single-line mode shows a strip of whole tabs scrolled by two arrow
 * buttons. Tab data lives in m_tabs with a cached size; changes that can move tabs call
 * relayout(), which rebuilds m_layout through computeLayout and places the buttons, while painting
 * and hit testing read only m_layout. m_current, m_hoverTab and m_firstVisible are indexes into
 * m_tabs kept in step on insertion and removal. Clicks select a tab or emit tabCloseRequested, and
 * selection changes emit currentChanged.
 */
#include "WrappingTabBar.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

namespace platform {

namespace {
// The close button lies in the last 16 pixels of a tab and ends 2 pixels before its right edge.
constexpr int kCloseArea = 16;
constexpr int kCloseInset = 2;
// 14, the side of the square close button.
constexpr int kCloseSize = kCloseArea - kCloseInset;

// Tab captions are file names: an "&" in one is a character, never a mnemonic.
QString plainCaption(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}
} // namespace

WrappingTabBar::WrappingTabBar(QWidget* parent) : QWidget(parent) {
    // Mouse tracking delivers moves with no button held, which the hover highlight of tabs and
    // close buttons needs.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::TabWidget);
    // Height for width lets a layout give the bar as many rows as heightForWidth reports for its
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto makeButton = [this](Qt::ArrowType arrow, int step) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setAutoRaise(true);
        // Auto-repeat keeps scrolling while an arrow is held; each click shifts the first visible
        // tab by step.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        connect(b, &QToolButton::clicked, this, [this, step] { scrollBy(step); });
        return b;
    };
    m_left = makeButton(Qt::LeftArrow, -1);
    m_right = makeButton(Qt::RightArrow, 1);
}

int WrappingTabBar::addTab(const QString& text) { return insertTab(count(), QIcon(), text); }

int WrappingTabBar::addTab(const QIcon& icon, const QString& text) { return insertTab(count(), icon, text); }

int WrappingTabBar::insertTab(int index, const QIcon& icon, const QString& text) {
    // An out-of-range index is clamped: -5 inserts at the front, count() + 3 appends.
    index = std::clamp(index, 0, count());
    m_tabs.insert(m_tabs.begin() + index, Tab{text, QString(), icon});
    // Indexes at or after the insertion point shift by one so they keep naming the same tab; -1
    // stays -1.
    if (m_hoverTab >= index)
        ++m_hoverTab;
    // The first tab of an empty bar becomes current and is announced; otherwise current only
    // shifts, with no signal, since it is still the same tab.
    if (m_current < 0) {
        m_current = index;
        relayout();
        emit currentChanged(m_current);
        return index;
    }
    if (m_current >= index)
        ++m_current;
    relayout();
    return index;
}

void WrappingTabBar::removeTab(int index) {
    if (!validIndex(index))
        return;
    m_tabs.erase(m_tabs.begin() + index);
    // The tab under the mouse may have moved, so hover is cleared until the next mouse move.
    m_hoverTab = -1;
    m_hoverClose = false;
    int next = m_current;
    if (index < m_current)
        next = m_current - 1;
    else if (index == m_current)
        next = std::min(index, count() - 1); // the tab that moved into its place, else the one before
    // Removing the current tab at index 3 of 4 gives min(3, 2) = 2; removing the only tab gives
    // -1.
    m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, count() - 1));
    // Removing the current tab signals even when the number stays, since another tab now holds it;
    // removing an earlier tab signals the shifted index.
    const bool changed = next != m_current || index == m_current;
    m_current = next;
    if (m_current >= 0)
        ensureVisible(m_current);
    relayout();
    if (changed)
        emit currentChanged(m_current);
}

void WrappingTabBar::setCurrentIndex(int index) {
    // Reselecting the current tab does nothing and emits nothing.
    if (!validIndex(index) || index == m_current)
        return;
    m_current = index;
    ensureVisible(index);
    // Only a repaint: selection does not change tab sizes, and ensureVisible already relayouts in
    // single-line mode.
    update();
    emit currentChanged(index);
}

QString WrappingTabBar::tabText(int index) const { return validIndex(index) ? m_tabs[size_t(index)].text : QString(); }

void WrappingTabBar::setTabText(int index, const QString& text) {
    if (!validIndex(index) || m_tabs[size_t(index)].text == text)
        return;
    m_tabs[size_t(index)].text = text;
    // An invalid size empties the cache so tabSize measures again.
    m_tabs[size_t(index)].size = QSize();
    relayout();
}

QString WrappingTabBar::tabToolTip(int index) const {
    return validIndex(index) ? m_tabs[size_t(index)].toolTip : QString();
}

void WrappingTabBar::setTabToolTip(int index, const QString& tip) {
    if (validIndex(index))
        m_tabs[size_t(index)].toolTip = tip;
}

QIcon WrappingTabBar::tabIcon(int index) const { return validIndex(index) ? m_tabs[size_t(index)].icon : QIcon(); }

void WrappingTabBar::setTabIcon(int index, const QIcon& icon) {
    if (!validIndex(index))
        return;
    const bool hadIcon = !m_tabs[size_t(index)].icon.isNull();
    m_tabs[size_t(index)].icon = icon;
    // An icon appearing or vanishing changes the tab's width; swapping one icon for another only
    // repaints that tab.
    if (hadIcon != !icon.isNull()) {
        m_tabs[size_t(index)].size = QSize();
        relayout();
    }
    else
        update(tabRect(index));
}

QRect WrappingTabBar::tabRect(int index) const {
    // Empty for a tab hidden from the single-line strip.
    return validIndex(index) && size_t(index) < m_layout.rects.size() ? m_layout.rects[size_t(index)] : QRect();
}

QRect WrappingTabBar::closeButtonRect(int index) const {
    const QRect r = tabRect(index);
    if (r.isEmpty())
        return {};
    // A tab at x 100, width 120, height 24 gets a 14 by 14 button at x 204, y 5, ending at 218, 2
    // pixels before the tab's right edge at 220.
    return QRect(r.x() + r.width() - kCloseArea, r.y() + (r.height() - kCloseSize) / 2, kCloseSize, kCloseSize);
}

int WrappingTabBar::tabAt(const QPoint& pos) const {
    // Points at or right of the left arrow belong to the buttons, never to a tab.
    if (m_layout.scrolls && m_left->isVisible() && pos.x() >= m_left->x())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(pos))
            return i;
    return -1;
}

void WrappingTabBar::setSingleLine(bool on) {
    if (m_singleLine == on)
        return;
    m_singleLine = on;
    // Wrapped rows never scroll, so the strip starts over from the first tab.
    m_firstVisible = 0;
    relayout();
    if (m_current >= 0)
        ensureVisible(m_current);
}

int WrappingTabBar::rowCount() const { return m_layout.rowCount; }

int WrappingTabBar::tabRow(int index) const {
    return validIndex(index) && size_t(index) < m_layout.rows.size() ? m_layout.rows[size_t(index)] : -1;
}

void WrappingTabBar::initStyleOption(QStyleOptionTab* option, int index) const {
    option->initFrom(this);
    // initFrom copies the widget's focus and hover state; hover is given back only to the hovered
    // tab.
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option->shape = QTabBar::RoundedNorth;
    option->documentMode = false;
    // Escaped here, so measuring in tabSize and drawing see the same text.
    option->text = plainCaption(m_tabs[size_t(index)].text);
    option->icon = m_tabs[size_t(index)].icon;
    const int iconExtent = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    option->iconSize = QSize(iconExtent, iconExtent);
    // Room for the close button is reserved on the tab's right side.
    option->rightButtonSize = QSize(kCloseSize, kCloseSize);
    option->row = 0;
    // Defaults for measuring; paintEvent sets position and selectedPosition from the neighbours.
    option->position = QStyleOptionTab::OnlyOneTab;
    option->selectedPosition = QStyleOptionTab::NotAdjacent;
    if (index == m_current)
        option->state |= QStyle::State_Selected;
    if (index == m_hoverTab)
        option->state |= QStyle::State_MouseOver;
}

QSize WrappingTabBar::tabSize(int index) const {
    // Cached sizes hold until the text, an icon's presence, the font or the style changes.
    if (validIndex(index) && m_tabs[size_t(index)].size.isValid())
        return m_tabs[size_t(index)].size;
    QStyleOptionTab option;
    initStyleOption(&option, index);
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QFontMetrics fm(font());
    const int iconWidth = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
    // Width is text, icon with a 4-pixel gap, style padding, close area and 4 more pixels; height
    // is the taller of text and icon plus padding.
    const QSize contents(fm.size(Qt::TextShowMnemonic, option.text).width() + iconWidth + hframe + kCloseArea + 4,
                         std::max(fm.height(), option.iconSize.height()) + vframe);
    const QSize size = style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
    // Writing the cache from this const method relies on size being mutable.
    if (validIndex(index))
        m_tabs[size_t(index)].size = size;
    return size;
}

int WrappingTabBar::rowHeight() const {
    // With no tabs, the height comes from font and icon metrics so an empty bar keeps one row's
    // height.
    if (count() == 0) {
        const QFontMetrics fm(font());
        return std::max(fm.height(), style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this)) +
               style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, this);
    }
    int h = 0;
    // Every row takes the tallest tab's height.
    for (int i = 0; i < count(); ++i)
        h = std::max(h, tabSize(i).height());
    return h;
}

WrappingTabBar::Layout WrappingTabBar::computeLayout(int width) const {
    Layout layout;
    const int n = count();
    layout.rects.assign(size_t(n), QRect());
    layout.rows.assign(size_t(n), 0);
    const int h = rowHeight();
    layout.height = h;
    if (n == 0)
        return layout;
    std::vector<int> widths(static_cast<size_t>(n));
    int total = 0;
    for (int i = 0; i < n; ++i) {
        widths[size_t(i)] = tabSize(i).width();
        total += widths[size_t(i)];
    }
    // At least 1, so a zero or negative width before the first show still yields a layout.
    const int avail = std::max(width, 1);
    if (!m_singleLine) {
        // Rows fill from the top; a tab wider than the whole bar gets a row of its own, cut to fit.
        int x = 0, row = 0;
        for (int i = 0; i < n; ++i) {
            const int w = std::min(widths[size_t(i)], avail);
            // x > 0 keeps at least one tab per row; with avail 300 and widths 120, 120, 120, the
            // third would end at 360, so it starts row 1, giving two rows and height 2h.
            if (x > 0 && x + w > avail) {
                ++row;
                x = 0;
            }
            layout.rects[size_t(i)] = QRect(x, row * h, w, h);
            layout.rows[size_t(i)] = row;
            x += w;
        }
        layout.rowCount = row + 1;
        layout.height = layout.rowCount * h;
        return layout;
    }
    // Everything fits: one row, no scroll buttons, widths uncut.
    if (total <= avail) {
        int x = 0;
        for (int i = 0; i < n; ++i) {
            layout.rects[size_t(i)] = QRect(x, 0, widths[size_t(i)], h);
            x += widths[size_t(i)];
        }
        return layout;
    }
    // One line that does not hold every tab: the strip starts at the first visible tab and ends before
    // the scroll buttons; only whole tabs are shown, except a first one wider than the strip.
    layout.scrolls = true;
    const int buttons = 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    const int strip = std::max(1, avail - buttons);
    int x = 0;
    // Tabs before m_firstVisible and after the last that fits keep empty rects, which tabRect,
    // tabAt and painting treat as hidden.
    for (int i = std::clamp(m_firstVisible, 0, n - 1); i < n; ++i) {
        const int w = std::min(widths[size_t(i)], strip);
        // A tab that does not fit whole ends the strip: with strip 360 and widths 200 and 200, the
        // second stays hidden.
        if (x > 0 && x + w > strip)
            break;
        layout.rects[size_t(i)] = QRect(x, 0, w, h);
        x += w;
    }
    return layout;
}

void WrappingTabBar::relayout() {
    const int oldHeight = m_layout.height;
    m_layout = computeLayout(width());
    if (m_layout.scrolls) {
        const int bw = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
        // The buttons sit at the right end, left arrow first, over the full bar height.
        m_left->setGeometry(width() - 2 * bw, 0, bw, m_layout.height);
        m_right->setGeometry(width() - bw, 0, bw, m_layout.height);
        m_left->setEnabled(m_firstVisible > 0);
        // Right is enabled only while the last tab is hidden, the same test scrollBy uses.
        m_right->setEnabled(!m_layout.rects.empty() && m_layout.rects.back().isEmpty());
        m_left->show();
        m_right->show();
    } else {
        m_left->hide();
        m_right->hide();
    }
    // Asks the parent layout to query heightForWidth again when the row count changed or the bar's
    // height differs.
    if (m_layout.height != oldHeight || height() != m_layout.height)
        updateGeometry();
    update();
}

void WrappingTabBar::ensureVisible(int index) {
    if (!validIndex(index))
        return;
    if (!m_singleLine) {
        m_firstVisible = 0;
        return;
    }
    // Scrolls back when the tab lies left of the strip.
    if (index < m_firstVisible)
        m_firstVisible = index;
    m_layout = computeLayout(width());
    // Advances one tab at a time, recomputing each time, until the tab has a rect; stopping at
    // index itself shows a tab wider than the strip cut to fit.
    while (m_firstVisible < index && tabRect(index).isEmpty()) {
        ++m_firstVisible;
        m_layout = computeLayout(width());
    }
    relayout();
}

void WrappingTabBar::scrollBy(int tabs) {
    const int before = m_firstVisible;
    // Scrolling right stops once the last tab is in view.
    if (tabs > 0 && !m_layout.rects.empty() && !m_layout.rects.back().isEmpty())
        return; // the last tab is already in view
    // Clamped to a valid first index, 0 on an empty bar.
    m_firstVisible = std::clamp(m_firstVisible + tabs, 0, std::max(0, count() - 1));
    if (m_firstVisible != before)
        relayout();
}

QSize WrappingTabBar::sizeHint() const {
    int total = 0;
    for (int i = 0; i < count(); ++i)
        total += tabSize(i).width();
    // Width of all tabs on one line, at least four row heights; height for the current width, or
    // for that one-line width before the bar has any.
    return QSize(std::max(total, rowHeight() * 4), heightForWidth(width() > 0 ? width() : total));
}

QSize WrappingTabBar::minimumSizeHint() const {
    // Narrow windows cut long captions rather than growing to hold them.
    const int h = rowHeight();
    // Four row heights wide, one row high.
    return QSize(h * 4, h);
}

int WrappingTabBar::heightForWidth(int width) const { return computeLayout(width).height; }

bool WrappingTabBar::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int i = tabAt(help->pos());
        // Passing the tab's rect hides the tip once the mouse leaves that tab.
        if (i >= 0 && !tabToolTip(i).isEmpty())
            QToolTip::showText(help->globalPos(), tabToolTip(i), this, tabRect(i));
        else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QWidget::event(e);
}

void WrappingTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_layout.scrolls)
        p.setClipRect(QRect(0, 0, m_left->x(), height()));
    const QFontMetrics fm(font());
    auto paintTab = [&](int i) {
        const QRect r = tabRect(i);
        if (r.isEmpty())
            return;
        QStyleOptionTab option;
        initStyleOption(&option, i);
        option.rect = r;
        // Neighbours in the same row tell the style how to join the shapes.
        const bool firstInRow = i == 0 || tabRow(i - 1) != tabRow(i) || tabRect(i - 1).isEmpty();
        const bool lastInRow = i == count() - 1 || tabRow(i + 1) != tabRow(i) || tabRect(i + 1).isEmpty();
        option.position = firstInRow && lastInRow ? QStyleOptionTab::OnlyOneTab
                          : firstInRow            ? QStyleOptionTab::Beginning
                          : lastInRow             ? QStyleOptionTab::End
                                                  : QStyleOptionTab::Middle;
        // These hints let the style draw the selected tab's neighbours to join it.
        if (!firstInRow && i - 1 == m_current)
            option.selectedPosition = QStyleOptionTab::PreviousIsSelected;
        else if (!lastInRow && i + 1 == m_current)
            option.selectedPosition = QStyleOptionTab::NextIsSelected;
        // A tab cut to the bar's width ends its caption with an ellipsis.
        const QRect textRect = style()->subElementRect(QStyle::SE_TabBarTabText, &option, this);
        if (fm.size(Qt::TextShowMnemonic, option.text).width() > textRect.width())
            option.text = plainCaption(fm.elidedText(m_tabs[size_t(i)].text, Qt::ElideRight, textRect.width()));
        // A style draws the chosen tab beyond its rectangle, down to join the page under the bar: only
        // the last row touches the page, so a tab of a row above stays inside its own row and never
        // covers the tabs below it.
        p.save();
        const bool lastRow = tabRow(i) == rowCount() - 1;
        // Widened by the tab's height on each side for the style's edges; on the last row the clip
        // reaches the bar's bottom.
        p.setClipRect(QRect(r.left() - r.height(), r.top(), r.width() + 2 * r.height(),
                            lastRow ? height() - r.top() : r.height()),
                      Qt::IntersectClip);
        style()->drawControl(QStyle::CE_TabBarTab, &option, &p, this);
        p.restore();
        // Drawn after restore, outside the tab's clip, so the button lies over the tab.
        QStyleOption close;
        close.initFrom(this);
        close.rect = closeButtonRect(i);
        close.state = QStyle::State_Enabled | QStyle::State_AutoRaise;
        if (i == m_current)
            close.state |= QStyle::State_Selected;
        if (i == m_hoverTab && m_hoverClose)
            close.state |= QStyle::State_MouseOver | QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &close, &p, this);
    };
    // The current tab is painted last so its wider shape lies over its neighbours.
    for (int i = 0; i < count(); ++i)
        if (i != m_current)
            paintTab(i);
    if (validIndex(m_current))
        paintTab(m_current);
}

void WrappingTabBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        // Buttons other than the left one get QWidget's handling.
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    const int i = tabAt(pos);
    if (i < 0) {
        // A press outside every tab is ignored so it goes on to the parent.
        e->ignore();
        return;
    }
    e->accept();
    // A click on the close button does not select the tab.
    if (closeButtonRect(i).contains(pos)) {
        emit tabCloseRequested(i);
        return;
    }
    setCurrentIndex(i);
}

void WrappingTabBar::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const int tab = tabAt(pos);
    const bool onClose = tab >= 0 && closeButtonRect(tab).contains(pos);
    // Repaints only when the hovered tab or the close hover changes.
    if (tab != m_hoverTab || onClose != m_hoverClose) {
        m_hoverTab = tab;
        m_hoverClose = onClose;
        update();
    }
    QWidget::mouseMoveEvent(e);
}

void WrappingTabBar::leaveEvent(QEvent* e) {
    if (m_hoverTab >= 0) {
        m_hoverTab = -1;
        m_hoverClose = false;
        update();
    }
    QWidget::leaveEvent(e);
}

void WrappingTabBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
    // After a resize, a single line brings the current tab back into view.
    if (m_singleLine && m_current >= 0)
        ensureVisible(m_current);
}

void WrappingTabBar::wheelEvent(QWheelEvent* e) {
    if (!m_layout.scrolls) {
        e->ignore();
        return;
    }
    // The vertical delta is preferred, the horizontal one used when it is zero; each event moves
    // one tab whatever its size, and a positive delta scrolls left.
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (delta != 0)
        scrollBy(delta > 0 ? -1 : 1);
    e->accept();
}

void WrappingTabBar::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // A font or style change alters every measurement, so all cached sizes are dropped.
        for (const Tab& tab : m_tabs)
            tab.size = QSize();
        relayout();
    }
}

} // namespace platform
