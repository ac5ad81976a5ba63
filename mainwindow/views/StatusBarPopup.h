// The pop-up note of a status notice: a small framed label at the bottom right of the main window, on
// top of its contents, shown for a minimum and a maximum time and faded out. Its text may carry links;
// only http, https and mailto addresses become live and every other markup shows as typed, because the
// text can come from the update server.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QTimer;

class NoticePopup : public QFrame {
    Q_OBJECT
public:
    explicit NoticePopup(QWidget* window);

    // Shows a message for at least minMs (a click closes it sooner after that) and at most maxMs.
    void ShowMessage(const QString& text, int minMs, int maxMs);
    QString Text() const;
    // The rich text the label shows for a notice text.
    static QString SafeRichText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Place();
    QLabel* label_ = nullptr;
    QTimer* hide_ = nullptr;
    qint64 shownAt_ = 0;
    int minMs_ = 0;
    QString text_;
};
