// The configuration: folder and file name, the key table with defaults, reading and writing.
#include "ini_man.h"
#include "UserFolders.h"

#include "action_table.h"
#include "docs.h"
#include "editor_settings.h"
#include "ext_programs.h"
#include "files_man.h"
#include "main_form.h"
#include "msg_box.h"
#include "tool_bars.h"

#include "DialogSeam.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <variant>

#include <cerrno>

namespace mirex {

TSettings& Settings() {
    static TSettings settings;
    return settings;
}

namespace {

// [DialogExt] keys with their defaults, in order.
const std::pair<const char*, const char*> DialogExtKeys[] = {
    {"HTML", "XHTML|*.htm;*.html;*.dhtml;*.xhtml"},
    {"PHP", "PHP|*.php;*.php3;*.php4;*.php5;*.phtml;*.inc"},
    {"CSS", "CSS|*.css"},
    {"JavaScript", "JavaScript|*.js;*.mjs;*.cjs"},
    {"XML", "XML|*.xml;*.xsd;*.xsl;*.xslt;*.dtd"},
    {"SQL", "SQL|*.sql"},
    {"VBScript", "VBScript|*.vbs"},
    {"Properties", "Pliki konfiguracyjne|*.ini"},
    {"Batch", "Pliki wsadowe|*.bat"},
    {"Apache Config", "Konfiguracja Apache|*.conf"},
    {"NULL", "Pliki tekstowe|*.txt"},
    {"MIREX", "Projekty Mirex|*.mirex"},
};

// "a,b,c" held as "a=b=c=" for the attribute search of the text tools.
QString heldAttributes(QString value) {
    value += QLatin1Char(',');
    qsizetype before;
    do {
        before = value.size();
        value.replace(QStringLiteral(",,"), QStringLiteral(","));
    } while (value.size() != before);
    return value.replace(QLatin1Char(','), QLatin1Char('='));
}

const QString S(const char* s) { return QString::fromUtf8(s); }

// The version text as a safe part of a file name.
QString versionForFileName(const QString& version) {
    QString out;
    for (QChar c : version)
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
            out += c;
    return out;
}

// Copies a damaged configuration file beside itself (a name not yet taken) and tells the user once,
// at the start that found it; the exit then writes a sound file in its place.
void KeepDamagedCopy(TfrmMain& form, const QString& path) {
    static QStringList kept; // a second read in this run (the options dialog) finds the same damage
    if (kept.contains(path))
        return;
    kept << path;
    const platform::WholeFile source = platform::readWholeFile(path, platform::kMaxSettingsFileBytes);
    if (!source.ok())
        return;
    const QByteArray& bytes = source.bytes;
    QString copy = path + QStringLiteral(".uszkodzony");
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = path + QStringLiteral(".uszkodzony-%1").arg(n);
    QString error;
    if (platform::WriteFileSafely(copy, bytes, &error))
        MessageBox(&form,
                   QStringLiteral("Plik konfiguracyjny\n%1\njest uszkodzony (zawiera znaki, których nie ma w plikach "
                                  "INI). Przy zamknięciu programu zostanie zapisany na nowo.\n\n"
                                  "Kopia uszkodzonego pliku:\n%2")
                       .arg(path, copy),
                   QStringLiteral("Uszkodzony plik konfiguracyjny"), MsgIcon::Warning);
    else
        MessageBox(&form,
                   QStringLiteral("Plik konfiguracyjny\n%1\njest uszkodzony, a jego kopii nie udało się zapisać:\n%2")
                       .arg(path, error),
                   QStringLiteral("Uszkodzony plik konfiguracyjny"), MsgIcon::Warning);
}

// What this run would have written right after it read the configuration. At exit only the values that
// differ from it are written (and those the file lacks), so that a second instance's changes to the
// others, made while this one ran, survive whichever instance exits last.
IniFile& ValuesAsRead() {
    static IniFile asRead;
    return asRead;
}
bool& ValuesRecorded() {
    static bool recorded = false;
    return recorded;
}

void WriteShortCuts(TfrmMain& form, IniFile& ini) {
    for (QAction* a : form.Actions())
        ini.WriteString(QStringLiteral("ShortCuts"), a->objectName(), ShortCutToText(a->shortcut()));
}

// The values of this run as WriteConfiguration stores them, in a file of their own; `toolbars` is the
// file's own switch for the tool-bar keys.
IniFile ValuesToWrite(TfrmMain& form, const TSettings& s, bool toolbars) {
    IniFile values;
    values.WriteBool(QStringLiteral("Main"), QStringLiteral("ConfigureToolbars"), toolbars);
    WriteSettings(values, s);
    values.DeleteKey(QStringLiteral("Main"), QStringLiteral("ConfigureToolbars"));
    WriteShortCuts(form, values);
    // The tool bars go by the same rule: a bar this run did not show or hide keeps what another
    // instance wrote for it.
    if (toolbars)
        WriteToolbarSections(form, values);
    return values;
}

// Puts into `ini` the values of `mine` that changed since they were read, or that `ini` lacks.
void WriteChangedValues(IniFile& ini, const IniFile& mine) {
    const IniFile* before = ValuesRecorded() ? &ValuesAsRead() : nullptr;
    for (const QString& section : mine.ReadSections()) {
        for (const QString& key : mine.ReadSection(section)) {
            const QString value = mine.ReadString(section, key, QString());
            const bool unchanged = before && before->ValueExists(section, key) &&
                                   before->ReadString(section, key, QString()) == value;
            if (!unchanged || !ini.ValueExists(section, key))
                ini.WriteString(section, key, value);
        }
    }
    // The file says which version wrote it last, whatever else changed.
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Version"), TfrmMain::GetProgramVersion());
}

} // namespace

TSettings::TSettings() {
    for (const TConfigKey& k : ConfigKeys())
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    this->*member = std::get<bool>(k.Default);
                else if constexpr (std::is_same_v<T, int>)
                    this->*member = std::get<int>(k.Default);
                else if (const auto* text = std::get_if<const char*>(&k.Default))
                    this->*member = S(*text);
            },
            k.Field);
    LeaveAttributes = heldAttributes(LeaveAttributes);
    Languages = DefaultLanguageTable();
}

