// The preview page; see the header.
#include "preview.h"
#include "HistoryCombo.h"
#include "RegularFile.h"
#include "TextFileLimit.h"
#include "CodePages.h"

#include "ExclusiveFile.h"
#include "SingleInstance.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QGuiApplication>
#ifdef MIREX2_GL_WINDOW
#include <QOpenGLWidget>
#endif

#include <unistd.h>

// Qt's setter of the application-wide shared OpenGL context, exported for its add-on modules (the
// browser engine's own start-up calls it); no public header declares it.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace mirex {

QString NormalisedDontPreviewExt(const QString &dontPreviewExt)
{
    QString s = dontPreviewExt;
    s.remove(QLatin1Char('*'));
    s.remove(QLatin1Char('.'));
    return s;
}

bool CanPreview(const QString &fileName, const QString &dontPreviewExt)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    QString list = NormalisedDontPreviewExt(dontPreviewExt).toLower();
    list.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList entries = QProcess::splitCommand(list);
    return !entries.contains(ext);
}

QString LocalServerAddress(const QString &fileName, const QString &serverPath, const QString &serverPrefix,
                           bool internal)
{
    QString rel = QDir(serverPath).relativeFilePath(QFileInfo(fileName).absoluteFilePath());
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    // A file name is a path in the address, never its syntax: "#", "?", "%" and blanks are escaped.
    rel = QString::fromLatin1(QUrl::toPercentEncoding(rel, "/!$&'()*+,;=:@~-._"));
    if (serverPrefix.toLower() == kDefaultServerPrefix) {
        const QString hostAndRoot = QStringLiteral("localhost/");
        return (internal ? QString() : QStringLiteral("http://")) + hostAndRoot + rel;
    }
    return serverPrefix + rel;
}

namespace {

QString ProgramName(QString name)
{
    name = name.toLower();
    if (name.endsWith(QLatin1String(".exe")))
        name.chop(4);
    return name;
}

QByteArray ReadSmall(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

} // namespace

bool IsLocalServerRunning(const QString &serverName, const QString &serverPrefix, const QString &procRoot)
{
    if (serverPrefix.toLower() != kDefaultServerPrefix)
        return true;
    const QString wanted = ProgramName(serverName);
    if (wanted.isEmpty())
        return false;
    QDirIterator it(procRoot, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool isPid = false;
        it.fileName().toLongLong(&isPid);
        if (!isPid)
            continue;
        // A server usually runs as another user, whose executable link cannot be read; its command
        // line can.
        const QByteArray cmdline = ReadSmall(it.filePath() + QStringLiteral("/cmdline"));
        QStringList names;
        const QByteArray argv0 = cmdline.left(cmdline.indexOf('\0'));
        if (!argv0.isEmpty())
            names << QFileInfo(QFile::decodeName(argv0)).fileName();
        const QString exe = QFileInfo(it.filePath() + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty())
            names << QFileInfo(exe).fileName();
        names << QString::fromLocal8Bit(ReadSmall(it.filePath() + QStringLiteral("/comm"))).trimmed();
        for (const QString &name : names)
            if (ProgramName(name) == wanted)
                return true;
    }
    return false;
}

QString PageSizeText(qint64 totalBytes)
{
    QString inner;
    if (totalBytes < 0) {
        inner = QStringLiteral("nieokreślony");
    } else {
        const QLocale locale;
        inner = QStringLiteral("%1 B (%2 KB)").arg(totalBytes).arg(locale.toString(totalBytes / 1024.0, 'f', 2));
    }
    return QStringLiteral("Rozmiar całkowity: ") + inner;
}

namespace {
bool withoutSandbox = false;

QString &ModuleFolder()
{
    static QString folder;
    return folder;
}

// The browser engine composes its pages in an OpenGL context shared with the application's, and looks
// for it as soon as it is loaded. The program does not ask for one at its start (that would load the
// OpenGL driver with every start, preview or not), so it is made just before the module loads. Where no
// OpenGL can be had (the offscreen platform) it stays invalid and the engine composes without the GPU.
// It is kept to the end.
void MakeSharedContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *shared = new QOpenGLContext;
    shared->create();
    qt_gl_set_global_share_context(shared);
}

// The browser module, loaded once and kept for the program's life (the browser engine cannot be
// unloaded once it has started). Null when it cannot be loaded from the folder asked for; error then
// says why, and another folder may still be tried.
TPreviewBrowserFactory *BrowserFactory(QString *error)
{
    static QPluginLoader loader;
    static TPreviewBrowserFactory *factory = nullptr;
    static QString failedFile, failure;
    if (factory)
        return factory;
    const QString folder = ModuleFolder().isEmpty() ? QCoreApplication::applicationDirPath() : ModuleFolder();
    const QString file = QDir(folder).filePath(kPreviewModuleName);
    if (file != failedFile) {
        loader.setFileName(file);
        if (QFileInfo::exists(file))
            MakeSharedContext();
        if (QObject *instance = loader.instance())
            factory = qobject_cast<TPreviewBrowserFactory *>(instance);
        if (factory)
            return factory;
        failedFile = file;
        failure = loader.isLoaded() ? QStringLiteral("moduł nie oferuje przeglądarki") : loader.errorString();
    }
    *error = failure;
    return nullptr;
}
} // namespace

