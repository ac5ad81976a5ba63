// Open from the web: the record's transfer. One GET on the HTTP layer into the record's local file, every
// step logged in a progress window, failures in the main window's box, and at the end the record handed
// to the main window (which opens the file in a tab) unless the caller waits for it.
#include "fileinfoextraclass.h"

#include "Htmlquick.h"
#include "NetworkConfigClassW.h"
#include "Options.h"
#include "QuickUpdateCheck.h"
#include "WindowControl.h"
#include "WindowHelpers.h"
#include "WindowServices.h"
#include "updatecheckform.h"

#include <Http.h>
#include <HttpCodings.h>
#include <SafeFileWriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>

namespace {

int g_waiting = 0;

// The local files of the transfers that run now: a second transfer that wants the same name gets its own.
QSet<QString>& FilesInUse() {
    static QSet<QString> files;
    return files;
}

constexpr const char16_t* kFailedCaption = u"Tagsmith: Open From The Web Failed";
constexpr const char* k404Footer =
    "An HTTP 404 response code means that the client (in this case Tagsmith) was able to make a request to the "
    "server but the server was not able to find what was requested or was configured to not fulfill the request "
    "and could not reveal the reason why. Check the URL to make sure it is correct.";

QString UniqueName(const QString& path) {
    if (!FilesInUse().contains(path)) return path;
    const QFileInfo info(path);
    for (int n = 2;; ++n) {
        const QString candidate = info.path() + u'/' + info.completeBaseName() + QStringLiteral("-%1").arg(n) +
                                  (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
        if (!FilesInUse().contains(candidate)) return candidate;
    }
}

// Removes an old file or link of that name and creates the file anew, exclusively and private, so that
// nothing is ever written through a link somebody else put there.
std::unique_ptr<QFile> CreateReceiveFile(const QString& path, QString& error) {
    QFile::remove(path);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        error = file->errorString();
        return nullptr;
    }
    return file;
}

} // namespace

bool WebTransferWaiting() {
    return g_waiting > 0;
}

TUpdateCheckForm* fileinfoextraclass::ProgressForm() const {
    return qobject_cast<TUpdateCheckForm*>(progresswindow.data());
}

bool fileinfoextraclass::IsTransferRunning() const {
    return httpclient && httpclient->isRunning();
}

QString fileinfoextraclass::DisplayAddress() const {
    const StrStoreW& shown = requesturl.isEmpty() ? url : requesturl;
    return platform::HttpTransfer::displayAddress(QUrl(shown.toQString()));
}

void fileinfoextraclass::Log(const QString& line) {
    if (TUpdateCheckForm* form = ProgressForm()) form->AddLogLine(line);
}

void fileinfoextraclass::HttpHeaderData(const QString& line) {
    Log(QStringLiteral("Header> ") + line);
}

void fileinfoextraclass::HttpLocationChange(const QString& newlocation) {
    flags |= webflag::Redirected;
    location = StrStoreW(newlocation);
    Log(QStringLiteral("Location> Changing to: ") +
        platform::HttpTransfer::displayAddress(QUrl(newlocation)));
    // The layer empties the file itself, so only the final response's body is kept.
}

void fileinfoextraclass::HttpCommand(const QString& line) {
    Log(QStringLiteral("Command> ") + line);
}

void fileinfoextraclass::HttpCookie(const QString& cookie) {
    Log(QStringLiteral("Cookie> ") + cookie);
}

