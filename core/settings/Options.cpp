// The program object: construction and deletion order, defaults, folders and the private temporary folder.
#include "Options.h"

#include "AccessControlW.h"
#include "Htmlquick.h"
#include "Parsers.h"
#include "KvexRegistryExW.h"
#include "Settings.h"
#include "StoredStringArray.h"
#include "inserterclass.h"
#include "fileinfoclass.h"
#include "fileinfoextraclass.h"
#include "tabinfoclass.h"

#include "DateTimeHelpers.h"
#include "EditPrinter.h"
#include "ExclusiveFile.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"
#include "WideText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibrary>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

prgclass* theprogram = nullptr;

// ---------------------------------------------------------------------------------------------------------
// Screen and window defaults

ScreenInfo PrimaryScreenInfo() {
    ScreenInfo info;
    // A run without a QGuiApplication, such as a console or test run, never asks for a screen. The
    // info then stays empty, which DefaultMainFormBounds treats as a small screen.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            info.size = s->size();
            info.workarea = s->availableGeometry();
        }
    }
    return info;
}

QRect DefaultMainFormBounds(const ScreenInfo& screen) {
    // Width and height are decided separately. A 1920x1080 screen with a 1920x1040 work area gives
    // left 20, top 20, width 1880, height 1000. An empty or 800x600 screen gives 10, 10, 780, 580.
    // A 1280x720 screen is wide but not tall, so it gives top 10 and height 580.
    const bool wide = screen.size.width() > 1023;
    const bool tall = screen.size.height() > 767;
    const int left = wide ? 20 : 10;
    const int top = tall ? 20 : 10;
    const int width = wide ? screen.workarea.width() - 2 * left : 780;
    const int height = tall ? screen.workarea.height() - 2 * top : 580;
    return QRect(left, top, width, height);
}

// ---------------------------------------------------------------------------------------------------------
// interfaceclass

namespace {

// The filters every list receives, in the order they are added to the front (so a fresh list reads
// alphabetically).
constexpr const char16_t* kDefaultFilters[] = {
    u"WML Files (*.wml)",
    u"Web Files (*.css;*.htm;*.html;*.xht;*.?html;*.shtm;*.php;*.php?;*.asa;*.asp;*.?spx;*.jsp;*.cfm;*.cfml;*.dwt;"
    u"*.smi;*.smil;*.wml)",
    u"VBScript Files (*.vb;*.vbs;*.bas)",
    u"Text Files (*.txt)",
    u"SMIL Files (*.smi;*.smil)",
    u"RealText Files (*.rt)",
    u"PHP/ASP/JSP/CFM Files (*.php;*.php?;*.asa;*.asp;*.?spx;*.jsp;*.cfm;*.cfml)",
    u"Perl Files (*.perl;*.pl;*.pls,*.plx;*.pm;*.cgi)",
    u"Pascal/Delphi Files (*.pas)",
    u"HTML Files (*.htm;*.html;*.xht;*.?html;*.shtm)",
    u"Graphic Files (*.jpg;*.jpeg;*.gif;*.bmp)",
    u"CSS Files (*.css)",
    u"C/C++ Files (*.c;*.cpp;*.h;*.hpp)",
    u"All Files (*.*)",
};

// Room for the defaults and the user's own filters; the list is never cut to the 14 defaults' size.
constexpr int32_t kMaxFileFilters = 40;

// The stored filter list lives in the Editor\Shell\FileFilters subkey of the settings key.
QString FileFiltersKey() { return QString::fromUtf16(kSettingsKey) + QStringLiteral("\\Editor\\Shell\\FileFilters"); }

} // namespace

interfaceclass::interfaceclass(const ScreenInfo& screen)
    : reopenfiles(15), openfromweburls(20), openfromwebagents(30), openfromwebacceptlanguages(20),
      openfromwebusernames(20), openfromwebpasswords(20), reopenfolders(15), filefilters(kMaxFileFilters) {
    // The table defaults come first; the screen-based bounds set after them replace whatever the
    // table gave those four members.
    ApplySettingDefaults(SettingOwner::Interface, this);
    const QRect bounds = DefaultMainFormBounds(screen);
    mainformleft = bounds.left();
    mainformtop = bounds.top();
    mainformwidth = bounds.width();
    mainformheight = bounds.height();
    BuildFileFilters();
}

interfaceclass::~interfaceclass() = default;