TSettings DefaultSettings() {
    const TSettings& now = Settings();
    TSettings d;
    d.ExeFolder = now.ExeFolder;
    d.ConfigFolder = now.ConfigFolder;
    d.ConfigFileName = now.ConfigFileName;
    d.Version = TfrmMain::GetProgramVersion();
    d.WorkPath = platform::withTrailingSlash(QDir::currentPath());
    d.TidyPath = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (d.TidyPath.isEmpty())
        d.TidyPath = now.ExeFolder + QStringLiteral("tidy");
    d.SciConfigFile = CompanionFile(QStringLiteral(".sci"));
    d.UseTabs = now.UseTabs;
    d.LeaveAttributes.replace(QLatin1Char('='), QLatin1Char(',')); // as the file holds it
    return d;
}

QString BuildDialogFilter(const IniFile& ini, std::vector<TLanguageRow>& languages) {
    QString text = QStringLiteral("|");
    for (const auto& [key, def] : DialogExtKeys) {
        const QString value = ini.ReadString(QStringLiteral("DialogExt"), S(key), S(def));
        const qsizetype bar = value.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        const QString caption = value.left(bar);
        const QString masks = value.mid(bar + 1);
        for (TLanguageRow& row : languages)
            if (row.Language.compare(caption, Qt::CaseInsensitive) == 0)
                row.Extensions = QString(masks).remove(QLatin1Char('*'));
        text = masks + QLatin1Char(';') + text;
        text += caption + QStringLiteral(" (") + masks + QStringLiteral(")|") + masks + QLatin1Char('|');
    }
    text += QStringLiteral("Wszystkie pliki|*.*");
    const QString all = text.left(text.indexOf(QLatin1Char('|')));
    return QStringLiteral("Wszystkie obsługiwane (") + all + QStringLiteral(")|") + text;
}