int32_t fileinfoextraclass::OpenFromWeb() {
    // 1.
    if (IsTransferRunning()) {
        result = webresult::StillRunning;
        return result;
    }
    WindowServices& window = windowServices();
    // 2.
    if (url.toQString().left(5).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        window.ShowMessageBox(QStringLiteral("Cannot open an HTTPS link in Tagsmith Lite."),
                              QString::fromUtf16(kFailedCaption), boxflag::Error,
                              QStringLiteral("Can't open HTTPS links."), QString());
        result = webresult::HttpsRefused;
        return result;
    }
    // 3.
    WindowControl busy(WindowControl::GuardScreenCursor, window.MainWindow());
    busy.SetBusyCursor();
    // 4.
    result = webresult::Ok;
    requestflags &= ~(webrequest::Done | webrequest::Aborted);
    ClearResponse();
    {
        QString address = url.toQString();
        const qsizetype hash = address.indexOf(u'#');
        if (hash >= 0) address.truncate(hash);
        requesturl = StrStoreW(address);
    }
    const QString shown = DisplayAddress();
    // 5.
    const QString opening = QStringLiteral("Opening \"") + shown + QStringLiteral("\"...");
    // Its notice goes when the transfer ends (FinishRequest), or here when it never starts.
    window.EndWorkNotice(openingnotice);
    openingnotice = window.BeginWorkNotice(opening, noticeflag::Green);
    struct EndUnlessStarted {
        fileinfoextraclass& record;
        bool started = false;
        ~EndUnlessStarted() {
            if (!started) {
                windowServices().EndWorkNotice(record.openingnotice);
                record.openingnotice = 0;
            }
        }
    } endunlessstarted{*this};
    // 6. A window that the waiting caller's disabled main window would disable too has no owner.
    const bool synchronous = requestflags & webrequest::Synchronous;
    TUpdateCheckForm* form = nullptr;
    try {
        form = new TUpdateCheckForm(synchronous ? nullptr : window.MainWindow());
    } catch (...) {
        form = nullptr;
    }
    if (!form) {
        result = webresult::NoProgressWindow;
        return result;
    }
    form->request = this;
    form->MainLabel->setText(opening);
    form->setWindowTitle(QStringLiteral("Tagsmith: Open Progress - ") + shown);
    if (theprogram && theprogram->volatileinfo) form->deferredlist = &theprogram->volatileinfo->deferredfree;
    progresswindow = form;
    // On top from its first showing, when it is to stay there: given the state only at the end of the
    // transfer, the window would be made anew and mapped again, above a box that came up meanwhile.
    KeepOnTop(form, form->keepontop != 0, false);
    form->show();
    // 7.
    httpclient.reset(new platform::HttpTransfer);
    platform::HttpTransfer* client = httpclient.get();
    // 8.
    NetworkConfigClassW config;
    if (theprogram && theprogram->volatileinfo && theprogram->volatileinfo->enginehandle >= 0 &&
        engine::QuorinGetIntegerEZ)
        LoadNetworkConfig(&config, netconfigflag::BrowserAgent);
    // Qt's HTTP stack never sends a request without a User-Agent (it puts in its own "Mozilla/5.0"): a
    // request that names no agent goes out under the program's own, not under a browser's name.
    config.useragent =
        useragent.isEmpty() ? NetworkConfigClassW::GetUserAgent(NetworkConfigClassW::AgentName) : useragent;
    platform::HttpRequestOptions options;
    const bool proxyusable = ApplyToHttpClient(config, options);
    // 9.
    options.url = QUrl(requesturl.toQString());
    options.acceptLanguage = acceptlanguage.toQString();
    options.sizeCap = downloadlimit >= 0 ? downloadlimit : -1;
    options.overflow = platform::HttpOverflow::Fail;
    if (flags & webflag::SendLogin) {
        options.username = username.toQString();
        options.password = password.toQString();
    }
    QObject::connect(client, &platform::HttpTransfer::headerLine, client,
                     [this](const QString& line) { HttpHeaderData(line); });
    QObject::connect(client, &platform::HttpTransfer::redirected, client,
                     [this](const QUrl& to) { HttpLocationChange(to.toString()); });
    QObject::connect(client, &platform::HttpTransfer::requestLine, client,
                     [this](const QString& line) { HttpCommand(line); });
    QObject::connect(client, &platform::HttpTransfer::cookieReceived, client,
                     [this](const QString& cookie) { HttpCookie(cookie); });
    QObject::connect(client, &platform::HttpTransfer::progress, client, [this](qint64 received, qint64 total) {
        if (TUpdateCheckForm* f = ProgressForm()) f->ShowBytes(received, total);
    });
    QObject::connect(client, &platform::HttpTransfer::finished, client, [this] { HttpRequestDone(); });
    // 10.
    if (options.proxy.use)
        Log(QStringLiteral("Proxy> Using proxy '") + options.proxy.host + u':' + QString::number(options.proxy.port) +
            u'\'');
    else
        Log(QStringLiteral("Proxy> No proxy being used"));
    // 11.
    QString reason;
    bool started = false;
    if (!proxyusable) {
        reason = QStringLiteral("the proxy port \"%1\" is not a port number").arg(config.proxyport.toQString());
    } else {
        const QString path = UniqueName(localfile.toQString());
        localfile = StrStoreW(path);
        receivefile = path.isEmpty() ? nullptr : CreateReceiveFile(path, reason);
        if (path.isEmpty()) reason = QStringLiteral("no file for the download");
        if (receivefile) {
            FilesInUse().insert(path);
            started = client->start(options, receivefile.get());
            if (!started) reason = client->errorString();
        }
    }
    // 12.
    if (!started) {
        if (receivefile) {
            receivefile->close();
            receivefile->remove();
            FilesInUse().remove(localfile.toQString());
            receivefile.reset();
        }
        result = webresult::Failed;
        if (TUpdateCheckForm* f = ProgressForm()) f->CompleteOperation();
        window.ShowMessageBox(QStringLiteral("Failed: ") +
                                  (reason.isEmpty() ? QStringLiteral("[no reason given]") : reason),
                              QString::fromUtf16(kFailedCaption), boxflag::Error, QStringLiteral("Failed."),
                              QString());
        requestflags |= webrequest::Done;
        return result;
    }
    endunlessstarted.started = true;
    // 13.
    if (synchronous && !(requestflags & webrequest::Done)) {
        ++g_waiting;
        EnableMainForm(false);
        QEventLoop loop;
        while (!(requestflags & webrequest::Done))
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        EnableMainForm(true);
        --g_waiting;
    }
    // 14.
    return result;
}

