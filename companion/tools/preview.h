// The preview page of the main window: the browser, its address box and the page size once a page has
// loaded; plus the pure rules around it (which documents may be previewed, the local-server address).
// Loading is asynchronous: what followed the end of loading runs when the browser reports it.
#pragma once

#include "preview_browser.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QTemporaryDir;
class QTimer;
class QToolButton;
class QAction;

namespace mirex {

// The extensions never previewed: "DontPreviewExt" with every "*" and "." removed (the normalised text
// is what the setting then holds), split at commas or blanks, a double-quoted entry may hold blanks.
QString NormalisedDontPreviewExt(const QString &dontPreviewExt);
bool CanPreview(const QString &fileName, const QString &dontPreviewExt);

// The default local-server prefix: the loopback host's web root.
inline const QString kDefaultServerPrefix = QStringLiteral("http://localhost/");

// The address of a file through the local server: its path relative to serverPath, "/"-separated,
// behind the prefix. With the default prefix the internal browser gets the address without its scheme.
QString LocalServerAddress(const QString &fileName, const QString &serverPath, const QString &serverPrefix,
                           bool internal);

// True when a process runs whose program file name is serverName (compared without case and without a
// ".exe", so settings brought from elsewhere still match); always true for a prefix other than the
// default, which points elsewhere. The name is the first word of the process's command line (readable
// for every user's processes), else its executable or its short name; procRoot is the process folder.
bool IsLocalServerRunning(const QString &serverName, const QString &serverPrefix,
                          const QString &procRoot = QStringLiteral("/proc"));

// "Rozmiar całkowity: ..." for a total in bytes; negative: no HTML document.
QString PageSizeText(qint64 totalBytes);

// Called before the application object exists. The browser engine refuses to start its sandbox for
// the root user and would end the whole program at the first preview; for root it runs without the
// sandbox, as the engine itself advises. True when that was chosen here (the preview then says so once).
bool ChooseBrowserSandbox();
bool BrowserRunsWithoutSandbox();

// Where the browser module is looked for: the program folder unless set (tests run from elsewhere).
void SetPreviewModuleFolder(const QString &folder);

class TPreviewPage : public QWidget {
    Q_OBJECT
public:
    // Texts of at most this many bytes are written into a blank page; longer ones go through a file.
    static constexpr qsizetype kMaxInlineHtml = 1024 * 1024;
    // A page that has not finished loading by then is stopped, and the preview says so.
    static constexpr int kLoadTimeoutMs = 30000;

    explicit TPreviewPage(QWidget *parent = nullptr);
    ~TPreviewPage() override;

    // From a file (a path or an address) or from the editor's text.
    void ShowFile(const QString &address);
    void ShowText(const QString &html);
    void Refresh();
    void SetRefreshAction(QAction *actRefreshPreview);
    // Where images of the local server live, for the page size.
    void SetServer(const QString &serverPath, const QString &serverPrefix);

    // True when the page made its window ready for the browser's OpenGL when it was put into it.
    bool WindowReadyForBrowser() const { return glReady_; }
    // The browser's widget, made on first use with the browser module; where the module cannot be
    // loaded, a notice saying so stands in its place and Browser() is null.
    QWidget *wBrowser();
    TPreviewBrowser *Browser();
    QComboBox *cbURL() const { return cbURL_; }
    QString LastSizeText() const { return lastSizeText_; }
    bool IsLoading() const { return loading_; }
    // The load time-out (tests shorten it).
    void SetLoadTimeout(int ms);
    int Tag = 0; // what the browser shows: 0 a capture or a file, 1 the editor's text

signals:
    // The page finished loading (ok false when it failed); sizeText is the status-bar text.
    void documentComplete(bool ok, const QString &sizeText);
    // Enter in the address box.
    void addressEntered(const QString &address);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RememberAddress(const QString &address);
    void OnLoadFinished(bool ok);
    void StartLoadTimer();
    void OnLoadTimeout();
    void ShowBrowserFailure(const QString &why);
    QString LocalPathOf(const QString &imageUrl) const;
    bool BrowserMissing();

    QWidget *wBrowser_ = nullptr;
    TPreviewBrowser *browser_ = nullptr; // the browser behind wBrowser_, owned through it
    QComboBox *cbURL_ = nullptr;
    QToolButton *btnRefresh_ = nullptr;
    std::unique_ptr<QTemporaryDir> tempDir_;
    QString currentFile_;
    QString serverPath_;
    QString serverPrefix_ = kDefaultServerPrefix;
    QString lastSizeText_;
    bool loading_ = false;
    bool glReady_ = false;
    bool closing_ = false;
    QTimer *loadTimer_ = nullptr;
    int abandoned_ = 0; // loads stopped or replaced whose failure is still to come
};

} // namespace mirex