void ReadSettings(const IniFile& ini, TSettings& s) {
    const TSettings d = DefaultSettings();
    const QString workPathBefore = s.WorkPath;
    for (const TConfigKey& k : ConfigKeys()) {
        const QString sec = S(k.Section), key = S(k.Key);
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(s.*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    s.*member = ini.ReadBool(sec, key, d.*member);
                else if constexpr (std::is_same_v<T, int>)
                    s.*member = ini.ReadInteger(sec, key, d.*member);
                else
                    s.*member = ini.ReadString(sec, key, d.*member);
            },
            k.Field);
    }
    // The working folder comes from the file only at the first read of a run.
    if (!workPathBefore.isEmpty())
        s.WorkPath = workPathBefore;
    s.LeaveAttributes = heldAttributes(s.LeaveAttributes);
    s.TidyParams = s.TidyParams.trimmed();
    if (s.ShowOnlyLabels)
        s.ShowLabels = true;
    if (s.DefaultCodePage < 0 || s.DefaultCodePage > 3)
        s.DefaultCodePage = d.DefaultCodePage;

    // [Templates]: a user template file NN.* beside the configuration takes the caption of its key.
    const QDir templates(QFileInfo(s.ConfigFileName).path() + QStringLiteral("/templates"));
    for (int i = 0; i < 8; ++i) {
        const QString nn = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const bool present = templates.exists() && !templates.entryList({nn + QStringLiteral(".*")}, QDir::Files).isEmpty();
        s.Templates[size_t(i)] = present ? ini.ReadString(QStringLiteral("Templates"), QStringLiteral("Template") + nn,
                                                          TemplateCaptions()[i])
                                         : TemplateCaptions()[i];
    }

    // [Browsers]
    const QString ownProgram = QCoreApplication::applicationFilePath();
    for (int i = 0; i < 8; ++i) {
        TExtBrowser& b = s.Browsers[size_t(i)];
        const QString n = QString::number(i + 1);
        const QString sec = QStringLiteral("Browsers");
        b.Path = ini.ReadString(sec, QStringLiteral("Browser") + n, QString());
        // The program itself as an outside program would start a second instance that hands over.
        if (!b.Path.isEmpty() && QFileInfo(b.Path).absoluteFilePath() == QFileInfo(ownProgram).absoluteFilePath())
            b.Path.clear();
        b.Name = ini.ReadString(sec, QStringLiteral("Name") + n, QString());
        if (b.Name.isEmpty() && !b.Path.isEmpty() && QFileInfo(b.Path).isFile())
            b.Name = QFileInfo(b.Path).completeBaseName();
        const TExtBrowser free; // a free slot holds the defaults
        b.Params = ini.ReadString(sec, QStringLiteral("Params") + n, free.Params);
        b.ShowMode = ini.ReadInteger(sec, QStringLiteral("ShowMode") + n, free.ShowMode);
        b.Reload = ini.ReadBool(sec, QStringLiteral("Reload") + n, free.Reload);
    }

    // [History]: existing files only, until a missing key.
    s.RecentFiles.fill(QString());
    size_t stored = 0;
    for (int n = 1; stored < s.RecentFiles.size(); ++n) {
        const QString v = ini.ReadString(QStringLiteral("History"), QStringLiteral("FileHistory%1").arg(n),
                                         QStringLiteral(":"));
        if (v == QLatin1String(":"))
            break;
        if (!v.isEmpty() && QFileInfo(v).isFile())
            s.RecentFiles[stored++] = v;
    }

    s.DialogFilter = BuildDialogFilter(ini, s.Languages);
}