void fileinfoextraclass::DiscardLocalFile() {
    QFile::remove(localfile.toQString());
    if (!reservedfile.isEmpty()) {
        if (reservedfile != localfile.toQString()) QFile::remove(reservedfile);
        FilesInUse().remove(reservedfile);
        reservedfile.clear();
    }
}

QString fileinfoextraclass::HandOverLocalFile() {
    const QString file = localfile.toQString();
    if (!reservedfile.isEmpty() && reservedfile != file) {
        QFile::remove(reservedfile);
        FilesInUse().remove(reservedfile);
    }
    reservedfile.clear();
    FilesInUse().insert(file);  // until the window releases it
    return file;
}

void fileinfoextraclass::ReleaseDownloadName(const QString& file) {
    FilesInUse().remove(file);
}

bool fileinfoextraclass::Cancelled() const {
    return (requestflags & webrequest::Aborted) && httpclient &&
           httpclient->error() == platform::HttpTransfer::Aborted;
}

void fileinfoextraclass::Abort() {
    if (!httpclient) return;
    requestflags |= webrequest::Aborted;
    httpclient->abort();
}

QString fileinfoextraclass::FailureText(const platform::HttpTransfer& client, bool* networkhint) const {
    using platform::HttpTransfer;
    const auto megabytes = [](qint64 bytes) { return QString::number(bytes >> 20); };
    switch (client.error()) {
    case HttpTransfer::TooLarge: {
        *networkhint = false;
        bool known = false;
        const qint64 announced = client.header("Content-Length").trimmed().toLongLong(&known);
        const QString limit = downloadlimit >= (1 << 20) ? megabytes(downloadlimit) + QStringLiteral(" MB")
                                                          : QString::number(downloadlimit) + QStringLiteral(" bytes");
        const QString announcement =
            known && announced > downloadlimit ? QStringLiteral(" (the server announced %1 bytes)").arg(announced)
                                               : QString();
        return QStringLiteral("Failed: the page is larger than %1%2, and files over %1 are not opened. The download "
                              "was stopped and its file deleted.")
            .arg(limit, announcement);
    }
    case HttpTransfer::SinkFailure: {
        *networkhint = false;
        QString why = receivefile ? platform::FileWriteFailure(*receivefile) : client.errorString();
        if (why.endsWith(u'.')) why.chop(1);
        return QStringLiteral("Failed: the page could not be written to \"%1\" (%2). The download was stopped "
                              "and its file deleted.")
            .arg(localfile.toQString(), why);
    }
    case HttpTransfer::BadRedirect:
        *networkhint = false;
        return QStringLiteral("Failed: the server sent a redirect (%1 %2) that was not followed. %3")
            .arg(client.statusCode())
            .arg(client.reasonPhrase(), client.errorString());
    case HttpTransfer::CutShort:
        // The server said how long the page is and sent less: what came is no page, whatever the network.
        *networkhint = false;
        return QStringLiteral("Failed: the page came incomplete. ") + client.errorString() +
               QStringLiteral(" Nothing of it was opened.");
    case HttpTransfer::NetworkFailure:
        // A reply packed in a coding that is not unpacked here: the network is fine, the page unreadable.
        if (!platform::IsDecodedCoding(client.header("Content-Encoding"))) {
            *networkhint = false;
            return QStringLiteral("Failed: ") + client.errorString() + QStringLiteral(" The page was not opened.");
        }
        return QString();
    default:
        return QString();
    }
}

