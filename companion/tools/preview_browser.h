// The preview's browser as the preview page sees it. The browser engine's libraries are large (loading
// and relocating them was a good part of the program's start and of its memory), so the browser lives in
// a module of its own, "mirex2_preview.so" in the program folder, that the program loads only when the
// preview is first needed. This header is all the two share: no browser-engine type crosses it.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>

class QWidget;

namespace mirex {

class TPreviewBrowser {
public:
    // How the page's own process ended, when it did.
    enum class ProcessEnd { Normal, Crashed, Killed };

    virtual ~TPreviewBrowser() = default;

    // The browser's widget; its parent owns it, and deleting it deletes this browser.
    virtual QWidget *Widget() = 0;
    virtual void Load(const QUrl &url) = 0;
    virtual void SetHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void Reload() = 0;
    virtual void Stop() = 0;
    virtual QUrl Url() const = 0;
    // The local server's document folder: a page from a file inside it may show anything of that
    // folder; any other page only what lies in its own folder and below.
    virtual void SetSiteFolder(const QString &folder) = 0;
    // Runs a script in the page; done gets its result later, on the window's thread.
    virtual void RunJavaScript(const QString &script, std::function<void(const QVariant &)> done) = 0;

    // Set by the owner; called on the window's thread.
    std::function<void(bool ok)> onLoadFinished;
    std::function<void(ProcessEnd end, int exitCode)> onProcessEnded;
};

// What the module offers: browsers made on demand.
class TPreviewBrowserFactory {
public:
    virtual ~TPreviewBrowserFactory() = default;
    // A new browser whose widget is a child of parent. Scripts of its pages cannot open windows, and a
    // link that asks for a new window opens in the browser itself. A page from a file reads no file by
    // script and opens no connection (see preview_policy.h); a page the program loads from a web
    // address has the network.
    virtual TPreviewBrowser *CreateBrowser(QWidget *parent) = 0;
};

// The module's file name, in the program folder.
inline const QString kPreviewModuleName = QStringLiteral("mirex2_preview.so");

} // namespace mirex

#define MIREX_PREVIEW_BROWSER_FACTORY_IID "mirex2.TPreviewBrowserFactory/2"
Q_DECLARE_INTERFACE(mirex::TPreviewBrowserFactory, MIREX_PREVIEW_BROWSER_FACTORY_IID)
