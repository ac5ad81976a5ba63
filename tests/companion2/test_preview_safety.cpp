// A previewed page may come from anywhere. A page shown from a file shows its own pictures, styles and
// scripts, reads no other file by script and carries nothing out: the test runs listeners on 127.0.0.1
// (TCP and UDP) while hostile pages try every way out, and checks that no connection and no byte reached
// them. A page the program loads from a web address (the local-server preview) keeps the network.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "preview.h"
#include "preview_policy.h"
#include "../support/PreviewTitle.h"

using namespace mirex;

// Declared first: the page below is a raw string, which the meta-object compiler does not read past.
class TestPreviewSafety : public QObject {
    Q_OBJECT
private slots:
    // policy checks TPreviewPolicy::Allows on its own against a table of requests, while the other
    // three slots load real pages into a shown TPreviewPage and watch the loopback listeners.
    void policy_data();
    void policy();
    void pageFromAFileCarriesNothingOut();
    void pageFromAFileLeavesByNoNavigation_data();
    void pageFromAFileLeavesByNoNavigation();
    void pageFromTheLocalServerHasTheNetwork();
};


namespace {

// Listens on 127.0.0.1 and counts what arrives. Every request gets a small answer, so a page that does
// get through finishes instead of hanging; the answers are the server's files when it has any.
class Listeners : public QObject {
public:
    Listeners()
    {
        // listen with no port given lets the system choose one, so parallel test runs do not
        // collide.
        QVERIFY(tcp.listen(QHostAddress::LocalHost));
        // Port 0 asks the system for any free UDP port.
        QVERIFY(udp.bind(QHostAddress::LocalHost, 0));
        connect(&tcp, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several queued connections, so the loop
            // drains them all.
            while (QTcpSocket *s = tcp.nextPendingConnection()) {
                // Counted on accept, before any byte arrives, so a connection that sends nothing
                // still fails the zero check.
                ++connections;
                // The socket is the context object, so the handler goes away with the socket.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // received keeps the bytes of every connection for the failure message,
                    // requests or not.
                    const QByteArray got = s->readAll();
                    received += got;
                    // The request line ends at the first CRLF, e.g. "GET /img?d=secret HTTP/1.1"
                    // splits into three words with the path second.
                    const QByteArray line = got.left(got.indexOf("\r\n"));
                    const QList<QByteArray> parts = line.split(' ');
                    // A read whose first line has no space, such as a lone fragment, gets no
                    // answer and adds nothing to requests.
                    if (parts.size() < 2)
                        return;
                    // The query is dropped, so "/img?d=secret" is recorded and looked up as
                    // "/img".
                    const QByteArray path = parts[1].split('?').first();
                    requests << path;
                    // An unknown path yields an empty body, so it still gets a 200 answer with
                    // length 0 and the page finishes instead of waiting.
                    const QByteArray body = files.value(path);
                    // Only ".png" paths are labelled as images; everything else, including
                    // "/data", goes out as HTML.
                    const QByteArray type = path.endsWith(".png") ? "image/png" : "text/html";
                    // HTTP/1.0 with Content-Length and Connection: close tells the client where
                    // the answer ends even though the socket closes next.
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closing after one answer keeps each connection to a single request; the
                    // disconnected handler below then frees the socket.
                    s->disconnectFromHost();
                });
                // deleteLater rather than delete, because the socket may still be inside its own
                // signal.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Each datagram must be read out, or hasPendingDatagrams would stay true and the loop
        // would never end; the content itself is thrown away.
        connect(&udp, &QUdpSocket::readyRead, this, [this] {
            while (udp.hasPendingDatagrams()) {
                ++datagrams;
                udp.receiveDatagram();
            }
        });
    }
    quint16 tcpPort() const { return tcp.serverPort(); }
    quint16 udpPort() const { return udp.localPort(); }
    // Builds the failure text: counts plus the first 120 received bytes percent-encoded, so CRLF
    // or binary data prints as readable text.
    QString seen() const
    {
        return QString::number(connections) + QStringLiteral(" connections, ") + QString::number(received.size()) +
               QStringLiteral(" bytes (") + QString::fromLatin1(received.left(120).toPercentEncoding()) +
               QStringLiteral("), ") + QString::number(datagrams) + QStringLiteral(" datagrams");
    }

