// The preview's browser module: the one place of mirex2 that uses the browser engine. The program loads
// it when the preview is first needed (see preview_browser.h), so a start that never previews neither
// loads nor relocates the engine's libraries.
#include "preview_browser.h"
#include "preview_policy.h"

#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace mirex {
namespace {

// Every request of a previewed page passes here before it starts (WebSockets included), and goes out
// only when the preview's rules allow it.
class TPreviewInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    explicit TPreviewInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

    TPreviewPolicy &Policy() { return policy_; }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        TPreviewRequest request;
        request.url = info.requestUrl();
        request.topPage = info.firstPartyUrl();
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
            request.kind = TPreviewRequest::Kind::Navigation;
            break;
        case QWebEngineUrlRequestInfo::ResourceTypeXhr:
        case QWebEngineUrlRequestInfo::ResourceTypePing:
        case QWebEngineUrlRequestInfo::ResourceTypeCspReport:
        case QWebEngineUrlRequestInfo::ResourceTypePrefetch:
        case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
            request.kind = TPreviewRequest::Kind::ScriptRead;
            break;
        case QWebEngineUrlRequestInfo::ResourceTypeWebSocket:
            request.kind = TPreviewRequest::Kind::WebSocket;
            break;
        default:
            request.kind = TPreviewRequest::Kind::Resource;
            break;
        }
        info.block(!policy_.Allows(request));
    }

private:
    TPreviewPolicy policy_;
};

// The engine-wide switches, before the engine starts: WebRTC (which no request check sees) sends
// nothing but through a proxy, and the preview has none, so a page's peer connection reaches no one.
void SetEngineSwitches()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("webrtc-ip-handling-policy"))
        flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

// WebRTC's connections pass no request check, and the switch above still lets it connect over TCP: a
// page from a file (or a blank or inline one) has no peer connection at all. The script runs in every
// frame as its document is made, before any script of the page. A frame the page makes itself gets its
// first (blank) document with no such run, so every frame's window is cleared too, and given the same
// guards, whenever the page can first reach it: at once after each change of the page's elements (which
// is how a frame comes in), before the next parsed script runs, and when a script asks a frame element
// for its window or document.
const char kNoPeerConnections[] = R"((function () {
  if (location.protocol === 'http:' || location.protocol === 'https:') return;
  const done = new WeakSet();
  function clear(w) {
    let names;
    try { names = Object.getOwnPropertyNames(w); } catch (e) { return; }
    for (const name of names)
      if (/^(webkit)?RTC/.test(name)) { try { delete w[name]; } catch (e) {} }
  }
  function frames(w) {
    let n = 0;
    try { n = w.length; } catch (e) { return; }
    for (let i = 0; i < n; ++i) { try { guard(w[i]); } catch (e) {} }
  }
  function guard(w) {
    if (!w) return;
    try { if (done.has(w)) { clear(w); frames(w); return; } done.add(w); } catch (e) { return; }
    clear(w);
    let realm;
    try { realm = w.Node && w; } catch (e) { return; }
    if (!realm) return;
    const after = fn => function () { try { return fn.apply(this, arguments); } finally { frames(window); } };
    const wrap = (proto, names) => { if (!proto) return; for (const n of names) {
      const d = Object.getOwnPropertyDescriptor(proto, n);
      if (!d) continue;
      if (typeof d.value === 'function') Object.defineProperty(proto, n, Object.assign({}, d, {value: after(d.value)}));
      else if (d.set) Object.defineProperty(proto, n, Object.assign({}, d, {set: after(d.set)}));
    } };
    wrap(realm.Node.prototype, ['appendChild', 'insertBefore', 'replaceChild', 'cloneNode', 'textContent']);
    wrap(realm.Element.prototype, ['append', 'prepend', 'before', 'after', 'replaceWith', 'replaceChildren',
      'insertAdjacentElement', 'insertAdjacentHTML', 'innerHTML', 'outerHTML', 'setAttribute', 'setAttributeNS']);
    wrap(realm.Document && realm.Document.prototype, ['write', 'writeln', 'open', 'append', 'prepend',
      'replaceChildren', 'execCommand', 'importNode', 'adoptNode']);
    wrap(realm.DocumentFragment && realm.DocumentFragment.prototype, ['append', 'prepend', 'replaceChildren']);
    wrap(realm.Range && realm.Range.prototype, ['insertNode', 'surroundContents']);
    wrap(realm.HTMLElement && realm.HTMLElement.prototype, ['innerText', 'outerText']);
    for (const k of ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement', 'HTMLEmbedElement']) {
      const proto = realm[k] && realm[k].prototype;
      if (!proto) continue;
      for (const n of ['contentWindow', 'contentDocument', 'getSVGDocument']) {
        const d = Object.getOwnPropertyDescriptor(proto, n);
        if (!d) continue;
        const get = d.get || d.value;
        const checked = function () { frames(window); const v = get.apply(this, arguments);
          if (v) guard(v.defaultView || v); return v; };
        Object.defineProperty(proto, n, d.get ? Object.assign({}, d, {get: checked}) : Object.assign({}, d, {value: checked}));
      }
    }
    try { new realm.MutationObserver(() => frames(window)).observe(realm.document, {childList: true, subtree: true}); } catch (e) {}
    frames(w);
  }
  guard(window);
})();)";

