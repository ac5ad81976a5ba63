// The preview's browser module: the one place of mirex2 that uses the browser engine. The program loads
// it when the preview is first needed (see preview_browser.h), so a start that never previews neither
// loads nor relocates the engine's libraries.
#include "preview_browser.h"

#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace mirex {
namespace {

class TWebPreviewBrowser final : public QWebEngineView, public TPreviewBrowser {
public:
    explicit TWebPreviewBrowser(QWidget *parent) : QWebEngineView(parent)
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (onLoadFinished)
                onLoadFinished(ok);
        });
        connect(page(), &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                    if (!onProcessEnded)
                        return;
                    switch (status) {
                    case QWebEnginePage::NormalTerminationStatus: onProcessEnded(ProcessEnd::Normal, code); break;
                    case QWebEnginePage::KilledTerminationStatus: onProcessEnded(ProcessEnd::Killed, code); break;
                    default: onProcessEnded(ProcessEnd::Crashed, code); break;
                    }
                });
    }

    QWidget *Widget() override { return this; }
    void Load(const QUrl &url) override { load(url); }
    void SetHtml(const QString &html, const QUrl &baseUrl) override { setHtml(html, baseUrl); }
    void Reload() override { reload(); }
    void Stop() override { stop(); }
    QUrl Url() const override { return url(); }
    void RunJavaScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        page()->runJavaScript(script, [done = std::move(done)](const QVariant &result) {
            if (done)
                done(result);
        });
    }

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return this; }
};

} // namespace

class TPreviewModule final : public QObject, public TPreviewBrowserFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MIREX_PREVIEW_BROWSER_FACTORY_IID)
    Q_INTERFACES(mirex::TPreviewBrowserFactory)
public:
    TPreviewBrowser *CreateBrowser(QWidget *parent) override
    {
        return new TWebPreviewBrowser(parent);
    }
};

} // namespace mirex

#include "preview_module.moc"