void WriteSettings(IniFile& ini, const TSettings& s) {
    TSettings w = s;
    w.LeaveAttributes.replace(QLatin1Char('='), QLatin1Char(','));
    const bool toolbars = ini.ReadBool(QStringLiteral("Main"), QStringLiteral("ConfigureToolbars"), true);
    for (const TConfigKey& k : ConfigKeys()) {
        switch (k.Written) {
        case TWritten::No: continue;
        case TWritten::Shell:
            if (s.DontSaveShell)
                continue;
            break;
        case TWritten::SitePath:
            if (s.DontSaveShell || s.AsExplorer)
                continue;
            break;
        case TWritten::Toolbars:
            if (!toolbars)
                continue;
            break;
        case TWritten::Yes: break;
        }
        const QString sec = S(k.Section), key = S(k.Key);
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(w.*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    ini.WriteBool(sec, key, w.*member);
                else if constexpr (std::is_same_v<T, int>)
                    ini.WriteInteger(sec, key, w.*member);
                else
                    ini.WriteString(sec, key, w.*member);
            },
            k.Field);
    }
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Version"), TfrmMain::GetProgramVersion());
    for (int i = 0; i < 8; ++i) {
        const TExtBrowser& b = s.Browsers[size_t(i)];
        const QString n = QString::number(i + 1);
        const QString sec = QStringLiteral("Browsers");
        ini.WriteString(sec, QStringLiteral("Browser") + n, b.Path);
        ini.WriteString(sec, QStringLiteral("Name") + n, b.Name);
        ini.WriteString(sec, QStringLiteral("Params") + n, b.Params);
        ini.WriteInteger(sec, QStringLiteral("ShowMode") + n, b.ShowMode);
        ini.WriteBool(sec, QStringLiteral("Reload") + n, b.Reload);
    }
    for (int n = 1; n <= 10; ++n)
        ini.WriteString(QStringLiteral("History"), QStringLiteral("FileHistory%1").arg(n), s.RecentFiles[size_t(n - 1)]);
}

void ReadConfiguration(TfrmMain& form) {
    TSettings& s = Settings();
    const IniFile ini(s.ConfigFileName);
    if (ini.unreadable())
        ReportUnreadFile(&form, s.ConfigFileName, ini.readResult(),
                         QStringLiteral("Program działa z ustawieniami domyślnymi, a przy zamknięciu nie zapisze "
                                        "konfiguracji w miejsce tego pliku."));

    // A damaged file would be rewritten at exit as what could be read of it: its bytes are kept first.
    if (ini.existed() && ini.looksDamaged())
        KeepDamagedCopy(form, s.ConfigFileName);

    if (ini.existed()) {
        const QString running = TfrmMain::GetProgramVersion();
        const QString stored = ini.ReadString(QStringLiteral("Main"), QStringLiteral("Version"), running);
        if (stored != running) {
            const QFileInfo fi(s.ConfigFileName);
            const QString backup = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('_') +
                                   versionForFileName(QString(stored).remove(QLatin1Char('.'))) + QStringLiteral(".bak");
            if (!QFileInfo::exists(backup)) {
                const int answer = MessageBox(
                    &form,
                    QStringLiteral("Mirex wykrył, że korzystałeś ze starszej wersji programu. Jeśli chcesz,\n"
                                   "zostanie utworzona kopia bezpieczeństwa pliku konfiguracyjnego:\n\n") +
                        backup + QStringLiteral("\n\nCzy chcesz utworzyć tę kopię zapasową?"),
                    QStringLiteral("Uwaga! Nowa wersja programu"), MsgIcon::Warning, MsgButtons::YesNo);
                if (answer == platform::IDYES) {
                    const platform::WholeFile source =
                        platform::readWholeFile(s.ConfigFileName, platform::kMaxSettingsFileBytes);
                    if (!source.ok() || !platform::WriteFileSafely(backup, source.bytes))
                        MessageBox(&form,
                                   QStringLiteral("Niestety, utworzenie kopii zapasowej zakończyło się niepowodzeniem!"),
                                   QStringLiteral("Błąd kopiowania"), MsgIcon::Error);
                }
            }
        }
    }

    ReadSettings(ini, s);
    if (s.ConfigureToolbars)
        ReadToolbarSections(form, ini);

    // Window placement.
    form.setWindowState(Qt::WindowNoState);
    // Left and Top are where the window's frame stands (its title bar's top left), as they are written:
    // placing the client area there would put the window a title bar lower at every start. The version
    // question above has made the window's native window already, which plain move() would take for the
    // client area's place.
    if (s.Width > 0 && s.Height > 0) {
        form.resize(s.Width, s.Height);
        platform::moveFrameTo(&form, QPoint(s.Left, s.Top));
    }
    if (s.Maximized)
        form.setWindowState(Qt::WindowMaximized);

    ApplyDocumentSettings(*form.SciEditor, s);
    form.RefreshRecentActions();
    for (int i = 0; i < 8; ++i)
        if (QAction* a = form.Action(S(kTemplateActionNames[i])))
            a->setText(s.Templates[size_t(i)]);

    // [ShortCuts]: "-" keeps the shortcut the action was made with; an empty value removes it.
    if (s.UserShortCuts) {
        for (QAction* a : form.Actions()) {
            const QString v = ini.ReadString(QStringLiteral("ShortCuts"), a->objectName(), QStringLiteral("-"));
            if (v != QLatin1String("-"))
                a->setShortcut(TextToShortCut(v));
        }
    }

    form.MultiDoc->DefaultExt = DefaultExtForLanguage(s.DefaultLanguage);
    ResetEmptyDocument(form);

    // The editor settings file.
    QString sci = s.SciConfigFile;
    if (!QFileInfo::exists(sci))
        sci = CompanionFile(QStringLiteral(".sci"));
    if (platform::fileKind(sci) != platform::FileKind::Missing)
        ReportUnreadFile(&form, sci, LoadEditorSettings(*form.SciEditor, sci),
                         QStringLiteral("Edytor ma wygląd domyślny."));

    ValuesAsRead() = ValuesToWrite(form, s, ini.ReadBool(QStringLiteral("Main"), QStringLiteral("ConfigureToolbars"), true));
    ValuesRecorded() = true;
}