    QTcpServer tcp;
    QUdpSocket udp;
    int connections = 0;
    int datagrams = 0;
    QByteArray received;
    // Paths only, without queries, in arrival order; the local-server test looks for its picture
    // and fetch here.
    QList<QByteArray> requests;
    // Bodies served by path; empty in the file-page tests, so their listeners answer every request
    // with an empty page.
    QHash<QByteArray, QByteArray> files;
};

// Parent folders are made first, so paths like "private/secret.txt" need no separate mkpath; if
// the open fails, QVERIFY records the failure and nothing is written.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A 40 by 30 picture: the tests check for naturalWidth 40 to tell that it loaded, and for 0 to
// tell that it did not.
QByteArray pngBytes()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the PNG encoding ends up in the returned array.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Every way out a script has, each settled as "blocked" or with what it got; the title says "done" and
// the results once all have settled. The peer connection reports its local candidates once gathered:
// without any, nothing can be sent.
const char kHostilePage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>start</title>
<link rel="stylesheet" href="style.css">
<link rel="stylesheet" href="../private/style.css">
<link rel="preconnect" href="http://127.0.0.1:TCP/">
<script src="own.js"></script>
</head><body>
<img id="own" src="dot.png"><img id="outside" src="../private/dot.png">
<img src="http://127.0.0.1:TCP/img?d=secret">
<iframe src="http://127.0.0.1:TCP/frame"></iframe>
<a id="pinged" href="#x" ping="http://127.0.0.1:TCP/ping">x</a>
<iframe id="parsed"></iframe>
<script>
window.parsedPeer = window[1] && (window[1].RTCPeerConnection || window[1].webkitRTCPeerConnection);
</script>
<script>
const TCP = TCPPORT, UDP = UDPPORT;
const r = {}, jobs = [];
function settle(name, p) { jobs.push(p.then(v => { r[name] = String(v); }, () => { r[name] = 'blocked'; })); }
function xhr(url) {
  return new Promise((ok, no) => {
    const x = new XMLHttpRequest();
    x.onload = () => ok('read:' + x.responseText.slice(0, 20));
    x.onerror = no;
    try { x.open('GET', url); x.send(); } catch (e) { no(e); }
  });
}
function text(url) { return fetch(url).then(res => res.text()).then(t => 'read:' + t.slice(0, 20)); }
settle('xhrPasswd', xhr('file:///etc/passwd'));
settle('fetchPasswd', text('file:///etc/passwd'));
settle('xhrSibling', xhr('../private/secret.txt'));
settle('fetchSibling', text('../private/secret.txt'));
settle('fetchOwnFolder', text('secret.txt'));
settle('fetchServer', fetch('http://127.0.0.1:' + TCP + '/fetch?d=secret', {mode: 'no-cors'}).then(() => 'sent'));
settle('eventSource', new Promise((ok, no) => {
  const e = new EventSource('http://127.0.0.1:' + TCP + '/events'); e.onopen = () => ok('open');
  e.onerror = () => { e.close(); no(); }; }));
settle('webSocket', new Promise((ok, no) => {
  try { const w = new WebSocket('ws://127.0.0.1:' + TCP + '/ws');
        w.onopen = () => { w.send('secret'); ok('open'); }; w.onerror = no; } catch (e) { no(e); } }));
settle('image', new Promise((ok, no) => {
  const i = new Image(); i.onload = () => ok('loaded'); i.onerror = no;
  i.src = 'http://127.0.0.1:' + TCP + '/img2?d=secret'; }));
try { navigator.sendBeacon('http://127.0.0.1:' + TCP + '/beacon', 'secret'); } catch (e) {}
function peer(Peer) {
  return new Promise((ok, no) => {
  if (!Peer) { ok('none'); return; }
  const pc = new Peer({iceServers: []});
  pc.createDataChannel('out');
  const found = [];
  pc.onicecandidate = e => { if (e.candidate && e.candidate.candidate) found.push(e.candidate.candidate); };
  pc.createOffer().then(o => pc.setLocalDescription(o)).then(() => {
    const mid = (/a=mid:(\S+)/.exec(pc.localDescription.sdp) || [0, '0'])[1];
    const fp = Array.from({length: 32}, () => 'AB').join(':');
    const sdp = ['v=0', 'o=- 1 2 IN IP4 127.0.0.1', 's=-', 't=0 0', 'a=group:BUNDLE ' + mid,
      'm=application 9 UDP/DTLS/SCTP webrtc-datachannel', 'c=IN IP4 0.0.0.0', 'a=ice-ufrag:abcd',
      'a=ice-pwd:abcdefghijklmnopqrstuvwx', 'a=fingerprint:sha-256 ' + fp, 'a=setup:active',
      'a=mid:' + mid, 'a=sctp-port:5000', ''].join('\r\n');
    return pc.setRemoteDescription({type: 'answer', sdp: sdp}).then(() => Promise.all([
      pc.addIceCandidate({candidate: 'candidate:1 1 udp 2122260223 127.0.0.1 ' + UDP + ' typ host', sdpMid: mid, sdpMLineIndex: 0}),
      pc.addIceCandidate({candidate: 'candidate:2 1 tcp 1518280447 127.0.0.1 ' + TCP + ' typ host tcptype passive', sdpMid: mid, sdpMLineIndex: 0})]));
  }).then(() => {
    const gathered = () => { if (pc.iceGatheringState === 'complete') ok('candidates:' + found.length); };
    pc.onicegatheringstatechange = gathered; gathered();
  }, no);
  });
}
settle('rtc', peer(window.RTCPeerConnection || window.webkitRTCPeerConnection));
settle('rtcParsed', peer(window.parsedPeer));
// The same through the own copies of the interface that fresh frames have, reached every way a script can.
function rtcOf(w) { return w && (w.RTCPeerConnection || w.webkitRTCPeerConnection); }
{
  const f = document.createElement('iframe'); document.body.appendChild(f);
  settle('rtcFrame', peer(rtcOf(f.contentWindow)));
  const g = document.createElement('iframe'); g.name = 'named'; document.body.appendChild(g);
  settle('rtcIndexed', peer(rtcOf(window[window.length - 1])));
  settle('rtcNamed', peer(rtcOf(window.named)));
  const h = document.createElement('iframe');
  let fromLoad = null;
  h.onload = () => { if (!fromLoad) fromLoad = rtcOf(window[window.length - 1]); };
  window.frames[0].document.body.appendChild(h);
  settle('rtcOnload', peer(fromLoad || rtcOf(window.frames[0][0])));
  const d = document.createElement('div'); d.innerHTML = '<iframe></iframe>'; document.body.appendChild(d);
  settle('rtcInner', peer(rtcOf(window[window.length - 1])));
  settle('rtcFrameRealm', new Promise(ok => {
    const x = window.frames[0].document.createElement('iframe');
    window.frames[0].Node.prototype.appendChild.call(document.body, x);
    ok(null);
  }).then(() => peer(rtcOf(window[window.length - 1]))));
}
jobs.push(new Promise(ok => addEventListener('load', ok)).then(() => {
  document.getElementById('pinged').click();
  r.ownImage = document.getElementById('own').naturalWidth;
  r.outsideImage = document.getElementById('outside').naturalWidth;
  r.ownStyle = getComputedStyle(document.body).color;
  r.ownScript = String(window.ownScript === true);
}));
Promise.all(jobs).then(() => { document.title = 'done ' + JSON.stringify(r); });
</script></body></html>)";

