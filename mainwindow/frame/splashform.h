// The splash window shown while quorin loads: a frameless window with the loading line, the status of
// the start-up step and the maker's line and home address. It can be dragged by any point.
#pragma once

#include <QWidget>

class QLabel;

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* owner = nullptr);

    QLabel* LoadingLabel = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* MakerLabel = nullptr;
    QLabel* QuorinHomeLinkLabel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint dragoffset;
};

// Flag of ShowSplash: show it.
inline constexpr int kShowSplash = 0x1;
// Makes and shows the splash (held by `splashwindow`); 0.
int ShowSplash(int flags);
// A start-up step shown on the splash screen while there is one.
void ShowSplashMessage(const QString& text);
// Between the larger start-up steps: the splash takes what the window system asked of it meanwhile
// (a part uncovered, a move) and repaints. Nothing without a splash.
void LetSplashRepaint();