void SetPreviewModuleFolder(const QString &folder)
{
    ModuleFolder() = folder;
}

bool ChooseBrowserSandbox()
{
    const bool asked = !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
                       qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
    if (::geteuid() != 0 || asked)
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    withoutSandbox = true;
    return true;
}

bool BrowserRunsWithoutSandbox()
{
    return withoutSandbox;
}

TPreviewPage::TPreviewPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsPreview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *bar = new QHBoxLayout;
    cbURL_ = new QComboBox(this);
    cbURL_->setObjectName(QStringLiteral("cbURL"));
    platform::makeHistoryCombo(cbURL_);
    cbURL_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnRefresh_ = new QToolButton(this);
    bar->addWidget(cbURL_);
    bar->addWidget(btnRefresh_);
    layout->addLayout(bar);
    if (withoutSandbox) {
        auto *notice = new QLabel(QStringLiteral("Podgląd działa bez piaskownicy przeglądarki, ponieważ program "
                                                 "uruchomiono z konta administratora (root)."),
                                  this);
        notice->setObjectName(QStringLiteral("lblNoSandbox"));
        notice->setWordWrap(true);
        layout->addWidget(notice);
    }
    loadTimer_ = new QTimer(this);
    loadTimer_->setSingleShot(true);
    loadTimer_->setInterval(kLoadTimeoutMs);
    connect(loadTimer_, &QTimer::timeout, this, &TPreviewPage::OnLoadTimeout);
    connect(cbURL_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { emit addressEntered(cbURL_->currentText()); });
#ifdef MIREX2_GL_WINDOW
    // The browser draws through OpenGL; a window that was made without it is destroyed and made again
    // when the browser comes into it, and stays black (menus, tool bars, panels) until the browser has
    // started, seconds on a busy machine. A never shown OpenGL widget of the page has the window made
    // ready for it from the start, where a preview can come (its module is there, the display has
    // OpenGL: the shared context the program asked for at its start could be made). Only the window's
    // native surface is made so: the browser engine itself still starts with the first preview.
    const QString platform = QGuiApplication::platformName();
    const QString folder = ModuleFolder().isEmpty() ? QCoreApplication::applicationDirPath() : ModuleFolder();
    const QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (parent && shared && shared->isValid() && platform != QLatin1String("offscreen") &&
        platform != QLatin1String("minimal") && QFileInfo::exists(QDir(folder).filePath(kPreviewModuleName))) {
        auto *ready = new QOpenGLWidget(this);
        ready->setObjectName(QStringLiteral("glWindowReady"));
        ready->setFixedSize(1, 1);
        ready->hide();
        glReady_ = true;
    }
#endif
}

TPreviewPage::~TPreviewPage()
{
    // Nothing of the browser may call back into the page. It goes first, while the page is whole: its
    // page answers the scripts still waiting (the size count after a load) as it goes, and those
    // answers must find the page whole and closing, not half destroyed among its children.
    closing_ = true;
    if (browser_) {
        browser_->onLoadFinished = nullptr;
        browser_->onProcessEnded = nullptr;
    }
    delete wBrowser_;
}