class TWebPreviewBrowser final : public QWebEngineView, public TPreviewBrowser {
public:
    explicit TWebPreviewBrowser(QWidget *parent) : QWebEngineView(parent)
    {
        // A profile of its own, kept in memory only: a page stores nothing on disk and finds nothing
        // an earlier page left, and its requests pass the preview's rules.
        auto *profile = new QWebEngineProfile(this);
        interceptor_ = new TPreviewInterceptor(profile);
        profile->setUrlRequestInterceptor(interceptor_);
        QWebEngineScript noPeers;
        noPeers.setName(QStringLiteral("mirex2-no-peer-connections"));
        noPeers.setInjectionPoint(QWebEngineScript::DocumentCreation);
        noPeers.setWorldId(QWebEngineScript::MainWorld);
        noPeers.setRunsOnSubFrames(true);
        noPeers.setSourceCode(QString::fromLatin1(kNoPeerConnections));
        profile->scripts()->insert(noPeers);
        setPage(new QWebEnginePage(profile, this));
        QWebEngineSettings *s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // Local pages reach no web address. Their files stay reachable to the engine, else a page would
        // show none of its own pictures, styles and scripts; the request check above refuses every file
        // read by script and every file outside the page's folder tree.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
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

    ~TWebPreviewBrowser() override
    {
        // The page goes before its profile.
        delete page();
    }

    QWidget *Widget() override { return this; }
    void Load(const QUrl &url) override
    {
        interceptor_->Policy().Requested(url);
        load(url);
    }
    void SetHtml(const QString &html, const QUrl &baseUrl) override
    {
        interceptor_->Policy().Requested(QUrl(QStringLiteral("about:blank")));
        setHtml(html, baseUrl);
    }
    void Reload() override
    {
        interceptor_->Policy().Requested(url());
        reload();
    }
    void Stop() override { stop(); }
    QUrl Url() const override { return url(); }
    void SetSiteFolder(const QString &folder) override { interceptor_->Policy().SetSiteFolder(folder); }
    void RunJavaScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        page()->runJavaScript(script, [done = std::move(done)](const QVariant &result) {
            if (done)
                done(result);
        });
    }

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return this; }

private:
    TPreviewInterceptor *interceptor_ = nullptr; // owned by the profile
};

} // namespace

class TPreviewModule final : public QObject, public TPreviewBrowserFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MIREX_PREVIEW_BROWSER_FACTORY_IID)
    Q_INTERFACES(mirex::TPreviewBrowserFactory)
public:
    TPreviewBrowser *CreateBrowser(QWidget *parent) override
    {
        SetEngineSwitches();
        return new TWebPreviewBrowser(parent);
    }
};

} // namespace mirex

#include "preview_module.moc"