void fileinfoextraclass::HttpRequestDone() {
    platform::HttpTransfer* client = httpclient.get();
    if (!client) return;
    // A waiting caller's window comes back before any box: a box owned by a disabled window could not be
    // answered.
    if (requestflags & webrequest::Synchronous) EnableMainForm(true);
    const int status = client->statusCode();
    QString reason = client->reasonPhrase();
    if (reason.isEmpty() && client->error() != platform::HttpTransfer::NoError) reason = client->errorString();
    // The last bytes may still wait in the file's buffer: a disk that fills up there fails the page too.
    QString writefailure;
    if (receivefile && client->error() == platform::HttpTransfer::NoError && !receivefile->flush())
        writefailure = platform::FileWriteFailure(*receivefile);
    // 3.
    Log(QString());
    Log(QStringLiteral("StatusCode   = ") + QString::number(status));
    Log(QStringLiteral("ReasonPhrase = ") + reason);
    if (client->error() != platform::HttpTransfer::NoError) Log(QStringLiteral("Error        = ") + client->errorString());
    // 4. A transfer the user stopped did not fail: the box says it was cancelled, with no word on the
    // network and none of the reply it never finished.
    if (Cancelled()) {
        result = webresult::Failed;
        if (TUpdateCheckForm* form = ProgressForm()) form->SetDoneState();
        if (receivefile) {
            receivefile->close();
            FilesInUse().remove(receivefile->fileName());
            receivefile->remove();
            receivefile.reset();
        }
        windowServices().ShowMessageBox(
            QStringLiteral("Cancelled: the transfer of \"%1\" was stopped before it ended. Nothing was opened.")
                .arg(DisplayAddress()),
            QStringLiteral("Tagsmith: Open From The Web Cancelled"), boxflag::Information,
            QStringLiteral("Cancelled."), QString());
    } else if (client->error() != platform::HttpTransfer::NoError || !writefailure.isEmpty() || status > 399 ||
               status == 301) {
        result = webresult::Failed;
        if (TUpdateCheckForm* form = ProgressForm()) form->SetDoneState();
        bool networkhint = status != 401 && status != 403 && status != 404;
        QString text;
        if (!writefailure.isEmpty()) {
            networkhint = false;
            text = QStringLiteral("Failed: the page could not be written to \"%1\" (%2). The download was stopped "
                                  "and its file deleted.")
                       .arg(localfile.toQString(), writefailure);
        } else {
            text = FailureText(*client, &networkhint);
        }
        if (text.isEmpty())
            text = QStringLiteral("Failed: ") + QString::number(status) + u' ' +
                   (reason.isEmpty() ? QStringLiteral("[no reason given]") : reason);
        // The partial file goes before the box that says it was deleted, not when the box is closed.
        if (receivefile) {
            receivefile->close();
            FilesInUse().remove(receivefile->fileName());
            receivefile->remove();
            receivefile.reset();
        }
        if (networkhint) {
            // The hint goes on the same sentence: a reason that ends its own ("Cancelled.") gives up its stop.
            if (text.endsWith(u'.')) text.chop(1);
            text += QStringLiteral("; You may want to check your network connection and proxy settings.");
        }
        windowServices().ShowMessageBox(text, QString::fromUtf16(kFailedCaption), boxflag::Error,
                                        QStringLiteral("Failed."),
                                        status == 404 ? QString::fromLatin1(k404Footer) : QString());
    }
    // 5.
    if (TUpdateCheckForm* form = ProgressForm()) form->CompleteOperation();
    FinishRequest();
}

int32_t fileinfoextraclass::FinishRequest() {
    platform::HttpTransfer* client = httpclient.get();
    const int status = client ? client->statusCode() : 0;
    const QString reason = client ? client->reasonPhrase() : QString();
    // 1.
    if (result >= 0 && client) {
        const StrStoreW type(QString::fromLatin1(client->header("Content-Type")).trimmed());
        ParseHeaderValue(1, type);
        ParseHeaderValue(2, type);
    }
    // 2. A page to be opened keeps its file's name until the window is done with it (DiscardLocalFile).
    if (receivefile) {
        receivefile->close();
        if (result < 0 || (requestflags & webrequest::Synchronous)) {
            FilesInUse().remove(receivefile->fileName());
            if (result < 0) receivefile->remove();  // a failed body is no document
        } else {
            reservedfile = receivefile->fileName();
        }
        receivefile.reset();
    }
    windowServices().EndWorkNotice(openingnotice);
    openingnotice = 0;
    // 3. A cancelled transfer has no status to tell: the reply it stopped was not a failure of the server.
    if (!Cancelled()) {
        QString notice = QStringLiteral("Status: ") + QString::number(status);
        if (!reason.isEmpty()) notice += QStringLiteral(", Reason: ") + reason;
        if (!charset.isEmpty()) notice += QStringLiteral(", Charset: ") + charset.toQString();
        windowServices().ShowStatusMessage(notice,
                                           status >= 400 && status <= 599 ? noticeflag::Red : noticeflag::Green);
    }
    // 5 before 4: once handed over the record belongs to the document or the deferred list.
    requestflags |= webrequest::Done;
    const int32_t answer = result;
    // 4. Handed over once the transfer's own signal has returned: the document that takes the record may
    // free it (and with it the transfer) when its file fails to load.
    if (!(requestflags & webrequest::Synchronous)) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [this] { windowServices().OpenFetchedDocument(this); },
                                      Qt::QueuedConnection);
        else
            windowServices().OpenFetchedDocument(this);
    }
    return answer;
}