QWidget *TPreviewPage::wBrowser()
{
    if (wBrowser_)
        return wBrowser_;
    // The browser engine starts with its first view (a large part of the program's start), so the view
    // is made when the preview is first shown or given a page, not with the window.
    QString error;
    if (TPreviewBrowserFactory *factory = BrowserFactory(&error))
        browser_ = factory->CreateBrowser(this);
    if (!browser_) {
        // Without its module the preview says so in its place; the editor goes on as before.
        auto *notice = new QLabel(QStringLiteral("Podgląd jest niedostępny: nie można wczytać modułu przeglądarki "
                                                 "%1 (%2).")
                                      .arg(kPreviewModuleName, error),
                                  this);
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignCenter);
        notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        wBrowser_ = notice;
    } else {
        wBrowser_ = browser_->Widget();
        browser_->SetSiteFolder(serverPath_);
        browser_->onLoadFinished = [this](bool ok) { OnLoadFinished(ok); };
        // The page's process may die (a crash, no memory, killed): the preview says so and the editor
        // goes on.
        browser_->onProcessEnded = [this](TPreviewBrowser::ProcessEnd end, int code) {
            if (end == TPreviewBrowser::ProcessEnd::Normal)
                return;
            const QString why = end == TPreviewBrowser::ProcessEnd::Killed
                                    ? QStringLiteral("został zatrzymany")
                                    : QStringLiteral("zakończył działanie awaryjnie (kod %1)").arg(code);
            ShowBrowserFailure(why);
        };
    }
    wBrowser_->setObjectName(QStringLiteral("wBrowser"));
    static_cast<QVBoxLayout *>(layout())->addWidget(wBrowser_, 1);
    return wBrowser_;
}

TPreviewBrowser *TPreviewPage::Browser()
{
    wBrowser();
    return browser_;
}

void TPreviewPage::showEvent(QShowEvent *event)
{
    wBrowser();
    QWidget::showEvent(event);
}

void TPreviewPage::SetLoadTimeout(int ms)
{
    loadTimer_->setInterval(ms);
}

void TPreviewPage::StartLoadTimer()
{
    loadTimer_->start();
}

void TPreviewPage::OnLoadTimeout()
{
    if (!loading_)
        return;
    // A page that never completes is stopped; what it showed so far stays, and the window goes on.
    ++abandoned_;
    Browser()->Stop();
    loading_ = false;
    lastSizeText_ = QStringLiteral("Strona nie wczytała się w wyznaczonym czasie");
    emit documentComplete(false, lastSizeText_);
}

void TPreviewPage::SetRefreshAction(QAction *actRefreshPreview)
{
    btnRefresh_->setDefaultAction(actRefreshPreview);
}

void TPreviewPage::SetServer(const QString &serverPath, const QString &serverPrefix)
{
    serverPath_ = serverPath;
    serverPrefix_ = serverPrefix.isEmpty() ? kDefaultServerPrefix : serverPrefix;
    if (browser_)
        browser_->SetSiteFolder(serverPath_);
}

void TPreviewPage::RememberAddress(const QString &address)
{
    if (address.trimmed().isEmpty())
        return;
    bool known = false;
    for (int i = 0; i < cbURL_->count() && !known; ++i)
        known = cbURL_->itemText(i).compare(address, Qt::CaseInsensitive) == 0;
    if (!known)
        cbURL_->insertItem(0, address);
    cbURL_->setEditText(address);
    cbURL_->lineEdit()->selectAll();
}

void TPreviewPage::ShowBrowserFailure(const QString &why)
{
    loading_ = false;
    currentFile_.clear();
    const QString text = QStringLiteral("Proces przeglądarki podglądu %1. Edytor działa dalej; odśwież podgląd, "
                                        "aby spróbować ponownie.")
                             .arg(why);
    Browser()->SetHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Podgląd</title>"
                                      "</head><body><p>") +
                           text.toHtmlEscaped() + QStringLiteral("</p></body></html>"),
                       QUrl(QStringLiteral("about:blank")));
    emit documentComplete(false, QString());
}

bool TPreviewPage::BrowserMissing()
{
    if (Browser())
        return false;
    // The notice in the browser's place says why; the window hears that nothing loaded.
    loading_ = false;
    emit documentComplete(false, QString());
    return true;
}

namespace {

// A local page that declares an encoding browsers must refuse (UTF-7, HZ): the browser engine would still
// read it so, and "+ADw-script+AD4-" would run as a script. Such a page is previewed from its text as
// this program reads it (UTF-8 when valid, else Windows-1250), given to the browser as UTF-8, where the
// declaration counts for nothing. False for every other page, which the browser loads itself.
bool ReadRefusedPage(const QString &path, QString &text)
{
    QFile file;
    if (!platform::openRegularFile(file, path).ok)
        return false;
    const QByteArray head = file.read(platform::kDeclarationWindow);
    const QByteArray declared = platform::declaredCharset(head);
    if (declared.isEmpty() ||
        !platform::isRefusedDeclaredCodePage(
            platform::codePageForCharset(std::string_view(declared.constData(), size_t(declared.size())))))
        return false;
    const platform::WholeFile rest = platform::readOpenedFile(file, platform::kMaxTextFileBytes);
    if (!rest.ok())
        return false;
    const QByteArray bytes = head + rest.bytes;
    text = platform::isValidUtf8(bytes.constData(), size_t(bytes.size()))
               ? QString::fromUtf8(bytes)
               : platform::decodeToQString(1250, bytes);
    return true;
}

} // namespace