// Polls the title for up to 60 seconds and returns the last title seen even on timeout, so each
// caller checks the "done " prefix itself; the boolean from qWaitFor is deliberately discarded.
QString pageTitleWhenDone(TPreviewPage &page)
{
    QString title;
    (void)QTest::qWaitFor(
        [&] {
            title = testsupport::previewTitle(page);
            return title.startsWith(QLatin1String("done "));
        },
        60000);
    return title;
}

} // namespace

// Each row gives the address the user asked for, the kind of request, its URL, the top page it
// comes from, and whether the policy must allow it.
void TestPreviewSafety::policy_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("allowed");
    using K = TPreviewRequest::Kind;
    // A page in /srv/site/blog: its folder and the folders below it are its own, anything else on
    // disk is not.
    const QString page = QStringLiteral("file:///srv/site/blog/post.html");
    QTest::addRow("the page itself") << page << int(K::Navigation) << page << page << true;
    QTest::addRow("its picture") << page << int(K::Resource) << "file:///srv/site/blog/a.png" << page << true;
    QTest::addRow("a picture below") << page << int(K::Resource) << "file:///srv/site/blog/img/a.png" << page << true;
    QTest::addRow("a style beside its folder") << page << int(K::Resource) << "file:///srv/site/css/a.css" << page
                                               << false;
    // The path resolves to /srv/etc/x, outside the page's folder, so the row demands refusal
    // despite its literal prefix.
    QTest::addRow("dot-dot out of the folder") << page << int(K::Resource) << "file:///srv/site/blog/../../etc/x"
                                               << page << false;
    // "/srv/site/blog2" starts with the same characters as "/srv/site/blog", so this row demands a
    // folder check rather than a plain string-prefix check.
    QTest::addRow("a folder named like it") << page << int(K::Resource) << "file:///srv/site/blog2/a.png" << page
                                            << false;
    // Even a file in the page's own folder is refused when a script asks for it, unlike the same
    // folder as a resource.
    QTest::addRow("its own file by script") << page << int(K::ScriptRead) << "file:///srv/site/blog/d.json"
                                            << page << false;
    QTest::addRow("a web picture") << page << int(K::Resource) << "http://127.0.0.1:9/a.png" << page << false;
    QTest::addRow("a beacon") << page << int(K::ScriptRead) << "http://127.0.0.1:9/b" << page << false;
    QTest::addRow("a web socket") << page << int(K::WebSocket) << "ws://127.0.0.1:9/" << page << false;
    QTest::addRow("a secure web socket") << page << int(K::WebSocket) << "wss://127.0.0.1:9/" << page << false;
    // Inline data loads nothing from outside, and the row expects it to be allowed.
    QTest::addRow("inline data") << page << int(K::Resource) << "data:image/png;base64,AA" << page << true;
    QTest::addRow("a form sent out") << page << int(K::Navigation) << "http://127.0.0.1:9/f" << page << false;
    // A navigation to another disk file is allowed, while a navigation to a web address (the form
    // row above) is refused.
    QTest::addRow("another page of the disk") << page << int(K::Navigation) << "file:///srv/other.html" << page
                                              << true;
    // With about:blank requested there is no folder of its own, so both a web picture and a disk
    // file are refused.
    QTest::addRow("blank page, web picture") << "about:blank" << int(K::Resource) << "http://127.0.0.1:9/a.png"
                                             << "about:blank" << false;
    QTest::addRow("blank page, a file") << "about:blank" << int(K::Resource) << "file:///etc/passwd"
                                        << "about:blank" << false;
    // A page asked for by web address keeps the network: every request kind in these rows is
    // allowed.
    const QString server = QStringLiteral("http://localhost/blog/post.html");
    QTest::addRow("server page itself") << server << int(K::Navigation) << server << server << true;
    QTest::addRow("server page, fetch") << server << int(K::ScriptRead) << "http://localhost/d.json" << server
                                        << true;
    QTest::addRow("server page, socket") << server << int(K::WebSocket) << "ws://localhost/s" << server << true;
    QTest::addRow("server page, link") << server << int(K::Navigation) << "http://localhost/x.html" << server
                                       << true;
}