void StoreWindowPlacement(const TfrmMain& form) {
    TSettings& s = Settings();
    const QRect normal = form.normalGeometry().isValid() ? form.normalGeometry() : form.geometry();
    // The frame's position (what placing the window with it gives back); the size is the client area's.
    const QPoint frameOffset = form.geometry().topLeft() - form.frameGeometry().topLeft();
    s.Left = normal.left() - frameOffset.x();
    s.Width = normal.width();
    s.Height = normal.height();
    s.Top = form.frameGeometry().top();
    s.Maximized = form.isMaximized();
}

bool WriteConfiguration(TfrmMain& form) {
    TSettings& s = Settings();
    errno = 0;
    const bool sciOk = SaveEditorSettings(*form.SciEditor, CompanionFile(QStringLiteral(".sci")));
    int sciErrno = sciOk ? 0 : errno;

    // A hidden window (at close) has already given its placement: the window manager may have
    // dropped the maximised state by now.
    if (form.isVisible())
        StoreWindowPlacement(form);
    // Read, merged and written under the file's update lock: another instance ending at the same
    // moment either finds this one's values or has its own found.
    IniFile mine;
    QString error;
    errno = 0;
    const bool iniOk = UpdateIniFileLocked(
        s.ConfigFileName,
        [&](IniFile& ini) {
            if (ini.looksDamaged()) {
                KeepDamagedCopy(form, s.ConfigFileName);
                ini.dropDamage();
            }
            mine = ValuesToWrite(form, s,
                                 ini.ReadBool(QStringLiteral("Main"), QStringLiteral("ConfigureToolbars"), true));
            WriteChangedValues(ini, mine);
        },
        &error);
    if (iniOk) {
        // What is stored now counts as read: a later write compares with it.
        ValuesAsRead() = mine;
        ValuesRecorded() = true;
    }
    if (!sciOk || !iniOk) {
        const int number = !iniOk ? errno : sciErrno;
        MessageBox(&form,
                   QStringLiteral("Podczas zapisu konfiguracji wystąpił błąd nr %1").arg(number) +
                       QStringLiteral("\n\n") + WriteFailureText(number, error),
                   QStringLiteral("Błąd zapisu konfiguracji"), MsgIcon::Error);
        return false;
    }
    return true;
}

} // namespace mirex
