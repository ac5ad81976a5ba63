// Job dispatch, configuration, log and the engine's folder.
#include "EngineRun.h"

#include "EngineTextFile.h"
#include "EngineUi.h"
#include "HtmlValidator.h"
#include "MarkupTools.h"
#include "abi/QuorinEngineAbi.h"

#include <SafeFileWriter.h>
#include <SecretStore.h>
#include <StandardDialogs.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <dlfcn.h>

namespace qengine {

namespace {

// One password for the whole process: it outlives sessions, so a later session of the same run
// gets it from here instead of from the keyring.
QString& rememberedPassword()
{
    static QString password;
    return password;
}

// Built on first call; installEngineSecretStore replaces the pointer kept here.
std::unique_ptr<platform::SecretStore>& engineSecretStore()
{
    static std::unique_ptr<platform::SecretStore> store =
        platform::makeKeychainSecretStore(QStringLiteral("Orvane Validator Engine"));
    return store;
}

platform::SecretStore& engineSecrets() { return *engineSecretStore(); }

void writeLogLine(const EngineSettings& settings, const QString& name, const EngineResults& r)
{
    // Writes one tab-separated line per finished validation: date and time in the settings'
    // formats, the job name (or "Not Available"), then the four counts.
    if (!settings.logging)
        return;
    const QString path = settings.effectiveLogFile();
    // The log's folder is created first so that a first log in a new location has a directory to
    // go into.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString line =
        QDateTime::currentDateTime().toString(settings.dateFormat + QLatin1Char(' ') + settings.timeFormat) +
        QLatin1Char('\t') + (name.isEmpty() ? QStringLiteral("Not Available") : name) + QLatin1Char('\t') +
        QStringLiteral("%1 errors, %2 warnings, %3 messages, %4 comments")
            .arg(r.errors)
            .arg(r.warnings)
            .arg(r.notes)
            .arg(r.comments) +
        QLatin1Char('\n');
    // Logging is a convenience; a validation never fails for it.
    platform::AppendToFileSafely(path, line.toUtf8());
}

// runJob sends these kinds to the validator; every other kind is tried as a text tool.
bool isValidationKind(int32_t kind) { return kind == 6 || kind == 8 || kind == 10 || kind == 14; }

// A one-message result for a file the job could not read or write.
EngineResults fileProblem(const QString& what)
{
    EngineResults r;
    EngineMessage m;
    m.type = 1;
    m.character = 0;
    m.flags = kMessageFromEngine;
    m.text = what.toStdU16String();
    r.messages.push_back(std::move(m));
    // toolFailed is set and the counters are rebuilt, so the single message is reported as errors
    // == 1.
    r.toolFailed = true;
    r.recount();
    return r;
}

}  // namespace

std::unique_ptr<platform::SecretStore> installEngineSecretStore(std::unique_ptr<platform::SecretStore> store)
{
    // Calling engineSecretStore() creates the default store if none exists yet, so on the first
    // swap the caller gets that default back.
    std::unique_ptr<platform::SecretStore> old = std::move(engineSecretStore());
    engineSecretStore() = std::move(store);
    return old;
}

void loadSessionSettings(EngineSettings& settings)
{
    // Stored settings are loaded first; the password is filled in afterwards because the store
    // never holds it.
    settingsStore().load(settings);
    // The keyring is asked only when nothing is remembered, a proxy user is set and a Qt
    // application exists; otherwise the remembered value, possibly empty, is used as it stands.
    if (rememberedPassword().isEmpty() && !settings.proxyUser.isEmpty() && QCoreApplication::instance()) {
        // The session is opened once at start-up; the program reads the proxy settings right after.
        // The answer is taken only while this call waits for it: a keyring slower than the wait answers
        // into a scope that is gone, not into this call's finished frame.
        bool done = false;
        QObject scope;
        engineSecrets().read(QString::fromLatin1(kProxyPasswordSecret), &scope,
                             [&done](platform::SecretStore::Result r, const QString& secret) {
                                 if (r == platform::SecretStore::Result::Ok)
                                     rememberedPassword() = secret;
                                 done = true;
                             });
        // Waits at most 3000 ms; on a timeout or a non-Ok answer rememberedPassword stays empty,
        // and the session gets an empty password.
        platform::waitForSecretStore([&done] { return done; }, 3000);
    }
    // Always overwritten from memory, so whatever password the store may have returned is
    // replaced.
    settings.proxyPassword = rememberedPassword();
}

bool storeProxyPassword(const QString& password)
{
    // An unchanged password skips the keyring round-trip and reports success.
    if (rememberedPassword() == password)
        return true;
    // Memory is updated before the keyring is asked, so the new password stays in use for the rest
    // of the run even when the keyring refuses it.
    rememberedPassword() = password;
    bool done = false;
    platform::SecretStore::Result result = platform::SecretStore::Result::Failed;
    auto finish = [&](platform::SecretStore::Result r) {
        result = r;
        done = true;
    };
    QObject scope;  // as in loadSessionSettings: no answer after the wait
    // An empty password removes the secret instead of storing an empty one.
    if (password.isEmpty())
        engineSecrets().remove(QString::fromLatin1(kProxyPasswordSecret), &scope, finish);
    else
        engineSecrets().write(QString::fromLatin1(kProxyPasswordSecret), password, &scope, finish);
    platform::waitForSecretStore([&done] { return done; }, 3000);
    // A removal counts as success whatever the keyring answered; a write succeeds only with an Ok
    // answer inside the wait, since result starts as Failed.
    return password.isEmpty() || result == platform::SecretStore::Result::Ok;
}

bool saveSessionSettings(const EngineSettings& settings)
{
    // Works on a copy so that the caller's settings keep their password for the running session.
    EngineSettings copy = settings;
    copy.proxyPassword.clear();  // never in the clear
    return settingsStore().save(copy);
}


QString engineFolder()
{
    Dl_info info{};
    // dladdr on this function's own address gives the path of the binary that contains the engine;
    // canonicalPath then gives its folder with links resolved. Empty when the lookup fails.
    if (dladdr(reinterpret_cast<const void*>(&engineFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
    return QString();
}

QString defaultConfigurationFile() { return QDir(engineFolder()).filePath(QStringLiteral("validator/default.qvcfg")); }

int32_t loadConfiguration(EngineSettings& settings, const QString& file)
{
    // An empty file name means the shipped default configuration.
    const QString path = file.isEmpty() ? defaultConfigurationFile() : file;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // key = value lines; '#' starts a comment. Unknown keys are left for newer engines.
    QTextStream stream(&in);
    QString version;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' or one that starts with '=' ends the parse with -2; values set by
        // earlier lines are already in settings, which is why letUserLoadConfiguration parses into
        // a copy.
        if (eq <= 0)
            return -2;  // not a configuration file
        // Keys are matched case-insensitively; both keys and values are trimmed.
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // Only "1" or "yes" in any case switches a flag on; any other value, such as "true",
        // switches it off.
        const bool on = value == QLatin1String("1") || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
        if (key == QLatin1String("version"))
            version = value;
        else if (key == QLatin1String("max-messages") && value.toInt() > 0)
            settings.maxMessages = value.toInt();
        else if (key == QLatin1String("accessibility"))
            settings.setGroupFlag(quorinid::kGroupAccessibility, quorinid::kMaskAccessibility, on);
        else if (key == QLatin1String("css"))
            settings.setGroupFlag(1022, 1, on);
        else if (key == QLatin1String("tidy"))
            settings.setGroupFlag(1029, 1, on);
        else if (key == QLatin1String("javascript"))
            settings.setGroupFlag(quorinid::kGroupJavaScript, quorinid::kMaskJavaScript, on);
    }
    // Set even when no version line was found, which leaves it empty.
    settings.configVersion = version;
    return 0;
}

int32_t letUserLoadConfiguration(QWidget* owner, EngineSettings& settings)
{
    const QString file = platform::chooseOpenFile(owner, QStringLiteral("Load Validator Configuration"),
                                                  QFileInfo(defaultConfigurationFile()).absolutePath(),
                                                  QStringLiteral("Validator configurations (*.qvcfg);;All files (*)"));
    // An empty choice means the dialog was cancelled.
    if (file.isEmpty())
        return 1;
    // Parsing into a copy leaves the caller's settings untouched on failure; configFile is
    // recorded only after a successful load.
    EngineSettings loaded = settings;
    const int32_t rc = loadConfiguration(loaded, file);
    if (rc < 0)
        return rc;
    loaded.configFile = file;
    settings = loaded;
    return 0;
}

QString helpTopicPath(const QString& topic)
{
    // Any separator or ".." is refused so that a topic cannot reach outside the Documentation
    // folder; "../x" or "a/b" gives an empty path.
    if (topic.contains(QLatin1Char('/')) || topic.contains(QLatin1Char('\\')) || topic.contains(QLatin1String("..")))
        return QString();
    const QString path = QDir(engineFolder()).filePath(QStringLiteral("Documentation/") + topic);
    return QFileInfo::exists(path) ? path : QString();
}

int32_t runJob(QWidget* owner, const EngineSettings& settings, const EngineJob& job, std::unique_ptr<EngineResults>& out)
{
    const bool fileMode = job.fileMode();
    // In file mode the name is the path to read and write; otherwise it labels the log and falls
    // back to the address when empty.
    const QString name = QString::fromStdU16String(fileMode ? job.name : (job.name.empty() ? job.address : job.name));
    EngineTextFile file;
    std::u16string fileText;
    // Points at the job's own text, so nothing is copied unless a file has to be read.
    const std::u16string* text = &job.text;
    if (fileMode) {
        QString error;
        // A read failure still returns 0 with a one-error result, so the caller finds the problem
        // in the results, not in the return value.
        if (!readEngineTextFile(name, file, error)) {
            out = std::make_unique<EngineResults>(fileProblem(QStringLiteral("Cannot read %1: %2").arg(name, error)));
            showFileReport(owner, name, *out, QStringLiteral("%1 could not be read: %2").arg(name, error));
            return 0;
        }
        fileText = joinLines(file.lines);
        text = &fileText;
    }

    if (isValidationKind(job.kind)) {
        ValidationInput in;
        in.kind = job.kind;
        // Kind 8 always runs at level 1, whatever level the job carries.
        in.level = job.kind == 8 ? 1 : job.level;
        in.text = *text;
        out = std::make_unique<EngineResults>(validateDocument(in, settings));
        // A stop request discards the results and returns kRunCancelled before anything is logged
        // or shown.
        if (validationStopRequested()) {
            out.reset();
            return quorinid::kRunCancelled;
        }
        writeLogLine(settings, name, *out);
        if (fileMode)
            showFileReport(owner, name, *out, QString());
        return 0;
    }

    // Kinds that are neither validations nor known tools return -1 and leave out untouched.
    if (!toolName(job.kind))
        return -1;
    ToolContext context{settings.dateFormat, settings.timeFormat, QFileInfo(name).fileName()};
    const std::u16string& before = *text;
    ToolOutcome outcome = runTextTool(job.kind, before, context);
    if (!outcome.known)
        return -1;
    auto r = std::make_unique<EngineResults>();
    r->quotedCount = outcome.quoted;
    // Compared with the input before splitting, so the unchanged test covers the whole text, line
    // breaks between lines included.
    const bool sameText = outcome.text == before;
    r->toolOutput = splitLines(outcome.text);
    if (fileMode) {
        // Kind 5 writes the break chosen in the settings; every other tool keeps the break style
        // the file was read with.
        const QString lineBreak = job.kind == 5 ? QString::fromLatin1(settings.convertToCrLf ? "\r\n" : "\n")
                                                : QString::fromLatin1(file.crlf ? "\r\n" : "\n");
        // With kind 5 a change of break style alone forces a rewrite: an LF file with
        // convertToCrLf on and identical text is still written.
        const bool breaksChange = job.kind == 5 && file.crlf != settings.convertToCrLf;
        r->toolUnchanged = sameText && !breaksChange;
        QString report;
        if (!r->toolUnchanged) {
            // The file is rewritten only when something changed, from the tool's split output.
            file.lines = r->toolOutput;
            QString error;
            // A failed write marks toolFailed but still returns 0 with the tool's output in the
            // results.
            if (!writeEngineTextFile(name, file, lineBreak, error)) {
                r->toolFailed = true;
                report = QStringLiteral("%1 was not changed: %2").arg(name, error);
            } else {
                report = QStringLiteral("%1: %2 done.").arg(name, QString::fromUtf16(toolName(job.kind)));
            }
        } else {
            report = QStringLiteral("%1: %2 changed nothing.").arg(name, QString::fromUtf16(toolName(job.kind)));
        }
        showFileReport(owner, name, *r, report);
    } else {
        // Outside file mode nothing is written; the caller takes the new lines from toolOutput.
        r->toolUnchanged = sameText;
    }
    // out is assigned only here, so every early return of -1 leaves it as the caller passed it.
    out = std::move(r);
    return 0;
}

}  // namespace qengine
