// The engine's own windows: the options window (with the per-user lock the program tests at start-up),
// the About box, quick help, the confirmation before a rewriting tool, and the report window that shows
// the results of a file-mode job, which the program does not display itself.
#pragma once

#include "EngineObjects.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace platform {
class LocalListener;
}

namespace qengine {

// Listens on the per-user "options window open" socket while it lives; a "raise" brings the window forward.
class OptionsWindowLock : public QObject {
    Q_OBJECT
public:
    explicit OptionsWindowLock(QWidget* window);
    ~OptionsWindowLock() override;
    bool held() const;

private:
    QPointer<QWidget> window_;
    platform::LocalListener* server_ = nullptr;
};

class EngineOptionsDialog : public QDialog {
    Q_OBJECT
public:
    EngineOptionsDialog(QWidget* owner, const EngineSettings& settings, int32_t page);
    EngineSettings result() const;
    QTabWidget* tabs() const { return tabs_; }
    static int tabForPage(int32_t page);

private:
    EngineSettings base_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit *configFile_ = nullptr, *logFile_ = nullptr, *proxyHost_ = nullptr, *proxyPort_ = nullptr,
              *proxyUser_ = nullptr, *proxyPassword_ = nullptr, *dateFormat_ = nullptr, *timeFormat_ = nullptr;
    QComboBox *level_ = nullptr, *lineBreaks_ = nullptr;
    QSpinBox* maxMessages_ = nullptr;
    QCheckBox *logging_ = nullptr, *useProxy_ = nullptr, *noDropPause_ = nullptr, *accessibility_ = nullptr,
              *css_ = nullptr, *tidy_ = nullptr, *sgml_ = nullptr, *php_ = nullptr, *javascript_ = nullptr;
    OptionsWindowLock* lock_ = nullptr;
};

QWidget* ownerWidget(intptr_t owner);
int32_t showAboutBox(QWidget* owner);
int32_t showQuickHelp(QWidget* owner);
int32_t confirmRewrite(QWidget* owner);
// Non-modal: a file-mode validation or tool run is shown here, since the program frees those results.
void showFileReport(QWidget* owner, const QString& file, const EngineResults& results, const QString& toolText);
// Closes every report window the engine opened (before the engine goes away).
void closeEngineWindows();

}  // namespace qengine