void interfaceclass::BuildFileFilters() {
    const QString key = FileFiltersKey();
    // The user's stored list is loaded before anything is added, so the user's own entries are
    // kept.
    filefilters.loadStringArray(platform::HKEY_CURRENT_USER, platform::wideData(key), -1);
    // The defaults are added at every start, after the load, on top of the user's stored entries.
    for (const char16_t* f : kDefaultFilters) filefilters.addString(f, nullptr, 0x1b);
    // After the first start the key holds exactly this list: saving it again would only write the
    // same values (a write transaction at every start).
    if (!StringArrayIsStoredAs(filefilters, platform::HKEY_CURRENT_USER, platform::wideData(key), -1))
        filefilters.saveStringArray(platform::HKEY_CURRENT_USER, platform::wideData(key), -1);
    BuildFileFilterText();
}

void interfaceclass::BuildFileFilterText() {
    QStringList pairs;
    // The index is reset to 1 so that a list with no "Web Files" entry answers the first filter.
    webfilesfilterindex = 1;
    for (uint32_t i = 0; i < filefilters.count; ++i) {
        const QString entry = QString::fromUtf16(filefilters.getText(int32_t(i)));
        // Only the part after the first "(" counts. "Text Files (*.txt)" gives "*.txt)", and with
        // the ")" chopped the pair becomes "Text Files (*.txt)|*.txt".
        const int open = entry.indexOf(u'(');
        // An entry with no parenthesised pattern adds no pair, so it does not shift the index of
        // later filters either.
        if (open < 0) continue;
        const QString pattern = entry.mid(open + 1).trimmed();
        if (!pattern.endsWith(u')')) continue;
        pairs << entry + u'|' + pattern.chopped(1);
        // The index is the 1-based position among the kept pairs, and a later match replaces an
        // earlier one. The whole pair, label included, is searched.
        if (pairs.last().contains(QLatin1String("Web Files"))) webfilesfilterindex = int32_t(pairs.size());
    }
    // Labels and patterns alternate in one "|"-joined string, such as "A (*.a)|*.a|B (*.b)|*.b",
    // which FileDialogFilter splits back into twos.
    filefilter = StrStoreW(pairs.join(u'|'));
}

QString interfaceclass::FileDialogFilter() const {
    const QStringList parts = filefilter.toQString().split(u'|');
    QStringList out;
    // Parts are read in twos, so a trailing label without a pattern is dropped. An empty
    // filefilter splits into one empty part and gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        const int open = label.indexOf(u'(');
        // The label loses its own parenthesised list, because the patterns are appended again in
        // Qt's form. "Perl Files (*.perl;*.pl;*.pls,*.plx;...)" becomes "Perl Files (*.perl *.pl
        // *.pls *.plx ...)". A label that starts with "(" is kept whole.
        if (open > 0) label = label.left(open).trimmed();
        QStringList patterns;
        for (QString p : parts[i + 1].split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
            if (!p.isEmpty()) patterns << p;
        }
        // A pair whose patterns are all blank still yields "Label ()".
        out << label + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out.join(QStringLiteral(";;"));
}

// ---------------------------------------------------------------------------------------------------------
// prgconfigclass

prgconfigclass::prgconfigclass() : editorfont(std::make_unique<QFont>()) {
    ApplySettingDefaults(SettingOwner::Config, this);
}

prgconfigclass::~prgconfigclass() = default;

void prgconfigclass::Assign(const prgconfigclass& s) {
    if (&s == this) return;
    configflags40 = s.configflags40;
    printflags = s.printflags;
    rightmargin = s.rightmargin;
    savefileformat = s.savefileformat;
    docchangeaction = s.docchangeaction;
    editorfocustime = s.editorfocustime;
    defaultfileextension = s.defaultfileextension;
    tabwidth = s.tabwidth;
    indentwidth = s.indentwidth;
    // Either side may lack a font. This side gets one made, and a source without a font gives a
    // default QFont instead of leaving the old one in place.
    if (!editorfont) editorfont = std::make_unique<QFont>();
    *editorfont = s.editorfont ? *s.editorfont : QFont();
    editorfontname = s.editorfontname;
    editorbackgroundcolor = s.editorbackgroundcolor;
    editorfontcolor = s.editorfontcolor;
    editorlinenumbercolor = s.editorlinenumbercolor;
    editorselectedlinebgcolor = s.editorselectedlinebgcolor;
    editorfocuslinebgcolor = s.editorfocuslinebgcolor;
    noextensionfiletype = s.noextensionfiletype;
}