void TPreviewPage::ShowFile(const QString &address)
{
    if (BrowserMissing())
        return;
    QUrl url;
    if (QFileInfo(address).isAbsolute()) {
        url = QUrl::fromLocalFile(address);
        currentFile_ = address;
    } else {
        url = QUrl::fromUserInput(address);
        currentFile_ = url.isLocalFile() ? url.toLocalFile() : QString();
    }
    QString refused;
    if (url.isLocalFile() && ReadRefusedPage(url.toLocalFile(), refused)) {
        ShowText(refused);
        return;
    }
    if (loading_)
        ++abandoned_;
    loading_ = true;
    StartLoadTimer();
    Browser()->Load(url);
    RememberAddress(address);
}

void TPreviewPage::ShowText(const QString &html)
{
    if (BrowserMissing())
        return;
    currentFile_.clear();
    if (loading_)
        ++abandoned_;
    loading_ = true;
    StartLoadTimer();
    const QByteArray bytes = html.toUtf8();
    if (bytes.size() <= kMaxInlineHtml) {
        Browser()->SetHtml(html, QUrl(QStringLiteral("about:blank")));
        RememberAddress(QStringLiteral("about:blank"));
        return;
    }
    // The browser takes only small pages inline; a large text goes through a private temporary file.
    if (!tempDir_) {
        const QString base = platform::SingleInstance::runtimeFolder();
        tempDir_ = std::make_unique<QTemporaryDir>((base.isEmpty() ? QDir::tempPath() : base) +
                                                   QStringLiteral("/mirex2-preview-XXXXXX"));
    }
    const QString file = tempDir_->filePath(QStringLiteral("preview.html"));
    // The text is UTF-8 whatever the page declares; the signature says so to the browser, before any
    // declaration inside it (one of UTF-7 would otherwise turn "+ADw-script+AD4-" into a script).
    if (!tempDir_->isValid() || !platform::WriteNewFileExclusively(file, QByteArray("\xEF\xBB\xBF") + bytes)) {
        Browser()->SetHtml(QString(), QUrl()); // failures of the browser are not reported; the page stays blank
        return;
    }
    currentFile_ = file;
    Browser()->Load(QUrl::fromLocalFile(file));
    RememberAddress(QStringLiteral("about:blank"));
}

void TPreviewPage::Refresh()
{
    if (TPreviewBrowser *browser = Browser())
        browser->Reload();
}

QString TPreviewPage::LocalPathOf(const QString &imageUrl) const
{
    const QUrl url(imageUrl);
    if (url.isLocalFile())
        return url.toLocalFile();
    QString s = imageUrl;
    const QString prefix = kDefaultServerPrefix;
    const qsizetype at = s.indexOf(prefix, 0, Qt::CaseInsensitive);
    if (at >= 0 && !serverPath_.isEmpty()) {
        s.replace(at, prefix.size(), QDir(serverPath_).absolutePath() + QLatin1Char('/'));
        return QUrl::fromPercentEncoding(s.toUtf8());
    }
    return {};
}

void TPreviewPage::OnLoadFinished(bool ok)
{
    // A load that was stopped or replaced reports its failure late; it is not the page now loading.
    if (!ok && abandoned_ > 0) {
        --abandoned_;
        return;
    }
    if (ok)
        abandoned_ = 0;
    loadTimer_->stop();
    loading_ = false;
    const QString script = QStringLiteral(
        "(function(){ if (!document.documentElement || document.documentElement.tagName.toLowerCase() != 'html')"
        " return null; return Array.from(document.images, function(i){ return i.src; }); })()");
    QPointer<TPreviewPage> self(this);
    Browser()->RunJavaScript(script, [self, ok](const QVariant &result) {
        if (!self || self->closing_)
            return;
        qint64 total = -1;
        if (result.isValid() && !result.isNull()) {
            total = self->currentFile_.isEmpty() ? 0 : QFileInfo(self->currentFile_).size();
            const QStringList images = result.toStringList();
            for (const QString &src : images) {
                const QString path = self->LocalPathOf(src);
                if (!path.isEmpty())
                    total += QFileInfo(path).size(); // 0 for a missing file
            }
        }
        self->lastSizeText_ = PageSizeText(total);
        emit self->documentComplete(ok, self->lastSizeText_);
    });
}

} // namespace mirex