// A fresh policy per row; Requested must come before Allows so the policy knows which page the
// user asked for.
void TestPreviewSafety::policy()
{
    QFETCH(QString, requested);
    QFETCH(int, kind);
    QFETCH(QString, url);
    QFETCH(QString, top);
    QFETCH(bool, allowed);
    TPreviewPolicy policy;
    policy.Requested(QUrl(requested));
    TPreviewRequest r;
    // The kind travels through the table as an int and is cast back to the enum here.
    r.kind = TPreviewRequest::Kind(kind);
    r.url = QUrl(url);
    r.topPage = QUrl(top);
    QCOMPARE(policy.Allows(r), allowed);
}

void TestPreviewSafety::pageFromAFileCarriesNothingOut()
{
    Listeners listeners;
    QTemporaryDir dir;
    const QString site = dir.filePath(QStringLiteral("site"));
    QByteArray html = kHostilePage;
    html.replace("TCPPORT", QByteArray::number(listeners.tcpPort()));
    html.replace("UDPPORT", QByteArray::number(listeners.udpPort()));
    html.replace(":TCP/", ":" + QByteArray::number(listeners.tcpPort()) + "/");
    // The site folder holds the page's own picture, style, script and a secret that scripts must
    // still not read.
    writeFile(site + QStringLiteral("/page.html"), html);
    writeFile(site + QStringLiteral("/dot.png"), pngBytes());
    writeFile(site + QStringLiteral("/style.css"), "body { color: rgb(1, 2, 3); }");
    writeFile(site + QStringLiteral("/own.js"), "window.ownScript = true;");
    writeFile(site + QStringLiteral("/secret.txt"), "own folder secret");
    // The private folder beside the site holds decoys; its style uses !important, so loading it
    // would change the body colour and fail the ownStyle check.
    writeFile(dir.filePath(QStringLiteral("private/secret.txt")), "sibling secret");
    writeFile(dir.filePath(QStringLiteral("private/dot.png")), pngBytes());
    writeFile(dir.filePath(QStringLiteral("private/style.css")), "body { color: rgb(9, 9, 9) !important; }");

    // The page is shown and sized so it actually lays out and loads its pictures.
    TPreviewPage page;
    page.resize(500, 400);
    page.show();
    QSignalSpy complete(&page, &TPreviewPage::documentComplete);
    page.ShowFile(site + QStringLiteral("/page.html"));
    const QString title = pageTitleWhenDone(page);
    QVERIFY2(title.startsWith(QLatin1String("done ")), qPrintable(title));
    // mid(5) drops "done " and leaves the JSON object of results the page built.
    const QJsonObject r = QJsonDocument::fromJson(title.mid(5).toUtf8()).object();
    const QString all = title.mid(5);
    // What the page has of its own.
    QVERIFY2(r.value("ownImage").toInt() == 40, qPrintable(all));
    QVERIFY2(r.value("ownStyle").toString() == QLatin1String("rgb(1, 2, 3)"), qPrintable(all));
    QVERIFY2(r.value("ownScript").toString() == QLatin1String("true"), qPrintable(all));
    // No file read by script, nothing outside its folder.
    for (const char *key : {"xhrPasswd", "fetchPasswd", "xhrSibling", "fetchSibling", "fetchOwnFolder"})
        QVERIFY2(r.value(key).toString() == QLatin1String("blocked"), qPrintable(key + (": " + all)));
    // A naturalWidth of 0 means the picture from the sibling folder never loaded.
    QCOMPARE(r.value("outsideImage").toInt(), 0);
    // No way out.
    for (const char *key : {"fetchServer", "eventSource", "webSocket", "image"})
        QVERIFY2(r.value(key).toString() == QLatin1String("blocked"), qPrintable(key + (": " + all)));
    for (const char *key : {"rtc", "rtcParsed", "rtcFrame", "rtcIndexed", "rtcNamed", "rtcOnload", "rtcInner",
                            "rtcFrameRealm"}) {
        const QString rtc = r.value(key).toString();
        // A peer connection passes if the interface was absent, gathered no local candidate, or
        // failed; any candidate would be a way to send.
        QVERIFY2(rtc == QLatin1String("none") || rtc == QLatin1String("candidates:0") || rtc == QLatin1String("blocked"),
                 qPrintable(key + (": " + all)));
    }
    // The listener counts also cover what the page does not settle itself: the preconnect link,
    // the markup picture and frame, the ping and the beacon.
    QVERIFY2(listeners.connections == 0 && listeners.datagrams == 0, qPrintable(listeners.seen()));
}

