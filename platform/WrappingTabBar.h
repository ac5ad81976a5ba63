// A tab bar whose tabs wrap into rows when they do not fit on one line, as a multi-line tab control does;
// in single-line mode the tabs stay on one row and the ones that do not fit are reached by two scroll
// buttons. Every tab has a close button in its last 16 pixels. The interface follows QTabBar's, so a window
// that used one keeps its calls and signals.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <vector>

class QToolButton;
class QStyleOptionTab;

namespace platform {

class WrappingTabBar : public QWidget {
    Q_OBJECT
public:
    explicit WrappingTabBar(QWidget* parent = nullptr);

    int addTab(const QString& text);
    int addTab(const QIcon& icon, const QString& text);
    int insertTab(int index, const QIcon& icon, const QString& text);
    void removeTab(int index);
    int count() const { return int(m_tabs.size()); }

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    QString tabText(int index) const;
    void setTabText(int index, const QString& text);
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString& tip);
    QIcon tabIcon(int index) const;
    void setTabIcon(int index, const QIcon& icon);

    // Geometry in widget coordinates; an empty rectangle for a tab scrolled out of a single line.
    QRect tabRect(int index) const;
    QRect closeButtonRect(int index) const;
    int tabAt(const QPoint& pos) const; // -1 where there is no tab

    // One row only (scroll buttons when the tabs do not fit) instead of as many rows as the tabs need.
    void setSingleLine(bool on);
    bool isSingleLine() const { return m_singleLine; }
    int rowCount() const;          // rows in use at the present width
    int tabRow(int index) const;   // the row a tab is on (0 = top), -1 for no such tab

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void currentChanged(int index);
    void tabCloseRequested(int index);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Tab {
        QString text;
        QString toolTip;
        QIcon icon;
        // The measured size, kept until the text, the icon, the font or the style changes: measuring
        // shapes the text, and a layout of thousands of tabs measured anew at every change would cost
        // seconds per opened document.
        mutable QSize size;
    };
    struct Layout {
        std::vector<QRect> rects; // one per tab; empty for a tab outside the visible strip
        std::vector<int> rows;
        int rowCount = 1;
        int height = 0;
        bool scrolls = false;     // single line and the tabs do not all fit
    };

    QSize tabSize(int index) const; // the whole caption, the icon and the close button
    int rowHeight() const;
    Layout computeLayout(int width) const;
    void relayout();
    void ensureVisible(int index);
    void initStyleOption(QStyleOptionTab* option, int index) const;
    void scrollBy(int tabs);
    bool validIndex(int index) const { return index >= 0 && index < count(); }

    std::vector<Tab> m_tabs;
    int m_current = -1;
    bool m_singleLine = false;
    int m_firstVisible = 0;   // first tab shown on a single line that scrolls
    int m_hoverTab = -1;
    bool m_hoverClose = false;
    Layout m_layout;
    QToolButton* m_left = nullptr;
    QToolButton* m_right = nullptr;
};

} // namespace platform
