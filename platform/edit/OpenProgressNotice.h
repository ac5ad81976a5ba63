// The notice of a long open, one for both programs (each gives its own words): from a fifth of a second
// on the window goes on painting and answering the window manager; once the open has taken a second a
// small window names the file and how far the open got, with a Cancel button (and Escape) that stops it.
// Keys and clicks meant for other windows wait, so nothing changes documents while one is being opened;
// a close of the main window (its close button, a termination signal) stops the open and is asked again
// once it has ended.
#pragma once

#include "OpenProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace platform {

struct OpenNoticeTexts {
    QString title;
    QString reading;  // %1 the file's name, %2 the per cent of the whole open done
    QString decoding; // %1 the file's name
    QString filling;  // %1 the file's name, %2 the per cent of the whole open done
    QString cancel;
};

class OpenProgressNotice : public QObject {
public:
    // `stopWhileFilling` false: once the text goes into the editor the open can no longer be stopped (a
    // document that had a text of its own before must not be left empty).
    OpenProgressNotice(QWidget* owner, const QString& name, OpenNoticeTexts texts,
                       bool stopWhileFilling = true);
    ~OpenProgressNotice() override;
    OpenProgressNotice(const OpenProgressNotice&) = delete;
    OpenProgressNotice& operator=(const OpenProgressNotice&) = delete;

    // The user (or a close) stopped the open.
    bool stopped() const { return stopped_; }
    // The open has ended: the notice goes (a close asked for meanwhile is asked again when this goes).
    void done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool progress(OpenStage stage, qint64 done, qint64 total);
    void show();

    QPointer<QWidget> owner_;
    QString name_;
    OpenNoticeTexts texts_;
    bool stopWhileFilling_;
    std::unique_ptr<QProgressDialog> dialog_;
    OpenProgressScope scope_;
    QElapsedTimer clock_, pumped_;
    bool watching_ = false, pumping_ = false, closeAsked_ = false, stopped_ = false;
};

} // namespace platform