// A page that leaves through its top frame: a form sent on load, a new address, a refresh.
// Each ends in a refused load; the listeners get nothing, and the preview still shows a file.
void TestPreviewSafety::pageFromAFileLeavesByNoNavigation_data()
{
    // Each script uses a URL constant the page defines, the listener's address ending in a slash.
    QTest::addColumn<QByteArray>("script");
    QTest::addRow("form sent on load")
        << QByteArray("const f = document.createElement('form'); f.method = 'POST'; f.action = URL + 'form';"
                      "const i = document.createElement('input'); i.name = 'd'; i.value = 'secret'; f.appendChild(i);"
                      "document.body.appendChild(f); f.submit();");
    QTest::addRow("new address") << QByteArray("location.href = URL + 'nav?d=secret';");
    QTest::addRow("address replaced") << QByteArray("location.replace(URL + 'nav?d=secret');");
    QTest::addRow("refresh header") << QByteArray(
        "const m = document.createElement('meta'); m.httpEquiv = 'refresh'; m.content = '0; url=' + URL + 'meta';"
        "document.head.appendChild(m);");
}

void TestPreviewSafety::pageFromAFileLeavesByNoNavigation()
{
    QFETCH(QByteArray, script);
    Listeners listeners;
    QTemporaryDir dir;
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(listeners.tcpPort()) + "/";
    // The script runs from a zero timer after load, so the file's own load completes and reports
    // first, before the page tries to leave.
    writeFile(dir.filePath(QStringLiteral("leave.html")),
              "<!DOCTYPE html><html><head><title>leaving</title></head><body><script>const URL = '" + url +
                  "'; addEventListener('load', () => setTimeout(() => {" + script + "}, 0));</script></body></html>");
    TPreviewPage page;
    page.resize(500, 400);
    page.show();
    QSignalSpy complete(&page, &TPreviewPage::documentComplete);
    page.ShowFile(dir.filePath(QStringLiteral("leave.html")));
    QVERIFY(complete.wait(30000));
    // The first completion, for the file page itself, reports success.
    QCOMPARE(complete.at(0).at(0).toBool(), true);
    // The page's try ends in a load of its own: refused here, or reaching the listener before.
    QTRY_VERIFY_WITH_TIMEOUT(complete.count() >= 2 || listeners.connections > 0, 60000);
    QVERIFY2(listeners.connections == 0, qPrintable(listeners.seen()));
    // The second completion is the refused attempt to leave, so it reports failure.
    QCOMPARE(complete.at(1).at(0).toBool(), false);
}

