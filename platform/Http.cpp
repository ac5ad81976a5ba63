// HttpTransfer's own part: the checks before anything is sent, the masking of what it reports, and the
// loading of the module that makes the transfers (HttpModule.h).
#include "Http.h"
#include "HttpModule.h"
#include "LibraryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

// The module, loaded once by absolute path from the program folder (never the library search path),
// and kept to the end. Without it in the program folder, the folder named by the environment variable
// (the tests', whose executables stand elsewhere) is tried. A failure is remembered with its reason.
httpmodule::Factory ModuleFactory(QString* failure) {
    static QMutex mutex;
    static httpmodule::Factory factory = nullptr;
    static bool tried = false;
    static QString reason;
    QMutexLocker lock(&mutex);
    if (!tried) {
        tried = true;
        QStringList folders{QCoreApplication::applicationDirPath()};
        const QString named = qEnvironmentVariable("QUORIN_HTTP_MODULE_DIR");
        if (!named.isEmpty()) folders << named;
        reason = QStringLiteral("%1 is not in the program folder.").arg(QLatin1String(httpmodule::kFileName));
        for (const QString& folder : folders) {
            const QString path = QDir(folder).absoluteFilePath(QLatin1String(httpmodule::kFileName));
            if (folder.isEmpty() || !QFileInfo(path).isFile()) continue;
            // Mapping a file cut short would end the program; such a module is as good as missing.
            QString damaged;
            if (!LibraryFileIsWhole(path, &damaged)) {
                reason = QStringLiteral("%1 is damaged: %2.").arg(path, damaged);
                continue;
            }
            auto* library = new QLibrary(path);  // never unloaded: transfers may outlive any owner
            if (!library->load()) {
                reason = library->errorString();
                delete library;
                continue;
            }
            factory = reinterpret_cast<httpmodule::Factory>(library->resolve(httpmodule::kFactorySymbol));
            if (factory) break;
            reason = QStringLiteral("%1 offers no transfers.").arg(path);
            library->unload();
            delete library;
        }
    }
    if (!factory) *failure = reason;
    return factory;
}

} // namespace

HttpTransfer::HttpTransfer(QObject* parent) : QObject(parent), state_(std::make_unique<HttpTransferState>()) {}

HttpTransfer::~HttpTransfer() {
    engine_.reset();  // it reports nothing while it goes
}

bool HttpTransfer::isRunning() const { return state_->running; }
HttpTransfer::Error HttpTransfer::error() const { return state_->error; }
QString HttpTransfer::errorString() const { return state_->errorString; }
int HttpTransfer::statusCode() const { return state_->status; }
QString HttpTransfer::reasonPhrase() const { return state_->reason; }
const QList<QPair<QByteArray, QByteArray>>& HttpTransfer::headers() const { return state_->headers; }
QUrl HttpTransfer::finalUrl() const { return state_->current; }
int HttpTransfer::redirectCount() const { return state_->redirects; }
qint64 HttpTransfer::bytesReceived() const { return state_->received; }

QString HttpTransfer::displayAddress(const QUrl& url) {
    return url.toDisplayString(QUrl::RemovePassword);
}

QString HttpTransfer::maskedHeaderLine(const QByteArray& name, const QByteArray& value) {
    return httpmodule::MaskedHeaderLine(name, value);
}

bool HttpTransfer::start(const HttpRequestOptions& options, QIODevice* sink) {
    if (state_->running) return false;
    options_ = options;
    HttpTransferState& state = *state_;
    state = HttpTransferState();
    state.current = options.url.adjusted(QUrl::RemoveFragment);
    if (!state.current.isValid() || state.current.host().isEmpty() || !httpmodule::IsWebScheme(state.current)) {
        state.error = CannotStart;
        state.errorString = QStringLiteral("The address is not an http or https address.");
        return false;
    }
    if (sink && !sink->isWritable()) {
        state.error = CannotStart;
        state.errorString = QStringLiteral("The file for the download cannot be written.");
        return false;
    }
    if (options.proxy.use && (options.proxy.host.trimmed().isEmpty() || options.proxy.port == 0)) {
        state.error = CannotStart;
        state.errorString = QStringLiteral("The proxy settings are incomplete.");
        return false;
    }
    if (!engine_) {
        QString failure;
        if (const httpmodule::Factory factory = ModuleFactory(&failure)) {
            engine_.reset(factory(httpmodule::kVersion, state_.get(), this));
            if (!engine_) failure = QStringLiteral("%1 is of another version.").arg(QLatin1String(httpmodule::kFileName));
        }
        if (!engine_) {
            // As a server that cannot be reached: the transfer starts and fails on its own time.
            state.running = true;
            const QString text = QStringLiteral("The network cannot be used: ") + failure;
            QMetaObject::invokeMethod(this, [this, text] { FailHere(NetworkFailure, text); }, Qt::QueuedConnection);
            return true;
        }
    }
    engine_->start(options, sink);
    return true;
}

void HttpTransfer::FailHere(Error error, const QString& text) {
    if (!state_->running) return;
    state_->running = false;
    state_->error = error;
    state_->errorString = text;
    emit finished();
}

void HttpTransfer::abort() {
    if (!state_->running) return;
    if (engine_)
        engine_->abort();
    else
        FailHere(Aborted, QStringLiteral("Cancelled."));
}

QByteArray HttpTransfer::header(const QByteArray& name) const {
    for (const auto& pair : state_->headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0) return pair.second;
    return QByteArray();
}

QByteArray HttpTransfer::takeBody() {
    QByteArray out;
    out.swap(state_->body);
    return out;
}

void HttpTransferDeleter::operator()(HttpTransfer* transfer) const {
    if (!transfer) return;
    transfer->disconnect();
    if (transfer->isRunning()) transfer->abort();
    transfer->deleteLater();
}

} // namespace platform