void prgconfigclass::SetEditorFont(const QString& name, int32_t pointsize, int32_t style,
                                   const std::function<bool(const QString&)>& installed) {
    // A supplied `installed` test replaces the font-database lookup, and that lookup ignores case.
    const bool have = installed ? installed(name)
                                : QFontDatabase::families().contains(name, Qt::CaseInsensitive);
    editorfontname = StrStoreW(name);
    QFont f;
    if (have) {
        f = QFont(name);
    } else {
        // Neither the stored font nor a substitute of that name: the system's fixed font, whose family
        // the stored name does not take over.
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    // The monospace hint is set in both branches, so Qt's font matching leans toward fixed-pitch
    // substitutes.
    f.setStyleHint(QFont::Monospace);
    // A zero or negative stored size becomes 10 points.
    f.setPointSize(pointsize > 0 ? pointsize : 10);
    // Bits other than 1, 2, 4 and 8 are ignored; style 5, for example, gives bold and underline.
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    *editorfont = f;
}

// This is the inverse of SetEditorFont's style bits: a bold italic font gives 3, and no font gives
// 0.
int32_t prgconfigclass::EditorFontStyle() const {
    if (!editorfont) return 0;
    return (editorfont->bold() ? 1 : 0) | (editorfont->italic() ? 2 : 0) | (editorfont->underline() ? 4 : 0) |
           (editorfont->strikeOut() ? 8 : 0);
}

toolsclass::toolsclass() { ApplySettingDefaults(SettingOwner::Tools, this); }

// ---------------------------------------------------------------------------------------------------------
// volatileclass

namespace {

// Every trailing slash is chopped except a lone "/", so the root stays a path; "/a//" becomes
// "/a".
QString DropTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

QString ProgramFolderOfExecutable() {
    // The /proc link resolves to the real executable. When it yields nothing, Qt's application
    // path is used, but only while an application object exists.
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty() && QCoreApplication::instance()) exe = QCoreApplication::applicationFilePath();
    return DropTrailingSlash(QFileInfo(exe).absolutePath());
}

// A folder that only this user can enter: owned by us, a real directory (not a link), mode 0700.
bool IsPrivateFolder(const QString& path) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    // lstat does not follow links, so a link to a directory fails S_ISDIR and is refused.
    if (lstat(p.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // Group or other bits are removed rather than refused, which tightens a folder of ours made
    // under a loose umask. The folder counts as private only if chmod succeeds.
    if ((st.st_mode & 077) != 0 && chmod(p.constData(), 0700) != 0) return false;
    return true;
}

// This is the deleter for deferredfree. Each item there must be a QObject or a subclass, and it is
// deleted at once, not with deleteLater, so it must no longer be in use.
bool DeleteQObjectItem(void* item) {
    delete static_cast<QObject*>(item);
    return true;
}

} // namespace

volatileclass::volatileclass(const FolderSources& sources)
    : commandqueue(-1), lastopenfiles(-1) {
    ApplySettingDefaults(SettingOwner::Volatile, this);
    // These two are set again after the table defaults, so both start at -1 whatever the table
    // holds.
    fullscreenstate = -1;
    enginehandle = -1;
    stateflags = stateflag::BuildingMainWindow;

    // The temporary folder is made private and created on first use (EnsureTempFolder).
    temproot_ = sources.temproot;
    // The temporary root is the caller's folder, else XDG_RUNTIME_DIR when it names an existing
    // directory, else the system temporary folder.
    if (temproot_.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        temproot_ = !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
    }
    temproot_ = DropTrailingSlash(temproot_);
    // If this fails, tempfolder stays empty, and each later EnsureTempFolder call tries again.
    EnsureTempFolder();

    // Per-user data folder, unless "AppDataFolder" is "none".
    {
        KvexRegistryExW reg(0);
        StrStoreW setting;
        const QString key = u'\\' + QString::fromUtf16(kSettingsKey);
        // A key that cannot be opened or a missing value leaves the setting empty, which keeps the
        // per-user folder on.
        if (reg.OpenKeyReadOnlyEx(platform::wideData(key))) reg.ReadStringEx(u"AppDataFolder", setting, 0);
        const QString value = setting.toQString();
        useappdata = 0;
        // Only "none", in any case, turns the per-user folder off.
        if (value.isEmpty() || value.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
            QString root = sources.appdataroot;
            // With no writable data location, useappdata stays 0, and DeriveFolders then uses the
            // program folder as the data folder.
            if (root.isEmpty()) root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            if (!root.isEmpty()) {
                useappdata = 1;
                appdataroot = StrStoreW(DropTrailingSlash(root));
                appdatafolder = StrStoreW(DropTrailingSlash(root) + QStringLiteral("/Orvane/Tagsmith Lite/9.0"));
            }
        }
    }

    enginelibrary.reset();
    engineversion = 0;

    // Each list is given the deleter for the item type it holds.
    tabinfos = std::make_unique<PointerArrayManagerW>(DeleteTabInfoItem);
    documents = std::make_unique<PointerArrayManagerW>(DeleteFileInfoItem);
    finishedwebdata.itemDeleter = DeleteFileInfoExtraItem;
    parsers = std::make_unique<PointerArrayManagerW>(DeleteParserItem);
    // The document and tab classes install their deleters on their lists where they are defined.
    shuttingdown = 0;
    selectingresult = 0;

    // Engine() hands both names to the engine binding as the first and second name to look for in
    // the program folder.
    enginedllname = StrStoreW(u"quorinvalidatorliteV90.so");
    enginedllfallback = StrStoreW(u"quorinvalidator.so");

    inserters = std::make_unique<PointerArrayManagerW>();
    CreateDefaultInserters(*inserters);

    osversion = QSysInfo::prettyProductName();
    tagnames.itemDeleter = DeleteTagNameItem;
    deferredfree.itemDeleter = DeleteQObjectItem;

    // The caller's folder wins, else the executable's folder. Either way it has no trailing slash,
    // so DeriveFolders can append "/Documentation" without doubling a slash.
    programfolder = StrStoreW(sources.programfolder.isEmpty() ? ProgramFolderOfExecutable()
                                                              : DropTrailingSlash(sources.programfolder));
    // This runs last because it needs both programfolder and useappdata set.
    DeriveFolders();
}

volatileclass::~volatileclass() {
    // The lists are emptied before the library is released. Members not reset here are destroyed
    // afterwards, in reverse order of declaration.
    tabinfos.reset();
    documents.reset();
    parsers.reset();
    inserters.reset();
    FreeValidatorLibrary();
}

void volatileclass::DeriveFolders() {
    const QString program = programfolder.toQString();
    documentationfolder = StrStoreW(program + QStringLiteral("/Documentation"));
    templatesfolder = StrStoreW(program + QStringLiteral("/NewTemplates"));
    // Without the per-user folder, the data folder is the program folder; the user's templates are then
    // the program's own, never a folder at the root of the disk.
    if (!useappdata) appdatafolder = programfolder;
    // An appdatafolder of "/data/Orvane/Tagsmith Lite/9.0" gives the user templates folder
    // "/data/Orvane/Tagsmith Lite/9.0/NewTemplates".
    usertemplatesfolder = StrStoreW(appdatafolder.toQString() + QStringLiteral("/NewTemplates"));
}

bool volatileclass::ProvideUserDataFile(const QString& name) {
    // A name with a slash is refused, so only files lying directly in the two folders are handled.
    if (!useappdata || name.isEmpty() || name.contains(u'/')) return false;
    const QString target = appdatafolder.toQString() + u'/' + name;
    // An existing per-user copy is never overwritten, so the user's changes survive, and it counts
    // as success.
    if (QFileInfo::exists(target)) return true;
    const QString shipped = programfolder.toQString() + u'/' + name;
    // When nothing ships under that name there is nothing to copy, and the answer is false even
    // though the per-user folder is in use.
    if (!QFileInfo(shipped).isFile()) return false;
    if (!QDir().mkpath(appdatafolder.toQString())) return false;
    const platform::WholeFile source = platform::readWholeFile(shipped, platform::kMaxListFileBytes);
    // A failed read writes nothing and answers false.
    return source.ok() && platform::WriteFileSafely(target, source.bytes);
}

int volatileclass::ClearDocuments(int flags) {
    // Only DeleteDocuments acts, and AtShutdown changes nothing here. A list that has already been
    // reset is skipped.
    if ((flags & DeleteDocuments) && documents) documents->clear(true);
    return 0;
}

int volatileclass::FreeValidatorLibrary() {
    ::FreeValidatorLibrary(Engine());
    // The binding works through the pointers Engine() gives it, and the version held here is
    // zeroed as well.
    engineversion = 0;
    return 0;
}

EngineRuntime volatileclass::Engine() {
    // The runtime holds pointers into this object, so it must not outlive it. The folder and the
    // two names are copies taken now.
    EngineRuntime rt;
    rt.library = &enginelibrary;
    rt.handle = &enginehandle;
    rt.version = &engineversion;
    rt.folder = programfolder.toQString();
    rt.firstname = enginedllname.toQString();
    rt.secondname = enginedllfallback.toQString();
    return rt;
}

void volatileclass::FreeDeferredObjects() {
    finishedwebdata.clear(true);
    deferredfree.clear(true);
}

QString volatileclass::EnsureTempFolder(QString* error) {
    const QString current = tempfolder.toQString();
    // A folder made earlier is reused only while it still passes IsPrivateFolder; otherwise a new
    // one is sought and replaces it.
    if (!current.isEmpty() && IsPrivateFolder(current)) return current;

    // The folder it goes in may not exist yet (a fresh runtime folder, a configured path whose parents
    // were never made): make it, or say why not.
    if (!QFileInfo(temproot_).isDir() && !QDir().mkpath(temproot_)) {
        if (error)
            *error = QStringLiteral("The folder \"%1\" does not exist and cannot be created.")
                         .arg(QDir::toNativeSeparators(temproot_));
        // Clearing tempfolder keeps callers from going on with a folder that no longer exists.
        tempfolder = StrStoreW();
        return QString();
    }
    // In the runtime folder, which is per-user, the name is "/quorin". Anywhere else the effective
    // uid is added, giving "/tmp/quorin-1000" for uid 1000.
    QString path = temproot_ + (temproot_ == DropTrailingSlash(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                                    ? QStringLiteral("/quorin")
                                    : QStringLiteral("/quorin-%1").arg(geteuid()));
    const QByteArray p = QFile::encodeName(path);
    // An existing entry (EEXIST) is not taken on trust; the next line checks that it is our own
    // real directory.
    if (mkdir(p.constData(), 0700) != 0 && errno != EEXIST) path.clear();
    if (!path.isEmpty() && !IsPrivateFolder(path)) path.clear();
    if (path.isEmpty()) {
        // The usual name is taken by someone else (or is a link): a fresh folder of our own.
        QByteArray templ = QFile::encodeName(temproot_ + QStringLiteral("/quorin-XXXXXX"));
        // mkdtemp makes a new directory with a unique name and mode 0700, so another user owning
        // the usual name does not block the run.
        if (mkdtemp(templ.data())) path = QFile::decodeName(templ);
    }
    if (path.isEmpty() && error)
        *error = QStringLiteral("No private folder can be made in \"%1\": %2")
                     .arg(QDir::toNativeSeparators(temproot_), QString::fromLocal8Bit(strerror(errno)));
    // The path found, or an empty one, becomes tempfolder, and the next call starts from it.
    tempfolder = StrStoreW(path);
    return path;
}

QString volatileclass::WriteTempFile(const QString& name, const QByteArray& data, QString* error) {
    // Only a plain name is taken. ".", ".." and any name with a slash are refused, so the file
    // stays inside the private folder.
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String("..")) {
        if (error) *error = QStringLiteral("\"%1\" is not a file name.").arg(name);
        return QString();
    }
    QString why;
    const QString folder = EnsureTempFolder(&why);
    // The reason from EnsureTempFolder is appended to the caller's error.
    if (folder.isEmpty()) {
        if (error) *error = QStringLiteral("No private temporary folder could be made. ") + why;
        return QString();
    }
    const QString path = folder + u'/' + name;
    return platform::WriteNewFileExclusively(path, data, error) ? path : QString();
}

// ---------------------------------------------------------------------------------------------------------
// prgclass

prgclass::prgclass(const FolderSources& sources, const ScreenInfo& screen) {
    // The members are built in this order, and valid becomes 1 only after all of them exist.
    volatileinfo = std::make_unique<volatileclass>(sources);
    tools = std::make_unique<toolsclass>();
    prgconfig = std::make_unique<prgconfigclass>();
    interfaceinfo = std::make_unique<interfaceclass>(screen);
    generallock = std::make_unique<std::recursive_mutex>();
    queuelock = std::make_unique<std::recursive_mutex>();
    // The update-check state starts with today's day number as its last check, in case none is
    // stored.
    accesscontrol = std::make_unique<AccessControlW>(GetDayNumber());
    valid = 1;
}

prgclass::~prgclass() {
    // Read settings are forgotten while every member is still alive, before any of them is reset.
    ForgetReadSettings(*this);
    interfaceinfo.reset();
    prgconfig.reset();
    tools.reset();
    accesscontrol.reset();
    generallock.reset();
    queuelock.reset();
    // Last: the run-time state releases the engine library, which the other members may still use.
    volatileinfo.reset();
}