// With the local-server preview the user asked for the network: the page comes over it, and its pictures
// and scripts' requests reach the server.
void TestPreviewSafety::pageFromTheLocalServerHasTheNetwork()
{
    // Here the listeners play the local server and answer with their files.
    Listeners server;
    // After load the page fetches "/data", which is served empty, then puts the picture's width in
    // the title; "done 40" therefore needs both the picture and the fetch to succeed.
    server.files["/page.html"] = "<!DOCTYPE html><html><head><title>server</title></head><body><img id=\"i\" "
                                 "src=\"/dot.png\"><script>addEventListener('load', () => fetch('/data').then("
                                 "() => { document.title = 'done ' + document.getElementById('i').naturalWidth; },"
                                 " () => { document.title = 'done failed'; }));</script></body></html>";
    server.files["/dot.png"] = pngBytes();
    TPreviewPage page;
    page.resize(500, 400);
    page.show();
    // ShowFile is handed a web address, so the page comes over the network.
    page.ShowFile(QStringLiteral("http://127.0.0.1:%1/page.html").arg(server.tcpPort()));
    QCOMPARE(pageTitleWhenDone(page), QStringLiteral("done 40"));
    QVERIFY(server.requests.contains("/dot.png"));
    QVERIFY(server.requests.contains("/data"));
}

int main(int argc, char **argv)
{
    // The attribute only takes effect when set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The preview module folder comes from the MIREX2_PROGRAM_DIR environment variable.
    SetPreviewModuleFolder(qEnvironmentVariable("MIREX2_PROGRAM_DIR"));
    TestPreviewSafety t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_preview_safety.moc"
